#include "platform/byte_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <stop_token>
#include <thread>
#include <vector>

namespace chazhao {
namespace {

using namespace std::chrono_literals;

// Waits until `done` or a while has passed; true when done.
template <typename Done>
bool soon(Done done) {
  for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(1ms);
  return done();
}

TEST(ByteBudget, TakesWhatIsFreeAtOnceAndNoMore) {
  struct Case {
    const char* what;
    std::uint64_t held;  // by a lease already
    std::uint64_t asked;
    bool taken;
    std::uint64_t bytes;  // what the lease then holds
  };
  const std::vector<Case> cases = {
      {"all of it, nothing held", 0, 100, true, 100},
      {"what is left", 60, 40, true, 40},
      {"one byte more than is left", 60, 41, false, 0},
      {"more than the total, nothing held: the whole total", 0, 1000, true, 100},
      {"more than the total, something held", 1, 1000, false, 0},
      {"nothing", 100, 0, true, 0},
  };
  for (const Case& c : cases) {
    ByteBudget budget(100);
    ByteLease first;
    ASSERT_TRUE(first.try_take(budget, c.held)) << c.what;
    ByteLease second;
    EXPECT_EQ(second.try_take(budget, c.asked), c.taken) << c.what;
    EXPECT_EQ(second.bytes(), c.bytes) << c.what;
    EXPECT_EQ(budget.most_held(), c.held + c.bytes) << c.what;
  }
}

TEST(ByteBudget, ALeaseGivesBackAsItEnds) {
  ByteBudget budget(100);
  {
    ByteLease lease;
    ASSERT_TRUE(lease.try_take(budget, 100));
    ByteLease other;
    EXPECT_FALSE(other.try_take(budget, 1));
  }
  ByteLease after;
  EXPECT_TRUE(after.try_take(budget, 100));
  // A second take of the same lease first gives back the first.
  EXPECT_TRUE(after.try_take(budget, 70));
  ByteLease rest;
  EXPECT_TRUE(rest.try_take(budget, 30));
  EXPECT_EQ(budget.most_held(), 100u);
}

TEST(ByteBudget, AWaitingTakeGoesOnceEnoughIsGivenBack) {
  ByteBudget budget(100);
  ByteLease held;
  ASSERT_TRUE(held.try_take(budget, 80));
  std::atomic<bool> taken{false};
  std::jthread waiter([&](std::stop_token stop) {
    ByteLease lease;
    taken = lease.take(budget, 50, stop);
  });
  ASSERT_TRUE(soon([&] { return budget.waiting() == 1; }));
  EXPECT_FALSE(taken);
  held.give_back();
  EXPECT_TRUE(soon([&] { return taken.load(); }));
  waiter.join();
  EXPECT_EQ(budget.most_held(), 80u);
}

// A large take that waits is served before small ones that come after it, which would
// otherwise keep passing it for as long as they come.
TEST(ByteBudget, TakersAreServedInTheOrderTheyCame) {
  ByteBudget budget(100);
  ByteLease small;
  ASSERT_TRUE(small.try_take(budget, 10));
  std::atomic<bool> large_taken{false};
  // Each waiter is stopped as its thread ends, should the test end before it is served.
  std::jthread large([&](std::stop_token stop) {
    ByteLease lease;
    large_taken = lease.take(budget, 100, stop);
  });
  ASSERT_TRUE(soon([&] {
    ByteLease probe;  // refused while the large one waits, though 90 bytes are free
    return !probe.try_take(budget, 10);
  }));
  std::atomic<bool> later_taken{false};
  std::jthread later([&](std::stop_token stop) {
    ByteLease lease;
    later_taken = lease.take(budget, 10, stop);
  });
  ASSERT_TRUE(soon([&] { return budget.waiting() == 2; }));
  EXPECT_FALSE(later_taken);
  EXPECT_FALSE(large_taken);
  small.give_back();
  EXPECT_TRUE(soon([&] { return large_taken.load(); }));
  large.join();
  EXPECT_TRUE(soon([&] { return later_taken.load(); }));
}

// A stop ends the wait with nothing taken, and the takers behind it go on. Each taker is
// seen in line before the next comes or the stop is asked for, so the order is the test's.
TEST(ByteBudget, AStopEndsAWait) {
  ByteBudget budget(100);
  ByteLease held;
  ASSERT_TRUE(held.try_take(budget, 60));
  std::stop_source stop;
  std::atomic<int> first{-1};
  std::jthread stopped([&] {
    ByteLease lease;
    first = lease.take(budget, 100, stop.get_token()) ? 1 : 0;
    EXPECT_EQ(lease.bytes(), 0u);
  });
  ASSERT_TRUE(soon([&] { return budget.waiting() == 1; }));
  std::atomic<bool> second{false};
  // 40 bytes are free, but the first is in line before it.
  std::jthread behind([&](std::stop_token behind_stop) {
    ByteLease lease;
    second = lease.take(budget, 40, behind_stop);
  });
  ASSERT_TRUE(soon([&] { return budget.waiting() == 2; }));
  EXPECT_EQ(first, -1);
  EXPECT_FALSE(second);
  stop.request_stop();
  EXPECT_TRUE(soon([&] { return first.load() == 0; }));
  EXPECT_TRUE(soon([&] { return second.load(); }));
  EXPECT_EQ(budget.waiting(), 0u);
  EXPECT_EQ(budget.most_held(), 100u);
}

// Many workers taking and giving back at once never hold more than the total together, and
// every take is served.
TEST(ByteBudget, ManyWorkersNeverHoldMoreThanTheTotal) {
  ByteBudget budget(1000);
  std::atomic<std::uint64_t> holding{0};
  std::atomic<std::uint64_t> most{0};
  std::atomic<int> served{0};
  {
    std::vector<std::jthread> workers;
    for (int w = 0; w < 8; ++w) {
      workers.emplace_back([&, w] {
        for (int i = 0; i < 200; ++i) {
          ByteLease lease;
          const std::uint64_t bytes = 100 + static_cast<std::uint64_t>((w * 37 + i * 11) % 400);
          if (!lease.try_take(budget, bytes)) {
            ASSERT_TRUE(lease.take(budget, bytes, {}));
          }
          const std::uint64_t now = holding += bytes;
          std::uint64_t seen = most;
          while (now > seen && !most.compare_exchange_weak(seen, now)) {
          }
          std::this_thread::yield();
          holding -= bytes;
          ++served;
        }
      });
    }
  }
  EXPECT_EQ(served, 8 * 200);
  EXPECT_LE(most.load(), 1000u);
  EXPECT_LE(budget.most_held(), 1000u);
  EXPECT_GE(budget.most_held(), most.load());
}

}  // namespace
}  // namespace chazhao
