#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace chazhao {

// Small questions to the file system. Paths are real (platform) paths; names are program text.

// Whether something exists at the path as a file or a folder (links followed).
bool exists_as_file_or_folder(const std::filesystem::path& path);

// Whether the path names a regular file (links followed).
bool is_existing_regular_file(const std::filesystem::path& path);

// The entry's last modification time in local time, as "%Y-%m-%d %H:%M:%S";
// nullopt when it cannot be read.
std::optional<std::string> modification_time_text(const std::filesystem::path& path);

// The entry names of the working directory, without "." and "..", in the order the file
// system lists them; nullopt when the directory cannot be listed.
std::optional<std::vector<std::string>> working_directory_names();

}  // namespace chazhao
