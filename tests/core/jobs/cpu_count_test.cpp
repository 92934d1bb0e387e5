/*
 * Checks how the processor count is chosen and how many job workers follow from it. The first
 * tests feed tables of numbers and arguments to functions that compute the answer, and the last
 * one asks the operating system through GetCpuCount on a thread with a narrowed affinity mask.
 */
#include "core/jobs/cpu_count.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <bit>
#include <cstdint>
#include <thread>

#include "core/jobs/job_manager.h"

namespace {

TEST(CpuCount, FollowsTheAffinityMaskHalvedAboveSevenAndCapped) {
  struct Case {
    uint64_t mask;
    int expected;
  };
  // Eight set bits are halved to 4 while seven stay 7, and 64 bits halve to 32, which the cap
  // lowers to 31.
  const Case cases[] = {
      {0x0, 0}, {0x1, 1}, {0xF, 4}, {0x7F, 7}, {0xFF, 4}, {0xFFFF, 8}, {~uint64_t{0}, 31},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CpuCountFrom(0, std::popcount(c.mask)), c.expected) << std::hex << c.mask;
  }
}

TEST(CpuCount, PositiveOverrideWinsOverTheMask) {
  EXPECT_EQ(CpuCountFrom(3, 16), 3);
  // An override is neither halved nor limited by the number of processors in the mask.
  EXPECT_EQ(CpuCountFrom(31, 1), 31);
  EXPECT_EQ(CpuCountFrom(0, 4), 4);
}

TEST(CpuCount, OptionIsReadFromTheArgumentsAndClamped) {
  struct Case {
    const char* argument;
    int expected;
  };
  // The name matches in any case but must end at the equals sign. Trailing characters void the
  // number, so "4x" gives 0; negative values become 0, and too large ones, even beyond the integer
  // range, become 31.
  const Case cases[] = {
      {"-cpucount=64", 31}, {"-cpuCount=4", 4},      {"-CPUCOUNT=1", 1},  {"-cpucount=-3", 0},
      {"-cpucount=abc", 0}, {"-cpucount=4x", 0},     {"-cpucount=", 0},   {"-cpucounter=5", 0},
      {"-other=5", 0},      {"-cpucount=99999999999999999999", 31},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CpuCountOptionFrom({"server", c.argument}), c.expected) << c.argument;
  }
  EXPECT_EQ(CpuCountOptionFrom({"server"}), 0);
}

TEST(CpuCount, WorkerCountsFollowTheProcessorCount) {
  struct Case {
    int cpus;
    int workers;
  };
  // From 3 processors up, two are left out (8 gives 6); 2 processors still give one worker.
  const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {8, 6}, {31, 29}};
  for (const Case& c : cases) EXPECT_EQ(JobWorkerCount(c.cpus), c.workers) << c.cpus;
}

// The real query on a thread restricted to at most four processors, as if
// the process had been started under "taskset -c 0-3".
TEST(CpuCount, RealCallCountsTheProcessorsTheThreadMayUse) {
  const int previousOverride = CpuCountOverride();
  SetCpuCountOverride(0);
  // An ASSERT inside the lambda leaves only the lambda, so -1 remains and the last check fails as
  // well.
  int counted = -1;
  int allowed = 0;
  // Process id 0 means the calling thread, so the restriction ends with this probe and the test's
  // own thread keeps its mask.
  std::thread probe([&] {
    cpu_set_t available;
    CPU_ZERO(&available);
    ASSERT_EQ(sched_getaffinity(0, sizeof available, &available), 0);
    cpu_set_t restricted;
    CPU_ZERO(&restricted);
    // Four is below the point where counts are halved, so the result must equal the number
    // allowed.
    for (int cpu = 0; cpu < CPU_SETSIZE && allowed < 4; ++cpu) {
      if (CPU_ISSET(cpu, &available)) {
        CPU_SET(cpu, &restricted);
        ++allowed;
      }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof restricted, &restricted), 0);
    counted = GetCpuCount();
  });
  probe.join();
  SetCpuCountOverride(previousOverride);
  EXPECT_EQ(counted, allowed);
}

}  // namespace
