#pragma once

// Temporary folders, drive maps and working directories for the tests that touch the disk.
// Header-only: the platform, builder and command-line tests each include it.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chazhao::testing {

namespace scratch_detail {

// Removes everything inside the open folder, descriptor-relative, so that trees deeper than
// any path length go too. Unreadable folders are made readable first.
inline void empty_folder(int folder) {
  const int listing = ::dup(folder);
  if (listing < 0) return;
  ::lseek(listing, 0, SEEK_SET);
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  for (const auto& name : names) {
    if (::unlinkat(folder, name.c_str(), 0) == 0) continue;
    ::fchmodat(folder, name.c_str(), 0700, 0);
    const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (inner >= 0) {
      empty_folder(inner);
      ::close(inner);
    }
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
  }
}

}  // namespace scratch_detail

// A fresh folder, removed with all it holds.
struct ScratchFolder {
  std::filesystem::path path;

  // In the system's temporary folder, or under `base` (a folder in memory such as /dev/shm
  // makes trees of thousands of levels quick to remove).
  explicit ScratchFolder(
      const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::string pattern = (base / "chazhao-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
      scratch_detail::empty_folder(folder);
      ::close(folder);
    }
    ::rmdir(path.c_str());
  }

  std::filesystem::path folder(std::string_view relative) const {
    std::filesystem::create_directories(path / relative);
    return path / relative;
  }
  std::filesystem::path file(std::string_view relative, std::string_view content = "") const {
    const auto target = path / relative;
    std::filesystem::create_directories(target.parent_path());
    std::ofstream(target, std::ios::binary) << content;
    return target;
  }
};

// A folder in memory where the machine has one, else the temporary folder.
inline std::filesystem::path memory_folder() {
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) {
    return "/dev/shm";
  }
  return std::filesystem::temp_directory_path();
}

// Points the drive map at folders of the test's own: sets XDG_CONFIG_HOME for the process
// and restores it afterwards.
struct DriveMap {
  ScratchFolder config;
  std::optional<std::string> former;

  DriveMap() {
    if (const char* value = std::getenv("XDG_CONFIG_HOME")) former = value;
    ::setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
  }
  DriveMap(const DriveMap&) = delete;
  DriveMap& operator=(const DriveMap&) = delete;
  ~DriveMap() {
    if (former) {
      ::setenv("XDG_CONFIG_HOME", former->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }

  std::filesystem::path drives_folder() const { return config.folder("chazhao/drives"); }
  // Makes `letter` (lower case) a drive standing for `target`.
  void add(char letter, const std::filesystem::path& target) const {
    std::filesystem::create_directory_symlink(target, drives_folder() / std::string{letter, ':'});
  }
};

// Runs the test inside a fresh working directory and goes back afterwards.
struct WorkingDirectory {
  ScratchFolder folder;
  std::filesystem::path former = std::filesystem::current_path();

  WorkingDirectory() { std::filesystem::current_path(folder.path); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
  ~WorkingDirectory() { std::filesystem::current_path(former); }
};

}  // namespace chazhao::testing
