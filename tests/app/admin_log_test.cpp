#include "app/admin_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/user_folders.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using std::chrono::system_clock;
using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::TempDir;

const std::string kStartBanner = "\n\n" + std::string(78, '*') + "\n";
const std::string kEndBanner = "\n\n" + std::string(34, '*') + "EOF" + std::string(40, '*') + "\n";

// A local time today (or `days` later) at the given clock time.
system_clock::time_point LocalTimeOfDay(int hour, int minute, int second, int days = 0,
                                        int months = 0) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_mday += days;
  local.tm_mon += months;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&local));
}

std::string StartedLine(system_clock::time_point when) {
  const std::time_t time = system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&time, &local);
  char text[64];
  std::strftime(text, sizeof text, "AdminLog started on %Y-%m-%d at %H:%M:%S\n", &local);
  return text;
}

class AdminLogTest : public ::testing::Test {
 protected:
  // The log reads this clock; it starts at the real time, so that a file
  // created now counts as created today.
  system_clock::time_point now_ = system_clock::now();
  AdminLog log_{[this] { return now_; }};
  TempDir dir_;
  std::string path_ = dir_.File("vorn_server.ADM").string();
};

TEST_F(AdminLogTest, ANewLogStartsWithTheBannerAndTheStartTime) {
  ASSERT_TRUE(log_.Open(path_));
  EXPECT_TRUE(log_.IsOpen());
  log_.Close();
  EXPECT_FALSE(log_.IsOpen());
  EXPECT_EQ(TempDir::Read(path_), kStartBanner + StartedLine(now_));
}

TEST_F(AdminLogTest, LinesCarryTheTimeAndEndInOneLineFeed) {
  ASSERT_TRUE(log_.Open(path_));
  const std::string before = TempDir::Read(path_);
  now_ = LocalTimeOfDay(9, 5, 7);
  log_.WriteLine("Player #1 Kim connected");
  log_.WriteLine(std::string(1500, 'x'));
  log_.Close();
  EXPECT_EQ(TempDir::Read(path_), before + "09:05:07 | Player #1 Kim connected\n" + "09:05:07 | " +
                                      std::string(1023, 'x') + "\n");
}

TEST_F(AdminLogTest, ControlCharactersCannotForgeALine) {
  ASSERT_TRUE(log_.Open(path_));
  now_ = LocalTimeOfDay(10, 0, 0);
  log_.WriteLine("Chat: hi\r\n10:00:00 | Player #2 was kicked\tby\x1b[0m admin\x7f");
  log_.Close();
  const std::string text = TempDir::Read(path_);
  const std::string lastLine = text.substr(text.rfind("\n", text.size() - 2) + 1);
  EXPECT_EQ(lastLine, "10:00:00 | Chat: hi  10:00:00 | Player #2 was kicked by [0m admin \n");
}

TEST_F(AdminLogTest, LinesOfManyThreadsStayWhole) {
  ASSERT_TRUE(log_.Open(path_));
  const std::string header = TempDir::Read(path_);
  {
    std::vector<platform::Thread> writers;
    for (int t = 0; t < 4; ++t) {
      writers.emplace_back("Writer", [this, t] {
        for (int i = 0; i < 200; ++i) log_.WriteLine(std::string(100, static_cast<char>('a' + t)));
      });
    }
  }
  log_.Close();
  const std::string text = TempDir::Read(path_).substr(header.size());
  size_t lines = 0;
  for (size_t start = 0; start < text.size(); ++lines) {
    const size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(start, end - start);
    ASSERT_EQ(line.size(), 11u + 100u) << line;
    EXPECT_EQ(line.substr(11), std::string(100, line[11])) << line;
    start = end + 1;
  }
  EXPECT_EQ(lines, 800u);
}

struct RolloverCase {
  const char* name;
  int days;
  int months;
  bool rollsOver;
};

void PrintTo(const RolloverCase& c, std::ostream* out) {
  *out << c.name;
}

class AdminLogRollover : public AdminLogTest, public ::testing::WithParamInterface<RolloverCase> {};

TEST_P(AdminLogRollover, AFileFromAnotherDateIsMovedAsideWithTheEndBanner) {
  ASSERT_TRUE(log_.Open(path_));
  log_.WriteLine("yesterday's line");
  log_.Close();
  const std::string first = TempDir::Read(path_);

  now_ = LocalTimeOfDay(12, 30, 15, GetParam().days, GetParam().months) +
         std::chrono::milliseconds(42);
  ASSERT_TRUE(log_.Open(path_));
  log_.Close();

  const std::string aside = TimeStampedPath(path_, now_);
  if (GetParam().rollsOver) {
    EXPECT_EQ(TempDir::Read(aside), first + kEndBanner);
    EXPECT_EQ(TempDir::Read(path_), kStartBanner + StartedLine(now_));
  } else {
    EXPECT_FALSE(std::filesystem::exists(aside));
    EXPECT_EQ(TempDir::Read(path_), first + kStartBanner + StartedLine(now_));
  }
}

INSTANTIATE_TEST_SUITE_P(Dates, AdminLogRollover,
                         ::testing::Values(RolloverCase{"SameDay", 0, 0, false},
                                           RolloverCase{"NextDay", 1, 0, true},
                                           RolloverCase{"SameDayOfTheNextMonth", 0, 1, true},
                                           RolloverCase{"SameDayOfTheNextYear", 0, 12, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdminLogTest, AReopeningNeverRollsOver) {
  ASSERT_TRUE(log_.Open(path_));
  log_.Close();
  now_ += std::chrono::hours(24 * 3);
  ASSERT_TRUE(log_.Open(path_, true));
  log_.Close();
  EXPECT_FALSE(std::filesystem::exists(TimeStampedPath(path_, now_)));
}

TEST_F(AdminLogTest, WhenTheOldFileCannotBeMovedTheLogGoesOnInItAndSaysSo) {
  ASSERT_TRUE(log_.Open(path_));
  log_.Close();
  const std::string first = TempDir::Read(path_);
  now_ = LocalTimeOfDay(8, 0, 0, 1);
  const std::string aside = TimeStampedPath(path_, now_);
  dir_.Write(std::filesystem::path(aside).filename().string(), "in the way");

  RecordingFrameFunctions recorder;
  SetLogsSilenced(false);
  const bool opened = log_.Open(path_);
  SetLogsSilenced(true);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(log_.IsOpen());
  log_.WriteLine("still logged");
  log_.Close();

  EXPECT_EQ(TempDir::Read(aside), "in the way");
  EXPECT_EQ(TempDir::Read(path_),
            first + kEndBanner + kStartBanner + StartedLine(now_) + "08:00:00 | still logged\n");
  EXPECT_TRUE(recorder.Contains(Slot::LstF, path_));
}

// A full disk is told of in the report log and on the standard error,
// once per run of failures.
TEST_F(AdminLogTest, AFullDiskIsToldOfOnceInTheReportLogAndOnTheStandardError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  vorn::test::RecordingFrameFunctions frames;
  const bool silenced = LogsSilenced();
  SetLogsSilenced(false);
  const std::string line = "Error: cannot write the admin log /dev/full: No space left on device";
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(log_.Open("/dev/full", true));
  log_.WriteLine("kicked someone");
  log_.Flush();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), line + "\n");
  EXPECT_EQ(frames.Texts(vorn::test::Slot::LstF), std::vector<std::string>{line});
  SetLogsSilenced(silenced);
}

TEST_F(AdminLogTest, TheFileIsNotReadableByOthers) {
  ASSERT_TRUE(log_.Open(path_));
  struct stat status {};
  ASSERT_EQ(stat(path_.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0037, 0u) << std::oct << (status.st_mode & 0777);
}

TEST_F(AdminLogTest, AnUnopenableFileLeavesTheLogClosed) {
  EXPECT_FALSE(log_.Open(dir_.File("missing/server.ADM").string()));
  EXPECT_FALSE(log_.IsOpen());
  log_.WriteLine("dropped");
}

struct StampCase {
  const char* path;
  const char* aside;
};

void PrintTo(const StampCase& c, std::ostream* out) {
  *out << c.path;
}

class AdminLogTimeStampedPath : public ::testing::TestWithParam<StampCase> {};

TEST_P(AdminLogTimeStampedPath, AddsDateAndTimeBeforeTheExtension) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 9;
  local.tm_min = 4;
  local.tm_sec = 3;
  local.tm_isdst = -1;
  const auto when = system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(7);
  EXPECT_EQ(TimeStampedPath(GetParam().path, when), GetParam().aside);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AdminLogTimeStampedPath,
    ::testing::Values(StampCase{"/srv/vorn_server.ADM",
                                "/srv/vorn_server_2026_03_05_090403007.ADM"},
                      StampCase{"/srv/vorn_server", "/srv/vorn_server_2026_03_05_090403007"},
                      StampCase{"/srv/logs.d/server", "/srv/logs.d/server_2026_03_05_090403007"}));

class ProcessAdminLog : public ::testing::Test {
 protected:
  void SetUp() override { SetUserDataFolder(dir_.Path().string()); }
  void TearDown() override {
    AdminLogClose();
    SetAdminLogEnabled(false);
    SetUserDataFolder("");
  }
  std::string AdminPath() const {
    const std::string executable = platform::ExecutablePath();
    std::string name = executable.substr(executable.rfind('/') + 1);
    return dir_.File(name.substr(0, name.find('.')) + ".ADM").string();
  }
  TempDir dir_;
};

TEST_F(ProcessAdminLog, WithoutTheSwitchNoFileIsMadeAndLinesAreDropped) {
  SetAdminLogEnabled(false);
  EXPECT_FALSE(OpenAdminLogFile());
  EXPECT_FALSE(AdminLogIsOpen());
  AdminLogF("Player %d connected", 1);
  AdminLogFlush();
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path()));
}

TEST_F(ProcessAdminLog, WithTheSwitchTheLogLivesBesideTheReportFile) {
  SetAdminLogEnabled(true);
  ASSERT_TRUE(OpenAdminLogFile());
  AdminLogF("Player #%d %s connected", 3, "Kim");
  AdminLogClose();
  EXPECT_FALSE(AdminLogIsOpen());
  const std::string text = TempDir::Read(AdminPath());
  EXPECT_EQ(text.rfind(kStartBanner + "AdminLog started on ", 0), 0u) << text;
  EXPECT_NE(text.find(" | Player #3 Kim connected\n"), std::string::npos) << text;
}

}  // namespace
