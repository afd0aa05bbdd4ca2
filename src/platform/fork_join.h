#pragma once

#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace chazhao {

// Runs task(0) ... task(count - 1), each on a thread of its own but the first, which runs on
// the caller; returns when all have ended. Where a thread cannot be started, the caller runs
// the tasks left itself, one after the other, so a task may never wait for a later one to
// start. The first exception a task throws is thrown again here, once every thread is joined.
template <typename Task>
void fork_join(std::size_t count, Task task) {
  if (count == 0) return;
  std::exception_ptr failure;
  std::mutex failure_lock;
  const auto run = [&](std::size_t i) {
    try {
      task(i);
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failure_lock);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::size_t started = 1;
  try {
    threads.reserve(count - 1);
    for (; started < count; ++started) threads.emplace_back(run, started);
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  run(0);
  for (std::size_t i = started; i < count; ++i) run(i);
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace chazhao
