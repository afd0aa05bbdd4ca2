#pragma once

#include <string>
#include <string_view>

namespace chazhao {

// The one remembered setting: the name of the colour theme, kept in "zhuti.txt" in the
// working directory.

// The file's whole content, not trimmed, when "zhuti.txt" is a regular file;
// default_theme_name when it is missing, cannot be read or is empty.
std::string read_theme_name();

// Replaces the file's content with exactly `name` (no line break). The new content is
// written beside the file and renamed over it, so a failed write leaves the former content
// in place; the file keeps its permissions. A file that exists but cannot be opened for
// writing is left as it is. False when the name could not be stored.
bool write_theme_name(std::string_view name);

// The file holds text in the platform's default encoding; the program holds UTF-8.
// On Linux both are UTF-8, so these change nothing there.
std::string theme_name_from_file_bytes(std::string bytes);
std::string theme_file_bytes_from_name(std::string_view name);

}  // namespace chazhao
