/*
 * Keeps the game date as a year plus integer ticks into it, and turns that into calendar fields,
 * text, saves and network records. AdvanceTime, SetTime and SetTicks pass their ticks to AddTicks,
 * which carries into the year, and then call UpdateDerived, which needs both the ticks and
 * changeTime_ in their final state. GetTm takes the day from the ticks but the hour from the
 * derived time of day, so it has to join the two where a pending change crosses midnight.
 * Serialize and FromRecord do not use AddTicks or UpdateDerived. The free functions at the end
 * turn dates into year fractions.
 */
#include "world/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "banks/stringtable/string_ids.h"
#include "banks/stringtable/stringtable_set.h"
#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "core/value_pack.h"
#include "platform/clock.h"

namespace {

constexpr double kTicksPerYear = kGameClockTicksPerYear;
constexpr double kTicksPerDay = kGameClockTicksPerDay;
constexpr double kQuarterSecond = 0.25 * static_cast<double>(kClockOneSecond);
// Larger changes would not fit the tick arithmetic; nothing real asks for
// them (a peer's or a save's acceleration could).
constexpr double kMaxChangeYears = 1e9;

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The tables hold addresses, so an id is read each time a name is appended and not when the table
// is built.
const int32_t* const kWeekdayIds[7] = {&STR_SUNDAY,   &STR_MONDAY, &STR_TUESDAY, &STR_WEDNESDAY,
                                       &STR_THURSDAY, &STR_FRIDAY, &STR_SATURDAY};
const int32_t* const kMonthIds[12] = {&STR_JANUARY,   &STR_FEBRUARY, &STR_MARCH,    &STR_APRIL,
                                      &STR_MAY,       &STR_JUNE,     &STR_JULY,     &STR_AUGUST,
                                      &STR_SEPTEMBER, &STR_OCTOBER,  &STR_NOVEMBER, &STR_DECEMBER};

bool IsLeapYear(int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t SaturateToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// A script or a peer can hand the clock a non-finite time; each place that
// does so is named once, not every frame.
void ReportNonFinite(const char* operation, const char* file, int line) {
  static std::mutex mutex;
  static std::set<std::pair<std::string, int>> reported;
  {
    // The lock covers only the set, and the message is written after its release. The operation is
    // not part of the key, only the file and line.
    const std::lock_guard lock(mutex);
    if (!reported.emplace(file, line).second) return;
  }
  LstF("%s: a time that is not a finite number was ignored (called from %s:%d)", operation, file,
       line);
}

// Reads an optionally signed decimal after white space, as "%d" does,
// saturating instead of overflowing. False when no digit is there.
bool ScanInt(const char*& text, int32_t& value) {
  const char* at = text;
  while (*at == ' ' || (*at >= '\t' && *at <= '\r')) ++at;
  bool negative = false;
  if (*at == '+' || *at == '-') negative = *at++ == '-';
  if (*at < '0' || *at > '9') return false;
  int64_t number = 0;
  for (; *at >= '0' && *at <= '9'; ++at) {
    // The cap of 2^40 lies far above the int32_t range, so a long run of digits is consumed to its
    // end and still saturates, while number * 10 cannot overflow.
    number = std::min<int64_t>(number * 10 + (*at - '0'), int64_t{1} << 40);
  }
  value = SaturateToInt32(negative ? -number : number);
  // The caller's position moves only on success; a failed scan leaves both text and value as they
  // were.
  text = at;
  return true;
}

// Scans numbers separated by one character, stopping at the first that does
// not match, as sscanf does.
void ScanSeparated(const char* text, char separator, std::span<int32_t*> values) {
  if (text == nullptr) return;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) {
      // The separator must follow the number directly: "12: 30" gives both values, "12 :30" only
      // the first.
      if (*text != separator) return;
      ++text;
    }
    if (!ScanInt(text, *values[i])) return;
  }
}

void AppendLocalized(std::string& out, const int32_t* const* ids, int count, int index) {
  // A weekday or month outside its table, or a negative string id, adds nothing to the text.
  if (index < 0 || index >= count || *ids[index] < 0) return;
  out += LocalizeString(*ids[index]).CStr();
}

}  // namespace

bool Clock::AdvanceTime(float change, const char* callerFile, int callerLine) {
  double pending = static_cast<double>(change) * timeMultiplier_ + changeTime_;
  if (!std::isfinite(pending)) {
    ReportNonFinite("Clock::AdvanceTime", callerFile, callerLine);
    return false;
  }
  // At 1e9 years the product with about 1.58e9 ticks per year is about 1.6e18, which still fits
  // int64_t.
  pending = std::clamp(pending, -kMaxChangeYears, kMaxChangeYears);
  bool applied = false;
  // With steps of 0.1 s, the first two only gather in changeTime_; the third brings about 0.3 s
  // and applies 15 ticks.
  if (std::fabs(pending) > kQuarterSecond) {
    const double exact = pending * kTicksPerYear;
    const int64_t ticks = std::llround(exact);
    AddTicks(ticks);
    // What rounding to whole ticks left over, at most half a tick either way, stays pending, so
    // repeated rounding does not add up to drift.
    pending = (exact - static_cast<double>(ticks)) / kTicksPerYear;
    applied = true;
  }
  changeTime_ = static_cast<float>(pending);
  UpdateDerived();
  return applied;
}

void Clock::SetTime(float timeOfDay, float date, int32_t year, const char* callerFile,
                    int callerLine) {
  if (!std::isfinite(timeOfDay) || !std::isfinite(date)) {
    ReportNonFinite("Clock::SetTime", callerFile, callerLine);
    return;
  }
  const double exactTime = std::clamp<double>(timeOfDay, 0.0, 1.0) * kTicksPerYear;
  const double exactDate = std::clamp<double>(date, 0.0, 1.0) * kTicksPerYear;
  const int64_t timeTicks = std::llround(exactTime);
  const int64_t dateTicks = std::llround(exactDate);
  year_ = std::clamp(year, 1800, 3000);
  // AddTicks adds to the present ticks, so they start from 0. The two parts may together pass the
  // year's end: 0.75 and 0.5 give a quarter of the next year. The carry comes after the clamp, so
  // year 3000 can become 3001.
  timeInYear32_ = 0;
  AddTicks(timeTicks + dateTicks);
  changeTime_ = static_cast<float>(((exactTime - static_cast<double>(timeTicks)) +
                                    (exactDate - static_cast<double>(dateTicks))) /
                                   kTicksPerYear);
  UpdateDerived();
}

void Clock::SetTicks(int64_t ticks, int32_t year) {
  year_ = std::clamp(year, 1800, 3000);
  timeInYear32_ = 0;
  AddTicks(ticks);
  // Cleared before UpdateDerived, which adds the pending change to the time of day.
  changeTime_ = 0.0f;
  UpdateDerived();
}

void Clock::AddTicks(int64_t ticks) {
  const int64_t total = static_cast<int64_t>(timeInYear32_) + ticks;
  int64_t years = total / kGameClockTicksPerYear;
  int64_t rest = total % kGameClockTicksPerYear;
  // Division truncates towards zero, so a step back needs a borrow: a total of -1 gives 0 years
  // and rest -1, which becomes the last tick of the year before.
  if (rest < 0) {
    rest += kGameClockTicksPerYear;
    --years;
  }
  timeInYear32_ = static_cast<int32_t>(rest);
  year_ = SaturateToInt32(static_cast<int64_t>(year_) + years);
}

void Clock::UpdateDerived() {
  timeInYear_ = static_cast<float>(timeInYear32_ / kTicksPerYear);
  // Taken from the ticks because a float year fraction near 1 resolves only about two seconds. The
  // factor 365 turns the pending year fraction into days; timeInYear_ leaves that change out.
  timeOfDay_ = static_cast<float>((timeInYear32_ % kGameClockTicksPerDay) / kTicksPerDay +
                                  static_cast<double>(changeTime_) * 365.0);
}

int Clock::DaysInMonth(int32_t year, int month) {
  // Months count from 0 here, unlike in ClockDayIndex, whose month is 1 to 12.
  if (month < 0 || month >= 12) return 0;
  if (month == 1 && IsLeapYear(year)) return 29;
  return kMonthDays[month];
}

void Clock::GetTm(std::tm& out) const {
  // A peer's record can carry any values: a non-finite time of day counts
  // as midnight and the ticks are brought into the year first.
  double fraction = std::isfinite(timeOfDay_) ? timeOfDay_ : 0.0;
  int64_t ticks = timeInYear32_ % kGameClockTicksPerYear;
  if (ticks < 0) ticks += kGameClockTicksPerYear;
  int64_t day = ticks / kGameClockTicksPerDay;
  // The ticks alone name the day, while the fraction includes the pending change. At 0.1 s before
  // midnight with 0.2 s pending, the fraction is just above 1, so the day moves on and the
  // fraction wraps to just above 0.
  if (fraction > 1.0) {
    day += 1;
    fraction -= 1.0;
  }
  if (fraction < 0.0) {
    day -= 1;
    fraction += 1.0;
  }
  if (fraction < 0.0 || fraction > 1.0) {
    // More than a day pending: only a peer's record gets here.
    const double wholeDays = std::floor(fraction);
    day =
        std::clamp<int64_t>(day + static_cast<int64_t>(std::clamp(wholeDays, -1e6, 1e6)), -1, 366);
    fraction -= wholeDays;
  }

  int month = 0;
  // Day 59 is 29 February in a leap year and 1 March in any other. Day -1, from a negative change
  // pending at the start of the year, skips the loop and leaves tm_mday at 0 in January.
  while (month < 12 && day >= DaysInMonth(year_, month)) {
    day -= DaysInMonth(year_, month);
    ++month;
  }
  // Past the last month (a pending change beyond 31 December): the year's
  // last second.
  const bool pastYearEnd = month == 12;
  out.tm_year = SaturateToInt32(static_cast<int64_t>(year_) - 1900);
  out.tm_mon = pastYearEnd ? 11 : month;
  out.tm_mday = pastYearEnd ? 31 : static_cast<int>(day) + 1;
  // At noon a daylight saving shift of an hour cannot move the date. The real time of day replaces
  // these fields after the call.
  out.tm_hour = 12;
  out.tm_min = 0;
  out.tm_sec = 0;
  out.tm_isdst = -1;
  (void)platform::NormalizeLocalTime(out);
  if (pastYearEnd) {
    out.tm_hour = 23;
    out.tm_min = 59;
    out.tm_sec = 59;
    return;
  }
  // Whole seconds, truncated; the allowance keeps a float time of day just
  // below a whole second (as 13:00 mostly is) on that second rather than
  // the one before.
  const int64_t seconds = static_cast<int64_t>(std::floor(fraction * 86400.0 + 0.01));
  out.tm_hour = static_cast<int>(seconds / 3600);
  out.tm_min = static_cast<int>(seconds / 60 % 60);
  out.tm_sec = static_cast<int>(seconds % 60);
}

void Clock::FormatTime(const char* format, std::span<char> buffer) const {
  std::tm tm{};
  GetTm(tm);
  FormatClockTime(format, buffer, tm);
}

void FormatClockTime(const char* format, std::span<char> buffer, const std::tm& tm) {
  if (buffer.empty()) return;
  std::string text;
  char number[16];
  for (const char* at = format != nullptr ? format : ""; *at != '\0'; ++at) {
    if (*at != '%') {
      text += *at;
      continue;
    }
    if (*++at == '\0') break;
    switch (*at) {
      case 'H':
        // The space flag puts a blank before any number without a sign: 9 gives " 9" and 13 gives
        // " 13", three characters.
        std::snprintf(number, sizeof number, "% 2d", tm.tm_hour);
        text += number;
        break;
      case 'M':
        std::snprintf(number, sizeof number, "%02d", tm.tm_min);
        text += number;
        break;
      case 'S':
        std::snprintf(number, sizeof number, "%02d", tm.tm_sec);
        text += number;
        break;
      case 'd':
        text += std::to_string(tm.tm_mday);
        break;
      case 'y':
        text += std::to_string(tm.tm_year);
        break;
      case 'a':
        AppendLocalized(text, kWeekdayIds, 7, tm.tm_wday);
        break;
      case 'b':
        AppendLocalized(text, kMonthIds, 12, tm.tm_mon);
        break;
      default:
        break;
    }
  }
  // One byte is kept for the terminator, which is why an empty buffer returns at the top.
  const size_t length = std::min(text.size(), buffer.size() - 1);
  std::memcpy(buffer.data(), text.data(), length);
  buffer[length] = '\0';
}

LSError Clock::Serialize(ParamArchive& archive) {
  if (const LSError result = archive.SerializeFloat("timeInYear", timeInYear_, 1)) return result;
  if (const LSError result =
          ParamArchive::SerializeTemplate(archive, "timeInYear32", timeInYear32_, 1, 0)) {
    return result;
  }
  if (archive.IsLoading() && archive.GetPass() == 1 && timeInYear32_ == 0) {
    // Saves from before the ticks were kept.
    const double ticks = std::isfinite(timeInYear_) ? std::round(timeInYear_ * kTicksPerYear) : 0.0;
    // Needs timeInYear_ to be loaded already. The upper bound keeps a fraction of 1 on the year's
    // last tick instead of one past it.
    timeInYear32_ = static_cast<int32_t>(std::clamp(ticks, 0.0, kTicksPerYear - 1.0));
  }
  if (const LSError result = archive.SerializeFloat("changeTime", changeTime_, 1)) return result;
  if (const LSError result = archive.SerializeFloat("timeOfDay", timeOfDay_, 1)) return result;
  if (const LSError result = archive.SerializeInt("year", year_, 1)) return result;
  return archive.SerializeFloat("timeMultiplier", timeMultiplier_, 1);
}

void Clock::WriteToStream(ValuePackWriter& out) const {
  WriteGameClock(ToRecord(), out);
}

void Clock::ReadFromStream(ValuePackReader& in) {
  // Starts from the clock's present values, so those the stream does not supply are written back
  // unchanged.
  GameClockRecord record = ToRecord();
  (void)ReadGameClock(in, record);
  FromRecord(record);
}

GameClockRecord Clock::ToRecord() const {
  GameClockRecord record;
  record.timeInYear = timeInYear_;
  record.timeInYear32 = timeInYear32_;
  record.changeTime = changeTime_;
  record.timeOfDay = timeOfDay_;
  record.timeMultiplier = timeMultiplier_;
  record.year = year_;
  return record;
}

// Copies without range checks and without UpdateDerived: the sender's derived floats stand until
// the next successful advance or set, and the ticks may lie outside the year.
void Clock::FromRecord(const GameClockRecord& record) {
  timeInYear_ = record.timeInYear;
  timeInYear32_ = record.timeInYear32;
  changeTime_ = record.changeTime;
  timeOfDay_ = record.timeOfDay;
  timeMultiplier_ = record.timeMultiplier;
  year_ = record.year;
}

int32_t ClockDayIndex(int32_t year, int32_t month, int32_t day) {
  const int32_t monthYear = std::clamp(year, 1000, 9999);
  const int32_t monthIndex = std::clamp(month, 1, 12) - 1;
  // The day is not checked against its month: 31 February in a common year gives 30 + 31 = 61, the
  // index of 3 March.
  int32_t index = std::clamp(day, 1, 31) - 1;
  for (int m = 0; m < monthIndex; ++m) index += Clock::DaysInMonth(monthYear, m);
  return index;
}

float DateToYearFraction(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute) {
  const int32_t dayIndex = ClockDayIndex(year, month, day);
  // Noon on 2 July of a common year has day index 182, so 182 / 365 + 12 / 8760 gives 0.5, before
  // the half second. Leap years are divided by 365 too, as the tick year has 365 days.
  return static_cast<float>(std::clamp(minute, 0, 60)) * kClockOneMinute +
         static_cast<float>(std::clamp(hour, 0, 24)) * kClockOneHour +
         static_cast<float>(dayIndex) / 365.0f + 0.5f * kClockOneSecond;
}

float ParseDateTime(const char* dateText, const char* timeText, int32_t& year) {
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t day = 0;
  int32_t month = 0;
  int32_t* timeValues[] = {&hour, &minute};
  // The year is scanned straight into the caller's variable, so "5/6" keeps the year passed in. A
  // missing day or month stays 0 and is later taken as 1.
  int32_t* dateValues[] = {&day, &month, &year};
  ScanSeparated(timeText, ':', timeValues);
  ScanSeparated(dateText, '/', dateValues);
  year = std::clamp(year, 1000, 9999);
  return DateToYearFraction(year, month, day, hour, minute);
}
