/*
 * Resolves drive letters through drive_folder and drive_exists; a single record path is resolved
 * with a look-up of its own drive alone.
 */
#include "platform/drives.h"
#include "platform/path_shape.h"

namespace chazhao {

namespace fs = std::filesystem;

std::optional<fs::path> real_path_of(std::string_view record_path) {
  if (record_path.empty()) return std::nullopt;
  return real_path_of(record_path, look_up_drives({std::string{record_path[0], ':', '/'}}));
}

DriveFolders look_up_drives(const std::vector<std::string>& roots) {
  DriveFolders drives;
  for (const std::string& root : roots) {
    // Only capital letters pass: C:/ fills slot 2, while c:/ is ignored.
    if (root.size() < 3 || root[0] < 'A' || root[0] > 'Z' || root[1] != ':') continue;
    auto& folder = drives.by_letter[static_cast<std::size_t>(root[0] - 'A')];
    // A repeated root is not looked up again once its folder is known.
    if (!folder) folder = drive_folder(root[0]);
  }
  return drives;
}

std::vector<std::string> probe_drives() {
  std::vector<std::string> roots;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (drive_exists(letter)) roots.push_back(std::string{letter, ':', '/'});
  }
  return roots;
}

}  // namespace chazhao
