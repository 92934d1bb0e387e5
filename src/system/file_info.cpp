/*
 * Converts between seconds since 1970, the C library's broken-down time and the DateTime record.
 * The flag of Convert and Now picks local or universal time, and both paths end in FromBrokenDown;
 * SecondsFromLocalDateTime goes the other way.
 */
#include "src/system/file_info.h"

#include <chrono>
#include <ctime>

#include "platform/clock.h"

namespace zrn {
namespace {

std::optional<DateTime> FromBrokenDown(const std::tm& time, uint16_t milliseconds) {
  // tm_year counts from 1900, so 124 means 2024. Widening before the addition keeps far-off years
  // from overflowing int.
  const long long year = static_cast<long long>(time.tm_year) + 1900;
  if (year < 1 || year > UINT16_MAX) return std::nullopt;
  DateTime record;
  record.year = static_cast<uint16_t>(year);
  record.month = static_cast<uint8_t>(time.tm_mon + 1);
  record.day = static_cast<uint8_t>(time.tm_mday);
  record.hour = static_cast<uint8_t>(time.tm_hour);
  record.minute = static_cast<uint8_t>(time.tm_min);
  record.second = static_cast<uint8_t>(time.tm_sec);
  record.milliseconds = milliseconds;
  return record;
}

template <bool kLocal>
std::optional<DateTime> Convert(int64_t seconds, uint16_t milliseconds) {
  const std::time_t calendar = static_cast<std::time_t>(seconds);
  // A time_t narrower than 64 bits would alter the value; the round trip detects that.
  if (static_cast<int64_t>(calendar) != seconds) return std::nullopt;
  std::tm broken{};
  const bool converted =
      kLocal ? platform::LocalTime(calendar, broken) : platform::UniversalTime(calendar, broken);
  if (!converted) return std::nullopt;
  return FromBrokenDown(broken, milliseconds);
}

template <bool kLocal>
DateTime Now() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const int64_t milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
  // 1500 ms splits into second 1 and 500 ms. If the conversion fails, the caller gets the all-zero
  // record.
  return Convert<kLocal>(milliseconds / 1000, static_cast<uint16_t>(milliseconds % 1000))
      .value_or(DateTime{});
}

}  // namespace

std::optional<DateTime> DateTimeFromSeconds(int64_t seconds) {
  return Convert<true>(seconds, 0);
}

std::optional<DateTime> UniversalDateTimeFromSeconds(int64_t seconds) {
  return Convert<false>(seconds, 0);
}

std::optional<int64_t> SecondsFromLocalDateTime(const DateTime& time) {
  // A plain range test: 31 February passes it and is left to the calendar call below. Second 60 is
  // let through for leap seconds.
  if (time.month < 1 || time.month > 12 || time.day < 1 || time.day > 31 || time.hour > 23 ||
      time.minute > 59 || time.second > 60) {
    return std::nullopt;
  }
  std::tm broken{};
  broken.tm_year = time.year - 1900;
  broken.tm_mon = time.month - 1;
  broken.tm_mday = time.day;
  broken.tm_hour = time.hour;
  broken.tm_min = time.minute;
  broken.tm_sec = time.second;
  std::time_t calendar = 0;
  if (!platform::CalendarTimeFromLocal(broken, calendar)) return std::nullopt;
  return static_cast<int64_t>(calendar);
}

DateTime GetSystemTimeNow() {
  return Now<false>();
}

DateTime GetLocalTimeNow() {
  return Now<true>();
}

}  // namespace zrn
