#pragma once

// Temporary folders for the tests that touch the disk, on Linux and on Windows alike.

#include <filesystem>
#include <string>
#include <string_view>

namespace chazhao::testing {

// A UTF-8 name or relative path as the file system takes it. (On Windows a path made from a
// plain std::string would be read in the ANSI code page.)
std::filesystem::path native_path(std::string_view utf8);

// A fresh folder, removed with all it holds: folders made unreadable, paths longer than the
// system's limit and trees deeper than any path length go too.
struct ScratchFolder {
  std::filesystem::path path;

  // In the system's temporary folder, or under `base` (see memory_folder).
  explicit ScratchFolder(
      const std::filesystem::path& base = std::filesystem::temp_directory_path());
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  // Makes the folder at `relative` (UTF-8, '/'-separated), with its parents.
  std::filesystem::path folder(std::string_view relative) const;
  // Writes a file at `relative` holding `content`, making its folders first.
  std::filesystem::path file(std::string_view relative, std::string_view content = "") const;
};

// A folder in memory where the machine has one (trees of thousands of levels are then quick to
// make and remove), else the temporary folder.
std::filesystem::path memory_folder();

void write_file(const std::filesystem::path& path, std::string_view bytes);
// Sets the file's modification time to `seconds` since 1970 (UTC).
void set_modification_time(const std::filesystem::path& path, long long seconds);
std::string read_file(const std::filesystem::path& path);

}  // namespace chazhao::testing
