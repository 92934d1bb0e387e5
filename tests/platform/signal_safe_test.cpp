#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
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
  hex.Hex(0xC0000005u, 8).Append(' ').Hex(0xAB, 2).Append(' ').Hex(0x5, 2).Append(' ').Hex(0, 0);
  hex.Append(' ').Hex(0x123456789ull, 8).Append(' ').Hex(UINT64_MAX);
  EXPECT_EQ(hex.View(), "C0000005 AB 05 0 123456789 FFFFFFFFFFFFFFFF");
}

TEST(SignalSafeText, DropsWhatDoesNotFit) {
  platform::SignalSafeText text;
  const std::string big(platform::SignalSafeText::kCapacity - 2, 'x');
  text.Append(big).Append("abcdef").Decimal(12345);
  EXPECT_EQ(text.Size(), platform::SignalSafeText::kCapacity);
  EXPECT_EQ(text.View().substr(big.size()), "ab");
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
    const platform::CivilTime t = platform::CivilTimeOf(c.seconds);
    EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second}),
              std::vector<int>({c.expected.year, c.expected.month, c.expected.day, c.expected.hour,
                                c.expected.minute, c.expected.second}))
        << c.seconds;
  }
}

TEST(SignalSafeTime, NowAgreesWithTheCLibraryLocalTime) {
  const int64_t offset = platform::LocalUtcOffsetSeconds();
  const time_t before = time(nullptr);
  const platform::CivilTime now = platform::CivilTimeNow(offset);
  struct tm local {};
  localtime_r(&before, &local);
  EXPECT_EQ(now.year, local.tm_year + 1900);
  EXPECT_EQ(now.month, local.tm_mon + 1);
  EXPECT_EQ(now.day, local.tm_mday);
  EXPECT_EQ(now.hour, local.tm_hour);
  EXPECT_NEAR(now.minute * 60 + now.second, local.tm_min * 60 + local.tm_sec, 2);
}

TEST(MemoryProbe, CopiesReadableMemoryAndRefusesUnreadableRanges) {
  const long page = sysconf(_SC_PAGESIZE);
  // One readable page followed by one that is not.
  auto* pages = static_cast<unsigned char*>(
      mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pages, MAP_FAILED);
  for (long i = 0; i < page; ++i) pages[i] = static_cast<unsigned char>(i * 7);
  ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);

  const platform::MemoryProbe probe;
  unsigned char out[32] = {};
  EXPECT_TRUE(probe.Copy(pages + 100, out, sizeof out));
  EXPECT_EQ(std::memcmp(out, pages + 100, sizeof out), 0);
  EXPECT_FALSE(probe.Copy(pages + 2 * page - 32, out, sizeof out));
  // Straddling the end of the readable page: part of it could be read.
  EXPECT_FALSE(probe.Copy(pages + page - 16, out, sizeof out));
  EXPECT_FALSE(probe.Copy(nullptr, out, sizeof out));
  // Nothing of the refused copies is left behind for the next one.
  EXPECT_TRUE(probe.Copy(pages + 8, out, sizeof out));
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
        return false;
      },
      &seen);
  EXPECT_TRUE(read);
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
    EXPECT_EQ(status.st_mode & 0777, 0600u) << path;
  }
  EXPECT_EQ(platform::FileSizeSignalSafe(created.c_str()), 3);
  EXPECT_EQ(platform::RemoveFileSignalSafe(created.c_str()), 0);
  EXPECT_EQ(platform::RemoveFileSignalSafe(created.c_str()), ENOENT);
}

}  // namespace
