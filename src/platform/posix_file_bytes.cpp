#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_bytes.h"
#include "platform/file_io.h"

namespace chazhao {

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
    return FileBytes{};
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
                   size};
}

}  // namespace chazhao
