/*
 * Gives the tests a temporary working directory, whole-file reading and writing, and a simulated
 * full disk. ScratchFolder and FullDisk change state of the whole process in their constructors
 * and put it back in their destructors, so nested objects have to end in reverse order.
 */
#include "scratch_folder.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

namespace chazhao::testing {

ScratchFolder::ScratchFolder() : former_working_directory(std::filesystem::current_path()) {
  // mkdtemp writes the final name over the X characters, so it needs a buffer that may be changed.
  std::string pattern = (std::filesystem::temp_directory_path() / "chazhao_app_XXXXXX").string();
  path = ::mkdtemp(pattern.data());
  std::filesystem::current_path(path);
}

ScratchFolder::~ScratchFolder() {
  std::filesystem::current_path(former_working_directory);
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code error;
  std::filesystem::remove_all(path, error);
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string folder_listing() {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.insert(entry.path().filename().string());
  }
  std::string listing;
  for (const auto& name : names) listing += name + " ";
  return listing;
}

FullDisk::FullDisk() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  former_limit = limit.rlim_cur;
  // Without this the first refused write would end the test program.
  std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit drops; the untouched hard limit lets the destructor raise it again without
  // privileges.
  limit.rlim_cur = 0;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FullDisk::~FullDisk() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = former_limit;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace chazhao::testing
