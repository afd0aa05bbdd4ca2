#pragma once

#include <cstdint>

namespace chazhao {

// The unsigned little-endian number of `width` bytes (at most 8) at `at`: the index format's
// lengths and memo numbers, and the zip container's fields.
inline std::uint64_t read_le(const unsigned char* at, int width) {
  std::uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

}  // namespace chazhao
