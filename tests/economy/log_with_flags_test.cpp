/*
 * Checks where LogWithFlags sends a line and how long it may get. SetUp installs a recording
 * report log and a pipe as console, and TearDown puts the former ones back, because both settings
 * are global. The console text can be read once per test, after all logging, since reading closes
 * the write end.
 */
#include "economy/log_with_flags.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/console.h"

namespace {

class RecordingReport : public AppFrameFunctions {
 public:
  void LstF(const char* format, va_list args) override {
    // Larger than the 3000 characters of the longest test line, so a cut seen in lines was not
    // made here.
    char line[4096];
    std::vsnprintf(line, sizeof line, format, args);
    lines.emplace_back(line);
  }
  std::vector<std::string> lines;
};

// The report log through the installed frame functions, the console through
// a pipe in place of the standard output.
class LogWithFlagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousFunctions_ = InstallFrameFunctions(&report_);
    wasSilenced_ = LogsSilenced();
    ASSERT_EQ(pipe(pipe_), 0);
    previousConsole_ = SetConsoleOutput(pipe_[1]);
  }
  void TearDown() override {
    // The console goes back first, so that nothing is written to a pipe that is already closed.
    SetConsoleOutput(previousConsole_);
    InstallFrameFunctions(previousFunctions_);
    SetLogsSilenced(wasSilenced_);
    close(pipe_[0]);
    close(pipe_[1]);
  }
  std::string ConsoleText() {
    // read returns 0 only when no write end is open; without this close the loop below would block
    // for ever.
    close(pipe_[1]);
    // TearDown closes pipe_[1] too, so the member needs a live descriptor again.
    pipe_[1] = dup(previousConsole_);
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(pipe_[0], chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
    return text;
  }

  RecordingReport report_;
  AppFrameFunctions* previousFunctions_ = nullptr;
  bool wasSilenced_ = false;
  int pipe_[2] = {-1, -1};
  int previousConsole_ = -1;
};

TEST_F(LogWithFlagsTest, FlagsChooseTheReportLogAndTheConsole) {
  struct Case {
    int flags;
    bool reported;
    bool onConsole;
  };
  const Case cases[] = {{0, false, false}, {4, true, false}, {1, true, true}, {3, true, true}};
  std::string expectedConsole;
  for (const Case& c : cases) {
    const std::string text = "economy line " + std::to_string(c.flags);
    report_.lines.clear();
    LogWithFlags(c.flags, "economy line %d", c.flags);
    EXPECT_EQ(report_.lines, c.reported ? std::vector<std::string>{text}
                                         : std::vector<std::string>{})
        << c.flags;
    if (c.onConsole) expectedConsole += text + "|";
  }
  std::string console = ConsoleText();
  // Each console line carries a time stamp; only the texts and their order matter.
  std::string texts;
  for (size_t at = console.find("economy line"); at != std::string::npos;
       at = console.find("economy line", at + 1)) {
    texts += console.substr(at, console.find('\n', at) - at) + "|";
  }
  EXPECT_EQ(texts, expectedConsole);
}

TEST_F(LogWithFlagsTest, LongLinesAreCutAndSilencedLogsStillGetTheLine) {
  SetLogsSilenced(true);
  const std::string longText(3000, 'x');
  // The result is the length that was kept, not the 3000 characters asked for.
  EXPECT_EQ(LogWithFlags(4, "%s", longText.c_str()), kMaxEconomyLogLine);
  ASSERT_EQ(report_.lines.size(), 1u);
  EXPECT_EQ(report_.lines[0], std::string(kMaxEconomyLogLine, 'x'));
  // The line was recorded although both queries still report silence.
  EXPECT_TRUE(LogsSilenced());
  EXPECT_TRUE(ReportLinesSilenced());
}

}  // namespace
