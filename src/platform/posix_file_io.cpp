#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>

#include "platform/file_io.h"

namespace chazhao {

namespace {

// Closes the descriptor when the scope ends, unless it was released.
struct DescriptorGuard {
  int fd = -1;
  ~DescriptorGuard() {
    if (fd >= 0) ::close(fd);
  }
  int release() {
    const int released = fd;
    fd = -1;
    return released;
  }
};

bool write_all(int fd, std::string_view content) {
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// A name in the target's folder that no other writer, in this process or another, picks.
std::filesystem::path temporary_sibling(const std::filesystem::path& file, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::string name = std::string(temporary_file_prefix) + std::to_string(::getpid()) + "-" +
                           std::to_string(counter++) + "-" + std::to_string(ticks % 1000003) + "-" +
                           std::to_string(attempt);
  return file.parent_path() / name;
}

void sync_folder(const std::filesystem::path& folder) {
  // Makes the rename itself durable. Some file systems cannot sync a folder; the new file is
  // in place by then either way, so a failure here changes nothing for the caller.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool replace_file_atomically(const std::filesystem::path& file,
                             const std::function<bool(const ContentSink&)>& produce,
                             NewFilePermissions permissions) {
  std::filesystem::path temporary;
  DescriptorGuard guard;
  for (unsigned attempt = 0; attempt < 100 && guard.fd < 0; ++attempt) {
    temporary = temporary_sibling(file, attempt);
    guard.fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (guard.fd < 0 && errno != EEXIST) return false;
  }
  if (guard.fd < 0) return false;

  const int fd = guard.fd;
  struct stat former {};
  const bool keep =
      permissions == NewFilePermissions::kept_from_former && ::stat(file.c_str(), &former) == 0;
  const bool written = produce([fd](std::string_view piece) { return write_all(fd, piece); }) &&
                       (!keep || ::fchmod(fd, former.st_mode & 07777) == 0) && ::fsync(fd) == 0;
  const bool closed = ::close(guard.release()) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), file.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  sync_folder(file.parent_path());
  return true;
}

}  // namespace chazhao
