/*
 * Gathers text positions into blocks of 4096 and passes them through a mutex-guarded queue to one
 * worker thread, which tests their bytes. A single failure settles the verdict for all. all_valid
 * sends the last, partly filled block and joins the worker before it reads that verdict, so the
 * bytes must stay in place until then.
 */
#include "index/deferred_text_checks.h"

#include <string_view>
#include <system_error>
#include <utility>

#include "platform/extended_utf8.h"

namespace chazhao {

DeferredTextChecks::DeferredTextChecks(const char* bytes) : bytes_(bytes) {
  filling_.reserve(block_size);
  try {
    worker_ = std::thread([this] { work(); });
  } catch (const std::system_error&) {
    // No thread to be had: hand_over checks each block at once.
  }
}

DeferredTextChecks::~DeferredTextChecks() {
  finish();
}

void DeferredTextChecks::check(const std::vector<Text>& block) {
  for (const Text& text : block) {
    if (!is_extended_utf8({bytes_ + text.start, static_cast<std::size_t>(text.length)})) {
      std::lock_guard lock(mutex_);
      invalid_ = true;
      return;
    }
  }
}

void DeferredTextChecks::hand_over() {
  if (!worker_.joinable()) {
    check(filling_);
  } else {
    std::vector<Text> block;
    block.reserve(block_size);
    // Swapped before the lock is taken: filling_ gets the newly reserved room, and the worker
    // never waits on that allocation.
    std::swap(block, filling_);
    std::lock_guard lock(mutex_);
    ready_.push_back(std::move(block));
    ready_or_finished_.notify_one();
    return;
  }
  filling_.clear();
}

void DeferredTextChecks::work() {
  for (;;) {
    std::vector<Text> block;
    {
      std::unique_lock lock(mutex_);
      ready_or_finished_.wait(lock, [this] { return !ready_.empty() || finished_; });
      // Empty here means finished_ is set; blocks still queued at the finish are taken first.
      if (ready_.empty()) return;
      block = std::move(ready_.front());
      ready_.pop_front();
      if (invalid_) continue;  // the verdict is in: the rest is only drained
    }
    check(block);
  }
}

void DeferredTextChecks::finish() {
  // Never started or already joined, as when the destructor follows all_valid.
  if (!worker_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  ready_or_finished_.notify_one();
  worker_.join();
}

bool DeferredTextChecks::all_valid() {
  hand_over();
  finish();
  std::lock_guard lock(mutex_);
  return !invalid_;
}

}  // namespace chazhao
