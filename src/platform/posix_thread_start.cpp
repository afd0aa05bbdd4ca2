/*
 * Starts threads with a chosen stack size and, on request, a first processor, and returns them as
 * handles that join when destroyed. start_thread packs the work into a heap-allocated Start, whose
 * ownership passes to run_work once the thread exists. spread_processors picks the processors to
 * ask for. A thread that could not be created gives a handle whose started() is false, and its
 * work does not run.
 */
#include <sched.h>

#include <memory>
#include <new>
#include <utility>

#include "platform/thread_start.h"

namespace chazhao {

namespace {

struct Start {
  std::function<void()> work;
  cpu_set_t allowed;    // where the starter might run
  bool placed = false;  // started on one processor, then let go anywhere it might
};

void* run_work(void* start) {
  const std::unique_ptr<Start> owned(static_cast<Start*>(start));
  // Process id 0 means the calling thread, so only this one is widened again.
  if (owned->placed) ::sched_setaffinity(0, sizeof owned->allowed, &owned->allowed);
  owned->work();
  return nullptr;
}

}  // namespace

JoinedThread::JoinedThread(JoinedThread&& other) noexcept
    : thread_(other.thread_), started_(std::exchange(other.started_, false)) {}

JoinedThread& JoinedThread::operator=(JoinedThread&& other) noexcept {
  if (this != &other) {
    // Waits for the thread held so far, so an assignment can block until its work ends.
    join();
    thread_ = other.thread_;
    started_ = std::exchange(other.started_, false);
  }
  return *this;
}

JoinedThread::~JoinedThread() {
  join();
}

bool JoinedThread::started() const {
  return started_;
}

void JoinedThread::join() {
  if (!started_) return;
  ::pthread_join(thread_, nullptr);
  started_ = false;
}

JoinedThread start_thread(std::function<void()> work, std::size_t stack_bytes, int processor) {
  JoinedThread thread;
  std::unique_ptr<Start> owned;
  try {
    owned = std::make_unique<Start>();
    owned->work = std::move(work);
  } catch (const std::bad_alloc&) {
    return thread;
  }
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return thread;
  int error = stack_bytes == 0 ? 0 : ::pthread_attr_setstacksize(&attributes, stack_bytes);
  // A processor that is negative, out of range or not allowed to the caller is no error: the
  // thread then starts without placement.
  if (error == 0 && processor >= 0 && processor < CPU_SETSIZE &&
      ::sched_getaffinity(0, sizeof owned->allowed, &owned->allowed) == 0 &&
      CPU_ISSET(processor, &owned->allowed)) {
    cpu_set_t there;
    CPU_ZERO(&there);
    CPU_SET(processor, &there);
    // Has to be set before pthread_create, since the new thread may read it at once.
    owned->placed = ::pthread_attr_setaffinity_np(&attributes, sizeof there, &there) == 0;
  }
  if (error == 0) error = ::pthread_create(&thread.thread_, &attributes, run_work, owned.get());
  ::pthread_attr_destroy(&attributes);
  if (error != 0) return thread;
  owned.release();  // the thread's now
  thread.started_ = true;
  return thread;
}

std::vector<int> spread_processors(std::size_t count) {
  // -1 asks start_thread for no placement, and stays in every place if the lookup below fails.
  std::vector<int> processors(count, -1);
  cpu_set_t allowed;
  const int here = ::sched_getcpu();
  if (here < 0 || ::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return processors;
  std::vector<int> usable;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) usable.push_back(cpu);
  }
  std::size_t first = 0;
  while (first < usable.size() && usable[first] != here) ++first;
  if (first == usable.size()) return processors;
  // Starts at the caller's own processor and wraps round. With 0, 2, 4, 6 usable, the caller on 4
  // and a count of 5, the result is 4, 6, 0, 2, 4.
  for (std::size_t i = 0; i < count; ++i) processors[i] = usable[(first + i) % usable.size()];
  return processors;
}

}  // namespace chazhao
