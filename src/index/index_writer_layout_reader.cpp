#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "index/index_format_codes.h"
#include "index/index_parsers.h"
#include "index/writer_layout_steps.h"
#include "platform/extended_utf8.h"

namespace chazhao::writer_layout {

namespace {

namespace code = index_code;

// Room for `table` to grow by one: sized to what the part of the file read so far holds, so
// that a whole index costs one or two reservations instead of a doubling copy each time.
template <typename Table>
[[gnu::noinline]] void grow(Table& table, const Reader& r) {
  const double read = static_cast<double>(std::max<std::size_t>(r.pos - r.start, 1));
  const std::size_t end = std::max(std::min(r.expected_end, r.size), r.pos);
  const double projected =
      static_cast<double>(table.size()) * (static_cast<double>(end - r.start) / read);
  // Every entry takes at least two bytes of the file, so the rest of it bounds the guess.
  const std::size_t most = table.size() + (r.size - r.pos) / 2 + 1;
  const auto wanted = static_cast<std::size_t>(projected * 1.05) + 1024;
  table.reserve(std::min(std::max(wanted, table.size() * 5 / 4 + 1), most));
}

template <typename Table>
void make_room(Table& table, const Reader& r) {
  if (table.size() == table.capacity()) grow(table, r);
}

// The code at the reading position, past any frame headers; false at the end of the bytes.
[[gnu::always_inline]] inline bool peek(Reader& r, unsigned char& op) {
  for (;;) {
    if (r.pos >= r.size) return false;
    op = r.bytes[r.pos];
    if (op != code::frame) return true;
    if (r.size - r.pos < 9 || read_le(r.bytes + r.pos + 1, 8) > r.size - r.pos - 9) return false;
    r.pos += 9;
  }
}

// Takes one memo store if one follows; true when it did.
[[gnu::always_inline]] inline bool store_if_next(Reader& r) {
  unsigned char op = 0;
  if (!peek(r, op) || op != code::memo_store) return false;
  ++r.pos;
  ++r.memo_count;
  return true;
}

bool one_character(const unsigned char* text, std::size_t length) {
  return length == 1 || (length == 2 && text[0] >= 0xC2);
}

// Whether the `length` bytes at `text` are all ASCII; `readable` bytes from `text` on may be
// read. Sixteen bytes at a time where SSE2 is at hand (the last sixteen overlapping the ones
// before), eight otherwise, so that a name of any length costs a few wide loads instead of a
// loop over its bytes.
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
  if (readable >= 16) {
    // Only the first `length` bits count.
    return (high_bits_of(text) & ((1u << length) - 1)) == 0;
  }
#endif
  constexpr std::uint64_t high_bits = 0x8080808080808080ULL;
  std::uint64_t seen = 0;
  std::uint64_t chunk = 0;
  if (length >= 8) {
    std::memcpy(&seen, text, 8);
    for (std::size_t i = 8; i + 8 < length; i += 8) {
      std::memcpy(&chunk, text + i, 8);
      seen |= chunk;
    }
    std::memcpy(&chunk, text + length - 8, 8);
    return ((seen | chunk) & high_bits) == 0;
  }
  if (readable >= 8) {
    // Only the first `length` bytes count (little-endian: they are the low ones).
    std::memcpy(&chunk, text, 8);
    return (chunk & ((std::uint64_t{1} << (8 * length)) - 1) & high_bits) == 0;
  }
  for (std::size_t i = 0; i < length; ++i) seen |= text[i];
  return (seen & high_bits) == 0;
}

// all_ascii for a text of a short-text code, which has at least 256 readable bytes after it:
// names of up to 31 bytes, nearly all of them, are settled by two wide loads with no branch
// on their length, whose outcome a processor cannot foresee.
[[gnu::always_inline]] inline bool short_ascii(const unsigned char* text, std::size_t length) {
#if defined(__SSE2__)
  if (length < 32) {
    const auto low = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text))));
    const auto high = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16))));
    return ((low | (high << 16)) & ((1u << length) - 1)) == 0;
  }
#endif
  return all_ascii(text, length, 256);
}

bool is_text_start(unsigned char op) {
  return op == code::short_text || op == code::text || op == code::long_text ||
         op == code::memo_fetch || op == code::long_memo_fetch;
}

// A text in full (with its memo store, if any) or a memo fetch of a stored text, at the
// reading position whose code is `op`.
[[gnu::always_inline]] inline bool take_text(Reader& r, unsigned char op, TextRef& ref) {
  const std::size_t at = r.pos;
  const std::size_t left = r.size - at;
  std::size_t start = 0;
  std::uint64_t length = 0;
  switch (op) {
    case code::short_text:
      if (left < 2) return false;
      length = r.bytes[at + 1];
      start = at + 2;
      break;
    case code::text:
      if (left < 5) return false;
      length = read_le(r.bytes + at + 1, 4);
      start = at + 5;
      break;
    case code::long_text:
      if (left < 9) return false;
      length = read_le(r.bytes + at + 1, 8);
      start = at + 9;
      break;
    case code::memo_fetch:
    case code::long_memo_fetch: {
      const int width = op == code::memo_fetch ? 1 : 4;
      if (left < static_cast<std::size_t>(1 + width)) return false;
      const std::uint64_t number = read_le(r.bytes + at + 1, width);
      r.pos = at + 1 + static_cast<std::size_t>(width);
      if (r.defers_fetches) {
        r.deferred.push_back({number, r.memo_count, r.lays_out_names ? r.names->size() : no_name,
                              r.slots->size(), false});
        ref = 0;
        return true;
      }
      const auto found = stored_character(r.characters, number);
      if (!found) return false;
      ref = *found;
      return true;
    }
    default:
      return false;
  }
  if (length > r.size - start) return false;
  const unsigned char* text = r.bytes + start;
  const bool ascii = all_ascii(text, static_cast<std::size_t>(length), r.size - start);
  if (!ascii && !is_extended_utf8({reinterpret_cast<const char*>(text), length})) return false;
  ref = make_text_ref(at, !ascii);
  r.pos = start + length;
  const std::uint64_t number = r.memo_count;
  if (store_if_next(r) && one_character(text, static_cast<std::size_t>(length)))
    r.characters.push_back({number, ref});
  return true;
}

// Most of an index is this: short names stored in the memo, one after the other inside a run.
// They are taken here in a few steps each, with the reading state in locals; the end of the
// file is far enough that no bound is crossed. Stops before anything else.
void take_short_names(Reader& r) {
  const unsigned char* const bytes = r.bytes;
  std::size_t pos = r.pos;
  std::uint64_t stored = 0;
  const std::size_t safe_end = r.size > 260 ? r.size - 260 : 0;
  LargeTable<TextRef>& names = *r.names;
  while (pos < safe_end) {
    const unsigned char* at = bytes + pos;
    const std::size_t length = at[1];
    if (at[0] != code::short_text || at[2 + length] != code::memo_store || length <= 2) break;
    const bool ascii = short_ascii(at + 2, length);
    if (!ascii && !is_extended_utf8({reinterpret_cast<const char*>(at + 2), length})) break;
    if (r.lays_out_names) {
      if (names.size() == names.capacity()) {
        r.pos = pos;
        grow(names, r);
      }
      names.push_back(make_text_ref(pos, !ascii));
    }
    ++stored;
    pos += 3 + length;
  }
  r.pos = pos;
  r.memo_count += stored;
}

void lay_out(Reader& r, TextRef ref) {
  if (!r.lays_out_names) return;
  make_room(*r.names, r);
  r.names->push_back(ref);
}

// A fresh list of texts at the reading position (its code is empty_list): appended one by
// one or in runs between a mark and an append. Ends before the first code that does
// neither, which the caller then reads.
bool take_name_list(Reader& r) {
  ++r.pos;
  store_if_next(r);
  unsigned char op = 0;
  for (;;) {
    if (!peek(r, op)) return false;
    TextRef ref = 0;
    if (op == code::mark) {
      ++r.pos;
      for (;;) {
        take_short_names(r);
        if (!peek(r, op)) return false;
        if (op == code::append_many) break;
        if (!take_text(r, op, ref)) return false;
        lay_out(r, ref);
      }
      ++r.pos;
    } else if (is_text_start(op)) {
      if (!take_text(r, op, ref)) return false;
      lay_out(r, ref);
      if (!peek(r, op) || op != code::append_one) return false;
      ++r.pos;
    } else {
      return true;
    }
  }
}

// A record at the reading position: its path, two fresh lists of texts, the triple.
bool take_record(Reader& r, unsigned char op) {
  RecordSlots record{};
  TextRef dirpath = 0;
  const std::size_t deferred_before = r.deferred.size();
  if (!take_text(r, op, dirpath)) return false;
  if (r.deferred.size() != deferred_before) {
    r.deferred.back().is_path = true;  // its place and length are filled in on joining
  } else {
    const std::string_view path = text_at(reinterpret_cast<const char*>(r.bytes), dirpath);
    record.dirpath_at =
        static_cast<std::uint64_t>(path.data() - reinterpret_cast<const char*>(r.bytes));
    record.dirpath_length = path.size();
  }
  record.first_name = r.names_base + r.names->size();
  if (!peek(r, op) || op != code::empty_list || !take_name_list(r)) return false;
  record.first_file = r.names_base + r.names->size();
  if (!peek(r, op) || op != code::empty_list || !take_name_list(r)) return false;
  record.end = r.names_base + r.names->size();
  if (!peek(r, op) || op != code::triple) return false;
  ++r.pos;
  store_if_next(r);
  make_room(*r.slots, r);
  r.slots->push_back(record);
  return true;
}

}  // namespace

std::optional<TextRef> stored_character(const std::vector<StoredCharacter>& characters,
                                        std::uint64_t number) {
  const auto found =
      std::lower_bound(characters.begin(), characters.end(), number,
                       [](const StoredCharacter& c, std::uint64_t n) { return c.memo_number < n; });
  if (found == characters.end() || found->memo_number != number) return std::nullopt;
  return found->ref;
}

bool take_header(Reader& r) {
  if (r.size < 2 || r.bytes[0] != code::version || r.bytes[1] != code::version_number) return false;
  r.pos = 2;
  unsigned char op = 0;
  if (!peek(r, op) || op != code::empty_list) return false;
  ++r.pos;
  store_if_next(r);
  return true;
}

namespace {

// Whether the reading has come to where the other reader began, standing between records in
// the same way; once it is past that place, the other reader's work is of no use.
[[gnu::always_inline]] inline bool reached_meeting(Reader& r, Between between) {
  if (r.pos < r.meet_at) return false;
  if (r.pos == r.meet_at && between == r.meet_between) return true;
  r.meet_at = no_meeting;
  return false;
}

}  // namespace

Run take_records(Reader& r, Between between) {
  unsigned char op = 0;
  for (;;) {
    if (reached_meeting(r, between)) return Run::met;
    if (r.given_up != nullptr && r.given_up->load(std::memory_order_relaxed)) return Run::malformed;
    if (!peek(r, op)) return Run::malformed;
    if (between == Between::run) {
      if (op == code::append_many) {
        ++r.pos;
        between = Between::records;
      } else if (!take_record(r, op)) {
        return Run::malformed;
      }
      continue;
    }
    if (op == code::stop) return Run::finished;
    if (op == code::mark) {
      ++r.pos;
      between = Between::run;
      continue;
    }
    if (!take_record(r, op)) return Run::malformed;
    if (!peek(r, op) || op != code::append_one) return Run::malformed;
    ++r.pos;
  }
}

}  // namespace chazhao::writer_layout
