#include <cstdint>

#include "platform/file_io.h"
#include "platform/file_reading.h"

namespace chazhao {

std::optional<std::vector<char>> read_whole_file(const std::filesystem::path& file) {
  const auto opened = open_for_reading(file);
  if (!opened) return std::nullopt;
  std::vector<char> bytes;
  // The size is only a hint: the file may change while it is read.
  bytes.resize(static_cast<std::size_t>(opened->size) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const std::int64_t got = read_at(*opened, bytes.data() + used, used, bytes.size() - used);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  bytes.resize(used);
  return bytes;
}

}  // namespace chazhao
