#pragma once

// What this process and thread use, for tests that hold a read to its bounds: the calling
// thread's processor time, which the machine's other load leaves alone, and on Linux the
// resident memory with its peak, which can be started afresh.

#include <cstddef>
#include <fstream>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace chazhao::testing {

// Seconds of processor time the calling thread has used.
inline double thread_processor_seconds() {
#ifdef _WIN32
  FILETIME created, ended, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return 0;
  const auto ticks = [](const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
#else
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
#endif
}

// A line "Name:   N kB" of /proc/self/status, in bytes; nullopt where there is none (on
// Windows, also where a compatibility layer shows a Linux one: it is not this program's).
inline std::optional<std::size_t> process_status_bytes(const std::string& name) {
#ifdef _WIN32
  (void)name;
  return std::nullopt;
#else
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(name + ":", 0) == 0) return std::stoull(line.substr(name.size() + 1)) * 1024;
  }
  return std::nullopt;
#endif
}

inline std::optional<std::size_t> resident_bytes() {
  return process_status_bytes("VmRSS");
}

inline std::optional<std::size_t> peak_resident_bytes() {
  return process_status_bytes("VmHWM");
}

// Starts the peak of resident memory afresh from what is resident now; false where the system
// cannot (then the peak is the process's whole life's).
inline bool restart_peak_resident() {
#ifdef _WIN32
  return false;
#else
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return out.good();
#endif
}

}  // namespace chazhao::testing
