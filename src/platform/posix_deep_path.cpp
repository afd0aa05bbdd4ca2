#include "platform/posix_deep_path.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <string_view>

namespace chazhao {
namespace {

#ifdef O_PATH
// Enough to descend through a folder that may be searched but not read.
constexpr int folder_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Each descent takes a run of whole components below this length.
constexpr std::size_t piece_limit_bytes = PATH_MAX - 1;

// The folder that holds the path's last component, opened by descending, and that component.
// fd is AT_FDCWD (nothing to close) when the path is short enough to use as it is.
struct Parent {
  int fd = -1;
  std::string_view name;
};

void close_parent(const Parent& parent) {
  if (parent.fd >= 0) ::close(parent.fd);
}

Parent parent_of(std::string_view path) {
  if (path.size() < piece_limit_bytes) return {AT_FDCWD, path};
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {-1, {}};
  std::string_view rest = path.substr(0, slash);
  int fd = ::open(path.front() == '/' ? "/" : ".", folder_flags);
  while (fd >= 0 && !rest.empty()) {
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    if (rest.empty()) break;
    std::size_t end = rest.size();
    if (end >= piece_limit_bytes) {
      end = rest.rfind('/', piece_limit_bytes - 1);
      // A component longer than the limit names nothing.
      if (end == std::string_view::npos || end == 0) {
        ::close(fd);
        return {-1, {}};
      }
    }
    const std::string piece(rest.substr(0, end));
    const int next = ::openat(fd, piece.c_str(), folder_flags);
    ::close(fd);
    fd = next;
    rest.remove_prefix(end);
  }
  return {fd, path.substr(slash + 1)};
}

}  // namespace

int open_deep(const std::filesystem::path& path, int flags) {
  const Parent parent = parent_of(path.native());
  if (parent.fd == -1) return -1;
  const std::string name(parent.name);
  const int fd = ::openat(parent.fd, name.c_str(), flags);
  close_parent(parent);
  return fd;
}

bool stat_deep(const std::filesystem::path& path, struct stat& info) {
  const Parent parent = parent_of(path.native());
  if (parent.fd == -1) return false;
  const std::string name(parent.name);
  const bool found = ::fstatat(parent.fd, name.c_str(), &info, 0) == 0;
  close_parent(parent);
  return found;
}

}  // namespace chazhao
