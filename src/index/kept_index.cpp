/*
 * Passes a parsed index from one read to the next through the slot in KeptIndex: take_early_read
 * or keep_index fills it, and read_index_reusing empties it.
 */
#include "index/kept_index.h"

#include <new>
#include <utility>

#include "platform/path_text.h"

namespace chazhao {

std::future<std::optional<LoadedIndex>> read_index_early() {
  return std::async(std::launch::async, []() -> std::optional<LoadedIndex> {
    try {
      return read_index(path_from_text(index_file_name), IndexRead::paths_only);
    } catch (const std::bad_alloc&) {
      return std::nullopt;  // the report reads the file again and ends as it must
    }
  });
}

void take_early_read(KeptIndex& kept, std::future<std::optional<LoadedIndex>>& early) {
  // get() leaves the future invalid, so a second call ends here; the first waits for the reading
  // thread.
  if (!early.valid()) return;
  std::optional<LoadedIndex> index = early.get();
  if (index && index->bytes.identity) kept.index = std::move(index);
}

void keep_index(KeptIndex& kept, std::optional<LoadedIndex> index) {
  if (kept.enabled && index && index->bytes.identity) kept.index = std::move(index);
}

std::optional<LoadedIndex> read_index_reusing(const std::filesystem::path& file, KeptIndex& kept,
                                              IndexRead what) {
  // Emptied before any check, so even an index that fails them is gone from the slot.
  std::optional<LoadedIndex> index = std::exchange(kept.index, std::nullopt);
  // A whole index serves either request; one laid out as paths_only cannot serve a whole read.
  const bool holds_enough =
      index && (index->laid_out == IndexRead::whole || what == index->laid_out);
  if (holds_enough && index->bytes.identity && index->bytes.intact() &&
      identity_of(file) == index->bytes.identity)
    return index;
  // Released first, so the old index and the new one are not both held in memory.
  index.reset();
  return read_index(file, what);
}

}  // namespace chazhao
