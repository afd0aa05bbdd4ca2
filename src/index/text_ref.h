#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "index/index_format_codes.h"

namespace chazhao {

// A text of a loaded index, in eight bytes: the position of its code (short text, text or
// long text) in the file, and in the top bit whether any of its bytes is outside ASCII. The
// length is read from the file again when the text is wanted; a million names then cost
// eight megabytes instead of sixteen, and the searches know which names need the full
// lower-case mapping without looking at their bytes twice.
using TextRef = std::uint64_t;

inline constexpr TextRef text_ref_non_ascii_bit = std::uint64_t{1} << 63;

inline TextRef make_text_ref(std::uint64_t code_position, bool non_ascii) {
  return code_position | (non_ascii ? text_ref_non_ascii_bit : 0);
}

inline bool text_ref_is_ascii(TextRef ref) {
  return (ref & text_ref_non_ascii_bit) == 0;
}

// The text at `ref`; its code and length were checked when the index was read.
inline std::string_view text_at(const char* bytes, TextRef ref) {
  const char* at = bytes + (ref & ~text_ref_non_ascii_bit);
  const auto code = static_cast<unsigned char>(at[0]);
  if (code == index_code::short_text) {
    return {at + 2, static_cast<unsigned char>(at[1])};
  }
  if (code == index_code::text) {
    std::uint32_t length = 0;
    for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(at[1 + i]);
    return {at + 5, length};
  }
  std::uint64_t length = 0;
  for (int i = 7; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(at[1 + i]);
  return {at + 9, static_cast<std::size_t>(length)};
}

}  // namespace chazhao
