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
  // its own: at 32 MiB each kept the tree of its largest sheet, and a scan of sheets near the
  // tree cap peaked some 10 MB higher than it does at 8.
  mallopt(M_TOP_PAD, 8 << 20);
#endif
}

}  // namespace chazhao
