#pragma once

#include <cstddef>
#include <functional>
#ifdef _WIN32
#include <thread>
#else
#include <pthread.h>
#endif

namespace chazhao {

// A thread of the program's own, joined when it goes. Every thread the program's work starts
// goes through start_thread, so there is one answer to "the system starts no more threads":
// the caller does the work itself.
class JoinedThread {
 public:
  JoinedThread() = default;  // one that never started
  JoinedThread(JoinedThread&& other) noexcept;
  JoinedThread& operator=(JoinedThread&& other) noexcept;  // joins the one held before
  JoinedThread(const JoinedThread&) = delete;
  JoinedThread& operator=(const JoinedThread&) = delete;
  ~JoinedThread();

  bool started() const;
  void join();  // nothing when not started

 private:
  friend JoinedThread start_thread(std::function<void()> work, std::size_t stack_bytes);
#ifdef _WIN32
  std::thread thread_;
#else
  pthread_t thread_{};
  bool started_ = false;
#endif
};

// Runs `work`, which must not throw, on a new thread whose stack is `stack_bytes` (0: the
// system's default; Windows gives every thread its default of 1 MiB). A thread that was not
// started (the system starts no more, or memory ran out) is returned unstarted, and `work`
// has not run.
JoinedThread start_thread(std::function<void()> work, std::size_t stack_bytes = 0);

}  // namespace chazhao
