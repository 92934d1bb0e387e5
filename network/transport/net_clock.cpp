/*
 * Turns performance ticks into whole microseconds and gives every caller the same clock object.
 */
#include "network/transport/net_clock.h"

#include "core/clock.h"

uint64_t PerformanceNetClock::NowMicroseconds() const {
  const int64_t frequency = PerformanceFrequency();
  if (frequency <= 0) return 0;
  const int64_t ticks = GetPerformanceTicks();
  // Split so that the multiplication cannot overflow for long uptimes.
  const int64_t seconds = ticks / frequency;
  const int64_t rest = ticks % frequency;
  // With frequency 1000, 2500 ticks split into 2 and 500, giving 2000000 + 500000.
  return static_cast<uint64_t>(seconds) * 1000000u +
         static_cast<uint64_t>(rest * 1000000 / frequency);
}

const NetClock& SystemNetClock() {
  static const PerformanceNetClock clock;
  return clock;
}
