#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace chazhao {

// Extended UTF-8 is UTF-8 in which the three-byte forms of U+D800..U+DFFF are allowed, so
// that an unpaired UTF-16 surrogate from a file name survives a round trip.

// Length (1-4) of the valid sequence starting at text[pos]; 0 when the bytes there are not a
// valid sequence (overlong form, stray continuation byte, sequence cut short, above U+10FFFF)
// or pos is past the end.
std::size_t extended_utf8_sequence_length(std::string_view text, std::size_t pos);

// One character and the length (1-4) of its sequence; length 0 where the bytes at `p` are not
// a valid sequence, as extended_utf8_sequence_length counts them. Inline: lower-casing decodes
// every character of every name it compares.
struct ExtendedUtf8Character {
  char32_t code_point = 0;
  std::size_t length = 0;
};
inline ExtendedUtf8Character decode_extended_utf8(const unsigned char* p,
                                                  const unsigned char* end) {
  const auto continues = [p](std::size_t i) { return (p[i] & 0xC0) == 0x80; };
  const std::size_t left = p < end ? static_cast<std::size_t>(end - p) : 0;
  if (left == 0) return {};
  const unsigned char lead = p[0];
  if (lead < 0x80) return {lead, 1};
  if (lead < 0xC2) return {};  // a stray continuation byte, or an overlong two-byte form
  if (lead < 0xE0) {
    if (left < 2 || !continues(1)) return {};
    return {char32_t{lead & 0x1Fu} << 6 | (p[1] & 0x3Fu), 2};
  }
  if (lead < 0xF0) {
    if (left < 3 || !continues(1) || !continues(2)) return {};
    if (lead == 0xE0 && p[1] < 0xA0) return {};  // below U+0800; surrogates are allowed
    return {char32_t{lead & 0x0Fu} << 12 | char32_t{p[1] & 0x3Fu} << 6 | (p[2] & 0x3Fu), 3};
  }
  if (lead < 0xF5) {
    if (left < 4 || !continues(1) || !continues(2) || !continues(3)) return {};
    if (lead == 0xF0 && p[1] < 0x90) return {};  // overlong, below U+10000
    if (lead == 0xF4 && p[1] > 0x8F) return {};  // above U+10FFFF
    return {char32_t{lead & 0x07u} << 18 | char32_t{p[1] & 0x3Fu} << 12 |
                char32_t{p[2] & 0x3Fu} << 6 | (p[3] & 0x3Fu),
            4};
  }
  return {};
}

inline ExtendedUtf8Character decode_extended_utf8(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return {};
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  return decode_extended_utf8(begin + pos, begin + text.size());
}

// True when the whole text is a run of valid sequences.
bool is_extended_utf8(std::string_view text);

#if defined(__SSE2__)
// What a look at a short text found: `length` (below 32) bytes at `text`, where 32 bytes may
// be read. `valid` where it is ASCII or holds only two- and three-byte sequences other than
// those that begin with E0 (which need a look at their second byte), each whole; `ascii` where
// it is all ASCII. A text not found valid may still be extended UTF-8: is_extended_utf8
// decides. Names are mostly this short, and a name of ideographs holds nothing else: the
// masks of its bytes say at once where each sequence begins and what must follow.
struct ShortTextLook {
  bool ascii = false;
  bool valid = false;
};
inline ShortTextLook look_at_short_text(const unsigned char* text, std::size_t length) {
  const auto mask_of = [text](auto&& marks) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(marks(low))) |
           static_cast<std::uint32_t>(_mm_movemask_epi8(marks(high))) << 16;
  };
  const std::uint32_t within = (std::uint32_t{1} << length) - 1;
  // Compared as signed bytes: 0x80..0xBF are below -64, 0xC2..0xDF from -62 to -33, and
  // 0xE1..0xEF from -31 to -17.
  const std::uint32_t beyond = mask_of([](__m128i b) { return b; }) & within;
  if (beyond == 0) return {true, true};
  const std::uint32_t continuing =
      mask_of([](__m128i b) { return _mm_cmplt_epi8(b, _mm_set1_epi8(-64)); }) & within;
  const std::uint32_t two = mask_of([](__m128i b) {
                              return _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(-63)),
                                                   _mm_cmplt_epi8(b, _mm_set1_epi8(-32)));
                            }) &
                            within;
  const std::uint32_t three = mask_of([](__m128i b) {
                                return _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(-32)),
                                                     _mm_cmplt_epi8(b, _mm_set1_epi8(-16)));
                              }) &
                              within;
  // Each lead's continuation bytes, in a 64-bit mask so that none falls off the end unseen.
  const std::uint64_t wanted =
      std::uint64_t{two} << 1 | std::uint64_t{three} << 1 | std::uint64_t{three} << 2;
  const bool valid = (continuing | two | three) == beyond && wanted == continuing;
  return {false, valid};
}
#endif

// Writes the form of one code point (up to U+10FFFF; a surrogate gets its three-byte form) at
// `out`, which has room for four bytes; gives the number of bytes written.
inline std::size_t put_extended_utf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Appends the form of one code point, as put_extended_utf8 writes it.
inline void append_extended_utf8(std::string& out, char32_t c) {
  char form[4];
  out.append(form, put_extended_utf8(c, form));
}

}  // namespace chazhao
