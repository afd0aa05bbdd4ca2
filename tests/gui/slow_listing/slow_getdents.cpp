// A getdents64 of the tests' own, found before the C library's (linked into a test program,
// or preloaded into the real one): the program lists folders with it. Folders whose path
// holds "slow_walk" take 25 ms a read on every thread but the process's first, so that a
// tree that takes seconds to walk is made in a moment, and the test's own thread (making and
// removing the tree) goes at full speed.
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

extern "C" ssize_t getdents64(int descriptor, void* buffer, size_t bytes) noexcept {
  if (::gettid() != ::getpid() && is_slow_folder(descriptor)) ::usleep(delay_per_read);
  return ::syscall(SYS_getdents64, descriptor, buffer, bytes);
}
