#include "platform/file_bytes.h"
#include "platform/file_io.h"

namespace chazhao {

// Windows cannot rename a new index over a mapped one, so the file is read into memory and
// the handle is closed at once, as a refresh running beside a search needs.
// No identity here: on Windows nothing is read twice as the same.
std::optional<FileIdentity> identity_of(const std::filesystem::path&) {
  return std::nullopt;
}

std::optional<FileBytes> load_whole_file(const std::filesystem::path& file) {
  auto bytes = read_whole_file(file);
  if (!bytes) return std::nullopt;
  return file_bytes_of(std::move(*bytes));
}

}  // namespace chazhao
