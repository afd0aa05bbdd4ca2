/*
 * Ties a std::thread to an owner that waits for it on destruction, and reports a failed start
 * through started() instead of an exception.
 */
#include <new>
#include <system_error>
#include <utility>

#include "platform/thread_start.h"

namespace chazhao {

JoinedThread::JoinedThread(JoinedThread&& other) noexcept = default;

JoinedThread& JoinedThread::operator=(JoinedThread&& other) noexcept {
  if (this != &other) {
    // Assigning over a std::thread that is still joinable terminates the program, so the old work
    // is waited for first.
    join();
    thread_ = std::move(other.thread_);
  }
  return *this;
}

JoinedThread::~JoinedThread() {
  join();
}

bool JoinedThread::started() const {
  return thread_.joinable();
}

void JoinedThread::join() {
  if (thread_.joinable()) thread_.join();
}

JoinedThread start_thread(std::function<void()> work, std::size_t, int) {
  JoinedThread thread;
  try {
    // When this throws, thread_ stays empty.
    thread.thread_ = std::thread(std::move(work));
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  return thread;
}

std::vector<int> spread_processors(std::size_t count) {
  return std::vector<int>(count, -1);
}

}  // namespace chazhao
