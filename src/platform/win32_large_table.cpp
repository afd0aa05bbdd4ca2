#include "platform/large_table.h"

namespace chazhao {

// Large pages on Windows need a privilege that ordinary users lack: the heap it is.
void* allocate_table_bytes(std::size_t bytes) {
  return ::operator new(bytes);
}

void free_table_bytes(void* at, std::size_t) noexcept {
  ::operator delete(at);
}

}  // namespace chazhao
