#include <gtest/gtest.h>
#ifndef _WIN32
#include <sched.h>
#endif

#include "platform/cores.h"

namespace chazhao {
namespace {

TEST(UsableCores, AtLeastOne) {
  EXPECT_GE(usable_cores(), 1u);
}

#ifndef _WIN32
// A process held to fewer cores than the machine has (a CPU set, taskset) starts no more
// threads than it may run at once.
TEST(UsableCores, FollowTheCoresTheProcessMayRunOn) {
  cpu_set_t before;
  CPU_ZERO(&before);
  ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(usable_cores(), static_cast<std::size_t>(CPU_COUNT(&before)));
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(usable_cores(), 1u);
  ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);
}
#endif

}  // namespace
}  // namespace chazhao
