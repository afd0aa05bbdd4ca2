#pragma once

#include <cstddef>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace chazhao {

// Runs task(0) ... task(count - 1), each on a thread of its own but the first, which runs on
// the caller; returns when all have ended. Each task's thread first starts the threads of two
// more, so that all run after about log2(count) thread starts one after the other instead of
// count (on a virtual machine a thread took a millisecond to start, and the last of eight
// started long after the first had begun). Where a thread cannot be started, the task that
// would have started it runs that share itself afterwards, so a task may never wait for
// another to start. The first exception a task throws is thrown again here, once every
// thread is joined.
template <typename Task>
void fork_join(std::size_t count, Task task) {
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
  // Task i and the tasks below it in the tree: 2i + 1 and 2i + 2, and theirs.
  const auto run_share = [&](const auto& self, std::size_t i) -> void {
    std::thread children[2];
    bool started[2] = {false, false};
    for (int c = 0; c < 2; ++c) {
      const std::size_t child = 2 * i + 1 + static_cast<std::size_t>(c);
      if (child >= count) break;
      try {
        children[c] = std::thread([&self, child] { self(self, child); });
        started[c] = true;
      } catch (const std::system_error&) {
      } catch (const std::bad_alloc&) {
      }
    }
    guarded(i);
    for (int c = 0; c < 2; ++c) {
      const std::size_t child = 2 * i + 1 + static_cast<std::size_t>(c);
      if (child >= count) break;
      if (started[c]) {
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
