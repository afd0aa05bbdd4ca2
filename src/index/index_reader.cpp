#include <optional>
#include <utility>

#include "index/index_file.h"
#include "index/index_parsers.h"

namespace chazhao {

std::optional<LoadedIndex> parse_index(FileBytes bytes) {
  LoadedIndex index;
  index.bytes = std::move(bytes);
  if (read_writer_layout(index) || read_any_layout(index)) return index;
  return std::nullopt;
}

std::optional<LoadedIndex> parse_index(std::vector<char> bytes) {
  return parse_index(file_bytes_of(std::move(bytes)));
}

std::optional<LoadedIndex> read_index(const std::filesystem::path& file) {
  auto bytes = load_whole_file(file);
  if (!bytes) return std::nullopt;
  return parse_index(std::move(*bytes));
}

}  // namespace chazhao
