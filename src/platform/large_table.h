#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace chazhao {

// Memory for the tables of a loaded index, which hold an entry per name: millions of them.
// Where the platform has large pages, such a table is laid on them, so that filling it
// costs a few faults instead of one per 4 KiB; a fault costs several microseconds on a
// virtual machine, and with small pages the faults took longer than the reading itself.
// Small tables come from the ordinary heap. Throws std::bad_alloc when memory runs out.
void* allocate_table_bytes(std::size_t bytes);
void free_table_bytes(void* at, std::size_t bytes) noexcept;

template <typename T>
struct LargeTableAllocator {
  using value_type = T;

  LargeTableAllocator() = default;
  template <typename U>
  LargeTableAllocator(const LargeTableAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(allocate_table_bytes(count * sizeof(T)));
  }
  void deallocate(T* at, std::size_t count) noexcept { free_table_bytes(at, count * sizeof(T)); }

  template <typename U>
  bool operator==(const LargeTableAllocator<U>&) const noexcept {
    return true;
  }
};

template <typename T>
using LargeTable = std::vector<T, LargeTableAllocator<T>>;

}  // namespace chazhao
