#include "platform/tcl_text.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/extended_utf8.h"

namespace chazhao {
namespace {

// Decodes the character at `at`: extended UTF-8 (surrogates in their three-byte form are
// characters, as the program keeps unpaired ones that way), and Tcl's own form of NUL, C0 80.
// Length 0 means the byte at `at` begins no sequence we accept.
ExtendedUtf8Character decode(std::string_view text, std::size_t at) {
  if (text.size() - at >= 2 && static_cast<unsigned char>(text[at]) == 0xC0 &&
      static_cast<unsigned char>(text[at + 1]) == 0x80) {
    return {0, 2};
  }
  return decode_extended_utf8(text, at);
}

constexpr std::uint32_t replacement_character = 0xFFFD;

bool is_high_surrogate(std::uint32_t cp) {
  return cp >= 0xD800 && cp <= 0xDBFF;
}
bool is_low_surrogate(std::uint32_t cp) {
  return cp >= 0xDC00 && cp <= 0xDFFF;
}

}  // namespace

std::string to_tcl_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (std::size_t at = 0; at < text.size();) {
    const ExtendedUtf8Character s = decode(text, at);
    if (s.length == 0) {
      // Program text is valid by construction; a stray byte must still not reach Tcl raw,
      // where it would read as a Latin-1 character and come back as a different one.
      append_extended_utf8(out, replacement_character);
      ++at;
      continue;
    }
    if (s.code_point == 0) {
      out += "\xC0\x80";
    } else if (s.code_point >= 0x10000) {
      const std::uint32_t offset = s.code_point - 0x10000;
      append_extended_utf8(out, 0xD800 + (offset >> 10));
      append_extended_utf8(out, 0xDC00 + (offset & 0x3FF));
    } else {
      out.append(text.substr(at, s.length));
    }
    at += s.length;
  }
  return out;
}

std::string from_tcl_text(std::string_view tcl_text) {
  std::string out;
  out.reserve(tcl_text.size());
  for (std::size_t at = 0; at < tcl_text.size();) {
    const ExtendedUtf8Character s = decode(tcl_text, at);
    if (s.length == 0) {
      append_extended_utf8(out, replacement_character);
      ++at;
      continue;
    }
    if (is_high_surrogate(s.code_point) && s.length == 3 && at + 3 < tcl_text.size()) {
      const ExtendedUtf8Character next = decode(tcl_text, at + 3);
      if (next.length == 3 && is_low_surrogate(next.code_point)) {
        append_extended_utf8(
            out, 0x10000 + ((s.code_point - 0xD800) << 10) + (next.code_point - 0xDC00));
        at += 6;
        continue;
      }
    }
    if (s.code_point == 0) {
      out += '\0';
    } else {
      out.append(tcl_text.substr(at, s.length));
    }
    at += s.length;
  }
  return out;
}

}  // namespace chazhao
