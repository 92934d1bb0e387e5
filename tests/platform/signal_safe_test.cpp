/*
 * Exercises the helpers meant for use inside signal handlers: text built in a fixed buffer,
 * calendar and local time, probing of memory that may be unreadable, and file access. The time
 * tests load the zone offsets first and then look moments up in them, once with an invented zone,
 * once with the system's rules. One test changes TZ for the whole process and must put it back.
 * The file tests work in a temporary folder and check results through ordinary library calls.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/signal_safe_files.h"
#include "platform/signal_safe_text.h"
#include "platform/signal_safe_time.h"
#include "platform/signals.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::TempDir;

TEST(SignalSafeText, FormatsNumbersLikePrintf) {
  struct Case {
    int64_t value;
    int width;
    char fill;
    const char* expected;
  };
  const Case cases[] = {
      {0, 0, ' ', "0"},
      {7, 2, ' ', " 7"},
      {7, 2, '0', "07"},
      {123, 2, '0', "123"},
      {-45, 0, ' ', "-45"},
      {-5, 4, ' ', "  -5"},
      {INT64_MIN, 0, ' ', "-9223372036854775808"},
      {INT64_MAX, 0, ' ', "9223372036854775807"},
  };
  for (const Case& c : cases) {
    platform::SignalSafeText text;
    text.Decimal(c.value, c.width, c.fill);
    EXPECT_EQ(text.View(), c.expected) << c.value;
  }
  platform::SignalSafeText hex;
  // Width is a minimum, filled with zeros: 0x5 at width 2 gives "05", while the nine digits of
  // 0x123456789 at width 8 are all kept. Zero at width 0 still gives one digit.
  hex.Hex(0xC0000005u, 8).Append(' ').Hex(0xAB, 2).Append(' ').Hex(0x5, 2).Append(' ').Hex(0, 0);
  hex.Append(' ').Hex(0x123456789ull, 8).Append(' ').Hex(UINT64_MAX);
  EXPECT_EQ(hex.View(), "C0000005 AB 05 0 123456789 FFFFFFFFFFFFFFFF");
}

TEST(SignalSafeText, DropsWhatDoesNotFit) {
  platform::SignalSafeText text;
  // Leaves room for two characters, so "abcdef" is cut to "ab" and the number after it adds
  // nothing.
  const std::string big(platform::SignalSafeText::kCapacity - 2, 'x');
  text.Append(big).Append("abcdef").Decimal(12345);
  EXPECT_EQ(text.Size(), platform::SignalSafeText::kCapacity);
  EXPECT_EQ(text.View().substr(big.size()), "ab");
  // The terminator does not count towards kCapacity: a full buffer still yields a string of
  // exactly that length.
  EXPECT_EQ(std::strlen(text.CString()), platform::SignalSafeText::kCapacity);
}

TEST(SignalSafeTime, CalendarDatesAcrossLeapYearsAndBeforeTheEpoch) {
  struct Case {
    int64_t seconds;
    platform::CivilTime expected;
  };
  const Case cases[] = {
      {0, {1970, 1, 1, 0, 0, 0}},
      {951782400, {2000, 2, 29, 0, 0, 0}},  // a leap day of a 400-year leap year
      {951868800, {2000, 3, 1, 0, 0, 0}},
      {1709251199, {2024, 2, 29, 23, 59, 59}},
      {4107542400, {2100, 3, 1, 0, 0, 0}},  // 2100 has no 29 February
      {-1, {1969, 12, 31, 23, 59, 59}},
  };
  for (const Case& c : cases) {
    // Times before the epoch must round down to the earlier day: -1 is day -1 at second 86399,
    // where division towards zero would give day 0 and a negative time.
    const platform::CivilTime t = platform::CivilTimeOf(c.seconds);
    EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second}),
              std::vector<int>({c.expected.year, c.expected.month, c.expected.day, c.expected.hour,
                                c.expected.minute, c.expected.second}))
        << c.seconds;
  }
}

TEST(SignalSafeTime, NowAgreesWithTheCLibraryLocalTime) {
  const time_t before = time(nullptr);
  platform::LocalOffsets offsets;
  offsets.Load(before);
  const platform::CivilTime now = platform::CivilTimeNow(offsets);
  struct tm local {};
  localtime_r(&before, &local);
  EXPECT_EQ(now.year, local.tm_year + 1900);
  EXPECT_EQ(now.month, local.tm_mon + 1);
  EXPECT_EQ(now.day, local.tm_mday);
  EXPECT_EQ(now.hour, local.tm_hour);
  // The clock is read again after `before` was taken, so a small difference is allowed. The exact
  // checks above assume that no hour boundary falls between the two readings.
  EXPECT_NEAR(now.minute * 60 + now.second, local.tm_min * 60 + local.tm_sec, 2);
}

// A zone an hour east of UTC in winter and two in summer, changing at
// 01:00 UTC on 2026-03-29 and 2026-10-25.
int64_t CentralEuropeanOffset(int64_t seconds) {
  // 87 days and one hour after 1767225600, the start of 2026 in UTC.
  constexpr int64_t kSummerStart = 1774746000;
  constexpr int64_t kSummerEnd = 1792890000;
  // The start belongs to summer and the end to winter, which is what the cases one second either
  // side of each change rely on.
  return seconds >= kSummerStart && seconds < kSummerEnd ? 7200 : 3600;
}

TEST(SignalSafeTime, EachMomentTakesTheOffsetInForceThen) {
  platform::LocalOffsets offsets;
  offsets.Load(1767225600, &CentralEuropeanOffset);  // 2026-01-01, winter
  struct Case {
    int64_t seconds;
    int64_t offset;
  };
  const Case cases[] = {
      {1767225600, 3600},
      {1774745999, 3600},  // the last second of winter time
      {1774746000, 7200},  // summer time from 02:00 local
      {1780000000, 7200},
      {1792889999, 7200},
      {1792890000, 3600},  // back to winter time
      {1800000000, 3600},
      {1767225600 - 86400, 3600},  // before the span: the first offset
  };
  for (const Case& c : cases) EXPECT_EQ(offsets.At(c.seconds), c.offset) << c.seconds;
  // The two-hour summer offset moves 20:26 UTC to 22:26 on the same day.
  const platform::CivilTime summer = platform::LocalCivilTimeAt(1780000000, offsets);  // 2026-05-28 20:26:40 UTC
  EXPECT_EQ(std::vector<int>({summer.month, summer.day, summer.hour, summer.minute}),
            std::vector<int>({5, 28, 22, 26}));
}

TEST(SignalSafeTime, FollowsTheSystemTimeZoneRules) {
  const char* const previous = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer that getenv returned. The pointer itself is
  // used later only to tell an unset TZ from an empty one.
  const std::string saved = previous != nullptr ? previous : "";
  ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  ::tzset();
  platform::LocalOffsets offsets;
  offsets.Load(1767225600);  // read in winter
  // Loaded in winter yet asked about May: applying the offset of the loading moment everywhere
  // would give 3600 here.
  EXPECT_EQ(offsets.At(1780000000), 7200);
  EXPECT_EQ(offsets.At(1774745999), 3600);
  EXPECT_EQ(offsets.At(1774746000), 7200);
  if (previous != nullptr) {
    ::setenv("TZ", saved.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

TEST(MemoryProbe, CopiesReadableMemoryAndRefusesUnreadableRanges) {
  const long page = sysconf(_SC_PAGESIZE);
  // One readable page followed by one that is not.
  auto* pages = static_cast<unsigned char*>(
      mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pages, MAP_FAILED);
  // The pattern repeats only every 256 bytes, so a copy from the wrong nearby offset shows: byte
  // 100 holds 188 and byte 8 holds 56.
  for (long i = 0; i < page; ++i) pages[i] = static_cast<unsigned char>(i * 7);
  ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);

  const platform::MemoryProbe probe;
  unsigned char out[32] = {};
  EXPECT_TRUE(probe.Copy(pages + 100, out, sizeof out));
  EXPECT_EQ(std::memcmp(out, pages + 100, sizeof out), 0);
  // These are the last 32 bytes of the second page, all of them unreadable.
  EXPECT_FALSE(probe.Copy(pages + 2 * page - 32, out, sizeof out));
  // Straddling the end of the readable page: part of it could be read.
  EXPECT_FALSE(probe.Copy(pages + page - 16, out, sizeof out));
  EXPECT_FALSE(probe.Copy(nullptr, out, sizeof out));
  // Nothing of the refused copies is left behind for the next one.
  EXPECT_TRUE(probe.Copy(pages + 8, out, sizeof out));
  // The straddling range had 16 readable bytes. Had they stayed queued inside the probe, they
  // would come out here ahead of the right ones.
  EXPECT_EQ(std::memcmp(out, pages + 8, sizeof out), 0);
  munmap(pages, 2 * page);
}

TEST(SignalSafeFiles, FolderWalkListsEntriesWithoutDotsAndMarksFolders) {
  TempDir dir;
  dir.Write("a.txt", "a");
  dir.Write("sub/b.txt", "b");
  std::vector<std::string> seen;
  const bool read = platform::ForEachFolderEntrySignalSafe(
      dir.Path().c_str(),
      [](const char* name, bool isFolder, void* user) {
        static_cast<std::vector<std::string>*>(user)->push_back(std::string(name) +
                                                                (isFolder ? "/" : ""));
        // Returning false lets the walk go on; both entries are expected although the callback
        // returns it each time.
        return false;
      },
      &seen);
  EXPECT_TRUE(read);
  // Folder entries come in no fixed order, so they are sorted before comparing. "b.txt" must be
  // absent, as the walk does not descend into "sub".
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"a.txt", "sub/"}));
  EXPECT_FALSE(platform::ForEachFolderEntrySignalSafe(
      (dir.Path() / "missing").c_str(), [](const char*, bool, void*) { return false; }, nullptr));
}

TEST(SignalSafeFiles, NewFilesAreReadableByTheOwnerOnly) {
  TempDir dir;
  const std::string appended = (dir.Path() / "report.RPT").string();
  const std::string created = (dir.Path() / "dump.kvdmp").string();
  const int first = platform::OpenForAppendingSignalSafe(appended.c_str());
  const int second = platform::CreateTruncatingSignalSafe(created.c_str());
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  ASSERT_TRUE(platform::WriteAllToDescriptor(second, "abc", 3));
  platform::CloseSignalSafe(first);
  platform::CloseSignalSafe(second);
  for (const std::string& path : {appended, created}) {
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // The mask keeps only the permission bits. A file created with mode 0666 under the common
    // umask 022 would show 0644 here.
    EXPECT_EQ(status.st_mode & 0777, 0600u) << path;
  }
  EXPECT_EQ(platform::FileSizeSignalSafe(created.c_str()), 3);
  EXPECT_EQ(platform::RemoveFileSignalSafe(created.c_str()), 0);
  // The error number itself is the result, not -1 with errno set.
  EXPECT_EQ(platform::RemoveFileSignalSafe(created.c_str()), ENOENT);
}

}  // namespace
