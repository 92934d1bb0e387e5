#pragma once
// Local time inside a signal handler. The C library's conversions take
// locks, so the offset from UTC is read in advance and applied by hand.

#include <cstdint>

namespace platform {

struct CivilTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// The local offset from UTC now, in seconds (east positive). Not safe inside
// a signal handler.
int64_t LocalUtcOffsetSeconds();
// The calendar time of seconds since the epoch.
CivilTime CivilTimeOf(int64_t secondsSinceEpoch);
// Now, shifted by the given offset from UTC. Safe inside a signal handler.
CivilTime CivilTimeNow(int64_t utcOffsetSeconds);

}  // namespace platform
