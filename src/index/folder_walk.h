#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "index/packed_records.h"

namespace chazhao {

// How one drive is walked: by how many threads at once, and how many folders each may hold
// open.
struct WalkPlan {
  std::size_t walkers = 1;  // the calling thread and walkers - 1 helpers
  std::size_t open_folders_per_walker = 64;
};

// The plan for each of `drives` drives walked at the same time on this machine.
WalkPlan walk_plan(std::size_t drives);

// The stack of a walk's thread: sized for a walker (which keeps its path, its folders, its
// listing and its records on the heap), with room for the thread's own storage, which the C
// library takes from the same block, rather than the system's default for any thread: 8 MiB on
// Linux, all of it address space. Under a limit on the address space (ulimit -v) a thread per core
// with such stacks took the room the records needed, and a limit just large enough to start one
// more walker ended the walk where a smaller one let it finish.
constexpr std::size_t walk_stack_bytes = std::size_t{1} << 20;

// The walk of a real folder standing for `drive_root` (C:/): top-down from the root, one record
// per folder visited. Folders that cannot be opened or listed are left out with everything
// beneath them, and added to directories.unlisted with the system's reason. Links to folders are
// listed but not entered; a folder that is already an ancestor on its own path (a bind mount loop)
// is listed but not walked again. With `skip_pseudo_file_systems` the roots of kernel pseudo file
// systems are listed but not entered. The walkers share the tree's sub-folders between them; which
// of them walks a folder changes the order of the records, never a record. Ends early once `stop`
// is set. Records are added to `directories`. False when memory ran out: the records are then
// incomplete, and every walker has stopped.
bool walk_folder_tree(const std::filesystem::path& folder, std::string_view drive_root,
                      bool skip_pseudo_file_systems, const WalkPlan& plan,
                      PackedRecords& directories, const std::atomic<bool>& stop);

}  // namespace chazhao
