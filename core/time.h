#pragma once
// Game time in whole milliseconds, and time stamps of records. Durations are
// float seconds. The count is 64 bits wide, so a server that runs for weeks
// (or centuries) keeps its clock moving; every sum saturates to the range
// -9,223,372,036,854,775,807 to 9,223,372,036,854,775,807 milliseconds.
// A 32-bit field of a wire format takes the count modulo 2^32.

#include <compare>
#include <cstdint>

class Time {
 public:
  static constexpr int64_t kMax = INT64_MAX;
  static constexpr int64_t kMin = -INT64_MAX;

  constexpr Time() = default;
  // The one value below kMin is taken as kMin, so that negating stays exact.
  constexpr explicit Time(int64_t milliseconds) : ms_(milliseconds < kMin ? kMin : milliseconds) {}

  constexpr int64_t Milliseconds() const { return ms_; }

  // Adds the duration rounded half up to whole milliseconds.
  Time& operator+=(float seconds);
  Time& operator-=(float seconds);
  Time AddSeconds(float seconds) const;
  Time SubSeconds(float seconds) const;
  // A whole number of milliseconds later (earlier when negative), saturated
  // as the other sums are, without a float to round.
  Time AddMilliseconds(int64_t milliseconds) const;
  // Adds the duration rounded to the nearest millisecond, ties to even.
  Time& AddRounded(float seconds);
  Time AddSecondsRounded(float seconds) const;
  Time SubSecondsRoundedCopy(float seconds) const;

  // this - other in seconds, from the saturated difference.
  float Diff(Time other) const;
  // this - other in seconds, single precision, not saturated.
  float DiffSeconds(Time other) const;

  friend constexpr auto operator<=>(Time a, Time b) = default;

 private:
  int64_t ms_ = 0;
};

// The game's current time, advanced by the world.
extern Time GlobalGameTime;

// When a record was made or last touched.
class TimeStamp {
 public:
  // Records the game's current time.
  void SetNow() { time_ = GlobalGameTime; }
  void Set(Time time) { time_ = time; }
  Time Get() const { return time_; }

 private:
  Time time_;
};
