#include "platform/drives.h"
#include "platform/path_shape.h"
#include "platform/path_text.h"

namespace chazhao {

namespace {

namespace fs = std::filesystem;

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

std::optional<fs::path> real_path_of(std::string_view record_path) {
  if (record_path.empty()) return std::nullopt;
  return real_path_of(record_path, look_up_drives({std::string{record_path[0], ':', '/'}}));
}

DriveFolders look_up_drives(const std::vector<std::string>& roots) {
  DriveFolders drives;
  for (const std::string& root : roots) {
    if (root.size() < 3 || root[0] < 'A' || root[0] > 'Z' || root[1] != ':') continue;
    auto& folder = drives.by_letter[static_cast<std::size_t>(root[0] - 'A')];
    if (!folder) folder = drive_folder(root[0]);
  }
  return drives;
}

std::optional<fs::path> real_path_of(std::string_view record_path, const DriveFolders& drives) {
  if (record_path.size() < 3 || record_path[0] < 'A' || record_path[0] > 'Z' ||
      record_path[1] != ':' || record_path[2] != '/') {
    return std::nullopt;
  }
  // No name holds NUL: such a path does not exist, and cut at the NUL it would name another.
  if (record_path.find('\0') != std::string_view::npos) return std::nullopt;
  auto path = drives.by_letter[static_cast<std::size_t>(record_path[0] - 'A')];
  if (!path) return std::nullopt;
  std::size_t pos = 3;
  while (pos < record_path.size()) {
    if (is_separator(record_path[pos])) {
      ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < record_path.size() && !is_separator(record_path[end])) ++end;
    const std::string_view component = record_path.substr(pos, end - pos);
    // A listed name is never . or ..; a path holding them did not come from the index
    // and would lead out of the drive's folder.
    if (component == "." || component == "..") return std::nullopt;
    *path /= bytes_from_name(component);
    pos = end;
  }
  return path;
}

std::optional<std::string> record_path_of(const fs::path& real_path) {
  if (!real_path.is_absolute()) return std::nullopt;
  const fs::path wanted = real_path.lexically_normal();
  std::optional<std::string> best;
  std::size_t best_depth = 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const auto folder = drive_folder(letter);
    if (!folder) continue;
    const fs::path relative = wanted.lexically_relative(*folder);
    if (relative.empty() || *relative.begin() == "..") continue;
    // Where one drive's folder lies inside another's, the deeper drive names the path.
    const std::size_t depth =
        static_cast<std::size_t>(std::distance(folder->begin(), folder->end()));
    if (best && depth <= best_depth) continue;
    std::string shaped{letter, ':', '/'};
    bool first = true;
    for (const auto& component : relative) {
      if (component.empty() || component == ".") continue;
      if (!first) shaped += '\\';
      shaped += name_from_bytes(component.native());
      first = false;
    }
    best = std::move(shaped);
    best_depth = depth;
  }
  return best;
}

}  // namespace chazhao
