#include "platform/fork_join.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/thread_start.h"

#ifndef _WIN32
#include <sched.h>
#endif

namespace chazhao {
namespace {

// A stack no system can give: the thread is not started, as when the system starts no more.
#ifndef _WIN32
constexpr std::size_t impossible_stack_bytes = std::size_t{1} << 46;
#endif

struct Runs {
  std::mutex lock;
  std::vector<int> times;
  std::set<std::thread::id> threads;

  explicit Runs(std::size_t count) : times(count, 0) {}
  void note(std::size_t i) {
    const std::lock_guard hold(lock);
    ++times[i];
    threads.insert(std::this_thread::get_id());
  }
};

TEST(ForkJoin, RunsEveryTaskOnceOnThreadsOfTheirOwn) {
  for (const std::size_t count :
       {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{16}}) {
    Runs runs(count);
    std::atomic<std::size_t> waiting{0};
    fork_join(count, [&](std::size_t i) {
      runs.note(i);
      // Every task waits for all the others: this ends only if they run at the same time.
      ++waiting;
      while (waiting.load() < count) std::this_thread::yield();
    });
    EXPECT_EQ(runs.times, std::vector<int>(count, 1)) << count << " tasks";
    EXPECT_EQ(runs.threads.size(), count) << count << " tasks";
  }
}

TEST(ForkJoin, TheFirstFailureIsThrownOnceAllHaveEnded) {
  Runs runs(9);
  EXPECT_THROW(fork_join(9,
                         [&](std::size_t i) {
                           runs.note(i);
                           if (i == 4) throw std::runtime_error("task 4");
                         }),
               std::runtime_error);
  EXPECT_EQ(runs.times, std::vector<int>(9, 1));
}

#ifndef _WIN32
TEST(ForkJoin, TasksWhoseThreadsCannotStartRunOnTheCaller) {
  Runs runs(6);
  fork_join(
      6, [&](std::size_t i) { runs.note(i); }, impossible_stack_bytes);
  EXPECT_EQ(runs.times, std::vector<int>(6, 1));
  EXPECT_EQ(runs.threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(StartThread, ReturnsAnUnstartedThreadWithoutRunningTheWork) {
  bool ran = false;
  JoinedThread thread = start_thread([&] { ran = true; }, impossible_stack_bytes);
  EXPECT_FALSE(thread.started());
  thread.join();
  EXPECT_FALSE(ran);

  JoinedThread started = start_thread([&] { ran = true; }, std::size_t{1} << 20);
  EXPECT_TRUE(started.started());
  started.join();
  EXPECT_FALSE(started.started());
  EXPECT_TRUE(ran);
}

// Threads started together are spread over the processors the process may use, the caller's
// first; one started on a processor is let go wherever its starter may run once it runs.
TEST(StartThread, ThreadsStartSpreadAndAreThenLetGo) {
  cpu_set_t mine;
  ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
  const auto usable = static_cast<std::size_t>(CPU_COUNT(&mine));
  const std::vector<int> spread = spread_processors(2 * usable + 1);
  ASSERT_EQ(spread.size(), 2 * usable + 1);
  std::set<int> first_round;
  for (std::size_t i = 0; i < spread.size(); ++i) {
    ASSERT_GE(spread[i], 0) << i;
    EXPECT_TRUE(CPU_ISSET(spread[i], &mine)) << spread[i];
    if (i < usable) first_round.insert(spread[i]);
    if (i >= usable) {
      EXPECT_EQ(spread[i], spread[i - usable]) << i;
    }
  }
  EXPECT_EQ(first_round.size(), usable);

  cpu_set_t inside;
  CPU_ZERO(&inside);
  JoinedThread thread = start_thread([&] { ::sched_getaffinity(0, sizeof inside, &inside); }, 0,
                                     spread[spread.size() - 2]);
  ASSERT_TRUE(thread.started());
  thread.join();
  EXPECT_TRUE(CPU_EQUAL(&inside, &mine));
}
#endif

}  // namespace
}  // namespace chazhao
