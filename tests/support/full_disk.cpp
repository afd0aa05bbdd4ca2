/*
 * Lowers the process's soft file size limit in the constructor and puts the former limit and
 * SIGXFSZ handler back in the destructor.
 */
#include "support/full_disk.h"

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

namespace chazhao::testing {

#ifdef _WIN32

FullDisk::FullDisk(std::size_t) {}
FullDisk::~FullDisk() {}

#else

FullDisk::FullDisk(std::size_t room_bytes) {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  former_limit = limit.rlim_cur;
  // Without this the first refused write would end the test program.
  former_handler = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit drops: the hard one stays, so the destructor may raise the soft one again
  // without privileges.
  limit.rlim_cur = room_bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FullDisk::~FullDisk() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = former_limit;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  // The handler comes back after the limit, so no write meets the lowered limit with the signal
  // active.
  std::signal(SIGXFSZ, former_handler);
}

#endif

}  // namespace chazhao::testing
