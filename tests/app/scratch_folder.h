#pragma once

#include <filesystem>
#include <string>

namespace chazhao::testing {

// A fresh empty folder that is the working directory while the object lives.
struct ScratchFolder {
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::filesystem::path path;
  std::filesystem::path former_working_directory;
};

void write_file(const std::filesystem::path& path, const std::string& bytes);
std::string read_file(const std::filesystem::path& path);

// The names in the working directory, sorted.
std::string folder_listing();

// Makes every write that would grow a file fail, as on a full disk, while it lives.
// (The tests run as any user, root included, so file permissions cannot do this.)
struct FullDisk {
  FullDisk();
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  unsigned long long former_limit;
};

}  // namespace chazhao::testing
