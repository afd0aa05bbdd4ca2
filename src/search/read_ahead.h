#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "platform/cores.h"
#include "platform/thread_start.h"

namespace chazhao {

// Reads the files of a scan ahead on worker threads while the calling thread takes their
// results one by one in file order. A worker reads file i only once file i - window has been
// taken, so at most `window` results wait at any time, whatever the number of files. What a
// read throws is thrown again by take() at that file's turn, on the calling thread. The read
// function runs on the workers: it must not touch the window.
template <typename Result>
class ReadAhead {
 public:
  using ReadFn = std::function<Result(std::size_t index, std::stop_token stop)>;

  // With no workers (or none that could be started) take() reads each file itself. Each
  // worker runs `worker_end` as it ends, to give back what the reads kept on its thread.
  ReadAhead(std::size_t count, ReadFn read, std::size_t workers, std::size_t window,
            std::function<void()> worker_end = {})
      : count_(count),
        read_(std::move(read)),
        worker_end_(std::move(worker_end)),
        slots_(std::max<std::size_t>(window, 1)) {
    workers = std::min(workers, count);
    threads_.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) {
      JoinedThread thread = start_thread([this] {
        work();
        if (worker_end_) worker_end_();
      });
      // Fewer threads than asked for: those started carry the scan.
      if (!thread.started()) break;
      threads_.push_back(std::move(thread));
    }
  }

  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Stops the workers (a read under way is asked to stop) and waits for them.
  ~ReadAhead() { stop(); }

  void stop() {
    {
      const std::lock_guard lock(mutex_);
      stop_.request_stop();
    }
    space_.notify_all();
    threads_.clear();  // joins
  }

  // The result of the next file in order; waits until it has been read.
  Result take() {
    const std::size_t index = taken_;
    if (threads_.empty()) {
      ++taken_;
      return read_(index, stop_.get_token());
    }
    Slot& slot = slots_[index % slots_.size()];
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return slot.result.has_value() || slot.failure; });
    Slot done = std::move(slot);
    slot = Slot{};
    ++taken_;
    lock.unlock();
    space_.notify_one();  // one slot more: one worker may go on
    if (done.failure) std::rethrow_exception(done.failure);
    return std::move(*done.result);
  }

 private:
  struct Slot {
    std::optional<Result> result;
    std::exception_ptr failure;
  };

  void work() {
    const std::stop_token stop = stop_.get_token();
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        space_.wait(lock, [&] {
          return stop.stop_requested() || claimed_ >= count_ || claimed_ < taken_ + slots_.size();
        });
        if (stop.stop_requested() || claimed_ >= count_) return;
        index = claimed_++;
      }
      Slot slot;
      try {
        slot.result.emplace(read_(index, stop));
      } catch (...) {
        slot.failure = std::current_exception();
      }
      {
        const std::lock_guard lock(mutex_);
        slots_[index % slots_.size()] = std::move(slot);
      }
      ready_.notify_one();  // only the taking thread waits here
    }
  }

  const std::size_t count_;
  const ReadFn read_;
  const std::function<void()> worker_end_;
  std::mutex mutex_;
  std::condition_variable space_;  // a slot was freed, or the scan stops
  std::condition_variable ready_;  // a result was put in its slot
  std::vector<Slot> slots_;        // file i waits in slot i % window
  std::size_t claimed_ = 0;        // files handed to a worker
  std::size_t taken_ = 0;          // results taken, in order
  std::stop_source stop_;
  std::vector<JoinedThread> threads_;  // last: stopped and joined before the rest goes
};

// The workers of a content scan: one per core, as the walk has.
inline std::size_t read_ahead_workers() {
  return usable_cores();
}

}  // namespace chazhao
