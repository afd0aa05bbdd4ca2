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

// Stands between a lone high and a lone low surrogate on the Tcl side, where side by side
// they would be one character above U+FFFF. Drawn as nothing, so the halves look as they are.
constexpr std::uint32_t pair_breaker = 0x2060;  // WORD JOINER
constexpr std::string_view pair_breaker_bytes = "\xE2\x81\xA0";

bool is_high_surrogate(std::uint32_t cp) {
  return cp >= 0xD800 && cp <= 0xDBFF;
}
bool is_low_surrogate(std::uint32_t cp) {
  return cp >= 0xDC00 && cp <= 0xDFFF;
}

// After a high surrogate at `at` (three bytes): how many pair breakers follow it, and whether
// a low surrogate comes right after them.
struct AfterHighSurrogate {
  std::size_t breakers = 0;
  bool low_follows = false;
};
AfterHighSurrogate look_after_high_surrogate(std::string_view text, std::size_t at) {
  AfterHighSurrogate after;
  std::size_t next = at + 3;
  while (next < text.size()) {
    const ExtendedUtf8Character c = decode(text, next);
    if (c.length == 3 && c.code_point == pair_breaker) {
      ++after.breakers;
      next += 3;
      continue;
    }
    after.low_follows = c.length == 3 && is_low_surrogate(c.code_point);
    break;
  }
  return after;
}

void append_breakers(std::string& out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out += pair_breaker_bytes;
}

}  // namespace

// A lone high surrogate followed by a lone low one, with n pair breakers between them (n may be
// 0), goes to Tcl with n + 1 between them, and comes back with one fewer: so no two halves the
// program keeps apart ever meet on the Tcl side, and every text comes back as it went.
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
    } else if (is_high_surrogate(s.code_point)) {
      out.append(text.substr(at, s.length));
      const AfterHighSurrogate after = look_after_high_surrogate(text, at);
      if (after.low_follows) {
        append_breakers(out, after.breakers + 1);
        at += 3 * after.breakers;
      }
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
    if (is_high_surrogate(s.code_point) && s.length == 3) {
      const AfterHighSurrogate after = look_after_high_surrogate(tcl_text, at);
      if (after.low_follows && after.breakers == 0) {
        const ExtendedUtf8Character low = decode(tcl_text, at + 3);
        append_extended_utf8(out,
                             0x10000 + ((s.code_point - 0xD800) << 10) + (low.code_point - 0xDC00));
        at += 6;
        continue;
      }
      out.append(tcl_text.substr(at, s.length));
      if (after.low_follows) {
        append_breakers(out, after.breakers - 1);
        at += 3 * after.breakers;
      }
      at += s.length;
      continue;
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
