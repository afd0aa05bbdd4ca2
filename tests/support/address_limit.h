#pragma once

// An address-space limit (RLIMIT_AS) makes allocations fail in a child process alone. The
// sanitizers reserve far more address space than any such limit allows, and their allocator
// does not survive hitting one: tests that need the limit run in plain builds only, where
// CHAZHAO_NO_ADDRESS_LIMIT stays undefined.
#if defined(__SANITIZE_ADDRESS__)
#define CHAZHAO_NO_ADDRESS_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHAZHAO_NO_ADDRESS_LIMIT 1
#endif
#endif

#if !defined(_WIN32) && !defined(CHAZHAO_NO_ADDRESS_LIMIT)
#include <sys/resource.h>

#include <fstream>
#include <string>

namespace chazhao::testing {

// In a child: limits the address space to what the process maps now and `room_bytes` more.
// False when the limit could not be set.
inline bool limit_address_space_to_room(rlim_t room_bytes) {
  std::ifstream status_file("/proc/self/status");
  std::string line;
  rlim_t used_kib = 0;
  while (std::getline(status_file, line)) {
    if (line.rfind("VmSize:", 0) == 0) used_kib = std::stoull(line.substr(7));
  }
  const rlimit limit{used_kib * 1024 + room_bytes, RLIM_INFINITY};
  return used_kib != 0 && ::setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace chazhao::testing
#endif
