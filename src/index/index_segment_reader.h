#pragma once

// The reader of one stretch of an index in the layout this program's writer produces: records
// appended to the index list one by one or in runs, each a text and two fresh lists of texts.
// Several of these read one file at once, each from a record boundary of its own choosing; a
// reader hands over once it comes exactly to where the next one began, in the state that one
// assumed. It settles no verdict: whatever it does not take goes to the general reader.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "index/index_format_codes.h"
#include "index/index_loading.h"
#include "platform/extended_utf8.h"

namespace chazhao::index_segment {

namespace code = index_code;

// Where a segment's first record begins and in what state (between records of a run, or of
// the index list itself), as one number: the position times two, plus one in a run.
inline constexpr std::size_t start_unknown = static_cast<std::size_t>(-1);
// A stretch where no record boundary was found to begin at.
inline constexpr std::size_t no_start = static_cast<std::size_t>(-2);

inline std::size_t start_code(std::size_t pos, bool in_run) {
  return pos * 2 + (in_run ? 1 : 0);
}

// A stored text of one character: the writer fetches only names of one character below U+0100,
// so only these are kept, by memo number counted from the segment's start.
struct StoredCharacter {
  std::uint64_t memo_number;
  unsigned char bytes[2];
  unsigned char length;
};

// A name a memo fetch stands for, settled once the memo numbers before the segment are known.
struct LaterName {
  std::uint64_t memo_number;    // as the stream gives it
  std::uint64_t stores_before;  // the segment's own stores when it was met
  std::size_t token;            // the visitor's
};

// `overran`: the reader passed by the starts of two later segments without meeting either (see
// Reader::meets).
enum class End : std::uint8_t { running, malformed, met, finished, given_up, overran };

struct Segment {
  std::atomic<std::size_t> start{start_unknown};
  std::atomic<bool> validated{false};  // a reader before it met it
  std::atomic<bool> refused{false};    // it ended malformed or overran
  End end = End::running;
  std::size_t met = 0;  // the segment it met
  std::uint64_t stores = 0;
  std::vector<StoredCharacter> characters;
  std::vector<LaterName> later;
};

using index_code::read_le;

// Whether the `length` bytes at `text` are all ASCII; `readable` bytes from `text` on may be
// read. Sixteen bytes at a time where SSE2 is at hand.
[[gnu::always_inline]] inline bool all_ascii(const unsigned char* text, std::size_t length,
                                             std::size_t readable) {
#if defined(__SSE2__)
  const auto high_bits_of = [](const unsigned char* at) {
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))));
  };
  if (length >= 16) {
    unsigned seen = high_bits_of(text);
    for (std::size_t i = 16; i + 16 < length; i += 16) seen |= high_bits_of(text + i);
    return (seen | high_bits_of(text + length - 16)) == 0;
  }
  if (readable >= 16) return (high_bits_of(text) & ((1u << length) - 1)) == 0;
#else
  (void)readable;
#endif
  unsigned char seen = 0;
  for (std::size_t i = 0; i < length; ++i) seen |= text[i];
  return (seen & 0x80) == 0;
}

inline bool is_text_code(unsigned char op) {
  return op == code::short_text || op == code::text || op == code::long_text;
}

inline bool is_fetch_code(unsigned char op) {
  return op == code::memo_fetch || op == code::long_memo_fetch;
}

// A record boundary to begin at in `bytes` [from, to), as a start code: just after a record's
// triple and store (and its append-one, where records are appended one by one), where the next
// record's path, a text that starts with a drive root, follows past any frame header. What is
// found is only a guess; the reader before proves it or not.
inline std::size_t guess_start(const unsigned char* bytes, std::size_t from, std::size_t to) {
  for (std::size_t i = from + 2; i + 16 < to; ++i) {
    if (bytes[i - 2] != code::triple || bytes[i - 1] != code::memo_store) continue;
    const bool in_run = bytes[i] != code::append_one;
    const std::size_t begin = in_run ? i : i + 1;
    std::size_t at = begin;
    if (bytes[at] == code::frame) at += 9;
    if (at + 5 >= to || bytes[at] != code::short_text || bytes[at + 1] < 3) continue;
    const unsigned char letter = bytes[at + 2] | 0x20;
    if (letter >= 'a' && letter <= 'z' && bytes[at + 3] == ':' && bytes[at + 4] == '/')
      return start_code(begin, in_run);
  }
  return no_start;
}

// Names that stand one after the other in the bytes a reader holds, each a short stored
// text: a visitor with names(run) may search them as one stretch of bytes, from the first's
// text to the last's, where the codes between them stand too.
struct NameRun {
  static constexpr std::size_t most = 64;
  const char* base = nullptr;
  std::uint32_t start[most];  // of each name's text, from base
  std::uint8_t length[most];
  std::uint64_t ascii = 0;  // bit i: name i is all ASCII
  std::size_t count = 0;

  void add(std::size_t at, std::size_t bytes, bool all_ascii) {
    start[count] = static_cast<std::uint32_t>(at);
    length[count] = static_cast<std::uint8_t>(bytes);
    ascii |= std::uint64_t{all_ascii} << count;
    ++count;
  }
  std::string_view text(std::size_t i) const { return {base + start[i], length[i]}; }
  bool is_ascii(std::size_t i) const { return (ascii >> i & 1) != 0; }
  // The bytes from the first name's text to the end of the last's.
  std::string_view stretch() const {
    return {base + start[0], start[count - 1] + length[count - 1] - start[0]};
  }
};

template <typename Visitor>
concept TakesNameRuns = requires(Visitor& visitor, const NameRun& run) {
  visitor.names(run);
};

// A run to a visitor, whole where it takes runs, else name by name.
template <typename Visitor>
void hand_run(Visitor& visitor, const NameRun& run) {
  if constexpr (TakesNameRuns<Visitor>) {
    visitor.names(run);
  } else {
    for (std::size_t i = 0; i < run.count; ++i) visitor.name(run.text(i), run.is_ascii(i));
  }
}

// The bytes a reader holds: a window on the file that moves on as the reading does, read once
// into the same memory again and again (a file read into fresh memory cost ten times as much,
// in page faults and clearing, as the reading itself). It grows only for a longer text.
struct Window {
  unsigned char* data = nullptr;  // room given by the pass, or `own`
  std::size_t room = 0;
  std::vector<unsigned char> own;  // where a text needs more room than was given
  std::size_t start = 0;           // the file position of data[0]
  std::size_t end = 0;             // the position after the last byte held

  const unsigned char* at(std::size_t pos) const { return data + (pos - start); }
  // Room for `bytes`, keeping the `kept` bytes at the front.
  void make_room(std::size_t bytes, std::size_t kept) {
    if (bytes <= room) return;
    std::vector<unsigned char> larger(bytes);
    if (kept > 0) std::memcpy(larger.data(), data, kept);
    own = std::move(larger);
    data = own.data();
    room = own.size();
  }
};

inline constexpr std::size_t window_bytes = std::size_t{256} << 10;
// Past the end of its own region a reader looks only for where the next one began: small
// pieces, so that little of the next region is read twice.
inline constexpr std::size_t beyond_region_piece = std::size_t{4} << 10;
inline constexpr std::size_t first_guess_bytes = std::size_t{4} << 10;
inline constexpr std::size_t last_guess_bytes = std::size_t{64} << 10;

// Reads bytes [from, to) of the source into `window`, which then holds [from, to) and nothing
// else; false when the source could not give them all (marked in `loading`).
inline bool read_window(IndexLoading& loading, Window& window, std::size_t from, std::size_t to) {
  window.make_room(to - from, 0);
  window.start = from;
  window.end = from;
  if (!read_source(loading, reinterpret_cast<char*>(window.data), from, to - from)) {
    return false;
  }
  window.end = to;
  return true;
}

// The start of segment `s`, which begins looking in region `s`: the one published, or found
// now and published (by whichever reader comes first). A reader that looks itself keeps the
// bytes it looked at in `window`.
inline std::size_t start_of(IndexLoading& loading, Segment& segment, std::size_t s,
                            Window& window) {
  std::size_t start = segment.start.load(std::memory_order_acquire);
  if (start != start_unknown) return start;
  const std::size_t from = region_start(loading, s);
  std::size_t found = no_start;
  for (const std::size_t bytes : {first_guess_bytes, last_guess_bytes}) {
    const std::size_t to = std::min(loading.size, from + bytes);
    if (!read_window(loading, window, from, to)) break;
    found = guess_start(window.data, 0, to - from);
    if (found != no_start) {
      found = start_code(from + found / 2, found % 2 == 1);
      break;
    }
    if (to == loading.size) break;
  }
  segment.start.compare_exchange_strong(start, found, std::memory_order_acq_rel);
  return segment.start.load(std::memory_order_acquire);
}

// Reads records from `pos` on, handing them to `visitor`, until the stop code, a meeting with
// a later segment, or anything outside the layout. The visitor gets begin_record(dirpath),
// name(text, ascii) for each name in order (folder names first, then file names, after
// folder_names_end()), and later_name() for a memo fetch, whose returned token the caller
// settles once the segment's memo numbers are known. A text handed over lives only during
// the call.
template <typename Visitor>
struct Reader {
  IndexLoading& loading;
  Window& window;
  std::size_t size;
  std::size_t pos;
  std::size_t region_end;  // where the next region begins
  Segment& segment;
  Segment* segments;
  std::size_t segment_count;
  std::size_t next;  // the next segment this one may meet
  Visitor& visitor;
  Window guess_window{};
  std::uint64_t stores = 0;

  // Bytes [pos, pos + n) held; false past the end of the file or when the reading stopped.
  [[gnu::always_inline]] bool have(std::size_t n) { return n <= window.end - pos || refill(n); }

  [[gnu::noinline]] bool refill(std::size_t n) {
    if (n > size - pos) return false;
    if (loading.given_up.load(std::memory_order_relaxed)) return false;
    // What is held from pos on moves to the front, and the rest of the window is filled: up
    // to the end of the reader's own region, and past it only in small pieces.
    const std::size_t kept = window.end - pos;
    if (kept > 0) std::memmove(window.data, window.at(pos), kept);
    std::size_t to = pos + n + beyond_region_piece;
    if (pos + n <= region_end) to = std::min(pos + std::max(n, window_bytes), region_end);
    to = std::min(to, size);
    window.make_room(to - pos, kept);
    window.start = pos;
    window.end = pos + kept;
    if (!read_source(loading, reinterpret_cast<char*>(window.data + kept), window.end,
                     to - window.end)) {
      return false;
    }
    window.end = to;
    return true;
  }

  // The code at the reading position, past any frame headers.
  bool peek(unsigned char& op) {
    for (;;) {
      if (!have(1)) return false;
      op = *window.at(pos);
      if (op != code::frame) return true;
      if (!have(9) || read_le(window.at(pos) + 1, 8) > size - pos - 9) return false;
      pos += 9;
    }
  }

  void store_if_next() {
    unsigned char op = 0;
    if (peek(op) && op == code::memo_store) {
      ++pos;
      ++stores;
    }
  }

  void keep_character(const unsigned char* text, std::size_t length) {
    if (length == 1 || (length == 2 && text[0] >= 0xC2 && text[0] <= 0xC3))
      segment.characters.push_back(
          {stores,
           {text[0], length == 2 ? text[1] : static_cast<unsigned char>(0)},
           static_cast<unsigned char>(length)});
  }

  // A text in full at the reading position, whose code is `op`, handed to `take` while its
  // bytes are held; then its store if one follows.
  template <typename Take>
  bool take_text(unsigned char op, bool is_name, Take take) {
    const int width = op == code::short_text ? 1 : op == code::text ? 4 : 8;
    if (!have(static_cast<std::size_t>(1 + width))) return false;
    const std::uint64_t length = read_le(window.at(pos) + 1, width);
    const std::size_t start = pos + 1 + static_cast<std::size_t>(width);
    if (length > size - start) return false;
    pos = start;
    if (!have(static_cast<std::size_t>(length))) return false;
    const unsigned char* at = window.at(start);
    const bool ascii = all_ascii(at, static_cast<std::size_t>(length), window.end - start);
    const std::string_view text(reinterpret_cast<const char*>(at),
                                static_cast<std::size_t>(length));
    if (!ascii && !is_extended_utf8(text)) return false;
    take(text, ascii);
    const unsigned char first_two[2] = {length > 0 ? at[0] : static_cast<unsigned char>(0),
                                        length > 1 ? at[1] : static_cast<unsigned char>(0)};
    pos = start + static_cast<std::size_t>(length);
    unsigned char next_op = 0;
    if (peek(next_op) && next_op == code::memo_store) {
      if (is_name && length <= 2) keep_character(first_two, static_cast<std::size_t>(length));
      ++pos;
      ++stores;
    }
    return true;
  }

  // One name of a list at the reading position, whose code is `op`.
  bool take_name(unsigned char op) {
    if (is_fetch_code(op)) {
      const int width = op == code::memo_fetch ? 1 : 4;
      if (!have(static_cast<std::size_t>(1 + width))) return false;
      const std::uint64_t number = read_le(window.at(pos) + 1, width);
      pos += static_cast<std::size_t>(1 + width);
      unsigned char next_op = 0;
      // A fetched value stored again would need the memo traced: the general reader does.
      if (peek(next_op) && next_op == code::memo_store) return false;
      segment.later.push_back({number, stores, visitor.later_name()});
      return true;
    }
    return take_text(op, true,
                     [this](std::string_view text, bool ascii) { visitor.name(text, ascii); });
  }

  // Short stored names one after the other, as nearly every name stands: a few steps each,
  // while the window reaches far enough that no bound is crossed. They reach the visitor as
  // runs, which a visitor may search as one stretch of bytes.
  bool take_short_names() {
    NameRun run;
    run.base = reinterpret_cast<const char*>(window.data);
    bool fine = true;
    while (window.end - pos >= 260) {
      const unsigned char* at = window.at(pos);
      const std::size_t length = at[1];
      if (at[0] != code::short_text || at[2 + length] != code::memo_store) break;
      bool ascii = true;
      bool checked = true;
#if defined(__SSE2__)
      if (length < 32) {
        const ShortTextLook look = look_at_short_text(at + 2, length);
        ascii = look.ascii;
        checked = look.valid;
      } else {
        checked = ascii = all_ascii(at + 2, length, 256);
      }
#else
      checked = ascii = all_ascii(at + 2, length, 256);
#endif
      if (!checked && !is_extended_utf8({reinterpret_cast<const char*>(at + 2), length})) {
        fine = false;
        break;
      }
      if (length <= 2) keep_character(at + 2, length);
      run.add(static_cast<std::size_t>(at + 2 - window.data), length, ascii);
      ++stores;
      pos += length + 3;
      if (run.count == NameRun::most) {
        hand_run(visitor, run);
        run.count = 0;
        run.ascii = 0;
      }
    }
    if (run.count > 0) hand_run(visitor, run);
    return fine;
  }

  // A fresh list of names: its empty list and store, then its names one by one (each followed
  // by append-one) or in runs between a mark and append-many.
  bool take_list() {
    unsigned char op = 0;
    if (!peek(op) || op != code::empty_list) return false;
    ++pos;
    store_if_next();
    for (;;) {
      if (!peek(op)) return false;
      if (op == code::mark) {
        ++pos;
        for (;;) {
          if (!take_short_names()) return false;
          if (!peek(op)) return false;
          if (op == code::append_many) break;
          if (!is_text_code(op) && !is_fetch_code(op)) return false;
          if (!take_name(op)) return false;
        }
        ++pos;
      } else if (is_text_code(op) || is_fetch_code(op)) {
        if (!take_name(op) || !peek(op) || op != code::append_one) return false;
        ++pos;
      } else {
        return true;  // the next list, or the record's triple
      }
    }
  }

  bool take_record(unsigned char op) {
    if (!is_text_code(op) || !take_text(op, false, [this](std::string_view dirpath, bool) {
          visitor.begin_record(dirpath);
        })) {
      return false;
    }
    if (!take_list()) return false;
    visitor.folder_names_end();
    if (!take_list()) return false;
    if (!peek(op) || op != code::triple) return false;
    ++pos;
    store_if_next();
    return true;
  }

  // Starts of later segments this reader went past without meeting them.
  std::size_t passed = 0;

  enum class Meeting : std::uint8_t { no, met, overran };

  // Whether the reading position, between records, is where a later segment began, in the
  // state it began in: segments passed by, or begun in another state, are no boundary of this
  // stream and are skipped. A segment's start is settled here once the reading comes to its
  // region, so that whether one is met never depends on which thread ran first.
  //
  // A start passed by means that it or this reader's own lies inside a text (a path may end in
  // the bytes of a record's end and the next path's beginning), and each then reads on in step
  // with the stream: a reader that went on past every such start would read the rest of the
  // file, as would every other reader that began inside a text. So a reader goes past one
  // start at most and stops at the second: no byte is read by more than a few readers,
  // whatever the guesses, and where the chain of meetings breaks the general reader reads on.
  Meeting meets(bool in_run) {
    while (next < segment_count) {
      if (pos < region_start(loading, next)) return Meeting::no;
      const std::size_t start = start_of(loading, segments[next], next, guess_window);
      if (start == start_code(pos, in_run)) return Meeting::met;
      if (start == no_start || start / 2 <= pos) {
        // A region where no segment began is read by this reader alone.
        if (start != no_start && ++passed > 1) return Meeting::overran;
        ++next;
        region_end = next < segment_count ? region_start(loading, next) : size;
        continue;
      }
      return Meeting::no;
    }
    return Meeting::no;
  }

  End read(bool in_run) {
    for (;;) {
      if (loading.given_up.load(std::memory_order_relaxed)) return End::given_up;
      const Meeting meeting = meets(in_run);
      if (meeting == Meeting::met) {
        segment.met = next;
        return End::met;
      }
      if (meeting == Meeting::overran) return End::overran;
      unsigned char op = 0;
      if (!peek(op)) return End::malformed;
      if (in_run) {
        if (op == code::append_many) {
          ++pos;
          in_run = false;
        } else if (!take_record(op)) {
          return End::malformed;
        }
      } else if (op == code::mark) {
        ++pos;
        in_run = true;
      } else if (op == code::stop) {
        return End::finished;
      } else if (!take_record(op) || !peek(op) || op != code::append_one) {
        return End::malformed;
      } else {
        ++pos;
      }
    }
  }
};

}  // namespace chazhao::index_segment
