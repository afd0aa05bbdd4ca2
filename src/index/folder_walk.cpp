#include "index/folder_walk.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "index/walk_sharing.h"
#include "platform/cores.h"
#include "platform/folder_listing.h"
#include "platform/fork_join.h"

namespace chazhao {

namespace {

// After finding nothing to give away, a walker walks this many folders before it looks again.
constexpr std::size_t quiet_steps_after_nothing_to_give = 256;

// Why the folder call just made failed; never "no error", whatever the system left.
std::error_code failure_reason() {
  const std::error_code error = last_folder_error();
  return error ? error : std::make_error_code(std::errc::io_error);
}

// One folder on the current path whose sub-folders are still being walked.
struct FolderOnPath {
  OpenFolder folder;  // closed once its last sub-folder was opened, or to save descriptors
  FolderIdentity identity;
  std::string_view path;        // its record's dirpath, in the output's blocks
  std::size_t pending_end = 0;  // its sub-folders to walk: pending[pending_begin, pending_end)
  std::size_t pending_begin = 0;
  std::size_t next = 0;  // next position in pending to walk
};

// One walker: depth-first with an explicit stack from the folder of each task it takes. The
// first folder of a task keeps its descriptor to the end, so any folder below it can be
// reopened by name from an open ancestor.
class TreeWalk {
 public:
  TreeWalk(SharedWalk& shared, PackedRecords& out, bool skip_pseudo, std::size_t open_budget)
      : shared_(shared), out_(out), skip_pseudo_(skip_pseudo), open_budget_(open_budget) {}

  void run(SubtreeTask task) {
    inherited_ = std::move(task.ancestors);
    if (!visit(std::move(task.folder), task.path)) return;
    while (!stack_.empty() && !shared_.stopped()) {
      if (quiet_steps_ > 0) {
        --quiet_steps_;
      } else if (shared_.wants_work.load(std::memory_order_relaxed) && !give_away()) {
        // Nothing to give on this path yet (one huge folder, a chain): looking again at every
        // step would cost a scan of the whole path each time.
        quiet_steps_ = quiet_steps_after_nothing_to_give;
      }
      step();
    }
    stack_.clear();  // a stopped walk lets go of its descriptors
    pending_.clear();
    open_count_ = 0;
    closed_below_ = 0;
    quiet_steps_ = 0;
  }

 private:
  // Lists the folder, adds its record and puts it on the path. False when the folder cannot
  // be listed: it then has no record, only its place among the unlisted folders.
  bool visit(OpenFolder folder, std::string_view path) {
    if (!list_folder(folder, listing_)) {
      unlisted(path, failure_reason());
      return false;
    }
    std::size_t folder_count = 0;
    std::size_t bytes = packed_size(path);
    for (const auto& entry : listing_.entries) {
      folder_count += entry.kind != EntryKind::file;
      bytes += packed_size(listing_.name(entry));
    }
    const std::size_t file_count = listing_.entries.size() - folder_count;
    char* at = add_record(out_, bytes, static_cast<std::uint32_t>(folder_count),
                          static_cast<std::uint32_t>(file_count));
    FolderOnPath on_path;
    at = pack_text(at, path, on_path.path);
    on_path.pending_begin = pending_.size();
    std::string_view packed;
    for (const auto& entry : listing_.entries) {
      if (entry.kind == EntryKind::file) continue;
      at = pack_text(at, listing_.name(entry), packed);
      if (entry.kind == EntryKind::folder) pending_.push_back(packed);
    }
    for (const auto& entry : listing_.entries) {
      if (entry.kind == EntryKind::file) at = pack_text(at, listing_.name(entry), packed);
    }
    on_path.pending_end = pending_.size();
    on_path.next = on_path.pending_begin;
    on_path.identity = folder.identity;
    if (on_path.next == on_path.pending_end) return true;  // nothing to walk inside
    stack_.push_back(std::move(on_path));
    keep_open(stack_.size() - 1, std::move(folder));
    return true;
  }

  void step() {
    FolderOnPath& top = stack_.back();
    if (top.next == top.pending_end) {
      close_descriptor(top);
      pending_.resize(top.pending_begin);
      stack_.pop_back();
      return;
    }
    const std::string_view name = pending_[top.next++];
    if (!top.folder.is_open()) {
      if (const std::error_code error = reopen_top()) {
        // Cannot get back into this folder: its remaining sub-folders are out of reach.
        FolderOnPath& lost = stack_.back();
        for (std::size_t i = lost.next - 1; i < lost.pending_end; ++i) {
          child_path(lost.path, pending_[i]);
          unlisted(path_, error);
        }
        lost.next = lost.pending_end;
        return;
      }
    }
    FolderOnPath& parent = stack_.back();
    auto opened = open_folder_inside(parent.folder, name);
    const std::error_code error = opened ? std::error_code() : failure_reason();
    const FolderIdentity parent_identity = parent.identity;
    child_path(parent.path, name);
    // Once its last sub-folder is open the parent's descriptor is no longer needed.
    if (parent.next == parent.pending_end && stack_.size() > 1) close_descriptor(parent);
    if (!opened) return unlisted(path_, error);
    if (!may_enter(*opened, parent_identity, stack_.size())) return;
    visit(std::move(*opened), path_);
  }

  // Hands the last sub-folder still to walk of the shallowest folder that has one to a
  // waiting walker: near the root, the subtrees are largest. False when there was none.
  bool give_away() {
    for (std::size_t level = 0; level < stack_.size(); ++level) {
      FolderOnPath& on_path = stack_[level];
      if (on_path.next == on_path.pending_end || !on_path.folder.is_open()) continue;
      const std::string_view name = pending_[--on_path.pending_end];
      auto opened = open_folder_inside(on_path.folder, name);
      const std::error_code error = opened ? std::error_code() : failure_reason();
      child_path(on_path.path, name);
      if (level > 0 && level + 1 < stack_.size() && on_path.next == on_path.pending_end) {
        close_descriptor(on_path);
      }
      if (!opened) {
        unlisted(path_, error);
        return true;
      }
      if (!may_enter(*opened, on_path.identity, level + 1)) return true;
      SubtreeTask task{std::move(*opened), path_, {}};
      task.ancestors.reserve(inherited_.size() + level + 1);
      task.ancestors = inherited_;
      for (std::size_t i = 0; i <= level; ++i) task.ancestors.push_back(stack_[i].identity);
      shared_.give(std::move(task));
      return true;
    }
    return false;
  }

  void unlisted(std::string_view path, std::error_code error) {
    out_.unlisted.push_back({std::string(path), error});
  }

  // The path of the sub-folder `name` of the folder at `parent`, into path_: the root's own
  // path followed directly by the name, a backslash before it deeper down.
  void child_path(std::string_view parent, std::string_view name) {
    path_.assign(parent);
    if (parent.back() != '/') path_ += '\\';
    path_ += name;
  }

  // Whether a sub-folder of the folder at depth `levels` - 1 is walked: not when it is one of
  // its own ancestors (a loop), nor the root of a kernel pseudo file system where those are
  // skipped.
  bool may_enter(const OpenFolder& folder, const FolderIdentity& parent, std::size_t levels) const {
    const FolderIdentity& identity = folder.identity;
    if (std::find(inherited_.begin(), inherited_.end(), identity) != inherited_.end()) return false;
    for (std::size_t i = 0; i < levels; ++i) {
      if (stack_[i].identity == identity) return false;
    }
    return !(skip_pseudo_ && identity.device != parent.device &&
             is_kernel_pseudo_file_system(folder));
  }

  void close_descriptor(FolderOnPath& on_path) {
    if (!on_path.folder.is_open()) return;
    on_path.folder.close();
    --open_count_;
  }

  // Holds the folder at `level` of the path open. At the budget the shallowest open folder
  // below the first gives its descriptor back: the deep end of the path is where the walk is
  // busy, and the first folder is the walk's way back in.
  void keep_open(std::size_t level, OpenFolder folder) {
    if (open_count_ >= open_budget_) {
      for (std::size_t i = std::max<std::size_t>(closed_below_, 1); i < stack_.size(); ++i) {
        if (stack_[i].folder.is_open()) {
          close_descriptor(stack_[i]);
          closed_below_ = i + 1;
          break;
        }
      }
    }
    closed_below_ = std::min(closed_below_, level);
    stack_[level].folder = std::move(folder);
    ++open_count_;
  }

  // Opens the top folder again, by name from its nearest open ancestor (the first folder is
  // always open). The folders passed on the way that still have sub-folders to walk are kept
  // open, so climbing back up reopens rarely. The reason when it cannot, else none.
  std::error_code reopen_top() {
    const std::size_t top = stack_.size() - 1;
    std::size_t from = top;
    while (from > 0 && !stack_[from].folder.is_open()) --from;
    std::optional<OpenFolder> passing;
    const OpenFolder* base = &stack_[from].folder;
    for (std::size_t level = from + 1; level <= top; ++level) {
      auto next = open_folder_inside(*base, sub_folder_name(level));
      if (!next) return failure_reason();
      // A folder replaced while the walk was away is not the one it was walking.
      if (next->identity != stack_[level].identity) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
      }
      FolderOnPath& on_path = stack_[level];
      if (level == top || on_path.next < on_path.pending_end) {
        keep_open(level, std::move(*next));
        base = &on_path.folder;
      } else {
        passing = std::move(next);
        base = &*passing;
      }
    }
    return {};
  }

  // The name under which the folder at `level` was entered from the one above it.
  std::string_view sub_folder_name(std::size_t level) const {
    const FolderOnPath& above = stack_[level - 1];
    return pending_[above.next - 1];
  }

  SharedWalk& shared_;
  PackedRecords& out_;
  bool skip_pseudo_;
  std::size_t open_budget_;
  std::vector<FolderIdentity> inherited_;  // the folders above the task's own folder
  FolderListing listing_;
  std::string path_;
  std::vector<FolderOnPath> stack_;
  std::vector<std::string_view> pending_;  // sub-folder names, for every folder on the path
  std::size_t open_count_ = 0;
  std::size_t closed_below_ = 0;  // levels 1 .. closed_below_ - 1 have no descriptor
  std::size_t quiet_steps_ = 0;   // steps to go before looking for work to give again
};

void run_walker(SharedWalk& shared, PackedRecords& out, bool skip_pseudo, std::size_t budget) {
  try {
    TreeWalk walk(shared, out, skip_pseudo, budget);
    while (auto task = shared.take()) walk.run(std::move(*task));
  } catch (const std::bad_alloc&) {
    // Never out of the thread: the walk stops, and its caller finds out.
    shared.out_of_memory = true;
  }
}

}  // namespace

WalkPlan walk_plan(std::size_t drives) {
  const std::size_t cores = usable_cores();
  drives = std::max<std::size_t>(drives, 1);
  WalkPlan plan;
  // Twice the cores in all: a drive that ends early leaves the others enough walkers to
  // keep every core busy, and many drives do not start a flood of threads.
  plan.walkers = std::clamp<std::size_t>((2 * cores + drives - 1) / drives, 1, cores);
  // All walkers together stay well inside the common limit of 1024 descriptors; a walker
  // with fewer reopens a folder now and then on very deep paths.
  plan.open_folders_per_walker = std::clamp<std::size_t>(640 / (drives * plan.walkers), 8, 64);
  return plan;
}

bool walk_folder_tree(const std::filesystem::path& folder, std::string_view drive_root,
                      bool skip_pseudo_file_systems, const WalkPlan& plan,
                      PackedRecords& directories, const std::atomic<bool>& stop) {
  SharedWalk shared(stop);
  const std::size_t walkers = std::max<std::size_t>(plan.walkers, 1);
  std::vector<PackedRecords> found(walkers);
  try {
    auto root = open_folder(folder);
    if (!root) {  // a drive whose root cannot be listed adds no record
      directories.unlisted.push_back({std::string(drive_root), failure_reason()});
      return true;
    }
    shared.tasks.push_back({std::move(*root), std::string(drive_root), {}});
    // A helper counts as a walker from when it runs: one that starts late, or runs after
    // the others on the thread that could not start it, finds the tree done.
    fork_join(
        walkers,
        [&](std::size_t i) {
          if (i > 0) shared.add_walker();
          run_walker(shared, found[i], skip_pseudo_file_systems, plan.open_folders_per_walker);
        },
        walk_stack_bytes);
  } catch (const std::bad_alloc&) {
    shared.out_of_memory = true;
  }
  if (shared.out_of_memory) return false;
  try {
    for (auto& records : found) merge_into(directories, std::move(records));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace chazhao
