#include <memory>
#include <new>
#include <utility>

#include "platform/thread_start.h"

namespace chazhao {

namespace {

void* run_work(void* work) {
  const std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(work));
  (*owned)();
  return nullptr;
}

}  // namespace

JoinedThread::JoinedThread(JoinedThread&& other) noexcept
    : thread_(other.thread_), started_(std::exchange(other.started_, false)) {}

JoinedThread& JoinedThread::operator=(JoinedThread&& other) noexcept {
  if (this != &other) {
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

JoinedThread start_thread(std::function<void()> work, std::size_t stack_bytes) {
  JoinedThread thread;
  std::unique_ptr<std::function<void()>> owned;
  try {
    owned = std::make_unique<std::function<void()>>(std::move(work));
  } catch (const std::bad_alloc&) {
    return thread;
  }
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return thread;
  int error = stack_bytes == 0 ? 0 : ::pthread_attr_setstacksize(&attributes, stack_bytes);
  if (error == 0) error = ::pthread_create(&thread.thread_, &attributes, run_work, owned.get());
  ::pthread_attr_destroy(&attributes);
  if (error != 0) return thread;
  owned.release();  // the thread's now
  thread.started_ = true;
  return thread;
}

}  // namespace chazhao
