#pragma once

#include <cstddef>

namespace chazhao {

// How many cores this process may run on (at least 1): what the system lets it use, which a
// CPU set or affinity mask can make fewer than the machine has. Work that runs on every core
// starts no more threads than this.
std::size_t usable_cores();

}  // namespace chazhao
