#include "app/frame_functions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "app/app_links.h"
#include "app/report_log.h"
#include "platform/thread.h"
#include "tests/support/shared_folder.h"
#include "tests/support/temp_dir.h"

namespace {

using vorn::test::SharedFolder;
using vorn::test::TempDir;

// Whether some line of the text has the pattern's shape: '#' stands for a
// digit or (as in "%2d") a space, any other character for itself.
bool MatchesLine(const std::string& text, const std::string& pattern) {
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    bool match = line.size() == pattern.size();
    for (size_t i = 0; match && i < line.size(); ++i) {
      const bool digitOrSpace = std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == ' ';
      match = pattern[i] == '#' ? digitOrSpace : line[i] == pattern[i];
    }
    if (match) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

class ServerFrameFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    report_ = ReportFolder() / "vorn_server.RPT";
    previous_ = InstallFrameFunctions(&functions_);
    functions_.SuppressMessageBoxes(true);
    ASSERT_TRUE(functions_.SetReportPath(report_.string()));
    SetLogsSilenced(false);
  }
  void TearDown() override {
    SetLogsSilenced(true);
    InstallFrameFunctions(previous_);
  }
  std::string Report() const { return TempDir::Read(report_); }
  // Made on first use: the child of a fresh-process death test builds the
  // fixture again and ends without destructors, so a folder it never uses
  // would be left behind.
  virtual std::filesystem::path ReportFolder() {
    if (!dir_) dir_.emplace();
    return dir_->Path();
  }

  std::optional<TempDir> dir_;
  std::filesystem::path report_;
  ReportFile reportFile_;
  ZklFrameFunctions functions_{reportFile_};
  AppFrameFunctions* previous_ = nullptr;
};

TEST_F(ServerFrameFunctions, ReportLinesAreAppendedWithTheChosenTimePrefix) {
  LstF("plain %s", "line");
  functions_.SetTimeStampFormat(TimeStampFormat::Short);
  LstF("short");
  functions_.SetTimeStampFormat(TimeStampFormat::Full);
  LstF("full");
  const std::string report = Report();
  EXPECT_NE(report.find("\r\nplain line\r\n"), std::string::npos) << report;
  EXPECT_TRUE(MatchesLine(report, "##:##:## short")) << report;
  EXPECT_TRUE(MatchesLine(report, "####/##/##, ##:##:## full")) << report;
}

TEST_F(ServerFrameFunctions, SilencedLogsWriteNothingAndErrorLinesNeverReachTheReport) {
  SetLogsSilenced(true);
  LstF("hidden");
  SetLogsSilenced(false);
  ErrF("error line");
  const std::string report = Report();
  EXPECT_EQ(report.find("hidden"), std::string::npos);
  EXPECT_EQ(report.find("error line"), std::string::npos);
}

TEST_F(ServerFrameFunctions, WarningsAreReportedAndOnlyARisingLevelIsKept) {
  WarningMessageF("first %d", 1);
  ErrorMessageLevelF(2, "same level");
  ErrorMessageLevelF(3, "higher");
  ErrorMessageLevelF(1, "lower");
  const std::string report = Report();
  for (const char* line : {"Warning Message: first 1", "Warning Message: same level",
                           "Warning Message: higher", "Warning Message: lower"}) {
    EXPECT_NE(report.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(functions_.LastWarning(), "higher");
}

TEST_F(ServerFrameFunctions, WarningStateIsReadAndResetThroughTheInstalledObject) {
  ErrorMessageLevelF(2, "first two");
  ErrorMessageLevelF(2, "second two");
  EXPECT_EQ(GetMaxWarningLevel(), 2);
  EXPECT_EQ(GetLastWarningMessage(), "first two");
  ErrorMessageLevelF(3, "three");
  EXPECT_EQ(GetMaxWarningLevel(), 3);
  EXPECT_EQ(GetLastWarningMessage(), "three");

  ResetWarnings();
  EXPECT_EQ(GetMaxWarningLevel(), 0);
  EXPECT_EQ(GetLastWarningMessage(), "");
  // After a reset the next warning counts again, whatever its level.
  ErrorMessageLevelF(1, "after reset");
  EXPECT_EQ(GetMaxWarningLevel(), 1);
  EXPECT_EQ(GetLastWarningMessage(), "after reset");
}

TEST(ServerCommandLineTest, SecretParametersAreMasked) {
  struct Case {
    std::vector<std::string> arguments;
    const char* seen;
  };
  const Case cases[] = {
      {{"vorn_server", "-password=abc", "-port=2302"}, "vorn_server -password=*** -port=2302"},
      {{"vorn_server", "-adminPassword", "s3cret", "-mod=a"}, "vorn_server -adminPassword ****** -mod=a"},
      {{"vorn_server", "-PASSWORD=two words"}, "vorn_server \"-PASSWORD=*********\""},
      {{"vorn_server", "-config=server.cfg"}, "vorn_server -config=server.cfg"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskedCommandLine(c.arguments), c.seen);
}

// A drawing link whose engine answers its forwarded queries with what it
// was handed.
class EchoingDrawingLink final : public DrawingLink {
 public:
  intptr_t FrameHookA(intptr_t a, intptr_t b, intptr_t c) override { return a + b + c; }
  intptr_t FrameHookB(intptr_t a, intptr_t b, intptr_t c) override { return a * b * c; }
};

TEST_F(ServerFrameFunctions, EngineHooksAreForwardedToTheDrawingLink) {
  EXPECT_EQ(functions_.FrameHookA(2, 3, 4), 0) << "no engine";
  EXPECT_EQ(functions_.FrameHookB(2, 3, 4), 0);
  EchoingDrawingLink link;
  AppLinks links = Links();
  links.drawing = &link;
  const AppLinks previous = InstallLinks(links);
  EXPECT_EQ(functions_.FrameHookA(2, 3, 4), 9);
  EXPECT_EQ(functions_.FrameHookB(2, 3, 4), 24);
  InstallLinks(previous);
  AppFrameFunctions base;
  EXPECT_EQ(base.FrameHookA(2, 3, 4), 0);
  std::string line = "kept";
  base.GetCommandLine(line);
  EXPECT_TRUE(line.empty());
}

TEST_F(ServerFrameFunctions, FatalErrorEndsTheProcessWithCodeOne) {
  EXPECT_EXIT(ErrorMessageF("boom %d", 7), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(Report().find("ErrorMessage: boom 7"), std::string::npos);
}

TEST_F(ServerFrameFunctions, LevelsAboveThreeAreFatal) {
  EXPECT_EXIT(ErrorMessageLevelF(4, "level %d", 4), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(Report().find("ErrorMessage: level 4"), std::string::npos);
}

void FatalCallsDuringShutdown() {
  // On the failing thread a second fatal call returns at once.
  ErrorMessageF("nested");
  LstF("nested call returned");
  // On another thread it never returns to its caller.
  platform::Thread other("Other", [] {
    ErrorMessageF("other thread");
    LstF("other thread returned");
  });
  WaitForParkedFatalCallers(1);
  std::fflush(nullptr);
  std::_Exit(1);
}

// The child starts a thread of its own, so it is a fresh run of the test
// program rather than a fork of this (threaded) one; the report it writes
// lies in the folder both share.
class ServerFrameFunctionsInAFreshProcess : public ServerFrameFunctions {
 protected:
  std::filesystem::path ReportFolder() override { return shared_.Path(); }

  SharedFolder shared_;
};

TEST_F(ServerFrameFunctionsInAFreshProcess, ASecondFatalErrorNeverLetsItsCallerGoOn) {
  struct ShutdownHooks : FrameFunctionHooks {
    void RunShutdown() override { FatalCallsDuringShutdown(); }
  } hooks;
  functions_.InstallHooks(&hooks);
  EXPECT_EXIT(ErrorMessageF("first"), ::testing::ExitedWithCode(1), "");
  const std::string report = Report();
  EXPECT_NE(report.find("ErrorMessage: first"), std::string::npos);
  EXPECT_NE(report.find("nested call returned"), std::string::npos);
  EXPECT_EQ(report.find("ErrorMessage: nested"), std::string::npos);
  EXPECT_EQ(report.find("other thread returned"), std::string::npos);
}

}  // namespace
