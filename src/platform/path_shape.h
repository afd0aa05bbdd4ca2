#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chazhao {

// Paths in the index's shapes (C:/, C:/a, C:/a\b, and result paths such as C://a or
// C:/a\b/c.txt) to the real path that stands for them. nullopt when the drive is not present
// or the text is not of that shape.
std::optional<std::filesystem::path> real_path_of(std::string_view record_path);

// What some drives stand for, looked up once for the real paths of many record paths (a
// content scan's candidates): a drive's lookup costs a score of system calls, a path's
// none. A drive that was not looked up counts as not present.
struct DriveFolders {
  std::array<std::optional<std::filesystem::path>, 26> by_letter;  // A to Z
};
// The drives of these roots (C:/ and the like); other texts are passed over.
DriveFolders look_up_drives(const std::vector<std::string>& roots);
std::optional<std::filesystem::path> real_path_of(std::string_view record_path,
                                                  const DriveFolders& drives);

// real_path_of as text the system's own tools take: on Linux the path's bytes as they are
// (a name's kept bytes back to what they were), on Windows UTF-8 with backslashes (C:\a\b).
std::optional<std::string> native_path_text(std::string_view record_path,
                                            const DriveFolders& drives);

}  // namespace chazhao
