#pragma once
// The in-game date and time of day. Time is measured in fractions of a
// 365-day year: whole time is counted in integer ticks of 1/50 s so that it
// does not drift, while small changes gather in a float until they are worth
// a quarter of a second.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>

#include "config/serialize_class.h"
#include "network/messages/game_clocks.h"

class ValuePackReader;
class ValuePackWriter;

// Lengths in year fractions.
inline constexpr float kClockOneHour = 1.0f / 8760.0f;
inline constexpr float kClockOneMinute = kClockOneHour / 60.0f;
inline constexpr float kClockOneSecond = kClockOneMinute / 60.0f;

class Clock : public SerializeClass {
 public:
  // Both at 0 of year 0 with no acceleration; the World sets its start date.
  Clock() = default;

  // Adds `change` (year fractions) times the time acceleration; true when
  // whole ticks were applied. A non-finite change, or one the acceleration
  // makes non-finite, leaves the clock unchanged and is reported once for
  // each calling place.
  bool AdvanceTime(float change, const char* callerFile = __builtin_FILE(),
                   int callerLine = __builtin_LINE());
  // Time of day and date in year fractions, each taken as 0..1, and the
  // year, taken as 1800..3000. Non-finite values leave the clock unchanged
  // and are reported once for each calling place.
  void SetTime(float timeOfDay, float date, int32_t year, const char* callerFile = __builtin_FILE(),
               int callerLine = __builtin_LINE());

  // Whole ticks from the start of the year (carried into the year), the
  // year taken as 1800..3000; nothing pends. Dates set this way land on
  // their tick, where year fractions in a float can miss it by a few.
  void SetTicks(int64_t ticks, int32_t year);

  // The calendar fields; the weekday comes from the C runtime and stays as
  // the caller set it for a date it cannot represent. The time of day is
  // truncated to whole seconds; a non-finite one counts as midnight and
  // ticks outside the year are brought into it first. A pending change
  // past 31 December gives that day's last second.
  void GetTm(std::tm& out) const;
  // The clock's time through FormatClockTime.
  void FormatTime(const char* format, std::span<char> buffer) const;

  static int DaysInMonth(int32_t year, int month);

  LSError Serialize(ParamArchive& archive) override;
  // The 24-byte wire record.
  void WriteToStream(ValuePackWriter& out) const;
  // Each value is read only while 4 bytes remain; a missing one keeps the
  // clock's value.
  void ReadFromStream(ValuePackReader& in);

  GameClockRecord ToRecord() const;
  void FromRecord(const GameClockRecord& record);

  int32_t TimeInYear32() const { return timeInYear32_; }
  float TimeInYear() const { return timeInYear_; }
  float ChangeTime() const { return changeTime_; }
  float TimeOfDay() const { return timeOfDay_; }
  int32_t Year() const { return year_; }
  float TimeMultiplier() const { return timeMultiplier_; }
  void SetTimeMultiplier(float multiplier) { timeMultiplier_ = multiplier; }

 private:
  // Adds whole ticks, carrying into the year.
  void AddTicks(int64_t ticks);
  void UpdateDerived();

  // Kept in 0 .. kGameClockTicksPerYear - 1.
  int32_t timeInYear32_ = 0;
  float timeInYear_ = 0.0f;
  // Change not yet in ticks, in year fractions; may be negative.
  float changeTime_ = 0.0f;
  // Fraction of the day, the pending change included: can leave 0..1.
  float timeOfDay_ = 0.0f;
  int32_t year_ = 0;
  float timeMultiplier_ = 1.0f;
};

// Copies `format` into `buffer` (always zero-terminated, cut to fit),
// replacing %H (hour, "% 2d"), %M and %S ("%02d"), %a and %b (the localised
// weekday and month names), %d (day of the month) and %y (years since
// 1900). A percent sign before any other character gives nothing; one at
// the end ends the text.
void FormatClockTime(const char* format, std::span<char> buffer, const std::tm& tm);

// The day of the year (0-based) of a date: the month taken as 1..12, the
// day as 1..31; the year, taken as 1000..9999, decides February's length.
int32_t ClockDayIndex(int32_t year, int32_t month, int32_t day);

// The year fraction of a date: the month taken as 1..12, the day as 1..31,
// hour and minute from 0 and at most 24 and 60; the year, taken as
// 1000..9999, only decides February's length. Half a second is added.
float DateToYearFraction(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute);

// Reads "hour:minute" and "day/month/year" (values not present stay 0, the
// year keeps what it held), writes the year back taken as 1000..9999 and
// returns the year fraction as DateToYearFraction. Numbers of any size are
// taken, saturated to the integer range.
float ParseDateTime(const char* dateText, const char* timeText, int32_t& year);
