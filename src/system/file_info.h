#pragma once
// What the engine file system tells of a file: the date-time record, the
// attribute bits and the record that searches and file queries fill.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace zrn {

// Attribute bits of FindData::attributes.
enum FileAttribute : int32_t {
  kFileAttributeDirectory = 1,
  kFileAttributeHidden = 2,
  kFileAttributeReadOnly = 4,
  kFileAttributePacked = 8,  // an archive entry stored compressed
  kFileAttributeArchive = 16,
  kFileAttributeSystem = 32,
  kFileAttributeNotIndexed = 64,
  kFileAttributeEncrypted = 128,
};
// The attributes of a path that does not exist.
inline constexpr int32_t kFileAttributesMissing = -1;

struct DateTime {
  uint16_t year = 0;
  uint8_t month = 0;  // 1-12
  uint8_t day = 0;
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint16_t milliseconds = 0;

  // Year, month, day, hour, minute, second, milliseconds, in that order.
  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

// Seconds since 1970 through the local calendar (milliseconds 0). Empty for
// values the calendar or the record cannot hold (years outside 1-65535).
std::optional<DateTime> DateTimeFromSeconds(int64_t seconds);
// The same in universal time.
std::optional<DateTime> UniversalDateTimeFromSeconds(int64_t seconds);
// Seconds since 1970 of a record read as local time; empty when the record
// names no representable moment.
std::optional<int64_t> SecondsFromLocalDateTime(const DateTime& time);
// Now, in universal time, with milliseconds.
DateTime GetSystemTimeNow();
// Now, in local time, with milliseconds.
DateTime GetLocalTimeNow();

struct FindData {
  std::string name;
  int32_t attributes = 0;
  DateTime creationTime;
  DateTime lastWriteTime;
  uint64_t size = 0;
  // Archive entries put their stored length here; files on disk their size.
  uint64_t secondSize = 0;
};

}  // namespace zrn
