#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <new>
#include <string>
#include <string_view>

#include "index/index_file.h"
#include "index/index_format_codes.h"
#include "index/packed_records.h"
#include "platform/file_io.h"

namespace chazhao {

namespace {

namespace code = index_code;

inline constexpr std::size_t no_frame = static_cast<std::size_t>(-1);

// Whatever the buffer holds between frames is handed on once it has grown this large, so a
// streamed write holds little more than one frame at a time.
constexpr std::size_t flush_bytes = std::size_t{1} << 20;

// The stream is built in a buffer. A frame's header is reserved when the frame opens and
// filled in (or dropped, for a frame too small to carry one) when it closes; between frames
// the buffer goes to the sink.
struct IndexEncoder {
  explicit IndexEncoder(const ContentSink& to) : sink(to) {}

  std::string out;
  const ContentSink& sink;
  bool failed = false;                 // the sink refused a piece; the rest is not wanted
  std::size_t frame_start = no_frame;  // where the open frame's reserved header begins
  std::uint64_t next_memo = 0;
  // Memo number + 1 of the first occurrence of each one-character name below U+0100;
  // 0 while that name has not been written.
  std::array<std::uint64_t, 256> short_name_memo{};
};

void append_le(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Only between frames: an open frame's header is not known yet.
void flush(IndexEncoder& e) {
  if (e.out.empty()) return;
  if (!e.failed && !e.sink(e.out)) e.failed = true;
  e.out.clear();
}

void open_frame_if_closed(IndexEncoder& e) {
  if (e.frame_start != no_frame) return;
  e.frame_start = e.out.size();
  e.out.append(code::frame_header_bytes, '\0');
}

void close_frame(IndexEncoder& e) {
  if (e.frame_start == no_frame) return;
  const std::size_t content = e.out.size() - e.frame_start - code::frame_header_bytes;
  if (content < code::frame_size_min_bytes) {
    e.out.erase(e.frame_start, code::frame_header_bytes);
  } else {
    e.out[e.frame_start] = static_cast<char>(code::frame);
    for (std::size_t i = 0; i < 8; ++i)
      e.out[e.frame_start + 1 + i] = static_cast<char>((content >> (8 * i)) & 0xFF);
  }
  e.frame_start = no_frame;
  if (e.out.size() >= flush_bytes) flush(e);
}

// Called as a text, a memo fetch, a list or a record begins.
void at_value_boundary(IndexEncoder& e) {
  if (e.frame_start != no_frame &&
      e.out.size() - e.frame_start - code::frame_header_bytes >= code::frame_size_target_bytes)
    close_frame(e);
}

void put(IndexEncoder& e, unsigned char byte) {
  open_frame_if_closed(e);
  e.out.push_back(static_cast<char>(byte));
}

std::uint64_t store(IndexEncoder& e) {
  put(e, code::memo_store);
  return e.next_memo++;
}

void write_text(IndexEncoder& e, std::string_view text) {
  at_value_boundary(e);
  const std::size_t size = text.size();
  if (size >= code::frame_size_target_bytes) {
    // Too long for a frame: written between frames; the next byte opens a new one.
    close_frame(e);
    if (size <= 0xFFFFFFFFu) {
      e.out.push_back(static_cast<char>(code::text));
      append_le(e.out, size, 4);
    } else {
      e.out.push_back(static_cast<char>(code::long_text));
      append_le(e.out, size, 8);
    }
    flush(e);
    if (!e.failed && !e.sink(text)) e.failed = true;
    return;
  }
  if (size <= 0xFF) {
    put(e, code::short_text);
    e.out.push_back(static_cast<char>(size));
  } else {
    put(e, code::text);
    append_le(e.out, size, 4);
  }
  e.out.append(text);
}

// The code of a name that is one character below U+0100, or -1.
int short_name_code(std::string_view name) {
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  if (name.size() == 1 && p[0] < 0x80) return p[0];
  if (name.size() == 2 && (p[0] == 0xC2 || p[0] == 0xC3) && (p[1] & 0xC0) == 0x80)
    return ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
  return -1;
}

void write_name(IndexEncoder& e, std::string_view name) {
  const int short_code = short_name_code(name);
  // A fetch names at most a four-byte memo number; past that the name is written in full.
  if (short_code >= 0 && e.short_name_memo[short_code] != 0 &&
      e.short_name_memo[short_code] - 1 <= 0xFFFFFFFFu) {
    at_value_boundary(e);
    const std::uint64_t memo = e.short_name_memo[short_code] - 1;
    if (memo < 256) {
      put(e, code::memo_fetch);
      e.out.push_back(static_cast<char>(memo));
    } else {
      put(e, code::long_memo_fetch);
      append_le(e.out, memo, 4);
    }
    return;
  }
  write_text(e, name);
  const std::uint64_t memo = store(e);
  if (short_code >= 0) e.short_name_memo[short_code] = memo + 1;
}

void begin_list(IndexEncoder& e) {
  at_value_boundary(e);
  put(e, code::empty_list);
  store(e);
}

// One element: the element and append-one. More: runs of at most append_run_elements, each
// between a mark and append-many, the last run too even when it holds one element.
template <typename Elements, typename WriteElement>
void write_elements(IndexEncoder& e, const Elements& elements, WriteElement write_element) {
  const std::size_t count = std::size(elements);
  if (count == 0) return;
  if (count == 1) {
    write_element(e, *std::begin(elements));
    put(e, code::append_one);
    return;
  }
  auto it = std::begin(elements);
  for (std::size_t done = 0; done < count;) {
    const std::size_t run = std::min(code::append_run_elements, count - done);
    put(e, code::mark);
    for (std::size_t i = 0; i < run; ++i, ++it) write_element(e, *it);
    put(e, code::append_many);
    done += run;
  }
}

void write_name_list(IndexEncoder& e, const PackedTexts& names) {
  begin_list(e);
  write_elements(e, names, [](IndexEncoder& enc, std::string_view name) { write_name(enc, name); });
}

void write_record(IndexEncoder& e, const PackedRecord& packed) {
  if (e.failed) return;  // the file is given up: the rest is not worth encoding
  const PackedRecordView record = view(packed);
  at_value_boundary(e);
  write_text(e, record.dirpath);  // a path is not a name: always written in full
  store(e);
  write_name_list(e, record.dirnames);
  write_name_list(e, record.filenames);
  put(e, code::triple);
  store(e);
}

}  // namespace

bool encode_index(const PackedRecords& packed, const ContentSink& sink) {
  IndexEncoder e(sink);
  e.out.push_back(static_cast<char>(code::version));
  e.out.push_back(static_cast<char>(code::version_number));
  begin_list(e);
  write_elements(e, packed.records, write_record);
  put(e, code::stop);
  close_frame(e);
  flush(e);
  return !e.failed;
}

bool write_index(const PackedRecords& records, const std::filesystem::path& file) {
  bool out_of_memory = false;
  const bool written = replace_file_atomically(file, [&](const ContentSink& sink) {
    try {
      return encode_index(records, sink);
    } catch (const std::bad_alloc&) {
      out_of_memory = true;  // the new file goes, as after any failed write
      return false;
    }
  });
  // The caller learns that memory ran out, not that the disk refused the file.
  if (out_of_memory) throw std::bad_alloc();
  return written;
}

}  // namespace chazhao
