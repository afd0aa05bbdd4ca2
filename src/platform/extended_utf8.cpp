#include "platform/extended_utf8.h"

#include <cstdint>
#include <cstring>

namespace chazhao {

namespace {

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

std::size_t extended_utf8_sequence_length(std::string_view text, std::size_t pos) {
  return decode_extended_utf8(text, pos).length;
}

bool is_extended_utf8(std::string_view text) {
  // Every name of an index passes through here when it is read, so this is one tight loop
  // rather than a call per character. It accepts exactly the sequences that
  // extended_utf8_sequence_length accepts (held together by the tests).
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = p + text.size();
  while (p < end) {
    if (end - p >= 8) {
      // Names are mostly ASCII: skip eight plain bytes at a time, then up to the first other.
      std::uint64_t chunk;
      std::memcpy(&chunk, p, sizeof chunk);
      const std::uint64_t high = chunk & 0x8080808080808080ULL;
      if (high == 0) {
        p += 8;
        continue;
      }
      p += static_cast<unsigned>(__builtin_ctzll(high)) / 8;
    } else if (*p < 0x80) {
      ++p;
      continue;
    }
    const unsigned char lead = p[0];
    const std::ptrdiff_t left = end - p;
    if (lead < 0xC2) return false;  // a stray continuation byte, or an overlong two-byte form
    if (lead < 0xE0) {
      if (left < 2 || !is_continuation(p[1])) return false;
      p += 2;
    } else if (lead < 0xF0) {
      if (left < 3 || !is_continuation(p[1]) || !is_continuation(p[2])) return false;
      if (lead == 0xE0 && p[1] < 0xA0) return false;  // below U+0800; surrogates are allowed
      p += 3;
      // Chinese names are runs of such characters: stay with them while they last.
      while (end - p >= 3 && (p[0] & 0xF0) == 0xE0 && p[0] != 0xE0 && is_continuation(p[1]) &&
             is_continuation(p[2]))
        p += 3;
    } else if (lead < 0xF5) {
      if (left < 4 || !is_continuation(p[1]) || !is_continuation(p[2]) || !is_continuation(p[3]))
        return false;
      if (lead == 0xF0 && p[1] < 0x90) return false;  // overlong, below U+10000
      if (lead == 0xF4 && p[1] > 0x8F) return false;  // above U+10FFFF
      p += 4;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace chazhao
