#include <cstdint>
#include <string>
#include <string_view>

#include "platform/path_text.h"

namespace chazhao {
namespace {

// One decoded sequence of (extended) UTF-8: its code point and its length in bytes.
// Length 0 means the byte at the start begins no sequence we accept.
struct Sequence {
  std::uint32_t code_point = 0;
  std::size_t length = 0;
};

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// Decodes the sequence at `at`, allowing surrogates in their three-byte form (the
// program keeps unpaired ones that way) but no overlong form other than Tcl's C0 80.
Sequence decode(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const std::size_t left = text.size() - at;
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  if (lead == 0xC0 && left >= 2 && byte(1) == 0x80) return {0, 2};
  if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && is_continuation(byte(1))) {
    return {(lead & 0x1Fu) << 6 | (byte(1) & 0x3Fu), 2};
  }
  if (lead >= 0xE0 && lead <= 0xEF && left >= 3 && is_continuation(byte(1)) &&
      is_continuation(byte(2))) {
    const std::uint32_t cp = (lead & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
    if (cp >= 0x800) return {cp, 3};
  }
  if (lead >= 0xF0 && lead <= 0xF4 && left >= 4 && is_continuation(byte(1)) &&
      is_continuation(byte(2)) && is_continuation(byte(3))) {
    const std::uint32_t cp =
        (lead & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 | (byte(3) & 0x3Fu);
    if (cp >= 0x10000 && cp <= 0x10FFFF) return {cp, 4};
  }
  return {};
}

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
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
    const Sequence s = decode(text, at);
    if (s.length == 0) {
      // Program text is valid by construction; a stray byte must still not reach Tcl raw,
      // where it would read as a Latin-1 character and come back as a different one.
      append_utf8(out, replacement_character);
      ++at;
      continue;
    }
    if (s.code_point == 0) {
      out += "\xC0\x80";
    } else if (s.code_point >= 0x10000) {
      const std::uint32_t offset = s.code_point - 0x10000;
      append_utf8(out, 0xD800 + (offset >> 10));
      append_utf8(out, 0xDC00 + (offset & 0x3FF));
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
    const Sequence s = decode(tcl_text, at);
    if (s.length == 0) {
      append_utf8(out, replacement_character);
      ++at;
      continue;
    }
    if (is_high_surrogate(s.code_point) && s.length == 3 && at + 3 < tcl_text.size()) {
      const Sequence next = decode(tcl_text, at + 3);
      if (next.length == 3 && is_low_surrogate(next.code_point)) {
        append_utf8(out, 0x10000 + ((s.code_point - 0xD800) << 10) + (next.code_point - 0xDC00));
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
