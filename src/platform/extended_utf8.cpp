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
  if (pos >= text.size()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
  const std::size_t left = text.size() - pos;
  const unsigned char lead = p[0];
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;  // a stray continuation byte, or an overlong two-byte form
  if (lead < 0xE0) return left >= 2 && is_continuation(p[1]) ? 2 : 0;
  if (lead < 0xF0) {
    if (left < 3 || !is_continuation(p[1]) || !is_continuation(p[2])) return 0;
    // E0 80..9F would encode below U+0800. Surrogates (ED A0..BF) are allowed here.
    if (lead == 0xE0 && p[1] < 0xA0) return 0;
    return 3;
  }
  if (lead < 0xF5) {
    if (left < 4 || !is_continuation(p[1]) || !is_continuation(p[2]) || !is_continuation(p[3]))
      return 0;
    if (lead == 0xF0 && p[1] < 0x90) return 0;  // overlong, below U+10000
    if (lead == 0xF4 && p[1] > 0x8F) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

bool is_extended_utf8(std::string_view text) {
  const std::size_t size = text.size();
  std::size_t pos = 0;
  while (pos < size) {
    // Names are mostly ASCII: skip eight plain bytes at a time.
    while (pos + 8 <= size) {
      std::uint64_t chunk;
      std::memcpy(&chunk, text.data() + pos, sizeof chunk);
      if (chunk & 0x8080808080808080ULL) break;
      pos += 8;
    }
    if (pos >= size) break;
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t length = extended_utf8_sequence_length(text, pos);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

}  // namespace chazhao
