#include "platform/extended_utf8.h"

#include <cstdint>
#include <cstring>

namespace chazhao {

namespace {

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

#if defined(__SSE2__)
// Whether the text is found valid from the masks of its bytes, sixteen at a time: ASCII and
// sequences of two and three bytes, each whole. False says nothing: four-byte sequences and
// damage are left to the loop of is_extended_utf8. Folder paths of Chinese names are long runs
// of such sequences, which the loop takes a branch or more at a time.
bool found_valid_by_masks(const unsigned char* text, std::size_t size) {
  // Compared as signed bytes: 0x80..0xBF are below -64, 0xA0..0xBF from -96 on, 0xC2..0xDF
  // from -62 to -33, 0xE0 is -32 and 0xE1..0xEF from -31 to -17.
  const auto mask = [](__m128i marks) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(marks));
  };
  const auto between = [](__m128i b, int above, int below) {
    return _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(static_cast<char>(above))),
                         _mm_cmplt_epi8(b, _mm_set1_epi8(static_cast<char>(below))));
  };
  std::uint32_t wanted_in = 0;  // continuation bytes that leads of the last block want here
  std::uint32_t high_in = 0;    // of them, those after E0, which must be 0xA0 or more
  for (std::size_t at = 0; at < size; at += 16) {
    __m128i b;
    if (size - at >= 16) {
      b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    } else {
      unsigned char last[16] = {};
      std::memcpy(last, text + at, size - at);
      b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last));
    }
    const std::uint32_t beyond = mask(b);
    const std::uint32_t continuing = mask(_mm_cmplt_epi8(b, _mm_set1_epi8(-64)));
    const std::uint32_t continuing_high = mask(between(b, -97, -64));
    const std::uint32_t two = mask(between(b, -63, -32));
    const std::uint32_t e0_leads = mask(_mm_cmpeq_epi8(b, _mm_set1_epi8(-32)));
    const std::uint32_t three = e0_leads | mask(between(b, -32, -16));
    if ((continuing | two | three) != beyond) return false;
    const std::uint32_t wanted = wanted_in | two << 1 | three << 1 | three << 2;
    const std::uint32_t high = high_in | e0_leads << 1;
    if ((wanted & 0xFFFF) != continuing || (high & 0xFFFF & ~continuing_high) != 0) return false;
    wanted_in = wanted >> 16;
    high_in = high >> 16;
  }
  return wanted_in == 0;
}
#endif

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
#if defined(__SSE2__)
  if (text.size() >= 16 && found_valid_by_masks(p, text.size())) return true;
#endif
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
