#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace chazhao {

// Windows names are UTF-16 and may hold unpaired surrogates; program text keeps those in
// their three-byte form, so every name converts both ways without loss.

// Extended UTF-8 to UTF-16: a three-byte surrogate form becomes that one unit; a byte that
// starts no valid sequence becomes U+FFFD.
std::wstring wide_from_text(std::string_view text);

// UTF-16 to extended UTF-8: a pair becomes its four-byte character, an unpaired surrogate
// its three-byte form.
std::string text_from_wide(std::wstring_view wide);

// The path in the \\?\ form that lifts the MAX_PATH limit (absolute drive paths only;
// a path already in that form is returned unchanged; anything else as it is, with / turned
// into \).
std::wstring long_path_of(const std::filesystem::path& path);

}  // namespace chazhao
