// The walk floor: one thread, getdents64 with d_type relative to an open parent, counting
// entries and doing nothing else. No program that lists every name can walk faster.
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct LinuxDirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];  // the name runs on past this array, up to d_reclen
};

long entries = 0;

void walk(int dir_fd) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const long n = syscall(SYS_getdents64, dir_fd, buffer.data(), buffer.size());
    if (n <= 0) break;
    for (long offset = 0; offset < n;) {
      auto* entry = reinterpret_cast<LinuxDirent64*>(buffer.data() + offset);
      offset += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      ++entries;
      if (entry->d_type == DT_DIR) {
        const int child = openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0) {
          walk(child);
          close(child);
        }
      }
    }
  }
}

}  // namespace

// Several folders are walked one after the other: the floor for as many drives.
int main(int argc, char** argv) {
  if (argc < 2) return std::fprintf(stderr, "usage: %s DIR...\n", argv[0]), 2;
  for (int i = 1; i < argc; ++i) {
    const int fd = open(argv[i], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::perror(argv[i]), 1;
    walk(fd);
    close(fd);
  }
  std::printf("%ld\n", entries);
  return 0;
}
