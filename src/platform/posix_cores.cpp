/*
 * Counts the cores the calling thread may run on, not all those installed.
 */
#include <sched.h>

#include <algorithm>
#include <thread>

#include "platform/cores.h"

namespace chazhao {

std::size_t usable_cores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (count > 0) return static_cast<std::size_t>(count);
  }
  // hardware_concurrency may be 0 when unknown; callers still get 1.
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace chazhao
