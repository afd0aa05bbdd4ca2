#include "platform/allocator.h"

namespace chazhao {

// The Windows heap keeps freed blocks for reuse by itself.
void keep_freed_memory_for_reuse() {}

void give_back_freed_memory() {}

}  // namespace chazhao
