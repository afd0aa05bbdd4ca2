/*
 * Rewrites a string over itself with a read and a write position, the write never ahead of the
 * read. One helper recognises a single escape, and two surrogate tests decide whether neighbouring
 * escapes form one character. What does not decode is copied byte by byte.
 */
#include "platform/office/xlsx_text_escapes.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/extended_utf8.h"

namespace chazhao {
namespace {

constexpr std::size_t escape_bytes = 7;  // _xHHHH_

// The code unit of an escape at `at`, or nullopt where none begins there.
std::optional<std::uint32_t> escape_at(std::string_view text, std::size_t at) {
  // After a high surrogate's escape that ends the text, `at` equals the size: the length test
  // returns before a byte is read.
  if (at > text.size() || text.size() - at < escape_bytes || text[at] != '_' ||
      text[at + 1] != 'x' || text[at + 6] != '_') {
    return std::nullopt;
  }
  std::uint32_t unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const char c = text[i];
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    unit = unit * 16 + digit;
  }
  return unit;
}

bool is_high_surrogate(std::uint32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(std::uint32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

void decode_text_escapes(std::string& text, std::size_t from) {
  const std::size_t first = text.find("_x", from);
  if (first == std::string::npos) return;
  char* const bytes = text.data();
  const std::string_view view(text);
  std::size_t in = first;
  std::size_t out = first;
  // Decoded output is not scanned again, so _x005F_x0041_ becomes _x0041_ and not A.
  while (in < view.size()) {
    const std::optional<std::uint32_t> unit = escape_at(view, in);
    if (!unit) {
      // One byte only, since an escape may start inside a failed one: _x_x0041_ becomes _xA.
      bytes[out++] = bytes[in++];
      continue;
    }
    std::uint32_t character = *unit;
    std::size_t length = escape_bytes;
    if (is_high_surrogate(character)) {
      const std::optional<std::uint32_t> low = escape_at(view, in + escape_bytes);
      if (!low || !is_low_surrogate(*low)) {
        bytes[out++] = bytes[in++];
        continue;
      }
      // D83D and DE00 give 10000 + F400 + 200 = 1F600, all hexadecimal.
      character = 0x10000 + ((character - 0xD800) << 10) + (*low - 0xDC00);
      length = 2 * escape_bytes;
    } else if (is_low_surrogate(character)) {
      bytes[out++] = bytes[in++];
      continue;
    }
    // Never longer than the escape: at most four bytes for seven or fourteen.
    out += put_extended_utf8(character, bytes + out);
    in += length;
  }
  text.resize(out);
}

}  // namespace chazhao
