#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace chazhao {

// The index's shape of a real path (C:/, C:/a, C:/a\b): the inverse of real_path_of, for the
// tests that hold the two together; the program itself never needs it. nullopt when no drive
// holds the path.
std::optional<std::string> record_path_of(const std::filesystem::path& real_path);

}  // namespace chazhao
