#include <fcntl.h>
#include <sys/file.h>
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

// Opens a new file at `temporary` and takes its writer's lock (see file_io.h): -1 with errno
// EEXIST where the name is taken, or where a remover got to the new file first.
int create_locked(const std::filesystem::path& temporary) {
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat created {};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // A file system without these locks leaves the file unlocked: a remover cannot take the
    // lock either, so it leaves the file alone.
    if (errno != EWOULDBLOCK) return fd;
  } else if (::fstat(fd, &created) == 0 && created.st_nlink > 0) {
    return fd;
  }
  // A remover holds the lock, or took it and removed the file before we locked it.
  ::close(fd);
  errno = EEXIST;
  return -1;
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
    guard.fd = create_locked(temporary);
    if (guard.fd < 0 && errno != EEXIST) return false;
  }
  if (guard.fd < 0) return false;

  const int fd = guard.fd;
  struct stat former {};
  const bool keep =
      permissions == NewFilePermissions::kept_from_former && ::stat(file.c_str(), &former) == 0;
  const bool written = produce([fd](std::string_view piece) { return write_all(fd, piece); }) &&
                       (!keep || ::fchmod(fd, former.st_mode & 07777) == 0) && ::fsync(fd) == 0;
  // The lock belongs to the open file, not to this descriptor: a copy keeps it until the new
  // file has its place, while the close that may report a late write error is checked first.
  DescriptorGuard lock{::fcntl(fd, F_DUPFD_CLOEXEC, 0)};
  const bool closed = ::close(guard.release()) == 0;
  if (!written || !closed || lock.fd < 0 || ::rename(temporary.c_str(), file.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  sync_folder(file.parent_path());
  return true;
}

bool remove_if_writer_gone(const std::filesystem::path& temporary) {
  DescriptorGuard held{
      ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)};
  struct stat opened {};
  if (held.fd < 0 || ::fstat(held.fd, &opened) != 0 || !S_ISREG(opened.st_mode)) return false;
  // Its writer holds the lock from before anyone can see the file until it has its place.
  if (::flock(held.fd, LOCK_EX | LOCK_NB) != 0) return false;
  // Still the file that was locked, not one that took its name since.
  struct stat named {};
  if (::lstat(temporary.c_str(), &named) != 0 || named.st_dev != opened.st_dev ||
      named.st_ino != opened.st_ino) {
    return false;
  }
  return ::unlink(temporary.c_str()) == 0;
}

}  // namespace chazhao
