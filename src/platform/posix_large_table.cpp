#include <sys/mman.h>

#include <cstdint>

#include "platform/large_table.h"

namespace chazhao {

namespace {

constexpr std::size_t large_page = std::size_t{2} << 20;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHAZHAO_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CHAZHAO_ADDRESS_SANITIZER 1
#endif

// Below this a table stays on the heap: it would waste most of a large page. Under the
// address sanitizer every table does, so that it sees each access out of bounds.
#ifdef CHAZHAO_ADDRESS_SANITIZER
constexpr std::size_t smallest_mapped = static_cast<std::size_t>(-1);
#else
constexpr std::size_t smallest_mapped = large_page / 2;
#endif

constexpr std::size_t small_page = 4096;

// A table takes whole small pages, not whole large ones: its start lies on a large-page
// boundary, so all but its last part below 2 MiB is laid on large pages, and that last part
// costs only what it holds (a file read by eight threads has sixteen tables, and rounding each
// up to 2 MiB cost more memory than the whole of some of them).
std::size_t rounded_to_page(std::size_t bytes) {
  return (bytes + small_page - 1) & ~(small_page - 1);
}

}  // namespace

void* allocate_table_bytes(std::size_t bytes) {
  if (bytes < smallest_mapped) return ::operator new(bytes);
  const std::size_t length = rounded_to_page(bytes);
  if (length < bytes || length + large_page < length) throw std::bad_alloc();
  // One page more than needed, so that a start on a large-page boundary lies inside; the
  // pieces before and after it are given back at once.
  void* mapped = ::mmap(nullptr, length + large_page, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto first = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t start = (first + large_page - 1) & ~(std::uintptr_t{large_page} - 1);
  if (start > first) ::munmap(mapped, start - first);
  const std::uintptr_t end = start + length;
  const std::uintptr_t mapped_end = first + length + large_page;
  if (mapped_end > end) ::munmap(reinterpret_cast<void*>(end), mapped_end - end);
  // Only advice: where large pages are off, the table works the same on small ones.
  ::madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(start);
}

void free_table_bytes(void* at, std::size_t bytes) noexcept {
  if (at == nullptr) return;
  if (bytes < smallest_mapped) {
    ::operator delete(at);
    return;
  }
  ::munmap(at, rounded_to_page(bytes));
}

}  // namespace chazhao
