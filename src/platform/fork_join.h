#pragma once

#include <cstddef>
#include <exception>
#include <mutex>
#include <vector>

#include "platform/thread_start.h"

namespace chazhao {

// Runs task(0) ... task(count - 1), each on a thread of its own but the first, which runs on
// the caller; returns when all have ended. Each task's thread first starts the threads of two
// more, so that all run after about log2(count) thread starts one after the other instead of
// count (on a virtual machine a thread took a millisecond to start, and the last of eight
// started long after the first had begun). Where a thread cannot be started, the task that
// would have started it runs that share itself afterwards, so a task may never wait for
// another to start. The first exception a task throws is thrown again here, once every
// thread is joined. The threads get stacks of `stack_bytes` (0: the system's default).
template <typename Task>
void fork_join(std::size_t count, Task task, std::size_t stack_bytes = 0) {
  if (count == 0) return;
  std::exception_ptr failure;
  std::mutex failure_lock;
  const auto guarded = [&](std::size_t i) {
    try {
      task(i);
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failure_lock);
      if (!failure) failure = std::current_exception();
    }
  };
  const std::vector<int> processors = spread_processors(count);
  // Task i and the tasks below it in the tree: 2i + 1 and 2i + 2, and theirs.
  const auto run_share = [&](const auto& self, std::size_t i) -> void {
    JoinedThread children[2];
    for (int c = 0; c < 2; ++c) {
      const std::size_t child = 2 * i + 1 + static_cast<std::size_t>(c);
      if (child >= count) break;
      children[c] =
          start_thread([&self, child] { self(self, child); }, stack_bytes, processors[child]);
    }
    guarded(i);
    for (int c = 0; c < 2; ++c) {
      const std::size_t child = 2 * i + 1 + static_cast<std::size_t>(c);
      if (child >= count) break;
      if (children[c].started()) {
        children[c].join();
      } else {
        self(self, child);
      }
    }
  };
  run_share(run_share, 0);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace chazhao
