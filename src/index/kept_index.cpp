#include "index/kept_index.h"

#include <utility>

namespace chazhao {

void keep_index(KeptIndex& kept, std::optional<LoadedIndex> index) {
  if (kept.enabled && index && index->bytes.identity) kept.index = std::move(index);
}

std::optional<LoadedIndex> read_index_reusing(const std::filesystem::path& file, KeptIndex& kept) {
  std::optional<LoadedIndex> index = std::exchange(kept.index, std::nullopt);
  if (index && index->bytes.identity && identity_of(file) == index->bytes.identity) return index;
  index.reset();
  return read_index(file);
}

}  // namespace chazhao
