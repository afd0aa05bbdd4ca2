#pragma once

// The one read of an index file that every command reading it goes through: the stream is
// checked and each record handed to the command's visitor in the same pass, on every core,
// each byte read once into memory of our own. What a stretch of the file gave is held until
// the whole stream is known to be an index; a refusal anywhere discards all of it.
//
// A visitor has
//   void begin_record(std::string_view dirpath);
//   void name(std::string_view name, bool ascii);  // folder names first, then file names
//   void folder_names_end();
//   std::size_t later_name();  // a name the memo gives, settled by settle() later
//   void settle(std::size_t token, std::string_view name);  // in the order of the tokens
// One visitor is made per stretch, by `make(first)` (`first`: the stretch that starts the
// file); the visitors of the stretches that make up the stream come back in file order. A
// text a visitor is given lives only during the call: it copies what it keeps.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "index/index_fault.h"
#include "index/index_general_reader.h"
#include "index/index_loading.h"
#include "index/index_segment_reader.h"
#include "platform/cores.h"
#include "platform/file_reading.h"
#include "platform/fork_join.h"

namespace chazhao {

template <typename Visitor>
struct IndexPass {
  IndexFault fault = IndexFault::unreadable;
  std::vector<Visitor> visitors;   // in file order; empty unless fault is none
  bool by_general_reader = false;  // the stretches did not make up the stream, or one was told
  std::uint64_t bytes_read = 0;    // by all readers together, as often as each read them

  bool read() const { return fault == IndexFault::none; }
};

// How a pass cuts the file: by default one stretch for every half megabyte, read by one worker
// per core; tests and fuzzing ask for many small ones, or for the general reader alone.
struct PassShape {
  std::size_t stretches = 0;  // 0: as the cores and the size say
  bool general_only = false;
};

namespace index_pass_detail {

inline constexpr std::size_t bytes_per_stretch = std::size_t{512} << 10;
inline constexpr std::size_t most_stretches = 256;
// However many a test asks for.
inline constexpr std::size_t most_stretches_asked = 256;

inline std::size_t stretches_for(std::size_t size, const PassShape& shape) {
  if (shape.stretches != 0) return std::min(shape.stretches, most_stretches_asked);
  if (usable_cores() == 1) return 1;
  return std::clamp<std::size_t>(size / bytes_per_stretch, 1, most_stretches);
}

// The general reader's records handed to one visitor.
template <typename Visitor>
void visit_general(const GeneralRecords& records, Visitor& visitor) {
  for (const GeneralRecords::Record& record : records.records) {
    visitor.begin_record(record.dirpath);
    for (std::size_t i = record.first_name; i < record.end; ++i) {
      if (i == record.first_file) visitor.folder_names_end();
      const std::string_view name = records.names[i];
      bool ascii = true;
      for (const char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
      visitor.name(name, ascii);
    }
    if (record.first_file == record.end) visitor.folder_names_end();
  }
}

template <typename Visitor, typename Make>
IndexPass<Visitor> read_generally(IndexLoading& loading, Make& make) {
  IndexPass<Visitor> pass;
  pass.by_general_reader = true;
  loading.given_up.store(false);
  GeneralRecords records;
  pass.fault = read_any_layout(loading, records);
  if (pass.fault != IndexFault::none) return pass;
  pass.visitors.push_back(make(true));
  visit_general(records, pass.visitors.back());
  return pass;
}

// The segments from the first, each to the one it met, up to the stop code; false when the
// chain breaks (a segment malformed or given up), which the general reader then settles.
inline bool chain_of(const std::vector<index_segment::Segment>& segments,
                     std::vector<std::size_t>& chain) {
  std::size_t at = 0;
  for (;;) {
    chain.push_back(at);
    const index_segment::Segment& segment = segments[at];
    if (segment.end == index_segment::End::finished) return true;
    if (segment.end != index_segment::End::met) return false;
    at = segment.met;
  }
}

template <typename Visitor, typename Make>
IndexPass<Visitor> read_in_stretches(IndexLoading& loading, Make& make, std::size_t count) {
  namespace seg = index_segment;
  IndexPass<Visitor> pass;
  std::vector<seg::Segment> segments(count);
  std::vector<std::optional<Visitor>> visitors(count);
  const std::size_t size = loading.size;
  const auto give_up = [&] { loading.given_up.store(true); };

  // Fewer workers than stretches, each taking the next stretch nobody has taken yet: a thread
  // that starts late (on a virtual machine, milliseconds after the first) takes fewer, and no
  // stretch waits for its own thread. Each worker reads through one window, the same memory
  // for every stretch it takes.
  const std::size_t workers = std::min(count, usable_cores());
  auto windows = reserve_bytes(workers * seg::window_bytes);
  if (!windows || !commit_bytes(*windows, 0, windows->size)) throw std::bad_alloc();
  std::atomic<std::size_t> untaken{0};
  const auto read_stretch = [&](std::size_t i, unsigned char* window_memory) {
    seg::Segment& segment = segments[i];
    try {
      visitors[i].emplace(make(i == 0));
      seg::Window window;
      window.data = window_memory;
      window.room = seg::window_bytes;
      std::size_t start = 0;
      bool in_run = false;
      if (i > 0) {
        // The bytes looked at for the start are where the reading begins.
        const std::size_t code = seg::start_of(loading, segment, i, window);
        if (code == seg::no_start) {
          segment.end = seg::End::given_up;
        } else {
          start = code / 2;
          in_run = code % 2 == 1;
          if (start < window.start || start > window.end) window.start = window.end = start;
        }
      }
      if (segment.end == seg::End::running) {
        const std::size_t region_end = i + 1 < count ? region_start(loading, i + 1) : size;
        seg::Reader<Visitor> reader{loading, window,          size,  start, region_end,
                                    segment, segments.data(), count, i + 1, *visitors[i]};
        if (i == 0) {
          // The version, the index list and its store open every stream this layout reads.
          unsigned char op = 0;
          if (!reader.have(2) || *window.at(0) != index_code::version ||
              *window.at(1) != index_code::version_number) {
            segment.end = seg::End::malformed;
          } else {
            reader.pos = 2;
            if (!reader.peek(op) || op != index_code::empty_list) {
              segment.end = seg::End::malformed;
            } else {
              ++reader.pos;
              reader.store_if_next();
            }
          }
        }
        if (segment.end == seg::End::running) segment.end = reader.read(in_run);
        segment.stores = reader.stores;
      }
    } catch (...) {
      segment.end = seg::End::malformed;
      give_up();
      throw;
    }
    // A broken link of the chain needs no more bytes from anyone: the general reader reads
    // on from here alone.
    if (segment.end == seg::End::met) {
      segments[segment.met].validated.store(true);
      if (segments[segment.met].refused.load()) give_up();
    } else if (segment.end == seg::End::malformed || segment.end == seg::End::overran) {
      segment.refused.store(true);
      if (i == 0 || segment.validated.load()) give_up();
    }
  };
  fork_join(workers, [&](std::size_t w) {
    unsigned char* window_memory =
        reinterpret_cast<unsigned char*>(windows->data) + w * seg::window_bytes;
    for (std::size_t i = untaken.fetch_add(1); i < count; i = untaken.fetch_add(1)) {
      read_stretch(i, window_memory);
    }
  });

  if (loading.failed) {
    pass.fault = IndexFault::unreadable;
    return pass;
  }
  std::vector<std::size_t> chain;
  if (!chain_of(segments, chain)) return read_generally<Visitor>(loading, make);

  // The memo numbers: each segment's count from the stores of those before it.
  std::vector<seg::StoredCharacter> characters;
  std::vector<std::uint64_t> base(count, 0);
  std::uint64_t stored = 0;
  for (const std::size_t s : chain) {
    base[s] = stored;
    for (seg::StoredCharacter c : segments[s].characters) {
      c.memo_number += stored;
      characters.push_back(c);
    }
    stored += segments[s].stores;
  }
  for (const std::size_t s : chain) {
    for (const seg::LaterName& later : segments[s].later) {
      const auto found = std::lower_bound(
          characters.begin(), characters.end(), later.memo_number,
          [](const seg::StoredCharacter& c, std::uint64_t n) { return c.memo_number < n; });
      // A fetch of anything else, or of a number not stored yet, is the general reader's.
      if (found == characters.end() || found->memo_number != later.memo_number ||
          later.memo_number >= base[s] + later.stores_before) {
        return read_generally<Visitor>(loading, make);
      }
      visitors[s]->settle(later.token,
                          {reinterpret_cast<const char*>(found->bytes), found->length});
    }
  }
  pass.fault = IndexFault::none;
  for (const std::size_t s : chain) pass.visitors.push_back(std::move(*visitors[s]));
  return pass;
}

template <typename Visitor, typename Make>
IndexPass<Visitor> run(IndexLoading& loading, Make& make, const PassShape& shape) {
  IndexPass<Visitor> pass = shape.general_only
                                ? read_generally<Visitor>(loading, make)
                                : read_in_stretches<Visitor>(loading, make, loading.region_count);
  pass.bytes_read = loading.bytes_read.load();
  return pass;
}

}  // namespace index_pass_detail

// One pass over a file already open, as it stands now. A file that another program wrote to
// while it was read (its size, times or identity no longer those it was opened with) is no
// index: its bytes may be of two versions, which can make a sound stream together.
template <typename Visitor, typename Make>
IndexPass<Visitor> read_index_pass(const OpenedFile& file, Make make, const PassShape& shape = {}) {
  IndexLoading loading;
  if (!start_loading(loading, file, index_pass_detail::stretches_for(file.size, shape))) return {};
  IndexPass<Visitor> pass = index_pass_detail::run<Visitor>(loading, make, shape);
  // (A file cut short is found so by the reading itself.)
  const std::optional<FileState> now = state_of(file);
  if (pass.fault != IndexFault::unreadable && (!now || *now != file.state)) {
    pass.fault = now ? IndexFault::changed_while_read : IndexFault::unreadable;
    pass.visitors.clear();
  }
  return pass;
}

// One pass over the index file `file`. `make(bool first)` gives a fresh visitor. A file that
// changed while it was read is read once more, as it then stands (a refresh that put a new
// index in place of the one being read changes the former one too); a second change makes it
// no index. Throws std::bad_alloc when memory runs out (a visitor's own tables).
template <typename Visitor, typename Make>
IndexPass<Visitor> read_index_pass(const std::filesystem::path& file, Make make,
                                   const PassShape& shape = {}) {
  std::uint64_t bytes_read = 0;
  for (int attempt = 0;; ++attempt) {
    const auto opened = open_for_reading(file);
    if (!opened) return {};
    IndexPass<Visitor> pass = read_index_pass<Visitor>(*opened, make, shape);
    bytes_read += pass.bytes_read;
    pass.bytes_read = bytes_read;
    if (pass.fault != IndexFault::changed_while_read || attempt == 1) return pass;
  }
}

// The same over bytes already in memory.
template <typename Visitor, typename Make>
IndexPass<Visitor> read_index_pass_of_bytes(std::string_view bytes, Make make,
                                            const PassShape& shape = {}) {
  IndexLoading loading;
  start_loading(loading, bytes, index_pass_detail::stretches_for(bytes.size(), shape));
  return index_pass_detail::run<Visitor>(loading, make, shape);
}

}  // namespace chazhao
