#include "search/read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <new>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace chazhao {
namespace {

std::string result_of(std::size_t index) {
  return "file " + std::to_string(index);
}

TEST(ReadAhead, ResultsComeInFileOrderWithAnyNumberOfWorkers) {
  struct Case {
    std::size_t workers;
    std::size_t window;
  };
  for (const Case c : {Case{0, 4}, Case{1, 1}, Case{2, 1}, Case{2, 8}, Case{5, 3}}) {
    constexpr std::size_t count = 200;
    ReadAhead<std::string> ahead(
        count,
        [](std::size_t index, std::stop_token) {
          // Uneven work, so that the workers overtake each other.
          volatile std::size_t spin = 0;
          for (std::size_t i = 0; i < (index % 7) * 2000; ++i) spin = spin + i;
          return result_of(index);
        },
        c.workers, c.window);
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_EQ(ahead.take(), result_of(i)) << c.workers << " workers, window " << c.window;
    }
  }
}

// What reads keep from file to file lives in one state per worker, made as it starts and used
// by its thread alone: a state shared by two workers, or made anew for each file, shows here.
TEST(ReadAhead, EachWorkerReadsWithAStateOfItsOwn) {
  struct Worker {
    std::thread::id thread;  // the one that used it first
    std::size_t reads = 0;
  };
  for (const std::size_t workers : {0u, 1u, 4u}) {
    constexpr std::size_t count = 300;
    std::atomic<std::size_t> made{0};
    std::atomic<std::size_t> shared{0};  // reads with a state another thread used
    std::mutex lock;
    std::vector<std::size_t> reads_of_each;  // of every state, as each file was read
    {
      ReadAhead<std::size_t, Worker> ahead(
          count,
          [&](std::size_t index, std::stop_token, Worker& worker) {
            if (worker.reads == 0) worker.thread = std::this_thread::get_id();
            if (worker.thread != std::this_thread::get_id()) ++shared;
            ++worker.reads;
            const std::lock_guard hold(lock);
            reads_of_each.push_back(worker.reads);
            return index;
          },
          workers, 8,
          [&] {
            ++made;
            return Worker{};
          });
      for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(ahead.take(), i) << workers;
    }
    EXPECT_EQ(shared.load(), 0u) << workers;
    EXPECT_GE(made.load(), 1u) << workers;
    EXPECT_LE(made.load(), std::max<std::size_t>(workers, 1)) << workers;
    // Kept from file to file: some state read more than one file.
    EXPECT_GT(*std::max_element(reads_of_each.begin(), reads_of_each.end()), 1u) << workers;
  }
}

// Later files finish first: file 0 is held back until files 1 to 3 are read.
TEST(ReadAhead, AFileFinishedLastIsStillTakenFirst) {
  std::mutex mutex;
  std::condition_variable changed;
  int others_read = 0;
  ReadAhead<std::string> ahead(
      4,
      [&](std::size_t index, std::stop_token) {
        std::unique_lock lock(mutex);
        if (index == 0) {
          changed.wait(lock, [&] { return others_read == 3; });
        } else {
          ++others_read;
          changed.notify_all();
        }
        return result_of(index);
      },
      4, 4);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(ahead.take(), result_of(i));
}

TEST(ReadAhead, NoFileIsReadMoreThanTheWindowAheadOfTheLastTaken) {
  constexpr std::size_t window = 3;
  std::atomic<std::size_t> taken{0};
  std::atomic<bool> too_far{false};
  ReadAhead<std::size_t> ahead(
      100,
      [&](std::size_t index, std::stop_token) {
        if (index >= taken.load() + window) too_far = true;
        return index;
      },
      4, window);
  for (std::size_t i = 0; i < 100; ++i) {
    // Counted as taken from the moment its take begins: it may free its slot at once.
    taken = i + 1;
    EXPECT_EQ(ahead.take(), i);
  }
  EXPECT_FALSE(too_far.load());
}

// The window is closed after the first file: the read under way is asked to stop, no more
// are started, and the workers are joined.
TEST(ReadAhead, StoppingEndsReadsUnderWayAndStartsNoMore) {
  std::atomic<std::size_t> started{0};
  std::atomic<std::size_t> stopped_early{0};
  {
    ReadAhead<std::size_t> ahead(
        1000,
        [&](std::size_t index, std::stop_token stop) {
          ++started;
          if (index > 0) {
            // Held until asked to stop, as a long read of a large file is: the readers look
            // at the token between pieces. (A wait on the token itself is not used: its stop
            // callback hung now and then in the C++ library of the Windows build.)
            while (!stop.stop_requested())
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++stopped_early;
          }
          return index;
        },
        2, 4);
    EXPECT_EQ(ahead.take(), 0u);
  }
  EXPECT_LE(started.load(), 1u + 4u);
  EXPECT_EQ(stopped_early.load(), started.load() - 1);
}

TEST(ReadAhead, WhatAReadThrowsComesOutAtItsTurn) {
  for (const std::size_t workers : {0u, 3u}) {
    ReadAhead<std::size_t> ahead(
        10,
        [](std::size_t index, std::stop_token) -> std::size_t {
          if (index == 4) throw std::bad_alloc();
          if (index == 6) throw std::runtime_error("damaged");
          return index;
        },
        workers, 4);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(ahead.take(), i) << workers;
    EXPECT_THROW(ahead.take(), std::bad_alloc) << workers;
    EXPECT_EQ(ahead.take(), 5u) << workers;
    EXPECT_THROW(ahead.take(), std::runtime_error) << workers;
  }
}

}  // namespace
}  // namespace chazhao
