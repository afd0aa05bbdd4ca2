/*
 * Answers questions about paths by asking the system afresh on each call: existence and kind
 * through stat_deep, a modification time as local-time text, and the names in the current
 * directory. Failures come back as false or nullopt, without a reason.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "platform/file_system.h"
#include "platform/path_text.h"
#include "platform/posix_deep_path.h"

namespace chazhao {

bool exists_as_file_or_folder(const std::filesystem::path& path) {
  struct stat info {};
  return stat_deep(path, info);
}

bool is_existing_regular_file(const std::filesystem::path& path) {
  struct stat info {};
  return stat_deep(path, info) && S_ISREG(info.st_mode);
}

std::optional<std::string> modification_time_text(const std::filesystem::path& path) {
  struct stat info {};
  // A dangling link still has a time of its own.
  if (::stat(path.c_str(), &info) != 0 && ::lstat(path.c_str(), &info) != 0) return std::nullopt;
  std::tm local{};
  if (::localtime_r(&info.st_mtime, &local) == nullptr) return std::nullopt;
  char text[64];
  const std::size_t size = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  if (size == 0) return std::nullopt;
  return std::string(text, size);
}

std::optional<std::vector<std::string>> working_directory_names() {
  DIR* folder = ::opendir(".");
  if (folder == nullptr) return std::nullopt;
  std::vector<std::string> names;
  // readdir returns null both at the end and on an error, and only errno tells them apart. It is
  // cleared again after each entry because building the name may change it.
  errno = 0;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name_from_bytes(name));
    errno = 0;
  }
  // Taken before closedir, which may overwrite errno. A listing that broke off halfway is dropped,
  // not returned as if complete.
  const bool failed = errno != 0;
  ::closedir(folder);
  if (failed) return std::nullopt;
  return names;
}

}  // namespace chazhao
