#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/file_reading.h"

namespace chazhao {

namespace {

FileState state_from(const struct stat& status) {
  constexpr std::int64_t ns = 1'000'000'000;
  return {static_cast<std::uint64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec) * ns + status.st_mtim.tv_nsec,
          static_cast<std::int64_t>(status.st_ctim.tv_sec) * ns + status.st_ctim.tv_nsec,
          static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

OpenedFile::~OpenedFile() {
  if (handle >= 0) ::close(static_cast<int>(handle));
}

std::optional<OpenedFile> open_for_reading(const std::filesystem::path& file) {
  // Non-blocking, so that a pipe or a device under the name cannot hang the open.
  OpenedFile opened;
  opened.handle = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (opened.handle < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(static_cast<int>(opened.handle), &status) != 0 || !S_ISREG(status.st_mode))
    return std::nullopt;
  opened.size = static_cast<std::uint64_t>(status.st_size);
  opened.state = state_from(status);
  return opened;
}

std::optional<FileState> state_of(const OpenedFile& file) {
  struct stat status {};
  if (::fstat(static_cast<int>(file.handle), &status) != 0) return std::nullopt;
  return state_from(status);
}

std::int64_t read_at(const OpenedFile& file, char* into, std::uint64_t offset, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got = ::pread(static_cast<int>(file.handle), into + done, length - done,
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

ReservedBytes::~ReservedBytes() {
  if (data != nullptr) ::munmap(data, size);
}

std::optional<ReservedBytes> reserve_bytes(std::size_t size) {
  ReservedBytes reserved;
  if (size == 0) return reserved;
  constexpr std::size_t large_page = std::size_t{2} << 20;
  const std::size_t length = (size + 4095) & ~std::size_t{4095};
  if (length < size || length + large_page < length) return std::nullopt;
  // No reservation of swap: only the pages written to count, whatever size the file claims.
  // One large page more than needed, so that a start on a large-page boundary lies inside;
  // the pieces before and after it are given back at once.
  void* mapped = ::mmap(nullptr, length + large_page, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED) return std::nullopt;
  const auto first = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t start = (first + large_page - 1) & ~std::uintptr_t{large_page - 1};
  if (start > first) ::munmap(mapped, start - first);
  const std::uintptr_t end = start + length;
  if (first + length + large_page > end)
    ::munmap(reinterpret_cast<void*>(end), first + length + large_page - end);
  // On large pages where the system has them: on a virtual machine a fault per 4 KiB of
  // fresh memory took longer than filling it.
  ::madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
  reserved.data = reinterpret_cast<char*>(start);
  reserved.size = length;
  return reserved;
}

bool commit_bytes(ReservedBytes&, std::size_t, std::size_t) {
  return true;  // pages come as they are written
}

}  // namespace chazhao
