#pragma once

#include <atomic>
#include <string_view>

#include "index/folder_walk.h"
#include "index/packed_records.h"

namespace chazhao {

// The walk of one drive (C:/) as walk_folder_tree walks its folder, by the threads of `plan`.
// A drive that is not present adds nothing. False when memory ran out.
bool findall(std::string_view drive_root, PackedRecords& directories, const std::atomic<bool>& stop,
             const WalkPlan& plan = walk_plan(1));

}  // namespace chazhao
