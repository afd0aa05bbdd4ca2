#include "platform/allocator.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace chazhao {

void keep_freed_memory_for_reuse() {
#ifdef M_TOP_PAD
  // Free memory at the top of a heap is kept up to this much, also in the heaps of worker
  // threads (the trim threshold alone does not hold for those). Only what was once in use is
  // kept; the rest of the padding is address space, never touched. Each worker has a heap of
  // its own, so this is kept once per worker.
  mallopt(M_TOP_PAD, 8 << 20);
#endif
}

// Under the address sanitizer, memory comes from the sanitizer's own allocator and the C
// library's heaps are never set up: trimming them then reads through a null arena.
#if defined(__SANITIZE_ADDRESS__)
#define CHAZHAO_OWN_HEAPS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHAZHAO_OWN_HEAPS 0
#endif
#endif
#ifndef CHAZHAO_OWN_HEAPS
#define CHAZHAO_OWN_HEAPS 1
#endif

void give_back_freed_memory() {
#if defined(M_TOP_PAD) && defined(__GLIBC__) && CHAZHAO_OWN_HEAPS
  malloc_trim(0);
#endif
}

}  // namespace chazhao
