#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <thread>

#include "platform/file_bytes.h"
#include "platform/file_io.h"
#include "platform/large_table.h"
#include "platform/posix_mapped_file.h"

namespace chazhao {

namespace {

FileIdentity identity_from(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::uint64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
          static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
}

struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads bytes [from, to) of the file into `into` + from; how many were read before its end,
// or -1 when reading failed.
std::int64_t read_range(int fd, char* into, std::size_t from, std::size_t to) {
  std::size_t at = from;
  while (at < to) {
    const ssize_t got = ::pread(fd, into + at, to - at, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    at += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(at - from);
}

// Reads the first `size` bytes of the file; how many there were, or -1. A large file is read
// in two halves at once: on two cores the copy out of the page cache, and the faults of the
// fresh buffer, then take half the time.
std::int64_t read_start(int fd, char* into, std::size_t size) {
  constexpr std::size_t split_from = std::size_t{8} << 20;
  if (size < split_from) return read_range(fd, into, 0, size);
  const std::size_t half = size / 2;
  std::int64_t second = -1;
  std::thread reader;
  try {
    reader = std::thread([&] { second = read_range(fd, into, half, size); });
  } catch (const std::system_error&) {
    return read_range(fd, into, 0, size);
  }
  const std::int64_t first = read_range(fd, into, 0, half);
  reader.join();
  if (first < 0 || second < 0) return -1;
  // A file cut short while it was read ends where its first part did.
  if (static_cast<std::size_t>(first) < half) return first;
  return first + second;
}

// Whether the file holds more than the `size` bytes it held when it was opened: written to
// while read (the program itself only ever renames a whole new index over it).
bool grew_while_read(int fd, std::size_t size) {
  char probe = 0;
  return ::pread(fd, &probe, 1, static_cast<off_t>(size)) > 0;
}

std::optional<FileBytes> reread_as_it_stands(const std::filesystem::path& file) {
  auto bytes = read_whole_file(file);
  if (!bytes) return std::nullopt;
  return file_bytes_of(std::move(*bytes));
}

}  // namespace

std::optional<FileIdentity> identity_of(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return identity_from(status);
}

std::optional<FileBytes> load_whole_file(const std::filesystem::path& file) {
  // Non-blocking open so that a pipe or device under the name cannot hang the read.
  const OpenFile open_file{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  const int fd = open_file.fd;
  if (fd < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  const auto size = static_cast<std::size_t>(status.st_size);
  if (size == 0) {
    FileBytes empty;
    empty.identity = identity_from(status);
    return empty;
  }
  if (auto mapped = map_file_read_only(fd, size)) {
    if (grew_while_read(fd, size)) return reread_as_it_stands(file);
    return FileBytes{std::move(mapped->owner), size, identity_from(status), mapped->cut_short};
  }
  // Where it cannot be mapped: copied out of the page cache into a buffer on large pages.
  char* buffer = static_cast<char*>(allocate_table_bytes(size));
  std::shared_ptr<const char> owner(
      buffer, [size](const char* at) { free_table_bytes(const_cast<char*>(at), size); });
  const std::int64_t used = read_start(fd, buffer, size);
  if (used < 0) return std::nullopt;
  if (static_cast<std::size_t>(used) == size && grew_while_read(fd, size))
    return reread_as_it_stands(file);
  return FileBytes{std::move(owner), static_cast<std::size_t>(used), identity_from(status)};
}

}  // namespace chazhao
