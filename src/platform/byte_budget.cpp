/*
 * Shares a fixed number of bytes among threads. ByteBudget keeps the count under one mutex and
 * serves blocked callers in ticket order, while ByteLease remembers what one holder took, so that
 * the same amount goes back.
 */
#include "platform/byte_budget.h"

#include <algorithm>

namespace chazhao {

bool ByteBudget::try_take(std::uint64_t bytes, std::uint64_t& taken) {
  // Asking for 250 of a total of 100 takes 100, so the caller must give back `taken`, not what it
  // asked for.
  bytes = std::min(bytes, total_);
  const std::lock_guard lock(mutex_);
  if (!waiting_.empty() || !fits(bytes)) return false;
  held_ += bytes;
  most_held_ = std::max(most_held_, held_);
  taken = bytes;
  return true;
}

bool ByteBudget::take(std::uint64_t bytes, std::uint64_t& taken, std::stop_token stop) {
  bytes = std::min(bytes, total_);
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  waiting_.push_back(ticket);
  const bool turn =
      freed_.wait(lock, stop, [&] { return waiting_.front() == ticket && fits(bytes); });
  // Removed after a stop as well: a ticket left at the front would block all those behind it.
  waiting_.erase(std::find(waiting_.begin(), waiting_.end(), ticket));
  if (turn) {
    held_ += bytes;
    most_held_ = std::max(most_held_, held_);
    taken = bytes;
  }
  lock.unlock();
  // The next in line may go now, or once more is given back.
  freed_.notify_all();
  return turn;
}

void ByteBudget::give_back(std::uint64_t taken) {
  {
    const std::lock_guard lock(mutex_);
    held_ -= taken;
  }
  freed_.notify_all();
}

std::uint64_t ByteBudget::most_held() const {
  const std::lock_guard lock(mutex_);
  return most_held_;
}

std::size_t ByteBudget::waiting() const {
  const std::lock_guard lock(mutex_);
  return waiting_.size();
}

bool ByteLease::try_take(ByteBudget& budget, std::uint64_t bytes) {
  // Returned first, so that a lease never waits for bytes it holds itself.
  give_back();
  if (!budget.try_take(bytes, bytes_)) return false;
  budget_ = &budget;
  return true;
}

bool ByteLease::take(ByteBudget& budget, std::uint64_t bytes, std::stop_token stop) {
  give_back();
  if (!budget.take(bytes, bytes_, std::move(stop))) return false;
  budget_ = &budget;
  return true;
}

void ByteLease::give_back() {
  if (budget_ == nullptr) return;
  budget_->give_back(bytes_);
  budget_ = nullptr;
  bytes_ = 0;
}

}  // namespace chazhao
