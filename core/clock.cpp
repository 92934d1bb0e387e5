/*
 * Measures time from one sample of the performance counter, taken by StartClock and shared through
 * gClock. Readers start the clock on first use; a nonzero frequency marks it as started, so later
 * calls keep the first sample.
 */
#include "core/clock.h"

#include "platform/clock.h"

namespace {

// Filled once by StartClock, before other threads exist.
struct ClockStart {
  int64_t frequency = 0;
  int64_t counter = 0;
  uint64_t tickCount = 0;
};
ClockStart gClock;

void EnsureClockStarted() {
  if (gClock.frequency == 0) StartClock();
}

}  // namespace

void StartClock() {
  if (gClock.frequency != 0) return;
  gClock.counter = platform::PerformanceCounter();
  gClock.tickCount = platform::TickCount64();
  gClock.frequency = platform::PerformanceFrequency();
}

int64_t ReadPerformanceCounter() {
  EnsureClockStarted();
  return platform::PerformanceCounter();
}

int64_t GetPerformanceTicks() { return ReadPerformanceCounter() - gClock.counter; }

double GetPerformanceTime(double scale) {
  const auto ticks = static_cast<uint64_t>(GetPerformanceTicks());
  // Read after GetPerformanceTicks, which starts the clock; before that the frequency could still
  // be 0.
  const auto frequency = static_cast<uint64_t>(gClock.frequency);
  if (frequency == 0) return 0.0;
  // 2,500,000 ticks at 10,000,000 per second with scale 1000 give 250.0.
  return static_cast<double>(ticks) / static_cast<double>(frequency) * scale;
}

int64_t PerformanceFrequency() {
  EnsureClockStarted();
  return gClock.frequency;
}

uint64_t ClockStartTickCount() {
  EnsureClockStarted();
  return gClock.tickCount;
}

bool LocalTime(int64_t calendarTime, std::tm& out) {
  return platform::LocalTime(static_cast<std::time_t>(calendarTime), out);
}
