#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/folder_listing.h"

namespace chazhao {

// A sub-folder handed from one walker to another, already opened and checked as the walk
// itself checks a folder before entering it.
struct SubtreeTask {
  OpenFolder folder;
  std::string path;
  std::vector<FolderIdentity> ancestors;  // the folders above it, from the root down
};

// What the walkers of one tree share: the sub-folders given away and not yet taken, and who
// is waiting for one. Busy walkers give away work only while someone waits, so the lock is
// taken about once per folder that changes hands, not once per folder.
struct SharedWalk {
  explicit SharedWalk(const std::atomic<bool>& outside_stop) : stop(outside_stop) {}

  const std::atomic<bool>& stop;
  std::atomic<bool> out_of_memory{false};
  std::atomic<bool> wants_work{false};  // a walker waits and no task is there for it
  std::mutex lock;
  std::condition_variable task_given;
  std::vector<SubtreeTask> tasks;
  std::size_t walkers = 1;  // the calling thread, and the helpers that have begun
  std::size_t waiting = 0;
  bool finished = false;

  bool stopped() const {
    return stop.load(std::memory_order_relaxed) || out_of_memory.load(std::memory_order_relaxed);
  }

  // With the lock held.
  void note_demand() { wants_work.store(waiting > tasks.size(), std::memory_order_relaxed); }

  void give(SubtreeTask task);

  // The next sub-folder to walk; none once every walker waits with nothing left to give (the
  // tree is done) or the walk was stopped.
  std::optional<SubtreeTask> take();

  // A helper counts from when it begins: one that begins after the tree was done finds it so.
  void add_walker();
};

}  // namespace chazhao
