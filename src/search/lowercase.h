#pragma once

#include <string>
#include <string_view>

namespace chazhao {

// True when every byte of `text` is below 0x80.
bool is_ascii(std::string_view text);

// Appends the full lower-case form of `text` (extended UTF-8) to `out`. Bytes that do not form
// a character pass through unchanged.
void append_lower_full(std::string_view text, std::string& out);

}  // namespace chazhao
