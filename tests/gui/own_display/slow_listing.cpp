// The checks' own getdents64, before the C library's: the program lists folders with it.
#include "own_display/slow_listing.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

namespace {

// Walkers read each folder twice (its names, then the end): 25 ms a read.
constexpr useconds_t delay_per_read = 25000;

bool is_slow_folder(int descriptor) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  char target[4096];
  const ssize_t length = ::readlink(link, target, sizeof target);
  return length > 0 &&
         std::string_view(target, static_cast<std::size_t>(length)).find("slow_walk") !=
             std::string_view::npos;
}

}  // namespace

// The test's own thread (making and removing the tree) goes at full speed.
extern "C" ssize_t getdents64(int descriptor, void* buffer, size_t bytes) noexcept {
  if (::gettid() != ::getpid() && is_slow_folder(descriptor)) ::usleep(delay_per_read);
  return ::syscall(SYS_getdents64, descriptor, buffer, bytes);
}

namespace chazhao::testing {

void make_slow_chain(const std::filesystem::path& top, int depth) {
  std::filesystem::path folder = top / "slow_walk";
  for (int i = 0; i < depth; ++i) folder /= "f";
  std::filesystem::create_directories(folder);
}

}  // namespace chazhao::testing
