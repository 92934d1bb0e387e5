#include "app/freeze_watchdog.h"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <optional>

#include "app/frame_functions.h"
#include "app/report_log.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

struct SwitchCase {
  const char* name;
  bool debuggerDetected;
  std::vector<std::string> arguments;
  FreezeCheckSettings expected;
};

void PrintTo(const SwitchCase& c, std::ostream* out) {
  *out << c.name;
}

class FreezeCheckSwitchTable : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(FreezeCheckSwitchTable, DecidesDebuggerWatchdogAndForcedCrash) {
  const SwitchCase& c = GetParam();
  const FreezeCheckSettings settings =
      DecideFreezeCheck(c.debuggerDetected, ReadFreezeCheckSwitches(c.arguments));
  EXPECT_EQ(settings.debuggerAttached, c.expected.debuggerAttached);
  EXPECT_EQ(settings.enabled, c.expected.enabled);
  EXPECT_EQ(settings.forceCrash, c.expected.forceCrash);
}

// Expected settings: debugger attached, watchdog enabled, forced crash.
constexpr FreezeCheckSettings kWatching{false, true, false};
constexpr FreezeCheckSettings kCrashing{false, true, true};
constexpr FreezeCheckSettings kOff{false, false, false};

INSTANTIATE_TEST_SUITE_P(
    Switches, FreezeCheckSwitchTable,
    ::testing::Values(
        SwitchCase{"Nothing", false, {"-port=2302"}, kWatching},
        SwitchCase{"Dash", false, {"-freezecheck"}, kCrashing},
        SwitchCase{"SlashCapitals", false, {"/FREEZECHECK"}, kCrashing},
        SwitchCase{"PlusMixedCase", false, {"+FreezeCheck"}, kCrashing},
        SwitchCase{"WithoutPrefix", false, {"freezecheck"}, kWatching},
        SwitchCase{"WithValue", false, {"-freezecheck=1"}, kWatching},
        SwitchCase{"LongerName", false, {"-freezecheck2"}, kWatching},
        SwitchCase{"NoFreezeCheckCapitals", false, {"-NOFREEZECHECK"}, kOff},
        SwitchCase{"NoFreezeCheckSlash", false, {"/nofreezecheck"}, kOff},
        SwitchCase{"NoFreezeCheckWinsAfter", false, {"-freezecheck", "-nofreezecheck"}, kOff},
        SwitchCase{"NoFreezeCheckWinsBefore", false, {"-nofreezecheck", "-freezecheck"}, kOff},
        SwitchCase{"Debugger", true, {}, FreezeCheckSettings{true, false, false}},
        SwitchCase{"DebuggerHidden", true, {"-hidedebugger"}, kWatching},
        SwitchCase{"DebuggerWithFreezeCheck",
                   true,
                   {"-freezecheck"},
                   FreezeCheckSettings{true, true, true}},
        SwitchCase{
            "ForcedDebugger", false, {"-forcedebugger"}, FreezeCheckSettings{true, false, false}},
        SwitchCase{"HideBeatsForce", false, {"-forcedebugger", "-hidedebugger"}, kWatching},
        SwitchCase{"DebuggerNoFreezeCheck", true, {"-hidedebugger", "-nofreezecheck"}, kOff}),
    [](const auto& info) { return std::string(info.param.name); });

// The silence of a "Frozen (force crash) %dms" line, if the line is one.
std::optional<int> FrozenSilence(const std::string& line) {
  const std::string prefix = "Frozen (force crash) ";
  if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 3 ||
      line.substr(line.size() - 2) != "ms") {
    return std::nullopt;
  }
  const std::string digits = line.substr(prefix.size(), line.size() - prefix.size() - 2);
  for (const char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return std::stoi(digits);
}

// Short times, so that a freeze is seen within milliseconds.
constexpr FreezeCheckTimings kFast{/*minimumFreezeMs=*/60, /*passLimitMs=*/20, /*waitSliceMs=*/10};

// Counts the forced crashes of a watchdog, which here return instead of
// ending the process.
class CrashCounter {
 public:
  FreezeCheck::CrashAction Action() {
    return [this] {
      ++crashes_;
      crashed_.Set();
    };
  }
  bool WaitForCrash(uint32_t ms) { return crashed_.Wait(ms); }
  int Crashes() const { return crashes_.load(); }

 private:
  std::atomic<int> crashes_{0};
  platform::Event crashed_{platform::EventReset::Manual};
};

TEST(FreezeCheckThread, ASilentMainThreadIsReportedAndCrashedEvenWithLogsSilenced) {
  ASSERT_TRUE(LogsSilenced());
  RecordingFrameFunctions recorder;
  CrashCounter counter;
  {
    FreezeCheck check(kCrashing, kFast, counter.Action());
    EXPECT_TRUE(check.Running());
    check.SetTimeout(10);
    ASSERT_TRUE(counter.WaitForCrash(5000));
  }
  const std::vector<std::string> lines = recorder.Texts(Slot::LstF);
  ASSERT_FALSE(lines.empty());
  const std::optional<int> silence = FrozenSilence(lines.front());
  ASSERT_TRUE(silence) << lines.front();
  EXPECT_GE(*silence, kFast.minimumFreezeMs);
}

TEST(FreezeCheckThread, ALongerTimeoutThanTheMinimumIsWaitedFor) {
  RecordingFrameFunctions recorder;
  CrashCounter counter;
  {
    FreezeCheck check(kCrashing, kFast, counter.Action());
    check.SetTimeout(250);
    ASSERT_TRUE(counter.WaitForCrash(5000));
  }
  const std::string line = recorder.Texts(Slot::LstF).at(0);
  const std::optional<int> silence = FrozenSilence(line);
  ASSERT_TRUE(silence) << line;
  EXPECT_GE(*silence, 250);
}

TEST(FreezeCheckThread, NeverCrashesBeforeStartUpHasEnabledIt) {
  RecordingFrameFunctions recorder;
  CrashCounter counter;
  FreezeCheck check(kCrashing, kFast, counter.Action());
  check.Disable();
  EXPECT_EQ(check.EnableCount(), -1);
  EXPECT_FALSE(counter.WaitForCrash(300));
  check.Enable();
  EXPECT_EQ(check.EnableCount(), 0);
  EXPECT_TRUE(counter.WaitForCrash(5000));
}

TEST(FreezeCheckThread, NeverCrashesWithoutTheSwitch) {
  RecordingFrameFunctions recorder;
  CrashCounter counter;
  FreezeCheck check(kWatching, kFast, counter.Action());
  EXPECT_TRUE(check.Running());
  EXPECT_FALSE(counter.WaitForCrash(300));
  EXPECT_TRUE(recorder.Texts(Slot::LstF).empty());
}

TEST(FreezeCheckThread, SignsOfLifeKeepItQuiet) {
  RecordingFrameFunctions recorder;
  CrashCounter counter;
  const FreezeCheckTimings timings{/*minimumFreezeMs=*/200, /*passLimitMs=*/20, /*waitSliceMs=*/10};
  FreezeCheck check(kCrashing, timings, counter.Action());
  for (int i = 0; i < 150; ++i) {
    if (i % 2 == 0) {
      check.SetTimeout(10);
    } else {
      check.Alive();
    }
    platform::SleepMs(2);
  }
  EXPECT_EQ(counter.Crashes(), 0);
}

TEST(FreezeCheckThread, AWatchdogThatIsOffIgnoresEveryCall) {
  CrashCounter counter;
  FreezeCheck check(kOff, kFast, counter.Action());
  EXPECT_FALSE(check.Running());
  check.SetTimeout(10);
  check.Alive();
  check.Enable();
  EXPECT_EQ(check.EnableCount(), 0);
  EXPECT_FALSE(counter.WaitForCrash(100));
}

TEST(FreezeCheckThread, StopsPromptlyWhenDestroyed) {
  // With the real wait slices the thread would sleep up to 2 s per pass; the
  // destruction wakes it.
  FreezeCheck check(kCrashing);
  EXPECT_TRUE(check.Running());
  check.SetTimeout(10'000);
}

TEST(FreezeCheckThread, StopEndsTheThreadAndLeavesTheWatchdogSilent) {
  FreezeCheck check(kCrashing);
  check.Stop();
  EXPECT_FALSE(check.Running());
  check.SetTimeout(1);
  check.Alive();
  check.Stop();
}

void FreezeWithTheDefaultCrash() {
  ReportFile report;
  ZklFrameFunctions functions(report);
  functions.SetReportPath("");  // report lines go to standard error
  InstallFrameFunctions(&functions);
  FreezeCheck check(kCrashing, kFast);
  for (;;) platform::SleepMs(1000);
}

TEST(FreezeCheckDeathTest, TheForcedCrashAbortsTheProcessAfterTheLine) {
  EXPECT_EXIT(FreezeWithTheDefaultCrash(), ::testing::KilledBySignal(SIGABRT),
              "Frozen \\(force crash\\) [0-9]+ms");
}

}  // namespace
