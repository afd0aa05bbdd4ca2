/*
 * Finds the folder that stands for a drive, by the first character of its root, and walks the tree
 * under it.
 */
#include "index/drive_walk.h"

#include <new>

#include "platform/drives.h"

namespace chazhao {

bool findall(std::string_view drive_root, PackedRecords& directories, const std::atomic<bool>& stop,
             const WalkPlan& plan) {
  if (drive_root.empty()) return true;
  try {
    const auto folder = drive_folder(drive_root[0]);
    if (!folder) return true;
    // Kernel pseudo file systems are skipped only for the drive whose folder is /.
    return walk_folder_tree(*folder, drive_root, *folder == "/", plan, directories, stop);
  } catch (const std::bad_alloc&) {
    return false;  // not even the drive's folder could be named
  }
}

}  // namespace chazhao
