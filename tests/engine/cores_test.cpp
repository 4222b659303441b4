/*
 * Checks that the usable core count is at least one, stays within the hardware count and, on
 * Linux, is read afresh after each affinity change.
 */
#include "engine/cores.hpp"

#include <gtest/gtest.h>

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

TEST(Cores, UsableFollowsTheAffinityMask) {
  const unsigned all = engine::cores::usable();
  ASSERT_GE(all, 1u);
  const unsigned machine = std::thread::hardware_concurrency();
  // Zero means the library could not tell, so there is no upper bound to check.
  if (machine > 0) {
    EXPECT_LE(all, machine);
  }
#if defined(__linux__)
  cpu_set_t was;
  CPU_ZERO(&was);
  ASSERT_EQ(sched_getaffinity(0, sizeof was, &was), 0);
  // Pinned to one processor, the process has one core to use, whatever the machine has.
  int first = -1;
  for (int c = 0; c < CPU_SETSIZE && first < 0; ++c)
    if (CPU_ISSET(c, &was)) first = c;
  ASSERT_GE(first, 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned pinned = engine::cores::usable();
  // Restored before the comparisons, so a failed one leaves no pinned thread behind.
  ASSERT_EQ(sched_setaffinity(0, sizeof was, &was), 0);
  EXPECT_EQ(pinned, 1u);
  EXPECT_EQ(engine::cores::usable(), all);
#endif
}
