#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace chazhao {

// Extended UTF-8 is UTF-8 in which the three-byte forms of U+D800..U+DFFF are allowed, so
// that an unpaired UTF-16 surrogate from a file name survives a round trip.

// Length (1-4) of the valid sequence starting at text[pos]; 0 when the bytes there are not a
// valid sequence (overlong form, stray continuation byte, sequence cut short, above U+10FFFF)
// or pos is past the end.
std::size_t extended_utf8_sequence_length(std::string_view text, std::size_t pos);

// True when the whole text is a run of valid sequences.
bool is_extended_utf8(std::string_view text);

// Appends the form of one code point (up to U+10FFFF; a surrogate gets its three-byte form).
inline void append_extended_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace chazhao
