// A getdents64 of the tests' own, found before the C library's (linked into a test program,
// or preloaded into the real one): the program lists folders with it. Folders whose path
// holds "slow_walk" or "stuck_walk" take long to read on every thread but the process's
// first, so that a tree that takes seconds to walk is made in a moment, and the test's own
// thread (making and removing the tree) goes at full speed.
#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

namespace {

// Walkers read each folder twice (its names, then the end): 25 ms a read. A folder whose
// path holds "stuck_walk" stands for one on a disk that hardly answers: 3 s a read.
constexpr useconds_t delay_per_read = 25000;
constexpr useconds_t stuck_delay_per_read = 3000000;

// The delay of a read of this folder.
useconds_t delay_of(int descriptor) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  char target[4096];
  const ssize_t length = ::readlink(link, target, sizeof target);
  if (length <= 0) return 0;
  const std::string_view path(target, static_cast<std::size_t>(length));
  if (path.find("stuck_walk") != std::string_view::npos) return stuck_delay_per_read;
  return path.find("slow_walk") != std::string_view::npos ? delay_per_read : 0;
}

}  // namespace

extern "C" ssize_t getdents64(int descriptor, void* buffer, size_t bytes) noexcept {
  if (::gettid() != ::getpid()) {
    if (const useconds_t delay = delay_of(descriptor)) ::usleep(delay);
  }
  return ::syscall(SYS_getdents64, descriptor, buffer, bytes);
}
