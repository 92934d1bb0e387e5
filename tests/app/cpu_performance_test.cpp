#include "app/cpu_performance.h"

#include <gtest/gtest.h>

namespace {

TEST(CpuPerformanceTest, ScoreOfTheTimedRounds) {
  EXPECT_EQ(CpuPerformanceScore(3000), 500);
  EXPECT_EQ(CpuPerformanceScore(7), 214286);
  // A run too fast to measure counts as one millisecond.
  EXPECT_EQ(CpuPerformanceScore(0), 1500000);
}

}  // namespace
