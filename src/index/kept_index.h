#pragma once

#include <filesystem>
#include <optional>

#include "index/index_file.h"

namespace chazhao {

// An index read once and kept for the next read of the same file. Only the companion keeps
// one, so that its silent start-up report and the command after it read the file once; the
// window never does, and each of its searches reads the file anew.
struct KeptIndex {
  bool enabled = false;
  std::optional<LoadedIndex> index;
};

// Keeps `index`, read from the file the searches read, when keeping is enabled.
void keep_index(KeptIndex& kept, std::optional<LoadedIndex> index);

// The index of `file`: the kept one, once, when it was read from this very file and the file
// is provably unchanged since (same device, file number, size, modification and change time
// to the nanosecond); otherwise the file read anew.
std::optional<LoadedIndex> read_index_reusing(const std::filesystem::path& file, KeptIndex& kept);

}  // namespace chazhao
