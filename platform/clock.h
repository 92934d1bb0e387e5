#pragma once
// Monotonic clocks: a millisecond tick count and a performance counter that
// runs at a fixed 10 MHz.

#include <cstdint>
#include <ctime>

namespace platform {

inline constexpr int64_t kPerformanceFrequency = 10'000'000;

// Milliseconds of the monotonic clock.
uint64_t TickCount64();
// The performance counter in ticks of 100 ns.
int64_t PerformanceCounter();
// Always kPerformanceFrequency.
int64_t PerformanceFrequency();

// The calendar time now (seconds since the epoch).
std::time_t CalendarTimeNow();
// Converts a calendar time to local broken-down time with the time zone's
// offset at that moment; false when it cannot.
[[nodiscard]] bool LocalTime(std::time_t calendarTime, std::tm& out);
// The same in universal time (UTC).
[[nodiscard]] bool UniversalTime(std::time_t calendarTime, std::tm& out);
// The calendar time of a local broken-down time (fields out of range are
// carried over); false when it cannot be represented.
[[nodiscard]] bool CalendarTimeFromLocal(const std::tm& local, std::time_t& out);
// Carries the fields of a local broken-down time over into range and fills
// the weekday and day of year; false (and `local` unchanged) when the time
// cannot be represented.
[[nodiscard]] bool NormalizeLocalTime(std::tm& local);

}  // namespace platform
