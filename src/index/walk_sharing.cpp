#include "index/walk_sharing.h"

#include <chrono>

namespace chazhao {

namespace {

// A waiting walker looks at the stop flag this often: the flag is set from outside the walk
// (the window was closed), where nobody knows whom to wake.
constexpr auto stop_poll_interval = std::chrono::milliseconds(5);

}  // namespace

void SharedWalk::give(SubtreeTask task) {
  {
    const std::lock_guard guard(lock);
    tasks.push_back(std::move(task));
    note_demand();
  }
  task_given.notify_one();
}

std::optional<SubtreeTask> SharedWalk::take() {
  std::unique_lock guard(lock);
  ++waiting;
  for (;;) {
    if (!tasks.empty() && !stopped()) {
      std::optional<SubtreeTask> task(std::move(tasks.back()));
      tasks.pop_back();
      --waiting;
      note_demand();
      return task;
    }
    if (finished || waiting >= walkers || stopped()) {
      finished = true;
      wants_work.store(false, std::memory_order_relaxed);
      task_given.notify_all();
      return std::nullopt;
    }
    note_demand();
    task_given.wait_for(guard, stop_poll_interval);
  }
}

void SharedWalk::add_walker() {
  const std::lock_guard guard(lock);
  ++walkers;
}

}  // namespace chazhao
