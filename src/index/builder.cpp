#include "index/builder.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "index/commands.h"
#include "index/index_file.h"
#include "messages/messages.h"
#include "platform/drives.h"
#include "platform/folder_listing.h"
#include "platform/path_text.h"
#include "results/results_area.h"

namespace chazhao {

namespace {

// A walker keeps at most this many folders open; a folder whose descriptor was given back is
// reopened by name from its nearest open ancestor when the walk climbs back to it. Real
// trees rarely reach it; a 3000-level tree with siblings at every level costs about 50
// reopens. Ten drives walked at once stay inside the common limit of 1024 descriptors.
constexpr std::size_t open_folder_budget = 64;

// One folder on the current path whose sub-folders are still being walked.
struct Frame {
  OpenFolder folder;  // closed once its last sub-folder was opened, or to save descriptors
  FolderIdentity identity;
  std::size_t record = 0;       // its record in the output
  std::size_t pending_end = 0;  // its sub-folders to walk: pending[pending_begin, pending_end)
  std::size_t pending_begin = 0;
  std::size_t next = 0;  // next position in pending to walk
};

class TreeWalk {
 public:
  TreeWalk(const std::filesystem::path& root, bool skip_pseudo, std::vector<DirectoryRecord>& out,
           const std::atomic<bool>& stop)
      : root_(root), skip_pseudo_(skip_pseudo), out_(out), stop_(stop) {}

  void run(std::string_view drive_root) {
    auto root = open_folder(root_);
    if (!root || !visit(std::move(*root), std::string(drive_root))) return;
    while (!stack_.empty() && !stop_.load(std::memory_order_relaxed)) step();
  }

 private:
  // Lists the folder, appends its record and puts it on the path. False when the folder
  // cannot be listed: it then leaves no trace.
  bool visit(OpenFolder folder, std::string path) {
    if (!list_folder(folder, listing_)) return false;
    DirectoryRecord record;
    record.dirpath = std::move(path);
    std::size_t folder_count = 0;
    for (const auto& entry : listing_.entries) folder_count += entry.kind != EntryKind::file;
    record.dirnames.reserve(folder_count);
    record.filenames.reserve(listing_.entries.size() - folder_count);
    Frame frame;
    frame.pending_begin = pending_.size();
    for (const auto& entry : listing_.entries) {
      if (entry.kind == EntryKind::file) {
        record.filenames.emplace_back(listing_.name(entry));
        continue;
      }
      if (entry.kind == EntryKind::folder) {
        pending_.push_back(static_cast<std::uint32_t>(record.dirnames.size()));
      }
      record.dirnames.emplace_back(listing_.name(entry));
    }
    frame.pending_end = pending_.size();
    frame.next = frame.pending_begin;
    frame.record = out_.size();
    frame.identity = folder.identity;
    out_.push_back(std::move(record));
    if (frame.next == frame.pending_end) return true;  // nothing to walk inside
    stack_.push_back(std::move(frame));
    keep_open(stack_.size() - 1, std::move(folder));
    return true;
  }

  void step() {
    Frame& top = stack_.back();
    if (top.next == top.pending_end) {
      close_frame(top);
      pending_.resize(top.pending_begin);
      stack_.pop_back();
      return;
    }
    const std::uint32_t child = pending_[top.next++];
    if (!top.folder.is_open() && !reopen_top()) {
      // Cannot get back into this folder: its remaining sub-folders are out of reach.
      stack_.back().next = stack_.back().pending_end;
      return;
    }
    Frame& parent = stack_.back();
    const DirectoryRecord& parent_record = out_[parent.record];
    const std::string& name = parent_record.dirnames[child];
    auto opened = open_folder_inside(parent.folder, name);
    const FolderIdentity parent_identity = parent.identity;
    std::string path = parent_record.dirpath;
    if (stack_.size() > 1) path += '\\';
    path += name;
    // Once its last sub-folder is open the parent's descriptor is no longer needed.
    if (parent.next == parent.pending_end) close_frame(parent);
    if (!opened || is_ancestor(opened->identity)) return;
    if (skip_pseudo_ && opened->identity.device != parent_identity.device &&
        is_kernel_pseudo_file_system(*opened)) {
      return;
    }
    visit(std::move(*opened), std::move(path));
  }

  bool is_ancestor(const FolderIdentity& identity) const {
    for (const auto& frame : stack_) {
      if (frame.identity == identity) return true;
    }
    return false;
  }

  void close_frame(Frame& frame) {
    if (!frame.folder.is_open()) return;
    frame.folder.close();
    --open_count_;
  }

  // Holds the folder open for the frame at `level`. At the budget the shallowest open frame
  // gives its descriptor back: the deep end of the path is where the walk is busy.
  void keep_open(std::size_t level, OpenFolder folder) {
    if (open_count_ >= open_folder_budget) {
      for (std::size_t i = closed_below_; i < stack_.size(); ++i) {
        if (stack_[i].folder.is_open()) {
          close_frame(stack_[i]);
          closed_below_ = i + 1;
          break;
        }
      }
    }
    closed_below_ = std::min(closed_below_, level);
    stack_[level].folder = std::move(folder);
    ++open_count_;
  }

  // Opens the top folder again, by name from its nearest open ancestor (or from the root).
  // The folders passed on the way that still have sub-folders to walk are kept open, so
  // climbing back up reopens rarely.
  bool reopen_top() {
    const std::size_t top = stack_.size() - 1;
    std::size_t from = top;
    while (from > 0 && !stack_[from].folder.is_open()) --from;
    std::optional<OpenFolder> passing;
    const OpenFolder* base = &stack_[from].folder;
    if (!base->is_open()) {
      passing = open_folder(root_);
      if (!passing || passing->identity != stack_[0].identity) return false;
      if (top == 0) {
        keep_open(0, std::move(*passing));
        return true;
      }
      base = &*passing;
    }
    for (std::size_t level = from + 1; level <= top; ++level) {
      auto next = open_folder_inside(*base, sub_folder_name(level));
      // A folder replaced while the walk was away is not the one it was walking.
      if (!next || next->identity != stack_[level].identity) return false;
      Frame& frame = stack_[level];
      if (level == top || frame.next < frame.pending_end) {
        keep_open(level, std::move(*next));
        base = &frame.folder;
      } else {
        passing = std::move(next);
        base = &*passing;
      }
    }
    return true;
  }

  // The name under which the folder at `level` was entered from the one above it.
  std::string_view sub_folder_name(std::size_t level) const {
    const Frame& above = stack_[level - 1];
    return out_[above.record].dirnames[pending_[above.next - 1]];
  }

  const std::filesystem::path& root_;
  bool skip_pseudo_;
  std::vector<DirectoryRecord>& out_;
  const std::atomic<bool>& stop_;
  FolderListing listing_;
  std::vector<Frame> stack_;
  std::vector<std::uint32_t> pending_;  // sub-folder positions in dirnames, for every frame
  std::size_t open_count_ = 0;
  std::size_t closed_below_ = 0;  // every frame below this one has no descriptor
};

}  // namespace

void walk_folder_tree(const std::filesystem::path& folder, std::string_view drive_root,
                      bool skip_pseudo_file_systems, std::vector<DirectoryRecord>& directories,
                      const std::atomic<bool>& stop) {
  TreeWalk(folder, skip_pseudo_file_systems, directories, stop).run(drive_root);
}

void findall(std::string_view drive_root, std::vector<DirectoryRecord>& directories,
             const std::atomic<bool>& stop) {
  if (drive_root.empty()) return;
  const auto folder = drive_folder(drive_root[0]);
  if (!folder) return;
  walk_folder_tree(*folder, drive_root, *folder == "/", directories, stop);
}

namespace {

// The walks of the ticked drives, one thread each. A drive whose thread cannot be started is
// walked on the calling thread when its turn to be waited for comes.
struct DriveWorkers {
  std::vector<std::vector<DirectoryRecord>> found;
  std::vector<std::thread> threads;
  std::atomic<bool> stop{false};

  explicit DriveWorkers(const std::vector<std::string>& drives) : found(drives.size()) {
    threads.reserve(drives.size());
    for (std::size_t i = 0; i < drives.size(); ++i) {
      try {
        threads.emplace_back([this, i, root = drives[i]] { findall(root, found[i], stop); });
      } catch (const std::system_error&) {
        threads.emplace_back();
      }
    }
  }
  DriveWorkers(const DriveWorkers&) = delete;
  DriveWorkers& operator=(const DriveWorkers&) = delete;
  ~DriveWorkers() {
    stop = true;
    for (auto& thread : threads) {
      if (thread.joinable()) thread.join();
    }
  }

  void wait_for(std::size_t i, const std::string& root) {
    if (threads[i].joinable()) {
      threads[i].join();
    } else {
      findall(root, found[i], stop);
    }
  }

  std::vector<DirectoryRecord> take_all() {
    std::size_t total = 0;
    for (const auto& records : found) total += records.size();
    std::vector<DirectoryRecord> all;
    all.reserve(total);
    for (auto& records : found) {
      std::move(records.begin(), records.end(), std::back_inserter(all));
      records = {};
    }
    return all;
  }
};

}  // namespace

Outcome program1(AppState& state, Ui& ui) {
  const std::vector<std::string> drives = ui.selected_drives();
  if (drives.empty()) {
    tanchaung(ui, 1);
    return Outcome::failed;
  }
  clear_text(ui);
  ui.append_text(list_text(drives) + "目录建立中请等待......" + "\n");
  ui.set_progress_maximum(static_cast<double>(drives.size()));

  std::vector<DirectoryRecord> directories;
  {
    DriveWorkers workers(drives);
    for (std::size_t i = 0; i < drives.size(); ++i) {
      ui.set_progress_value(static_cast<double>(i + 1));
      // The window was closed: the workers stop early and the former index stays.
      if (!ui.process_events()) return Outcome::failed;
      workers.wait_for(i, drives[i]);
    }
    directories = workers.take_all();
  }
  sort_records(directories);
  if (!write_index(directories, path_from_text(index_file_name))) {
    return Outcome::failed;
  }
  ui.stop_progress();
  state.panll = drives;
  tanchaung(ui, 2);
  return Outcome::completed;
}

}  // namespace chazhao
