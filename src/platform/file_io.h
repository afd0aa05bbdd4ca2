#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace chazhao {

// The whole content of a regular file, read in one go; nullopt when it is missing, is not a
// regular file, or cannot be read to the end.
std::optional<std::vector<char>> read_whole_file(const std::filesystem::path& file);

// Puts `content` in place as `file`: writes a new file beside it, flushes it to disk and only
// then moves it over the old one, so that a crash or a full disk leaves either the former
// file or the new one, never a mix. False when that failed; the former file is then untouched
// and nothing is left behind.
bool replace_file_atomically(const std::filesystem::path& file, std::string_view content);

}  // namespace chazhao
