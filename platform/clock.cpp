/*
 * Reads the monotonic clock for tick counts, and converts between calendar time and local or
 * universal fields through the C library.
 */
#include "platform/clock.h"

#include <time.h>

#include <cerrno>

namespace platform {
namespace {

timespec MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

}  // namespace

uint64_t TickCount64() {
  const timespec now = MonotonicNow();
  // 2 s and 345,678,901 ns give 2,345.
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1'000'000u;
}

int64_t PerformanceCounter() {
  const timespec now = MonotonicNow();
  // The same reading gives 20,000,000 + 3,456,789 = 23,456,789 ticks.
  return static_cast<int64_t>(now.tv_sec) * kPerformanceFrequency + now.tv_nsec / 100;
}

int64_t PerformanceFrequency() { return kPerformanceFrequency; }

bool LocalTime(std::time_t calendarTime, std::tm& out) {
  return localtime_r(&calendarTime, &out) != nullptr;
}

std::time_t CalendarTimeNow() { return std::time(nullptr); }

bool UniversalTime(std::time_t calendarTime, std::tm& out) {
  return gmtime_r(&calendarTime, &out) != nullptr;
}

bool CalendarTimeFromLocal(const std::tm& local, std::time_t& out) {
  std::tm copy = local;
  // Lets mktime decide whether daylight saving applies, whatever the caller's field holds.
  copy.tm_isdst = -1;
  errno = 0;
  const std::time_t result = std::mktime(&copy);
  // -1 is also a valid time, one second before the epoch, so errno, cleared beforehand, tells a
  // failure apart.
  if (result == static_cast<std::time_t>(-1) && errno != 0) return false;
  out = result;
  return true;
}

bool NormalizeLocalTime(std::tm& local) {
  std::tm copy = local;
  copy.tm_isdst = -1;
  errno = 0;
  if (std::mktime(&copy) == static_cast<std::time_t>(-1) && errno != 0) return false;
  local = copy;
  return true;
}

}  // namespace platform
