#include "app/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <thread>

#include "app/app_flags.h"
#include "platform/stop_signals.h"
#include "tests/app/app_test_links.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::RecordingApp;
using vorn::test::TempDir;

// Console lines go to a file for the test's lifetime.
class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest()
      : file_(dir_.File("console.txt")),
        descriptor_(::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600)),
        previous_(SetConsoleOutput(descriptor_)) {
    ResetAppFlags();
  }
  ~ConsoleTest() override {
    SetConsoleOutput(previous_);
    ::close(descriptor_);
    ResetAppFlags();
  }

  std::vector<std::string> Lines() const {
    std::istringstream in(TempDir::Read(file_));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  TempDir dir_;
  std::filesystem::path file_;
  int descriptor_;
  int previous_;
};

// Whether the line starts with the time stamp "hh:mm:ss " (hour padded with
// a blank); the rest of the line goes to *text.
bool SplitTimeStamp(const std::string& line, std::string* text) {
  if (line.size() < 9) return false;
  const auto digit = [&](size_t i) { return line[i] >= '0' && line[i] <= '9'; };
  const bool hour = (line[0] == ' ' || digit(0)) && digit(1);
  const bool rest = line[2] == ':' && digit(3) && digit(4) && line[5] == ':' && digit(6) && digit(7) && line[8] == ' ';
  if (!hour || !rest) return false;
  if (text != nullptr) *text = line.substr(9);
  return true;
}

TEST_F(ConsoleTest, EveryLineStartsWithTheLocalTime) {
  EXPECT_EQ(ConsolePrintF("Player %s connected (id=%d)", "Ann", 20), 0);
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  std::string text;
  ASSERT_TRUE(SplitTimeStamp(lines[0], &text)) << lines[0];
  EXPECT_EQ(text, "Player Ann connected (id=20)");
}

TEST_F(ConsoleTest, AnOverlongMessageIsCutSoThatTheLineFits) {
  ConsolePrintF("%s", std::string(600, 'x').c_str());
  const std::string written = TempDir::Read(file_);
  EXPECT_EQ(written.size(), 511u);
  EXPECT_EQ(written.back(), '\n');
  EXPECT_EQ(written.substr(9, 10), std::string(10, 'x'));
}

// Many threads at once: every line arrives whole, none is dropped (the old
// pool dropped the 65th line within 500 ms).
TEST_F(ConsoleTest, LinesOfConcurrentThreadsArriveWholeAndNoneIsDropped) {
  constexpr int kThreads = 8;
  constexpr int kLinesEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLinesEach; ++i) ConsolePrintF("thread %d line %d %s", t, i, std::string(100, 'a' + t).c_str());
    });
  }
  for (std::thread& thread : threads) thread.join();

  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesEach));
  std::vector<int> nextLine(kThreads, 0);
  for (const std::string& line : lines) {
    std::string text;
    ASSERT_TRUE(SplitTimeStamp(line, &text)) << line;
    int thread = -1;
    int number = -1;
    char filler[128] = {};
    ASSERT_EQ(std::sscanf(text.c_str(), "thread %d line %d %127s", &thread, &number, filler), 3) << line;
    ASSERT_TRUE(thread >= 0 && thread < kThreads) << line;
    EXPECT_EQ(number, nextLine[thread]++) << "lines of one thread keep their order";
    EXPECT_EQ(filler, std::string(100, 'a' + thread)) << line;
  }
}

TEST_F(ConsoleTest, TheMirrorGetsEveryLineWithoutItsEnd) {
  static std::vector<std::string> mirrored;
  mirrored.clear();
  SetConsoleMirror([](const char* line) { mirrored.emplace_back(line); });
  ConsolePrintF("to the network log");
  SetConsoleMirror(nullptr);
  ConsolePrintF("not mirrored");
  ASSERT_EQ(mirrored.size(), 1u);
  std::string text;
  EXPECT_TRUE(SplitTimeStamp(mirrored[0], &text));
  EXPECT_EQ(text, "to the network log");
}

TEST_F(ConsoleTest, TheTitleIsKept) {
  SetConsoleTitleF("Vorn %s", "server");
  EXPECT_EQ(ConsoleTitle(), "Vorn server");
  // Standard output here is a file, not a terminal: no escape sequence.
  EXPECT_TRUE(TempDir::Read(file_).empty());
}

// The stop signals at their default actions for the guard's lifetime. A
// signal the test program was started with ignored (nohup, a background
// job) stays ignored by the server's handler, as it must.
class DefaultStopSignals {
 public:
  DefaultStopSignals() {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (size_t i = 0; i < kCount; ++i) sigaction(platform::kStopSignals[i], &fallback, &saved_[i]);
  }
  ~DefaultStopSignals() {
    for (size_t i = 0; i < kCount; ++i) sigaction(platform::kStopSignals[i], &saved_[i], nullptr);
  }
  DefaultStopSignals(const DefaultStopSignals&) = delete;
  DefaultStopSignals& operator=(const DefaultStopSignals&) = delete;

 private:
  static constexpr size_t kCount = std::size(platform::kStopSignals);
  struct sigaction saved_[kCount];
};

class ConsoleStartTest : public ConsoleTest {
 protected:
  RecordingApp app_;
};

// Closing the console window on Linux: any stop signal asks the loop to end
// and leaves the process running until it does.
TEST_F(ConsoleStartTest, StopSignalsSetTheQuitFlags) {
  const DefaultStopSignals defaults;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    ResetAppFlags();
    ASSERT_TRUE(StartServerConsole({}, true));
    ASSERT_EQ(std::raise(signal), 0);
    EXPECT_TRUE(AppQuit.load()) << signal;
    EXPECT_TRUE(RunQuit.load()) << signal;
    StopServerConsole();
  }
  struct sigaction action {};
  sigaction(SIGTERM, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_DFL);
}

TEST_F(ConsoleStartTest, StartPrintsThatTheHostIsCreated) {
  ASSERT_TRUE(StartServerConsole({}, true));
  StopServerConsole();
  EXPECT_EQ(app_.Calls("drawing."), std::vector<std::string>{"drawing.CreateNullEngine"});
  EXPECT_EQ(app_.Calls("sound."), std::vector<std::string>{"sound.CreateSoundSystem noOutput=1"});
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(SplitTimeStamp(lines[0], nullptr)) << lines[0];
  EXPECT_FALSE(AppQuit.load());
}

TEST_F(ConsoleStartTest, AFailedStartSetsQuitAndPrintsNothing) {
  app_.sound.soundSystemSucceeds = false;
  EXPECT_FALSE(StartServerConsole({}, true));
  StopServerConsole();
  EXPECT_TRUE(AppQuit.load());
  EXPECT_TRUE(Lines().empty());
}

}  // namespace
