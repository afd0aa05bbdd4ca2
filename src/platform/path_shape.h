#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace chazhao {

// Paths in the index's shapes (C:/, C:/a, C:/a\b, and result paths such as C://a or
// C:/a\b/c.txt) to the real path that stands for them, and back. nullopt when the drive is
// not present or the text is not of that shape.
std::optional<std::filesystem::path> real_path_of(std::string_view record_path);
std::optional<std::string> record_path_of(const std::filesystem::path& real_path);

}  // namespace chazhao
