#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/cores.h"
#include "platform/thread_start.h"

namespace chazhao {

// What a worker of a scan keeps from file to file when its reads keep nothing.
struct NoWorkerState {};

// Reads the files of a scan ahead on worker threads while the calling thread takes their
// results one by one in file order. A worker reads file i only once file i - window has been
// taken, so at most `window` results wait at any time, whatever the number of files. What a
// read throws is thrown again by take() at that file's turn, on the calling thread. The read
// function runs on the workers: it must not touch the window. Each worker makes a `Worker` of
// its own as it starts (the calling thread too, when it reads), hands it to every read it
// makes and drops it as it ends: what reads keep from file to file lives there, never shared.
template <typename Result, typename Worker = NoWorkerState>
class ReadAhead {
 public:
  using ReadFn = std::function<Result(std::size_t index, std::stop_token stop, Worker& worker)>;
  using MakeWorkerFn = std::function<Worker()>;

  // With no workers (or none that could be started) take() reads each file itself. `read`
  // takes the index, the stop token and the worker's state, or only the first two.
  template <typename Read>
  ReadAhead(
      std::size_t count, Read read, std::size_t workers, std::size_t window,
      MakeWorkerFn make_worker = [] { return Worker{}; })
      : count_(count),
        read_(read_fn(std::move(read))),
        make_worker_(std::move(make_worker)),
        slots_(std::max<std::size_t>(window, 1)) {
    workers = std::min(workers, count);
    threads_.reserve(workers);
    // Placed by the system, not spread as fork_join's threads are: spread, the content
    // searches took 6 to 12% longer on eight processors.
    for (std::size_t i = 0; i < workers; ++i) {
      JoinedThread thread = start_thread([this] {
        Worker worker = make_worker_();
        work(worker);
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
      if (!caller_) caller_.emplace(make_worker_());
      return read_(index, stop_.get_token(), *caller_);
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

  template <typename Read>
  static ReadFn read_fn(Read read) {
    if constexpr (std::is_invocable_v<Read&, std::size_t, std::stop_token, Worker&>) {
      return read;
    } else {
      return [read = std::move(read)](std::size_t index, std::stop_token stop, Worker&) {
        return read(index, std::move(stop));
      };
    }
  }

  void work(Worker& worker) {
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
        slot.result.emplace(read_(index, stop, worker));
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
  const MakeWorkerFn make_worker_;
  std::optional<Worker> caller_;  // the calling thread's, when it reads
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
