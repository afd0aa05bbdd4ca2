#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "index/directory_record.h"

namespace chazhao {

// The walk of one drive: top-down and depth-first from the drive root (C:/), one record per
// folder visited, a folder's record before the records of the folders inside it. Folders
// that cannot be listed are left out with everything beneath them. Links to folders are
// listed but not entered; a folder that is already an ancestor on the current path (a bind
// mount loop) is listed but not walked again. Ends early once `stop` is set.
// Records are appended to `directories`. A drive that is not present adds nothing.
void findall(std::string_view drive_root, std::vector<DirectoryRecord>& directories,
             const std::atomic<bool>& stop);

// The same walk for a real folder standing for `drive_root`. With `skip_pseudo_file_systems`
// the roots of kernel pseudo file systems are listed but not entered.
void walk_folder_tree(const std::filesystem::path& folder, std::string_view drive_root,
                      bool skip_pseudo_file_systems, std::vector<DirectoryRecord>& directories,
                      const std::atomic<bool>& stop);

}  // namespace chazhao
