#include "platform/drives.h"
#include "platform/path_shape.h"
#include "platform/path_text.h"
#include "platform/record_path_names.h"

namespace chazhao {

namespace fs = std::filesystem;

std::optional<fs::path> real_path_of(std::string_view record_path, const DriveFolders& drives) {
  const auto split = record_path_names(record_path);
  if (!split) return std::nullopt;
  auto path = drives.by_letter[static_cast<std::size_t>(split->drive - 'A')];
  if (!path) return std::nullopt;
  for (const std::string_view name : split->names) *path /= bytes_from_name(name);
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
