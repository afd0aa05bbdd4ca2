#pragma once

// The index file and the theme file live in the working directory: tests that read or write
// them run inside a folder of their own.

#include <filesystem>
#include <string>

#include "support/scratch_folder.h"

namespace chazhao::testing {

// Runs the test inside a fresh working directory and goes back afterwards.
struct WorkingDirectory {
  ScratchFolder folder;
  std::filesystem::path former = std::filesystem::current_path();

  WorkingDirectory() { std::filesystem::current_path(folder.path); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
  ~WorkingDirectory() { std::filesystem::current_path(former); }
};

// The names in the working directory, sorted, each followed by a space.
std::string folder_listing();

}  // namespace chazhao::testing
