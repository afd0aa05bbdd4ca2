#pragma once

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace chazhao::testing {

// Makes a chain of `levels` folders inside `top`, one in the other, each named with 250 bytes:
// the records' paths then take 125 bytes * levels^2 in all, though the tree is small.
inline void make_chain_of_long_names(const std::filesystem::path& top, int levels) {
  int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
  const std::string name(250, 'n');
  for (int level = 0; level < levels && folder >= 0; ++level) {
    ::mkdirat(folder, name.c_str(), 0755);
    const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(folder);
    folder = inner;
  }
  if (folder >= 0) ::close(folder);
}

}  // namespace chazhao::testing
#endif
