#pragma once

#include <cstddef>
#include <functional>
#include <vector>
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
  friend JoinedThread start_thread(std::function<void()> work, std::size_t stack_bytes,
                                   int processor);
#ifdef _WIN32
  std::thread thread_;
#else
  pthread_t thread_{};
  bool started_ = false;
#endif
};

// Runs `work`, which must not throw, on a new thread whose stack is `stack_bytes` (0: the
// system's default; Windows gives every thread its default of 1 MiB). Where `processor` is one
// that the process may use, the thread starts on it, and may move anywhere once it runs (see
// spread_processors; Windows places threads itself). A thread that was not started (the
// system starts no more, or memory ran out) is returned unstarted, and `work` has not run.
JoinedThread start_thread(std::function<void()> work, std::size_t stack_bytes = 0,
                          int processor = -1);

// Where `count` threads started together start: the caller's processor first, then each of the
// others that the process may use in turn, over again where they are fewer. Left to itself,
// the system puts a new thread on its starter's processor, where it can take the processor
// from the starter, which then waits there for milliseconds while the others stand idle (seen
// on virtual machines of two and of eight processors: a search held to two took a third
// longer half the time). -1 each where the processors are unknown.
std::vector<int> spread_processors(std::size_t count);

}  // namespace chazhao
