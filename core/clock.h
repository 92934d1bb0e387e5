#pragma once
// The program clock: the performance counter since the clock start, and the
// local-time conversion.

#include <cstdint>
#include <ctime>

// Reads the counter frequency, the counter and the tick count once; every
// reader below starts the clock on first use.
void StartClock();
int64_t ReadPerformanceCounter();
// Counter ticks since the clock start.
int64_t GetPerformanceTicks();
// Time since the clock start times `scale`: 1000 gives milliseconds, 1 seconds.
double GetPerformanceTime(double scale);
// The counter frequency in ticks per second (0 when the counter is missing).
int64_t PerformanceFrequency();
// The tick count (milliseconds) read at the clock start.
uint64_t ClockStartTickCount();

// Converts a calendar time to local broken-down time; false when it cannot.
[[nodiscard]] bool LocalTime(int64_t calendarTime, std::tm& out);
