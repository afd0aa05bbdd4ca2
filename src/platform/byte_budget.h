#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stop_token>

namespace chazhao {

// Bytes that workers take before they hold memory and give back once they have let it go, so
// that together they hold at most the total. Takers are served in the order they came: a
// large one that waits is not passed by small ones forever. A take of more than the total is
// taken as the whole total, so one worker alone always goes. A worker never waits while it
// holds bytes of its own: then no wait can last beyond what the holders are doing.
class ByteBudget {
 public:
  explicit ByteBudget(std::uint64_t total) : total_(total) {}
  ByteBudget(const ByteBudget&) = delete;
  ByteBudget& operator=(const ByteBudget&) = delete;

  std::uint64_t total() const { return total_; }

  // The bytes taken, at once or never: false when they are not free now or others wait first.
  // Returns what was taken (at most the total) in `taken`.
  bool try_take(std::uint64_t bytes, std::uint64_t& taken);
  // Waits until the bytes are free and the takers that came before have gone. False when
  // asked to stop first: then nothing was taken.
  bool take(std::uint64_t bytes, std::uint64_t& taken, std::stop_token stop);
  void give_back(std::uint64_t taken);

  // The most held at once so far.
  std::uint64_t most_held() const;
  // The takers in line now, waiting in take().
  std::size_t waiting() const;

 private:
  bool fits(std::uint64_t bytes) const { return held_ + bytes <= total_; }

  const std::uint64_t total_;
  mutable std::mutex mutex_;
  std::condition_variable_any freed_;
  std::uint64_t held_ = 0;
  std::uint64_t most_held_ = 0;
  std::uint64_t next_ticket_ = 0;
  std::deque<std::uint64_t> waiting_;  // tickets, in the order their takers came
};

// Bytes taken from a budget, given back when the lease ends.
class ByteLease {
 public:
  ByteLease() = default;
  ~ByteLease() { give_back(); }
  ByteLease(const ByteLease&) = delete;
  ByteLease& operator=(const ByteLease&) = delete;

  // As ByteBudget's; a lease holds one take at a time, so these give back what it held first.
  bool try_take(ByteBudget& budget, std::uint64_t bytes);
  bool take(ByteBudget& budget, std::uint64_t bytes, std::stop_token stop);
  void give_back();

  std::uint64_t bytes() const { return bytes_; }

 private:
  ByteBudget* budget_ = nullptr;
  std::uint64_t bytes_ = 0;
};

}  // namespace chazhao
