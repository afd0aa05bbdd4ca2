/*
 * Reports the hardware thread count, or 1 where it is unknown.
 */
#include <algorithm>
#include <thread>

#include "platform/cores.h"

namespace chazhao {

std::size_t usable_cores() {
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace chazhao
