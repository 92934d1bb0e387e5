#pragma once
// Local time inside a signal handler. The C library's conversions take
// locks, so the offsets from UTC are read in advance, for every change of
// the time-zone rules (daylight saving) over the coming years, and the one
// of the moment written is applied by hand.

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
// The same at the given moment (seconds since the epoch).
int64_t LocalUtcOffsetAt(int64_t secondsSinceEpoch);
// The calendar time of seconds since the epoch.
CivilTime CivilTimeOf(int64_t secondsSinceEpoch);

// The local offsets from UTC over a span of time, read in advance.
class LocalOffsets {
 public:
  using OffsetAt = int64_t (*)(int64_t secondsSinceEpoch);
  static constexpr int kMaxChanges = 64;
  static constexpr int64_t kSpanSeconds = 20LL * 366 * 86400;

  // Offset 0 until loaded.
  LocalOffsets() = default;
  // Reads the offsets from the given moment on for about 20 years, finding
  // each change to the second. Offsets are sampled daily: rules that change
  // and change back within one day are not seen. Not safe inside a signal
  // handler; the reading function may be replaced (tests).
  void Load(int64_t fromSecondsSinceEpoch, OffsetAt offsetAt = &LocalUtcOffsetAt);
  // The offset at that moment: before the loaded span the first one, after
  // it the last one. Safe inside a signal handler.
  int64_t At(int64_t secondsSinceEpoch) const;

 private:
  // starts_[i] is the first second of offsets_[i]; starts_[0] is unused.
  int64_t starts_[kMaxChanges] = {};
  int64_t offsets_[kMaxChanges] = {};
  int count_ = 1;
};

// Sleeps for the milliseconds (below 1,000); safe inside a signal handler.
void SleepMsSignalSafe(long milliseconds);

// Local calendar time at the moment / now, with the offset of that moment.
// Safe inside a signal handler.
CivilTime LocalCivilTimeAt(int64_t secondsSinceEpoch, const LocalOffsets& offsets);
CivilTime CivilTimeNow(const LocalOffsets& offsets);

}  // namespace platform
