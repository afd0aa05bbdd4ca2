#pragma once

#include <filesystem>
#include <future>
#include <optional>

#include "index/index_file.h"

namespace chazhao {

// An index read once and kept for the next read of the same file. Only the companion keeps
// one, so that its silent start-up report and the command after it read the file once; the
// window never does, and each of its searches reads the file anew.
struct KeptIndex {
  bool enabled = false;
  // What the command after the report reads of it: the names too (a search), or only the
  // paths (another report).
  IndexRead wanted = IndexRead::whole;
  std::optional<LoadedIndex> index;
};

// Starts reading the index file the searches read on a thread of its own, so that the
// start-up report finds it parsed when the window is up; the thread touches nothing else.
// Only the paths are laid out: the report looks at nothing else, and no search uses it.
std::future<std::optional<LoadedIndex>> read_index_early();

// Hands the early read to the start-up report: it serves that report once, if the file is
// still the one it read, whether or not keeping is enabled.
void take_early_read(KeptIndex& kept, std::future<std::optional<LoadedIndex>>& early);

// Keeps `index`, read from the file the searches read, when keeping is enabled.
void keep_index(KeptIndex& kept, std::optional<LoadedIndex> index);

// The index of `file`: the kept one, once, when it was read from this very file, holds what
// `what` asks for, and the file is provably unchanged since (same device, file number, size,
// modification and change time to the nanosecond); otherwise the file read anew.
std::optional<LoadedIndex> read_index_reusing(const std::filesystem::path& file, KeptIndex& kept,
                                              IndexRead what);

}  // namespace chazhao
