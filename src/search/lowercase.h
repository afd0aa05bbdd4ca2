#pragma once

#include <string>
#include <string_view>

namespace chazhao {

// The lower-case form of an ASCII byte: A-Z to a-z, every other byte as it is. Branch-free,
// for the loops that run it over whole indexes.
inline char ascii_lower(char c) {
  return static_cast<char>(c + ((static_cast<unsigned>(c - 'A') < 26u) << 5));
}

// True when every byte of `text` is below 0x80.
bool is_ascii(std::string_view text);

// Appends the full lower-case form of `text` (extended UTF-8) to `out`. Bytes that do not form
// a character pass through unchanged.
void append_lower_full(std::string_view text, std::string& out);

}  // namespace chazhao
