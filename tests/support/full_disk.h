#pragma once

// A full disk, for the writes that must fail cleanly. Linux only: it lowers the process's file
// size limit (the tests run as any user, root included, so permissions cannot do this); on
// Windows nothing stops a write short of a real full volume, and those tests skip there.

#include <cstddef>

namespace chazhao::testing {

#ifdef _WIN32
inline constexpr bool full_disk_available = false;
#else
inline constexpr bool full_disk_available = true;
#endif

// While it lives, a write that would grow a file beyond `room_bytes` fails.
struct FullDisk {
  explicit FullDisk(std::size_t room_bytes = 0);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  unsigned long long former_limit = 0;
  void (*former_handler)(int) = nullptr;
};

}  // namespace chazhao::testing
