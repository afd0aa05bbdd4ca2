#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace chazhao {

// The bytes of one whole file, read once. Where the platform can, they are a read-only
// mapping of the file: no copy out of the page cache and no fresh buffer to fault in, which
// was most of what reading a large index cost. Copies share the same bytes.
struct FileBytes {
  std::shared_ptr<const char> owner;  // keeps the mapping or buffer alive; null when empty
  std::size_t length = 0;

  const char* data() const { return owner.get(); }
  std::size_t size() const { return length; }
};

// Takes over bytes already in memory.
FileBytes file_bytes_of(std::vector<char> bytes);

// The whole content of a regular file; nullopt when it is missing, is not a regular file, or
// cannot be read.
std::optional<FileBytes> map_whole_file(const std::filesystem::path& file);

}  // namespace chazhao
