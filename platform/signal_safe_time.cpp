/*
 * Turns seconds since the epoch into calendar fields with plain arithmetic, using a table of local
 * offsets. Load fills the table through the C library and must finish before a handler reads it;
 * after that, lookups and conversions only read.
 */
#include "platform/signal_safe_time.h"

#include <time.h>

namespace platform {

int64_t LocalUtcOffsetSeconds() {
  return LocalUtcOffsetAt(::time(nullptr));
}

int64_t LocalUtcOffsetAt(int64_t secondsSinceEpoch) {
  const time_t at = static_cast<time_t>(secondsSinceEpoch);
  struct tm local {};
  if (::localtime_r(&at, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

void LocalOffsets::Load(int64_t from, OffsetAt offsetAt) {
  constexpr int64_t kDay = 86400;
  count_ = 1;
  offsets_[0] = offsetAt(from);
  for (int64_t day = from + kDay; day <= from + kSpanSeconds && count_ < kMaxChanges; day += kDay) {
    const int64_t current = offsets_[count_ - 1];
    if (offsetAt(day) == current) continue;
    // The change lies in (day - kDay, day]: find its first second.
    int64_t before = day - kDay;
    int64_t after = day;
    // The old offset holds at before and a different one at after. Halving one day down to
    // neighbouring seconds takes about 17 steps.
    while (after - before > 1) {
      const int64_t middle = before + (after - before) / 2;
      (offsetAt(middle) == current ? before : after) = middle;
    }
    starts_[count_] = after;
    offsets_[count_] = offsetAt(after);
    ++count_;
  }
}

int64_t LocalOffsets::At(int64_t secondsSinceEpoch) const {
  // An unloaded table has one entry of 0, so the result is then UTC.
  int index = 0;
  while (index + 1 < count_ && starts_[index + 1] <= secondsSinceEpoch) ++index;
  return offsets_[index];
}

CivilTime LocalCivilTimeAt(int64_t secondsSinceEpoch, const LocalOffsets& offsets) {
  // Shifting the moment by its offset makes the UTC conversion yield local fields.
  return CivilTimeOf(secondsSinceEpoch + offsets.At(secondsSinceEpoch));
}

CivilTime CivilTimeOf(int64_t secondsSinceEpoch) {
  int64_t days = secondsSinceEpoch / 86400;
  int64_t secondOfDay = secondsSinceEpoch % 86400;
  // Division rounds toward zero, so moments before 1970 need a correction: -1 becomes day -1,
  // second 86399, which is 23:59:59 on 31 December 1969.
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    --days;
  }
  // Days to year, month and day in the proleptic Gregorian calendar, counted
  // in 400-year eras that start on the first of March.
  days += 719468;
  // Subtracting 146096 first makes negative days round down to their era.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March, which puts the leap day last in the year. Day 0 of 1970 has dayOfYear
  // 306 and index 10, giving January 1; January and February then add one to the year.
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

CivilTime CivilTimeNow(const LocalOffsets& offsets) {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return LocalCivilTimeAt(static_cast<int64_t>(now.tv_sec), offsets);
}

void SleepMsSignalSafe(long milliseconds) {
  const struct timespec pause {
    // nanosleep rejects a nanosecond part of a full second or more, hence the limit below 1,000. A
    // signal can end the pause early.
    0, milliseconds * 1'000'000
  };
  ::nanosleep(&pause, nullptr);
}

}  // namespace platform
