/*
 * Checks the report log from its first header line to a crash, using ReportFile objects on
 * temporary files. Text passes through length limits and, when gathering is on, a store that is
 * written out at the end of a pass or earlier when something forces it; the tests read the file
 * between steps to see what has arrived. Setting a path trims an oversized old file, and opening
 * it writes the header once for each ReportFile object. Later groups cover the crash descriptor,
 * which takes over gathered lines, and the choice of folder and name for the process's own log.
 * That last part uses process-wide state, so those tests put it back.
 */
#include "app/report_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "app/user_folders.h"
#include "core/clock.h"
#include "platform/debug_output.h"
#include "platform/process.h"
#include "tests/app/scoped_environment.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::ScopedEnvironment;
using vorn::test::Slot;
using vorn::test::TempDir;

// 2 MiB, 2 * 1024 * 1024 bytes: the size above which an old report is trimmed.
constexpr size_t kTwoMiB = 2'097'152;
const std::string kRule(69, '=');

// Lines of the text split at "\r\n"; a bare line feed fails the test.
std::vector<std::string> CrLfLines(const std::string& text) {
  // A text that does not end in a line end fails as well, and its unfinished rest is left out of
  // the result.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "text does not end in CR LF: " << text.substr(start);
      break;
    }
    lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(lines.back().find('\n'), std::string::npos) << "bare line feed in: " << lines.back();
    // Steps over both characters of the line end.
    start = end + 2;
  }
  return lines;
}

// Moves on by one character after each match, so overlapping matches count too.
size_t Count(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

// Formats a time as the report header does, in local time, so the expected text holds in whatever
// time zone the tests run.
std::string LocalStamp(int64_t calendarTime) {
  std::tm local{};
  EXPECT_TRUE(LocalTime(calendarTime, local));
  char text[64];
  // tm counts years from 1900 and months from 0, so both are corrected here.
  std::snprintf(text, sizeof text, "%4d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// Numbered lines, cut to exactly `size` bytes.
std::string NumberedLines(size_t size) {
  std::string text;
  text.reserve(size);
  for (int n = 0; text.size() < size; ++n)
    text += "line " + std::to_string(n) + " of the old report\n";
  // The loop overshoots by up to one line; the cut gives the exact size and may leave the last
  // line incomplete.
  text.resize(size);
  return text;
}

class ReportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Swallows the debug output for the length of the test. The sink that was there before is
    // restored in TearDown, even if a test has installed one of its own in between.
    previousSink_ = platform::SetDebugOutputSink([](std::string_view) {});
  }
  void TearDown() override { platform::SetDebugOutputSink(previousSink_); }

  ReportHeaderFacts Facts(const std::string& commandLine) const {
    return {executable_.string(), commandLine, "0.62", 142963};
  }

  // Must stay ahead of executable_ and path_, whose initialisers use it.
  TempDir dir_;
  std::filesystem::path executable_ = dir_.Write("bin/vorn_server", "binary");
  std::string path_ = dir_.File("vorn_server.RPT").string();
  platform::DebugOutputSink previousSink_ = nullptr;
};

// Opening and header both happen on the first line written; the test makes no call to Open. The
// password in the command line is replaced by asterisks, while the options around it stay
// readable.
TEST_F(ReportFileTest, HeaderIsWrittenLineByLineWithAMaskedCommandLine) {
  const int64_t built = 1'772'701'443;  // a fixed modification time of the executable
  // Access and modification time both get the fixed value, so the header's executable time can be
  // predicted exactly.
  const timespec times[2] = {{built, 0}, {built, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, executable_.c_str(), times, 0), 0);

  ReportFile report;
  report.SetHeaderFacts(Facts("vorn_server -port=2302 -password=secret -name x"));
  report.SetPath(path_);
  ASSERT_TRUE(report.WriteReportLine("first line"));

  const std::vector<std::string> lines = CrLfLines(TempDir::Read(path_));
  // Ten header lines, two of them blank at the top to set the run apart from an earlier one, and
  // then the line written above.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], kRule);
  EXPECT_EQ(lines[3], "== " + executable_.string());
  EXPECT_EQ(lines[4], "== vorn_server -port=2302 -password=****** -name x");
  EXPECT_EQ(lines[5], kRule);
  EXPECT_EQ(lines[6], "Exe timestamp: " + LocalStamp(built));
  EXPECT_EQ(lines[7].substr(0, 15), "Current time:  ");
  // The current time differs from run to run, so its length is compared with that of a sample.
  EXPECT_EQ(lines[7].size(), std::string("Current time:  2026/03/05 09:04:03").size());
  EXPECT_EQ(lines[8], "");
  EXPECT_EQ(lines[9], "Version 0.62.142963");
  EXPECT_EQ(lines[10], "first line");
}

// A missing executable costs the header one line; the rest is still written.
TEST_F(ReportFileTest, HeaderLeavesOutTheExecutableTimeWhenItCannotBeRead) {
  ReportFile report;
  ReportHeaderFacts facts = Facts("vorn_server");
  facts.executablePath = dir_.File("missing").string();
  report.SetHeaderFacts(facts);
  report.SetPath(path_);
  ASSERT_TRUE(report.Open());
  const std::string text = TempDir::Read(path_);
  EXPECT_EQ(text.find("Exe timestamp"), std::string::npos);
  EXPECT_NE(text.find("Current time:  "), std::string::npos);
}

TEST_F(ReportFileTest, TheProgramReportsItsOwnVersion) {
  const ReportHeaderFacts facts = ProcessReportHeaderFacts();
  EXPECT_EQ(facts.versionText, "0.62");
  EXPECT_EQ(facts.buildNumber, 142963);
  EXPECT_EQ(facts.executablePath, platform::ExecutablePath());
}

// The object remembers that its header is written: closing and setting the path again do not bring
// a second one. A new ReportFile on the same path stands for the next start, adds its own header
// and appends to the old text.
TEST_F(ReportFileTest, OneHeaderPerProcessAndANewOneForTheNextStart) {
  {
    ReportFile report;
    report.SetHeaderFacts(Facts("vorn_server"));
    report.SetPath(path_);
    report.WriteReportLine("before close");
    report.Close();
    report.WriteReportLine("after reopen");
    report.SetPath(path_);
    report.WriteReportLine("after path change");
  }
  std::string text = TempDir::Read(path_);
  EXPECT_EQ(Count(text, "Version 0.62.142963"), 1u);
  EXPECT_LT(text.find("before close"), text.find("after reopen"));
  EXPECT_LT(text.find("after reopen"), text.find("after path change"));

  ReportFile nextStart;
  nextStart.SetHeaderFacts(Facts("vorn_server"));
  nextStart.SetPath(path_);
  nextStart.WriteReportLine("second run");
  text = TempDir::Read(path_);
  EXPECT_EQ(Count(text, "Version 0.62.142963"), 2u);
  EXPECT_LT(text.find("after path change"), text.find("second run"));
}

// Start-up points the report at the default folder and, with "profiles",
// moves it before the first line: the header belongs with the lines, and
// the first folder gets no file at all.
TEST_F(ReportFileTest, KeptForCrashesTheHeaderFollowsAPathChangeBeforeTheFirstLine) {
  ReportFile report;
  report.SetHeaderFacts(Facts("vorn_server -profiles=p"));
  report.KeepOpenForCrashReports();
  const std::string first = dir_.File("default.RPT").string();
  report.SetPath(first);
  report.SetPath(path_);
  ASSERT_TRUE(report.WriteReportLine("first line"));
  EXPECT_FALSE(std::filesystem::exists(first));
  const std::string text = TempDir::Read(path_);
  EXPECT_EQ(Count(text, "Version 0.62.142963"), 1u);
  EXPECT_LT(text.find("Version 0.62.142963"), text.find("first line"));
  // A crash report goes to the same file.
  const int descriptor = report.CrashDescriptor();
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(::write(descriptor, "crash\n", 6), 6);
  EXPECT_NE(TempDir::Read(path_).find("crash"), std::string::npos);
}

// A hundred writes raise the counter to 100 without a flush; the next one flushes and sets it back
// to 0. Write counts in the same way as WriteReportLine.
TEST_F(ReportFileTest, FlushesOnThe101stWriteAfterAFlush) {
  ReportFile report;
  report.SetHeaderFacts(Facts("vorn_server"));
  report.SetPath(path_);
  ASSERT_TRUE(report.Open());
  EXPECT_EQ(report.WritesSinceFlush(), 0);  // the header ends with a flush
  for (int i = 0; i < 100; ++i) report.WriteReportLine("line");
  EXPECT_EQ(report.WritesSinceFlush(), 100);
  report.WriteReportLine("line 101");
  EXPECT_EQ(report.WritesSinceFlush(), 0);
  report.Write("%s", "counted too");
  EXPECT_EQ(report.WritesSinceFlush(), 1);
  report.Flush();
  EXPECT_EQ(report.WritesSinceFlush(), 0);
}

// A report line and a Write are each cut to 1023 characters, a WriteLine to 255 including its
// prefix. Line ends are added after the cut, so even a shortened line is properly ended.
TEST_F(ReportFileTest, LongTextsAreCutToTheirLimits) {
  ReportFile report;
  report.SetHeaderFacts(Facts("vorn_server"));
  report.SetPath(path_);
  const std::string longText(2000, 'x');
  ASSERT_TRUE(report.WriteReportLine(longText));
  // The bar would be character 2001, so it falls to the cut. The return value is the length after
  // the cut.
  EXPECT_EQ(report.Write("%s|", longText.c_str()), 1023);
  ASSERT_TRUE(report.WriteLine("ErrorMessage: %s", longText.c_str()));

  const std::string text = TempDir::Read(path_);
  // The text from Write has no line end, so a run of 1023 between two line ends can only be the
  // report line.
  EXPECT_NE(text.find("\r\n" + std::string(1023, 'x') + "\r\n"), std::string::npos);
  EXPECT_EQ(text.find(std::string(1024, 'x')), std::string::npos);
  EXPECT_EQ(text.find('|'), std::string::npos);
  // "ErrorMessage: " takes 14 of the 255 characters and leaves 241 for the text.
  EXPECT_NE(text.find("ErrorMessage: " + std::string(255 - 14, 'x') + "\r\n"), std::string::npos);
}

// A global, because the sink below captures nothing and needs somewhere to collect its text.
std::string gDebugText;

TEST_F(ReportFileTest, PrintAlsoReachesTheDebuggerWithOneLineFeed) {
  platform::SetDebugOutputSink([](std::string_view text) { gDebugText += text; });
  ReportFile report;
  report.SetHeaderFacts(Facts("vorn_server"));
  report.SetPath(path_);
  gDebugText.clear();
  // Print does not open the file: while it is closed, the text reaches the debugger alone and the
  // result is 0.
  EXPECT_EQ(report.Print("not open %d\r\n\r\n", 1), 0);
  EXPECT_EQ(gDebugText, "not open 1\n");
  ASSERT_TRUE(report.Open());
  gDebugText.clear();
  // 12 counts "crash line" with its CR LF, as written to the file; the debugger gets the same text
  // with a single line feed.
  EXPECT_EQ(report.Print("crash %s\r\n", "line"), 12);
  EXPECT_EQ(gDebugText, "crash line\n");
  EXPECT_NE(TempDir::Read(path_).find("crash line\r\n"), std::string::npos);
  EXPECT_EQ(TempDir::Read(path_).find("not open"), std::string::npos);
}

TEST_F(ReportFileTest, AFileThatCannotBeOpenedDropsWritesAndIsRetried) {
  ReportFile report;
  report.SetHeaderFacts(Facts("vorn_server"));
  const std::string path = dir_.File("later/vorn_server.RPT").string();
  // The folder "later" does not exist yet, so opening fails.
  report.SetPath(path);
  EXPECT_FALSE(report.WriteReportLine("dropped"));
  std::filesystem::create_directory(dir_.File("later"));
  // The next write tries to open the file again by itself. The earlier line was dropped and not
  // kept for later.
  EXPECT_TRUE(report.WriteReportLine("kept"));
  const std::string text = TempDir::Read(path);
  EXPECT_EQ(text.find("dropped"), std::string::npos);
  EXPECT_NE(text.find("kept"), std::string::npos);
}

// A disk that takes no more (here /dev/full) is told of on the standard
// error, where the operator sees it, since the report log itself cannot
// say so; once per run of failures, not at every line.
TEST_F(ReportFileTest, AFullDiskIsToldOfOnTheStandardErrorOnce) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ReportFile report;
  report.SetHeaderFacts(Facts("vorn_server"));
  // Opening this device works, but writes to it fail for lack of space, so the failure arises
  // while writing.
  report.SetPath("/dev/full");
  ::testing::internal::CaptureStderr();
  report.WriteReportLine("first");
  report.WriteReportLine("second");
  report.Flush();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  // Two lines and a flush all meet the full device, and together they give a single message.
  EXPECT_EQ(errors, "Error: cannot write the report log /dev/full: No space left on device\n");
}

// While lines gather between loop passes, the file on disk holds none of
// them until the pass ends (or the file is flushed, closed or moved, or
// gathering stops), and then all of them in the order written.
struct GatheredWriteOut {
  const char* name;
  // Takes the optional and not the report itself, so that one of the ways can destroy it.
  // otherPath is used by the path change.
  std::function<void(std::optional<ReportFile>&, const std::string& otherPath)> writeOut;
};

class ReportFileGathering : public ::testing::TestWithParam<GatheredWriteOut> {
 protected:
  TempDir dir_;
  std::string path_ = dir_.File("vorn_server.RPT").string();
};

// Runs once for each way of writing out. Gathering starts after Open, so the header is already in
// the file and does not mix with the lines under test.
TEST_P(ReportFileGathering, GatheredLinesReachTheFileWholeAndInOrder) {
  std::optional<ReportFile> kept;
  kept.emplace();
  ReportFile& report = *kept;
  report.SetPath(path_);
  ASSERT_TRUE(report.Open());
  report.GatherLinesBetweenPasses(true);
  ASSERT_TRUE(report.WriteReportLine("first gathered"));
  report.Write("%s\r\n", "second gathered");
  // Neither the report line nor the formatted text may be on disk yet.
  EXPECT_EQ(TempDir::Read(path_).find("gathered"), std::string::npos);

  GetParam().writeOut(kept, dir_.File("moved.RPT").string());
  // Reads the first path even after a path change: gathered lines belong to the file that was
  // current when they were written.
  const std::string text = TempDir::Read(path_);
  const size_t first = text.find("first gathered\r\n");
  ASSERT_NE(first, std::string::npos) << text;
  // "first gathered" and its line end make 16 bytes, so the second line follows with nothing
  // between.
  EXPECT_EQ(text.find("second gathered\r\n"), first + 16) << text;
  EXPECT_EQ(Count(text, "gathered"), 2u) << text;
}

INSTANTIATE_TEST_SUITE_P(
    WriteOuts, ReportFileGathering,
    ::testing::Values(
        GatheredWriteOut{"PassEnd", [](auto& r, const std::string&) { r->EndPass(); }},
        GatheredWriteOut{"Flush", [](auto& r, const std::string&) { r->Flush(); }},
        GatheredWriteOut{"Close", [](auto& r, const std::string&) { r->Close(); }},
        GatheredWriteOut{"PathChange",
                         [](auto& r, const std::string& other) { r->SetPath(other); }},
        GatheredWriteOut{"GatheringStops",
                         [](auto& r, const std::string&) { r->GatherLinesBetweenPasses(false); }},
        GatheredWriteOut{"Destruction", [](auto& r, const std::string&) { r.reset(); }}),
    [](const ::testing::TestParamInfo<GatheredWriteOut>& info) { return info.param.name; });

TEST(ReportFileGatheringStore, AFullStoreIsWrittenOutEarlyWithoutSplittingALine) {
  TempDir dir;
  const std::string path = dir.File("vorn_server.RPT").string();
  ReportFile report;
  report.SetPath(path);
  ASSERT_TRUE(report.Open());
  report.GatherLinesBetweenPasses(true);
  // Measured and not assumed, so the arithmetic below does not depend on the header's text.
  const size_t headerSize = TempDir::Read(path).size();
  // Lines of 1000 bytes with their line end: the store fills up after 65.
  const std::string body(994, 'x');
  for (int n = 0; n < 200; ++n) report.WriteReportLine(std::to_string(1000 + n) + body);
  const std::string early = TempDir::Read(path);
  // Of the 200 lines' 200,000 bytes, at most one store's worth may still be held back.
  EXPECT_GE(early.size(), headerSize + 200 * 1000 - ReportFile::kGatherSize);
  EXPECT_EQ((early.size() - headerSize) % 1000, 0u) << "a line was split";

  report.EndPass();
  const std::vector<std::string> lines = CrLfLines(TempDir::Read(path).substr(headerSize));
  ASSERT_EQ(lines.size(), 200u);
  for (int n = 0; n < 200; ++n) EXPECT_EQ(lines[n], std::to_string(1000 + n) + body) << n;
}

// Lines from several threads, while another thread ends passes, each reach
// the file once and whole, and each thread's lines keep their order.
TEST(ReportFileGatheringThreads, LinesOfSeveralThreadsStayWholeAndOrdered) {
  TempDir dir;
  const std::string path = dir.File("vorn_server.RPT").string();
  ReportFile report;
  report.SetPath(path);
  ASSERT_TRUE(report.Open());
  const size_t headerSize = TempDir::Read(path).size();
  report.GatherLinesBetweenPasses(true);
  constexpr int kThreads = 4;
  constexpr int kLines = 3000;
  // Counts the writers still running; the thread that ends passes stops when it reaches zero.
  std::atomic<int> writing{kThreads};
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&report, &writing, t] {
      for (int n = 0; n < kLines; ++n) {
        // Between 0 and 49 dots follow the number, so lines differ in length and a piece lost from
        // the end of a line can be noticed.
        report.WriteReportLine("thread " + std::to_string(t) + " line " + std::to_string(n) +
                               std::string(static_cast<size_t>(n % 50), '.'));
      }
      writing.fetch_sub(1);
    });
  }
  std::thread passes([&report, &writing] {
    while (writing.load() > 0) report.EndPass();
  });
  for (std::thread& writer : writers) writer.join();
  passes.join();
  // Lines written after the other thread's last pass are still gathered and need this one to reach
  // the file.
  report.EndPass();

  const std::vector<std::string> lines = CrLfLines(TempDir::Read(path).substr(headerSize));
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
  // The number expected next from each thread. A lost, repeated or reordered line breaks the
  // sequence at once.
  std::vector<int> next(kThreads, 0);
  for (const std::string& line : lines) {
    int t = -1;
    int n = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &n), 2) << line;
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    EXPECT_EQ(n, next[t]) << line;
    // The trailing dots are what follows the last character that is not a dot; their number must
    // fit the line number.
    EXPECT_EQ(line.size() - line.find_last_not_of('.') - 1, static_cast<size_t>(n % 50)) << line;
    next[t] = n + 1;
  }
}

// The crash report takes the gathered lines onto its own descriptor; they are
// not written a second time, and what follows goes to the file at once.
TEST(ReportFileGatheringCrash, TheCrashReportWritesTheGatheredLinesOnce) {
  TempDir dir;
  const std::string path = dir.File("vorn_server.RPT").string();
  ReportFile report;
  report.SetPath(path);
  // Comes before Open, so the file is opened with a descriptor kept ready for the crash report.
  report.KeepOpenForCrashReports();
  ASSERT_TRUE(report.Open());
  report.GatherLinesBetweenPasses(true);
  report.WriteReportLine("before the crash");
  EXPECT_EQ(TempDir::Read(path).find("before the crash"), std::string::npos);

  const int descriptor = report.CrashDescriptor();
  ASSERT_GE(descriptor, 0);
  report.WriteGatheredForCrash(descriptor);
  EXPECT_NE(TempDir::Read(path).find("before the crash\r\n"), std::string::npos);
  // No pass ends after this line, yet it must already be in the file: handing over the gathered
  // lines also ends the gathering.
  report.WriteReportLine("after the crash");
  EXPECT_NE(TempDir::Read(path).find("before the crash\r\nafter the crash\r\n"),
            std::string::npos);
  report.EndPass();
  // A second hand-over and the pass before it find nothing left to write.
  report.WriteGatheredForCrash(descriptor);
  EXPECT_EQ(Count(TempDir::Read(path), "before the crash"), 1u);
}

struct TrimCase {
  const char* name;
  size_t size;
  // Where the line feed that starts the kept part sits, counted from the
  // start of the last 2 MiB; none when the first 64 KiB hold none.
  std::optional<size_t> lineFeedAt;
};

// Found by the test library through the type's namespace; it prints the case's name in place of
// the raw bytes.
void PrintTo(const TrimCase& c, std::ostream* out) {
  *out << c.name;
}

class ReportFileTrim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(ReportFileTrim, KeepsTheLast2MiBFromALineStart) {
  TempDir dir;
  const TrimCase& trim = GetParam();
  // Filled with one letter and holding at most one line feed, so there is just one place where the
  // kept part can start.
  std::string old(trim.size, 'a');
  // The start of the last 2 MiB, or 0 for a file that is no larger.
  const size_t windowStart = trim.size > kTwoMiB ? trim.size - kTwoMiB : 0;
  if (trim.lineFeedAt) old[windowStart + *trim.lineFeedAt] = '\n';
  const std::string path = dir.Write("server.RPT", old).string();

  EXPECT_TRUE(TrimReportFile(path));

  std::string expected = old;
  if (trim.size > kTwoMiB)
    expected = old.substr(windowStart + (trim.lineFeedAt ? *trim.lineFeedAt + 1 : 0));
  const std::string now = TempDir::Read(path);
  EXPECT_EQ(now.size(), expected.size());
  EXPECT_TRUE(now == expected);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// The sizes lie on both sides of the limit: exactly 2 MiB is left unchanged, and one byte more is
// trimmed. 65535 is the last position of the first 64 KiB, the furthest place where a line feed is
// still found.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ReportFileTrim,
    ::testing::Values(TrimCase{"Small", 1000, std::nullopt}, TrimCase{"Exactly2MiB", kTwoMiB, 10},
                      TrimCase{"OneByteMore", kTwoMiB + 1, 0},
                      TrimCase{"LineFeedInside", kTwoMiB + 777, 4321},
                      TrimCase{"NoLineFeedInFirstBlock", kTwoMiB + 5, std::nullopt},
                      TrimCase{"LineFeedLastInFirstBlock", kTwoMiB + 9, 65535}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReportFileTrimming, WithRealLinesTheKeptPartStartsAtALineStart) {
  TempDir dir;
  const std::string old = NumberedLines(3 * 1024 * 1024);
  const std::string path = dir.Write("server.RPT", old).string();
  ReportFile report;
  report.SetPath(path);  // trims
  const std::string now = TempDir::Read(path);
  ASSERT_LE(now.size(), kTwoMiB);
  // The lines are far shorter than 100 bytes, so skipping to the next line start costs less than
  // that.
  EXPECT_GT(now.size(), kTwoMiB - 100);
  // Finds a match at position 0 or none at all, so this tests what the text starts with.
  EXPECT_EQ(now.rfind("line ", 0), 0u);
  // The kept text is exactly the end of the old file, with nothing changed in it.
  EXPECT_EQ(old.substr(old.size() - now.size()), now);
}

TEST(ReportFileTrimming, AFailedTrimLeavesTheOldFile) {
  TempDir dir;
  const std::string old = NumberedLines(kTwoMiB + 1000);
  const std::string path = dir.Write("server.RPT", old).string();
  // The temporary file cannot be made where a folder stands.
  std::filesystem::create_directory(path + ".tmp");
  // The failure is reported by the result, and the folder in the way is not removed.
  EXPECT_FALSE(TrimReportFile(path));
  EXPECT_TRUE(TempDir::Read(path) == old);
  EXPECT_TRUE(std::filesystem::is_directory(path + ".tmp"));
}

// A leftover temporary file neither blocks the trim nor gets any of its text into the result.
TEST(ReportFileTrimming, AnOldTemporaryFileIsReplaced) {
  TempDir dir;
  const std::string path = dir.Write("server.RPT", NumberedLines(kTwoMiB + 1000)).string();
  dir.Write("server.RPT.tmp", "left over from a crash");
  EXPECT_TRUE(TrimReportFile(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  EXPECT_EQ(TempDir::Read(path).find("left over"), std::string::npos);
}

struct DefaultPathCase {
  const char* executable;
  const char* report;
};

void PrintTo(const DefaultPathCase& c, std::ostream* out) {
  *out << '[' << c.executable << ']';
}

class ReportDefaultPath : public ::testing::TestWithParam<DefaultPathCase> {};

TEST_P(ReportDefaultPath, ReplacesTheExtensionByRpt) {
  EXPECT_EQ(DefaultReportPath(GetParam().executable), GetParam().report);
}

// A dot counts as the start of an extension in the file name alone: the one in "vorn.d" is left as
// it is. An empty path stays empty and does not turn into a bare ".RPT".
INSTANTIATE_TEST_SUITE_P(
    Executables, ReportDefaultPath,
    ::testing::Values(DefaultPathCase{"/srv/vorn/vorn_server", "/srv/vorn/vorn_server.RPT"},
                      DefaultPathCase{"/srv/vorn/vorn_server.exe", "/srv/vorn/vorn_server.RPT"},
                      DefaultPathCase{"/srv/vorn.d/vorn_server", "/srv/vorn.d/vorn_server.RPT"},
                      DefaultPathCase{"", ""}));

class LogFileBase : public ::testing::Test {
 protected:
  // The user data folder is process-wide, so it is cleared for the tests that expect none to be
  // set.
  void TearDown() override { SetUserDataFolder(""); }

  // The executable's name up to its first dot, which the log's base path is expected to end in.
  static std::string ExecutableStem() {
    const std::string path = platform::ExecutablePath();
    std::string name = path.substr(path.rfind('/') + 1);
    return name.substr(0, name.find('.'));
  }

  TempDir dir_;
  ScopedEnvironment environment_;
};

TEST_F(LogFileBase, LivesInTheUserDataFolderGivenByTheProfilesOption) {
  // Given with a trailing slash, and the result must not contain two.
  SetUserDataFolder(dir_.File("profiles").string() + "/");
  EXPECT_EQ(LogFileBasePath(), dir_.File("profiles").string() + "/" + ExecutableStem());
}

TEST_F(LogFileBase, TheProcessReportFileMovesIntoTheUserDataFolder) {
  const std::string previous = TheReportFile().Path();
  SetUserDataFolder(dir_.File("profiles").string());
  ASSERT_TRUE(OpenReportLogFile());
  EXPECT_EQ(TheReportFile().Path(),
            dir_.File("profiles").string() + "/" + ExecutableStem() + ".RPT");
  // This is the report file of the whole test program, so its own path is set again.
  TheReportFile().SetPath(previous);
}

// With no user data folder set, the path lies below XDG_DATA_HOME. Asking for the path already
// creates the product folder, before any file is opened.
TEST_F(LogFileBase, OtherwiseLivesInTheProductFolderOfTheUserDataHomeWhichIsCreated) {
  environment_.Set("XDG_DATA_HOME", dir_.File("data").string());
  EXPECT_EQ(LogFileBasePath(), dir_.File("data/Vorn").string() + "/" + ExecutableStem());
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("data/Vorn")));
}

TEST_F(LogFileBase, FallsBackToTheExecutableFolderAndSaysSo) {
  // A data folder below a plain file can never be created.
  environment_.Set("XDG_DATA_HOME", dir_.Write("plain", "x").string() + "/data");
  RecordingFrameFunctions recorder;
  // Lifted just around the call, so that the line about the fallback reaches the recorder.
  SetLogsSilenced(false);
  const std::string base = LogFileBasePath();
  SetLogsSilenced(true);
  EXPECT_EQ(base, platform::ExecutableFolder() + "/" + ExecutableStem());
  EXPECT_TRUE(recorder.Contains(Slot::LstF, platform::ExecutableFolder()))
      << "no line about the fallback";
}

}  // namespace
