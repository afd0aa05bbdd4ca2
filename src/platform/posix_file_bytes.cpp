#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_bytes.h"
#include "platform/file_io.h"
#include "platform/large_table.h"

namespace chazhao {

namespace {

FileIdentity identity_from(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::uint64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
          static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
}

}  // namespace

std::optional<FileIdentity> identity_of(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return identity_from(status);
}

std::optional<FileBytes> load_whole_file(const std::filesystem::path& file) {
  // Non-blocking open so that a pipe or device under the name cannot hang the read.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  const auto size = static_cast<std::size_t>(status.st_size);
  if (size == 0) {
    ::close(fd);
    FileBytes empty;
    empty.identity = identity_from(status);
    return empty;
  }
  // Copied out of the page cache into a buffer on large pages rather than mapped: the scan
  // of a mapping of small pages cost twice the copy (a TLB miss or a fault per 4 KiB).
  char* buffer = nullptr;
  try {
    buffer = static_cast<char*>(allocate_table_bytes(size));
  } catch (...) {
    ::close(fd);
    throw;
  }
  std::shared_ptr<const char> owner(
      buffer, [size](const char* at) { free_table_bytes(const_cast<char*>(at), size); });
  std::size_t used = 0;
  bool failed = false;
  while (used < size) {
    const ssize_t got = ::read(fd, buffer + used, size - used);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      failed = got < 0;
      break;
    }
    used += static_cast<std::size_t>(got);
  }
  char probe = 0;
  const bool grown = !failed && used == size && ::read(fd, &probe, 1) > 0;
  ::close(fd);
  if (failed) return std::nullopt;
  if (grown) {
    // Written to while read (the program itself only ever renames a whole new index over
    // it): take it as it now stands.
    auto bytes = read_whole_file(file);
    if (!bytes) return std::nullopt;
    return file_bytes_of(std::move(*bytes));
  }
  return FileBytes{std::move(owner), used, identity_from(status)};
}

}  // namespace chazhao
