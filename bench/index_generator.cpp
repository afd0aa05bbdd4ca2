// Writes an index file of a made-up drive C: through the program's own writer, without a
// tree on disk, so that searches can be measured at sizes no test machine holds:
//   bench_index_generator FILE NAMES
// The shape follows bench_tree_generator: fan-out 5 to 30 per folder, depth at most 8, about
// one name in ten Chinese, mixed-case extensions, seven files holding "needle".
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "generated_names.h"
#include "index/index_file.h"
#include "support/records/directory_records.h"

namespace {

using bench::extensions;
using bench::max_depth;
using bench::random_word;

struct Folder {
  std::string path;
  int depth;
  std::string name;    // its name in the parent
  std::size_t parent;  // the parent's record
};

constexpr std::size_t no_record = static_cast<std::size_t>(-1);

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FILE NAMES\n", argv[0]);
    return 2;
  }
  const long total = std::atol(argv[2]);
  std::mt19937_64 rng(20261216);
  std::deque<Folder> queue{{"C:/", 0, "", no_record}};
  std::vector<chazhao::DirectoryRecord> records;
  long files = 0;
  long serial = 0;
  const long needle_every = total / 7 + 1;
  while (files < total && !queue.empty()) {
    const Folder folder = queue.front();
    queue.pop_front();
    // As in the generated trees, a folder exists only once it is filled, and the root is
    // filled again when the depth cap empties the queue.
    const std::size_t at = folder.depth == 0 && !records.empty() ? 0 : records.size();
    if (at == records.size()) records.push_back({folder.path, {}, {}});
    if (folder.parent != no_record) records[folder.parent].dirnames.push_back(folder.name);
    const int entries = 5 + static_cast<int>(rng() % 26);
    for (int i = 0; i < entries && files < total; ++i) {
      std::string name = random_word(rng) + "_" + std::to_string(serial++);
      if (folder.depth < max_depth && rng() % 4 == 0) {
        const std::string separator = folder.depth == 0 ? "" : "\\";
        queue.push_back({folder.path + separator + name, folder.depth + 1, name, at});
        continue;
      }
      name += extensions[rng() % 16];
      if (files % needle_every == needle_every / 2) name = "needle_" + name;
      records[at].filenames.push_back(std::move(name));
      ++files;
    }
    if (queue.empty() && files < total) queue.push_back({"C:/", 0, "", no_record});
  }
  chazhao::sort_records(records);
  if (!chazhao::write_index(records, argv[1])) return std::perror(argv[1]), 1;
  std::printf("%ld files in %zu folders\n", files, records.size());
  return 0;
}
