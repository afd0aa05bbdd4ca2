// Writes a deterministic tree of empty files for the benchmarks:
//   bench_tree_generator DIR FILES
// Fan-out 5 to 30 per folder, depth at most 8, about one name in ten Chinese, mixed-case
// extensions. Seven files hold "needle" in their names so that a query has few hits.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "generated_names.h"

namespace {

using bench::extensions;
using bench::max_depth;
using bench::random_word;

struct Folder {
  std::string path;
  int depth;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DIR FILES\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  const long total = std::atol(argv[2]);
  std::mt19937_64 rng(20261216);
  std::deque<Folder> queue{{root, 0}};
  long files = 0;
  long folders = 0;
  long serial = 0;
  const long needle_every = total / 7 + 1;
  while (files < total && !queue.empty()) {
    Folder folder = queue.front();
    queue.pop_front();
    ++folders;
    // Folders are made when they are filled, so the tree has no empty frontier when the
    // budget runs out.
    if (mkdir(folder.path.c_str(), 0755) != 0 && !(folder.depth == 0 && errno == EEXIST))
      return std::perror(folder.path.c_str()), 1;
    const int entries = 5 + static_cast<int>(rng() % 26);
    for (int i = 0; i < entries && files < total; ++i) {
      std::string name = random_word(rng) + "_" + std::to_string(serial++);
      const bool is_folder = folder.depth < max_depth && rng() % 4 == 0;
      const std::string path =
          folder.path + "/" + (is_folder ? name : name + extensions[rng() % 16]);
      if (is_folder) {
        queue.push_back({path, folder.depth + 1});
        continue;
      }
      std::string file = path;
      if (files % needle_every == needle_every / 2) file = folder.path + "/needle_" + name + ".jpg";
      const int fd = open(file.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
      if (fd < 0) return std::perror(file.c_str()), 1;
      close(fd);
      ++files;
    }
    // Breadth first until the budget is spent; refill from the top when the depth cap empties it.
    if (queue.empty() && files < total) queue.push_back({root, 0});
  }
  std::printf("%ld files in %ld folders\n", files, folders);
  return 0;
}
