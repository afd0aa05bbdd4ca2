#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace chazhao {

// Whether the texts outside ASCII of a large index are extended UTF-8, decided on a thread of
// its own while the reader goes on with the structure: on two cores the checks, a quarter of
// the reading, then cost no time of the reader's. Where no thread can be started, each text
// is checked as it is added.
class DeferredTextChecks {
 public:
  explicit DeferredTextChecks(const char* bytes);
  ~DeferredTextChecks();
  DeferredTextChecks(const DeferredTextChecks&) = delete;
  DeferredTextChecks& operator=(const DeferredTextChecks&) = delete;

  // The `length` bytes at `start` of the bytes given are to be checked.
  void add(std::uint64_t start, std::uint64_t length) {
    filling_.push_back({start, length});
    if (filling_.size() == block_size) hand_over();
  }

  // Waits for every check; false when any text added is not extended UTF-8.
  bool all_valid();

 private:
  struct Text {
    std::uint64_t start;
    std::uint64_t length;
  };
  static constexpr std::size_t block_size = 4096;

  void hand_over();
  void check(const std::vector<Text>& block);
  void work();
  void finish();

  const char* bytes_;
  std::vector<Text> filling_;
  std::mutex mutex_;
  std::condition_variable ready_or_finished_;
  std::deque<std::vector<Text>> ready_;
  bool finished_ = false;
  bool invalid_ = false;  // written by the worker under the mutex, or inline without one
  std::thread worker_;
};

}  // namespace chazhao
