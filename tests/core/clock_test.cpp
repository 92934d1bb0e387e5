/*
 * Checks the clock against a real sleep, against itself at two scales, and in turning a time into
 * local calendar fields.
 */
#include "core/clock.h"

#include <gtest/gtest.h>

#include "platform/thread.h"

namespace {

TEST(Clock, PerformanceTimeMeasuresASleep) {
  const double start = GetPerformanceTime(1000.0);
  platform::SleepMs(100);
  const double elapsed = GetPerformanceTime(1000.0) - start;
  EXPECT_GE(elapsed, 99.0);
  EXPECT_LT(elapsed, 2000.0);  // generous: a loaded machine oversleeps
}

TEST(Clock, FrequencyIsConstantAndScalesAgree) {
  EXPECT_EQ(PerformanceFrequency(), 10'000'000);
  EXPECT_EQ(PerformanceFrequency(), PerformanceFrequency());
  const double seconds = GetPerformanceTime(1.0);
  const double milliseconds = GetPerformanceTime(1000.0);
  // Seconds are read first, so the later reading can't be smaller; 50 ms allows for a pause
  // between the two.
  EXPECT_GE(milliseconds, seconds * 1000.0);
  EXPECT_LT(milliseconds - seconds * 1000.0, 50.0);
}

TEST(Clock, TicksCountFromTheClockStart) {
  const int64_t ticks = GetPerformanceTicks();
  EXPECT_GE(ticks, 0);
  EXPECT_LE(ticks, GetPerformanceTicks());
  EXPECT_GT(ClockStartTickCount(), 0u);
}

TEST(Clock, LocalTimeConvertsTheEpoch) {
  std::tm local{};
  // One year after the epoch: a zone behind UTC still reads 1970, which is tm_year 70, others 71.
  ASSERT_TRUE(LocalTime(86400 * 365, local));
  EXPECT_GE(local.tm_year, 70);
}

}  // namespace
