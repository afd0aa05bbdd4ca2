#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_bytes.h"
#include "platform/file_io.h"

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

std::optional<FileBytes> map_whole_file(const std::filesystem::path& file) {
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
  // The whole file is parsed at once, so its pages are mapped in one go rather than one
  // fault at a time. The index is replaced by renaming a new file over it, so the mapped
  // file itself never changes under the reader.
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) {
    // A file system that cannot map files: read it instead.
    auto bytes = read_whole_file(file);
    if (!bytes) return std::nullopt;
    return file_bytes_of(std::move(*bytes));
  }
  return FileBytes{std::shared_ptr<const char>(
                       static_cast<const char*>(mapped),
                       [size](const char* at) { ::munmap(const_cast<char*>(at), size); }),
                   size, identity_from(status)};
}

}  // namespace chazhao
