#pragma once
// Game time in whole milliseconds, and time stamps of records. Durations are
// float seconds; every sum saturates to the range -2,147,483,647 to
// 2,147,483,647 milliseconds.

#include <compare>
#include <cstdint>

class Time {
 public:
  static constexpr int32_t kMax = INT32_MAX;
  static constexpr int32_t kMin = -INT32_MAX;

  constexpr Time() = default;
  constexpr explicit Time(int32_t milliseconds) : ms_(milliseconds) {}

  constexpr int32_t Milliseconds() const { return ms_; }

  // Adds the duration rounded half up to whole milliseconds.
  Time& operator+=(float seconds);
  Time& operator-=(float seconds);
  Time AddSeconds(float seconds) const;
  Time SubSeconds(float seconds) const;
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
  int32_t ms_ = 0;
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
