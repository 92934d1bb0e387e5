#include "platform/signal_safe_time.h"

#include <time.h>

namespace platform {

int64_t LocalUtcOffsetSeconds() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  if (::localtime_r(&now, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

CivilTime CivilTimeOf(int64_t secondsSinceEpoch) {
  int64_t days = secondsSinceEpoch / 86400;
  int64_t secondOfDay = secondsSinceEpoch % 86400;
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    --days;
  }
  // Days to year, month and day in the proleptic Gregorian calendar, counted
  // in 400-year eras that start on the first of March.
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  CivilTime time;
  time.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  time.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  time.year = static_cast<int>(yearOfEra + era * 400 + (time.month <= 2 ? 1 : 0));
  time.hour = static_cast<int>(secondOfDay / 3600);
  time.minute = static_cast<int>(secondOfDay / 60 % 60);
  time.second = static_cast<int>(secondOfDay % 60);
  return time;
}

CivilTime CivilTimeNow(int64_t utcOffsetSeconds) {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return CivilTimeOf(static_cast<int64_t>(now.tv_sec) + utcOffsetSeconds);
}

}  // namespace platform
