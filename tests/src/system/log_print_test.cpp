/*
 * Sends log lines through LogPrint and checks which outputs receive them and in what form, then
 * tests how a single log file opens, truncates, appends and retries. The fixture owns the outputs,
 * but they take part only after a test installs them with SetEngineLogOutputs. Log files are
 * opened by their first write, so clocks, mounts and switches have to be set before it. A fixed
 * clock makes banners and time stamps exact enough to compare whole files.
 */
#include "src/system/log_print.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "src/system/engine_log.h"
#include "src/system/engine_log_outputs.h"
#include "src/system/file_system_posix.h"
#include "src/system/log_file.h"
#include "tests/src/system/support/fixed_log_clock.h"
#include "tests/src/system/support/profile_log_files.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace zrn {
namespace {

using test::FixedLogClock;

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;
using vorn::test::TempDir;

// Parentheses matter here: braces would build a string of two characters instead of 45 dashes.
const std::string kLogBannerDashes(45, '-');

// The debugger sink is a plain function without captures, so its lines are collected in a global
// that the fixture empties before each test.
std::vector<std::string> DebuggerLines;

void RecordDebuggerLine(const char* text, size_t length) {
  DebuggerLines.emplace_back(text, length);
}

class RecordingConsoleSink final : public ConsoleSink {
 public:
  void Write(const char* text, size_t lengthWithTerminator) override {
    lines.emplace_back(text, lengthWithTerminator - 1);
    EXPECT_EQ(text[lengthWithTerminator - 1], '\0');
  }
  std::vector<std::string> lines;
};

// A profile folder mounted in a file system, an engine with its own log
// files there, a fake console sink and a fake script debugger.
class LogPrintFixture : public ::testing::Test {
 protected:
  // The silenced state was already saved by a member initializer when this body runs, so forcing
  // it to false here loses nothing.
  LogPrintFixture() {
    SetLogsSilenced(false);
    outputs_.SetConsoleSink(&consoleSink_);
    outputs_.SetScriptLogCallback(
        [this](const ScriptLogEvent& event) { scriptEvents_.emplace_back(event.text); });
    DebuggerLines.clear();
  }

  // The installed outputs and sinks are global pointers, and the outputs point into this fixture.
  // They are detached before the members are destroyed, so no later log line can reach a dead
  // object.
  ~LogPrintFixture() override {
    SetEngineLogOutputs(nullptr);
    SetScriptDebuggerSink(nullptr);
    SetLogsSilenced(silenced_);
  }

  std::string Read(const char* name) const { return TempDir::Read(ProfileFile(name)); }
  std::filesystem::path ProfileFile(const char* name) const { return logs_.ProfileFile(name); }
  std::string Banner(const char* name) const {
    return kLogBannerDashes + "\nLog " + ProfileFile(name).string() +
           " started at 06.05. 07:08:09\n\n";
  }

  // Declaration order counts: this reads the old state before the constructor changes it, and
  // logs_ must exist before outputs_ takes its files.
  const bool silenced_ = LogsSilenced();
  test::ProfileLogFiles logs_;
  EngineLogOutputs outputs_{logs_.Files()};
  RecordingConsoleSink consoleSink_;
  std::vector<std::string> scriptEvents_;
  RecordingFrameFunctions report_;
};

// One call and the outputs expected to hear it. The flag script covers script.log, the script
// callback and the debugger together.
struct RouteCase {
  uint32_t level;
  uint32_t channel;
  bool report;
  bool console;
  bool error;
  bool script;
};

TEST_F(LogPrintFixture, RoutesEachLevelAndChannelToItsOutputs) {
  SetEngineLogOutputs(&outputs_);
  SetScriptDebuggerSink(&RecordDebuggerLine);
  // Levels 0 and 1 reach nothing, level 2 goes to the console, and 3 and 4 go to error.log. The
  // last row shows that the script outputs need the script channel alone: with the engine bit
  // added they stay quiet.
  const RouteCase cases[] = {
      {1, kLogChannelEngine, false, false, false, false},
      {0, kLogChannelEngine, false, false, false, false},
      {1, kLogChannelScript, false, false, false, false},
      {2, kLogChannelEngine, true, true, false, false},
      {3, kLogChannelEngine, true, false, true, false},
      {4, kLogChannelSerialize, true, false, true, false},
      {2, kLogChannelScript, true, true, false, true},
      {4, kLogChannelScript, true, false, true, true},
      {2, kLogChannelScript | kLogChannelEngine, true, true, false, false},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " channel " << c.channel);
    report_.Clear();
    consoleSink_.lines.clear();
    scriptEvents_.clear();
    DebuggerLines.clear();
    // The files live on through all the cases, so a route is recognised by growth and not by
    // content. A file that has not been created yet counts as empty.
    const std::string errorBefore =
        std::filesystem::exists(ProfileFile("error.log")) ? Read("error.log") : "";
    const std::string scriptBefore =
        std::filesystem::exists(ProfileFile("script.log")) ? Read("script.log") : "";

    LogPrint(c.level, c.channel, "line %d", 7);

    // The report log gets the text without a line end, while the console, the callback and the
    // debugger get it with one.
    EXPECT_EQ(report_.Texts(Slot::LstF),
              c.report ? std::vector<std::string>{"line 7"} : std::vector<std::string>{});
    EXPECT_EQ(consoleSink_.lines,
              c.console ? std::vector<std::string>{"line 7\n"} : std::vector<std::string>{});
    const std::string errorAfter =
        std::filesystem::exists(ProfileFile("error.log")) ? Read("error.log") : "";
    EXPECT_EQ(errorAfter.size() > errorBefore.size(), c.error);
    const std::string scriptAfter =
        std::filesystem::exists(ProfileFile("script.log")) ? Read("script.log") : "";
    EXPECT_EQ(scriptAfter.size() > scriptBefore.size(), c.script);
    EXPECT_EQ(scriptEvents_,
              c.script ? std::vector<std::string>{"line 7\n"} : std::vector<std::string>{});
    EXPECT_EQ(DebuggerLines,
              c.script ? std::vector<std::string>{"line 7\n"} : std::vector<std::string>{});
  }
}

TEST_F(LogPrintFixture, FileLinesCarryTheTimeOfDayAfterTheBanner) {
  // Two lines reach error.log but the banner stands there once. The first text lacks a line end
  // and gets one; the second brings its own and gets no other.
  SetEngineLogOutputs(&outputs_);
  LogPrint(kLogError, kLogChannelEngine, "first %s", "error");
  LogPrint(kLogWarning, kLogChannelScript, "a warning\n");
  EXPECT_EQ(Read("error.log"), Banner("error.log") +
                                   "07:08:09:0012first error\n"
                                   "07:08:09:0012a warning\n");
  EXPECT_EQ(Read("script.log"), Banner("script.log") + "07:08:09:0012a warning\n");
}

TEST_F(LogPrintFixture, ConsoleLogIsWrittenOnlyWhileItsSwitchIsOn) {
  SetEngineLogOutputs(&outputs_);
  for (int i = 0; i < 3; ++i) LogPrint(kLogInformation, kLogChannelEngine, "information %d", i);
  EXPECT_FALSE(std::filesystem::exists(ProfileFile("console.log")));
  EXPECT_EQ(consoleSink_.lines.size(), 3u);

  // Switching on does not replay the three earlier lines: the file starts with its banner and
  // holds just the line printed afterwards.
  outputs_.SetConsoleLogEnabled(true);
  LogPrint(kLogInformation, kLogChannelEngine, "now logged");
  EXPECT_EQ(Read("console.log"), Banner("console.log") + "07:08:09:0012now logged\n");
}

TEST_F(LogPrintFixture, WithoutAnEngineOnlyTheReportLogHearsIt) {
  // The fixture has built outputs_, but this test never installs it, so error.log must not appear.
  SetScriptDebuggerSink(&RecordDebuggerLine);
  report_.Clear();  // mounting the profile folder is reported too
  LogPrint(kLogError, kLogChannelScript, "lonely");
  EXPECT_EQ(report_.Texts(Slot::LstF), std::vector<std::string>{"lonely"});
  EXPECT_FALSE(std::filesystem::exists(ProfileFile("error.log")));
  // The debugger still hears script lines: it does not need an engine.
  EXPECT_EQ(DebuggerLines, std::vector<std::string>{"lonely\n"});
}

TEST_F(LogPrintFixture, LongTextsAreCutToTheBufferAndLongFormatsAreNotFormatted) {
  SetEngineLogOutputs(&outputs_);
  // The format is 20002 characters long. Its arguments match the specifiers, so formatting would
  // turn the start into "1x"; finding "%d%s" there proves that the text was copied raw.
  const std::string longFormat = "%d%s" + std::string(19998, 'f');
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  LogPrint(kLogInformation, kLogChannelEngine, longFormat.c_str(), 1, "x");
#pragma GCC diagnostic pop
  ASSERT_EQ(consoleSink_.lines.size(), 1u);
  // The copy stops at 16000 characters, here the 4 of the specifiers and 15996 times 'f', and the
  // line end is added after them.
  EXPECT_EQ(consoleSink_.lines[0], longFormat.substr(0, 16000) + "\n");

  const std::string longValue(20000, 'v');
  // Here the format is short and the value is long, so the cut happens while formatting. The line
  // end has to survive it and still fit within the capacity.
  LogPrint(kLogInformation, kLogChannelEngine, "%s", longValue.c_str());
  ASSERT_EQ(consoleSink_.lines.size(), 2u);
  EXPECT_LT(consoleSink_.lines[1].size(), kLogPrintCapacity);
  EXPECT_EQ(consoleSink_.lines[1].back(), '\n');

  // An empty result ends the call.
  LogPrint(kLogInformation, kLogChannelEngine, "%s", "");
  EXPECT_EQ(consoleSink_.lines.size(), 2u);
}

TEST_F(LogPrintFixture, EngineLogCallersReachLogPrint) {
  SetEngineLogOutputs(&outputs_);
  // EngineLog has to pass the level, the channel and the arguments on unchanged for this exact
  // line to appear.
  EngineLog(kLogWarning, kLogChannelFileSystem, "Can't add \"%s\"", "x");
  EXPECT_EQ(Read("error.log"), Banner("error.log") + "07:08:09:0012Can't add \"x\"\n");
}

TEST_F(LogPrintFixture, LinesOfEightThreadsNeverInterleave) {
  SetEngineLogOutputs(&outputs_);
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Each thread has its own letter and length, from 100 times 'a' to 359 times 'h', so a piece
      // of another thread's line would show in the comparison below.
      const std::string filler(100 + t * 37, static_cast<char>('a' + t));
      for (int i = 0; i < kLines; ++i) {
        LogPrint(kLogError, kLogChannelEngine, "thread %d line %d %s", t, i, filler.c_str());
      }
    });
  }
  // All writers must be finished before the file is read, or the count at the end could miss
  // lines.
  for (std::thread& thread : threads) thread.join();

  const std::string text = Read("error.log");
  ASSERT_EQ(text.compare(0, Banner("error.log").size(), Banner("error.log")), 0);
  // Pairs of thread and line number, since the order in which threads get to write is open. A lost
  // line leaves the set smaller than 8 * 200 = 1600.
  std::set<std::pair<int, int>> seen;
  size_t begin = Banner("error.log").size();
  while (begin < text.size()) {
    const size_t end = text.find('\n', begin);
    ASSERT_NE(end, std::string::npos);
    const std::string one = text.substr(begin, end - begin);
    int thread = -1;
    int index = -1;
    int consumed = 0;
    // The %n conversion is not counted in the result, hence 2 for the two numbers. It stores the
    // offset just behind the blank, where the filler starts.
    ASSERT_EQ(
        std::sscanf(one.c_str(), "07:08:09:0012thread %d line %d %n", &thread, &index, &consumed),
        2)
        << one.substr(0, 80);
    // The number is checked first because the expected filler is computed from it.
    ASSERT_TRUE(thread >= 0 && thread < kThreads) << one.substr(0, 80);
    // The rest of the line is this thread's filler, whole and unmixed.
    EXPECT_EQ(one.substr(static_cast<size_t>(consumed)),
              std::string(100 + thread * 37, static_cast<char>('a' + thread)));
    seen.emplace(thread, index);
    begin = end + 1;
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

// ------------------------------------------------------------ log files --

TEST(LogFileOpening, TruncatesOrAppendsByItsFlag) {
  // Both files start with old text, so the flag alone decides whether it is still there after the
  // first write.
  TempDir temp;
  temp.Write("profile/filesystem.log", "an older run\n");
  temp.Write("profile/kept.log", "an older run\n");
  IFileSystemPosix fileSystem(false);
  ASSERT_TRUE(fileSystem.AddPath((temp.Path() / "profile").c_str(), 1, "profile", 1900, 0));
  FixedLogClock clock;
  LogFile truncated("filesystem.log", kLogFileTruncate);
  LogFile appended("kept.log", kLogFileAppend);
  for (LogFile* log : {&truncated, &appended}) {
    // The first write puts the banner with its date into the file, so the clock has to be in place
    // before it.
    log->SetClock(&clock);
    log->Write("new\n");
  }
  const auto banner = [&](const char* name) {
    return kLogBannerDashes + "\nLog " + (temp.Path() / "profile" / name).string() +
           " started at 06.05. 07:08:09\n\n";
  };
  EXPECT_EQ(TempDir::Read(temp.Path() / "profile/filesystem.log"),
            banner("filesystem.log") + "new\n");
  EXPECT_EQ(TempDir::Read(temp.Path() / "profile/kept.log"),
            "an older run\n" + banner("kept.log") + "new\n");
  EXPECT_EQ(truncated.Name(), (temp.Path() / "profile/filesystem.log").string());
}

TEST(LogFileOpening, BeforeAnyFileSystemTheFirstWriteIsLostAndTheNextAppendsToThePlainName) {
  // A file system left behind by another test would let the first write succeed and make this case
  // meaningless.
  ASSERT_EQ(GetEngineFileSystem(), nullptr);
  TempDir temp;
  const std::string path = (temp.Path() / "early.log").string();
  LogFile log(path, kLogFileTruncate);
  log.Write("lost\n");
  EXPECT_FALSE(log.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(path));
  // Only the first write looks for a file system. This one opens the name as given and adds no
  // banner, so the file holds exactly one line.
  log.Write("kept\n");
  EXPECT_EQ(TempDir::Read(path), "kept\n");
}

TEST(LogFileOpening, AProfileThatCannotBeResolvedKeepsTheLogClosedForGood) {
  // With a file system present but no profile to resolve against, the second write does not fall
  // back to the plain name as it does without a file system.
  IFileSystemPosix fileSystem(false);  // no profile mount
  LogFile log("orphan.log", kLogFileTruncate);
  log.Write("one\n");
  log.Write("two\n");
  EXPECT_FALSE(log.IsOpen());
  EXPECT_EQ(log.Name(), "");
}

TEST(LogFileOpening, AFileThatCannotBeOpenedSwallowsWritesAndEachLaterWriteRetries) {
  TempDir temp;
  std::filesystem::create_directories(temp.Path() / "profile");
  IFileSystemPosix fileSystem(false);
  ASSERT_TRUE(fileSystem.AddPath((temp.Path() / "profile").c_str(), 1, "profile", 1900, 0));
  // The folder "later" does not exist yet, so opening fails until it is created below.
  LogFile log("later/retry.log", kLogFileTruncate);
  log.Write("swallowed\n");
  log.Write("swallowed too\n");
  EXPECT_FALSE(log.IsOpen());
  std::filesystem::create_directories(temp.Path() / "profile/later");
  log.Write("arrives\n");
  EXPECT_TRUE(log.IsOpen());
  // Neither the swallowed lines nor a banner are made up for once the file opens.
  EXPECT_EQ(TempDir::Read(temp.Path() / "profile/later/retry.log"), "arrives\n");
}

TEST(LogFileOpening, PrintfCutsLinesToItsBuffer) {
  TempDir temp;
  const std::string path = (temp.Path() / "cut.log").string();
  LogFile log(path, 0);
  log.Write("");  // the first opening fails without a file system
  const std::string longText(3000, 'c');
  log.Printf("%s", longText.c_str());
  // One byte of the buffer is kept for the closing null.
  EXPECT_EQ(TempDir::Read(path), longText.substr(0, LogFile::kLineCapacity - 1));
}

}  // namespace
}  // namespace zrn
