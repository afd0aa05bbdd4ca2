#include <cstdint>
#include <cstring>
#include <vector>

#include "index/index_format_codes.h"
#include "index/index_parsers.h"
#include "platform/extended_utf8.h"

namespace chazhao {

namespace {

namespace code = index_code;

// A memo entry: the position of a stored text's code with its non-ASCII flag in the top bit,
// or not_text for a stored list or record. Four bytes each keep the table small; files of
// 2 GiB and more go to the general reader.
using MemoEntry = std::uint32_t;
inline constexpr MemoEntry not_text = 0xFFFFFFFF;
inline constexpr MemoEntry memo_non_ascii_bit = 0x80000000;
inline constexpr std::size_t largest_file_bytes = memo_non_ascii_bit - 1;

struct Reader {
  const unsigned char* bytes;
  std::size_t size;
  std::size_t pos;
  std::vector<MemoEntry> memo;
  std::vector<TextRef>& names;
  std::vector<RecordSlots>& slots;
};

std::uint64_t read_le(const unsigned char* at, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

// The code at the reading position, past any frame headers; false at the end of the bytes.
bool peek(Reader& r, unsigned char& op) {
  for (;;) {
    if (r.pos >= r.size) return false;
    op = r.bytes[r.pos];
    if (op != code::frame) return true;
    if (r.size - r.pos < 9 || read_le(r.bytes + r.pos + 1, 8) > r.size - r.pos - 9) return false;
    r.pos += 9;
  }
}

// Takes one memo store if one follows.
bool store_if_next(Reader& r, MemoEntry entry) {
  unsigned char op = 0;
  if (!peek(r, op) || op != code::memo_store) return true;
  ++r.pos;
  r.memo.push_back(entry);
  return true;
}

bool all_ascii(const unsigned char* text, std::size_t length) {
  std::uint64_t seen = 0;
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, text + i, sizeof chunk);
    seen |= chunk;
  }
  for (; i < length; ++i) seen |= text[i];
  return (seen & 0x8080808080808080ULL) == 0;
}

bool is_text_start(unsigned char op) {
  return op == code::short_text || op == code::text || op == code::long_text ||
         op == code::memo_fetch || op == code::long_memo_fetch;
}

// A text in full (with its memo store, if any) or a memo fetch of a stored text, at the
// reading position whose code is `op`.
bool take_text(Reader& r, unsigned char op, TextRef& ref) {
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
      const std::uint64_t index = read_le(r.bytes + at + 1, width);
      if (index >= r.memo.size() || r.memo[index] == not_text) return false;
      const MemoEntry entry = r.memo[index];
      ref = make_text_ref(entry & ~memo_non_ascii_bit, (entry & memo_non_ascii_bit) != 0);
      r.pos = at + 1 + static_cast<std::size_t>(width);
      return true;
    }
    default:
      return false;
  }
  if (length > r.size - start) return false;
  const unsigned char* text = r.bytes + start;
  const bool ascii = all_ascii(text, length);
  if (!ascii && !is_extended_utf8({reinterpret_cast<const char*>(text), length})) return false;
  ref = make_text_ref(at, !ascii);
  r.pos = start + length;
  return store_if_next(r, static_cast<MemoEntry>(at) | (ascii ? 0 : memo_non_ascii_bit));
}

// A fresh list of texts at the reading position (its code is empty_list): appended one by
// one or in runs between a mark and an append. Ends before the first code that does
// neither, which the caller then reads.
bool take_name_list(Reader& r) {
  ++r.pos;
  if (!store_if_next(r, not_text)) return false;
  unsigned char op = 0;
  for (;;) {
    if (!peek(r, op)) return false;
    TextRef ref = 0;
    if (op == code::mark) {
      ++r.pos;
      for (;;) {
        if (!peek(r, op)) return false;
        if (op == code::append_many) break;
        if (!take_text(r, op, ref)) return false;
        r.names.push_back(ref);
      }
      ++r.pos;
    } else if (is_text_start(op)) {
      if (!take_text(r, op, ref)) return false;
      r.names.push_back(ref);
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
  if (!take_text(r, op, record.dirpath)) return false;
  record.first_name = r.names.size();
  if (!peek(r, op) || op != code::empty_list || !take_name_list(r)) return false;
  record.first_file = r.names.size();
  if (!peek(r, op) || op != code::empty_list || !take_name_list(r)) return false;
  record.end = r.names.size();
  if (!peek(r, op) || op != code::triple) return false;
  ++r.pos;
  if (!store_if_next(r, not_text)) return false;
  r.slots.push_back(record);
  return true;
}

bool take_index(Reader& r) {
  if (r.size < 2 || r.bytes[0] != code::version || r.bytes[1] != code::version_number) return false;
  r.pos = 2;
  unsigned char op = 0;
  if (!peek(r, op) || op != code::empty_list) return false;
  ++r.pos;
  if (!store_if_next(r, not_text)) return false;
  for (;;) {
    if (!peek(r, op)) return false;
    if (op == code::stop) return true;
    if (op == code::mark) {
      ++r.pos;
      for (;;) {
        if (!peek(r, op)) return false;
        if (op == code::append_many) break;
        if (!take_record(r, op)) return false;
      }
      ++r.pos;
    } else {
      if (!take_record(r, op)) return false;
      if (!peek(r, op) || op != code::append_one) return false;
      ++r.pos;
    }
  }
}

}  // namespace

bool read_writer_layout(LoadedIndex& index) {
  if (index.bytes.size() > largest_file_bytes) return false;
  Reader r{reinterpret_cast<const unsigned char*>(index.bytes.data()),
           index.bytes.size(),
           0,
           {},
           index.names,
           index.slots};
  index.names.clear();
  index.slots.clear();
  if (take_index(r)) return true;
  index.names.clear();
  index.slots.clear();
  return false;
}

}  // namespace chazhao
