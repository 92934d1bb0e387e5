/*
 * Checks the text of crash reports and where crash, error, script and console output ends up. A
 * report is a header and a message, followed by the mode and the masked parameters if there is an
 * engine. Free functions such as WriteCrashLog and ReportError find their engine through the
 * pointer set by SetEngineLogOutputs, while the other tests call the engine's methods directly. A
 * fixed clock and a temporary profile folder make whole texts comparable.
 */
#include "src/system/engine_log_outputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "src/system/file_system_posix.h"
#include "src/system/log_print.h"
#include "tests/src/system/support/fixed_log_clock.h"
#include "tests/src/system/support/profile_log_files.h"
#include "tests/support/temp_dir.h"

namespace zrn {
namespace {

using test::FixedLogClock;

using vorn::test::TempDir;

// The date and time are those of FixedLogClock::kNow, and the machine name is the argument each
// test passes.
const std::string kCrashHeader = "\n\n" + std::string(36, '-') + "\nmachine, 06.05 2024 07:08:09\n";

TEST(CrashReport, BeforeAnyEngineHoldsOnlyTheHeaderAndTheMessage) {
  EXPECT_EQ(CrashReportText("it broke", FixedLogClock::kNow, "machine", nullptr),
            kCrashHeader + "it broke\n\n");
}

TEST(CrashReport, NamesTheModeAndListsTheParametersInOrder) {
  EngineLogOutputs engine;
  EXPECT_EQ(CrashReportText("m", FixedLogClock::kNow, "machine", &engine),
            kCrashHeader + "m\n\nKelvarin mode\n");

  engine.SetParameters({{"mod", "a"}, {"window", ""}});
  // Every name and every value is followed by one blank. The empty value of window still adds its
  // own, which gives the two blanks before the line end.
  EXPECT_EQ(CrashReportText("m", FixedLogClock::kNow, "machine", &engine),
            kCrashHeader + "m\n\nKelvarin mode\nCLI params: mod a window  \n");

  engine.SetRuntimeMode(true);
  EXPECT_EQ(CrashReportText("m", FixedLogClock::kNow, "machine", &engine),
            kCrashHeader + "m\n\nRuntime mode\nCLI params: mod a window  \n");
}

TEST(CrashReport, MasksTheValuesOfSecretParameters) {
  EngineLogOutputs engine;
  engine.SetParameters({{"password", "hunter2"},
                        {"passwordAdmin", "root"},
                        {"serverCommandPassword", "cmd"},
                        {"authToken", "t0k"},
                        {"port", "2302"}});
  const std::string report = CrashReportText("m", FixedLogClock::kNow, "machine", &engine);
  // One star stands for each character of the value: hunter2 gives seven, root four. The port is
  // not secret and stays readable.
  EXPECT_TRUE(report.ends_with(
      "CLI params: password ******* passwordAdmin **** serverCommandPassword *** authToken *** "
      "port 2302 \n"))
      << report;
}

// An engine whose log files lie in a temporary profile folder.
class EngineOutputsFixture : public ::testing::Test {
 protected:
  // The process-wide pointer may still lead to engine_, which is destroyed right after this body,
  // so it is cleared first.
  ~EngineOutputsFixture() override { SetEngineLogOutputs(nullptr); }

  // The file's lines after its banner.
  std::string Body(const char* name) const {
    const std::filesystem::path path = logs_.ProfileFile(name);
    // A file that was never created and one without lines after its banner both give an empty
    // text. A test that cares about the difference has to ask for the file itself.
    if (!std::filesystem::exists(path)) return "";
    const std::string text = TempDir::Read(path);
    const size_t start = text.find("\n\n");
    return start == std::string::npos ? text : text.substr(start + 2);
  }

  // Declared before engine_, which takes its files from here and therefore has to be destroyed
  // first.
  test::ProfileLogFiles logs_;
  EngineLogOutputs engine_{logs_.Files()};
};

TEST_F(EngineOutputsFixture, WriteCrashLogAppendsTheReportAndBroadcastsTheCrashLog) {
  std::vector<LogFile*> broadcast;
  // The callback keeps the address of the log, so the comparison below proves that the event
  // carries the fixture's own crash log, and exactly once.
  engine_.SetCrashLogCallback(
      [&](const CrashLogEvent& event) { broadcast.push_back(&event.crashLog); });
  engine_.SetParameters({{"mod", "a"}});

  SetEngineLogOutputs(&engine_);
  WriteCrashLog("with engine");
  EXPECT_EQ(broadcast, std::vector<LogFile*>{&logs_.crash});
  const std::string body = Body("crash.log");
  EXPECT_NE(body.find("with engine\n\nKelvarin mode\nCLI params: mod a \n"), std::string::npos)
      << body;
}

class RecordingErrorBoxes final : public ErrorBoxHandler {
 public:
  void OnErrorBox(int code, const char* text) override { boxes.emplace_back(code, text); }
  std::vector<std::pair<int, std::string>> boxes;
};

TEST_F(EngineOutputsFixture, ReportedErrorsGoToTheCrashLogAndTheErrorBoxHandlerAlone) {
  RecordingErrorBoxes handler;
  engine_.SetErrorBoxHandler(&handler);
  SetEngineLogOutputs(&engine_);
  ReportError("disk %d failed", 3);
  // FatalError puts ERROR: before the text and, with a handler set, returns to the caller, so the
  // checks below still run.
  FatalError("device %s lost", "gpu");
  EXPECT_EQ(handler.boxes, (std::vector<std::pair<int, std::string>>{
                               {0, "disk 3 failed"}, {0, "ERROR: device gpu lost"}}));
  const std::string crash = Body("crash.log");
  EXPECT_NE(crash.find("disk 3 failed\n\n"), std::string::npos);
  EXPECT_NE(crash.find("ERROR: device gpu lost\n\n"), std::string::npos);
  // With a handler set no box is shown, whatever the switch says.
  EXPECT_EQ(Body("error.log"), "");
}

TEST_F(EngineOutputsFixture, WithoutAHandlerAnErrorBoxBecomesAnErrorLine) {
  engine_.ShowErrorBox(0, "no desktop here");
  engine_.SetErrorBoxesEnabled(false);
  // With boxes disabled and no handler the text is dropped, so error.log keeps just the first
  // line. The time stands directly before the text without a blank.
  engine_.ShowErrorBox(0, "switched off");
  EXPECT_EQ(Body("error.log"), "07:08:09:0012no desktop here\n");
}

// A line end is added only where the text lacks one. Null and empty texts write nothing, and
// script.log does not even come into being, so a log file is created by its first real line.
TEST_F(EngineOutputsFixture, OutputsEndLinesOnceAndIgnoreEmptyTexts) {
  engine_.ErrorPrint("ended\n");
  engine_.ErrorPrint("open");
  engine_.ErrorPrint("");
  engine_.ErrorPrint(nullptr);
  engine_.ScriptPrint(nullptr);
  EXPECT_EQ(Body("error.log"), "07:08:09:0012ended\n07:08:09:0012open\n");
  EXPECT_FALSE(std::filesystem::exists(logs_.ProfileFile("script.log")));
}

TEST_F(EngineOutputsFixture, AConsoleLineIsCutForTheWidgetAndReachesTheSinkWhole) {
  struct Sink final : ConsoleSink {
    // Each call replaces the previous text, so written holds the latest line alone. The length
    // passed in includes the closing zero byte.
    void Write(const char* text, size_t length) override { written.assign(text, length); }
    std::string written;
  } sink;
  struct Widget final : ConsoleWidgetLines {
    void AddConsoleLine(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
  } widget;
  engine_.SetConsoleSink(&sink);
  engine_.SetConsoleWidget(&widget);
  // Of these 300 characters the widget gets 255. The sink gets all of them plus a line end and a
  // zero byte, 302 in total.
  const std::string longLine(300, 'x');
  engine_.ConsolePrint(longLine.c_str());
  engine_.ConsolePrint("short\n");
  EXPECT_EQ(sink.written, std::string("short\n") + '\0');
  ASSERT_EQ(widget.lines.size(), 2u);
  EXPECT_EQ(widget.lines[0], std::string(255, 'x'));
  EXPECT_EQ(widget.lines[1], "short");
  engine_.ConsolePrint(longLine.c_str());
  EXPECT_EQ(sink.written, longLine + "\n" + '\0');
}

}  // namespace
}  // namespace zrn
