/*
 * Calls the printf-style diagnostic functions and reads back, slot by slot, what arrived in a
 * RecordingFrameFunctions. The silence switch, the throttle record, the throttle clock, the debug
 * output sink and the main thread are process-wide state, so tests that change them put them back
 * for those that follow. The newline test calls AppFrameFunctions directly and captures the text
 * at the platform sink instead. The thread tests use short-lived worker threads and read their
 * answers after joining them.
 */
#include "core/diagnostics.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/debug_output.h"
#include "platform/thread.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

class Funnels : public ::testing::Test {
 protected:
  void SetUp() override {
    // The switch is saved here and restored in TearDown, which runs even if an ASSERT ends the
    // test early. The throttle is reset on both sides so that a line written by one test does not
    // suppress the same line in another.
    savedSilenced_ = LogsSilenced();
    ResetLstFThrottle();
  }
  void TearDown() override {
    SetLogsSilenced(savedSilenced_);
    ResetLstFThrottle();
  }

  RecordingFrameFunctions recorder_;

 private:
  bool savedSilenced_ = true;
};

struct FunnelCase {
  const char* name;
  std::function<void()> call;
  Slot slot;
  // True if the function sends nothing while logs are silenced; the others must still reach their
  // slot.
  bool silencedBySwitch;
};

TEST_F(Funnels, RouteToTheirSlotAndOnlySomeObeyTheSwitch) {
  const FunnelCase cases[] = {
      {"ErrF", [] { ErrF("e %d", 1); }, Slot::ErrF, false},
      {"LstF", [] { LstF("l %d", 2); }, Slot::LstF, true},
      {"LstFDebugOnlyF", [] { LstFDebugOnlyF("d %d", 3); }, Slot::LstFDebugOnly, false},
      {"LogDebugF", [] { LogDebugF("g %d", 4); }, Slot::DebugOutput, true},
      {"ErrorMessageF", [] { ErrorMessageF("f %d", 5); }, Slot::ErrorMessage, false},
      {"ErrorMessageLevelF", [] { ErrorMessageLevelF(3, "v %d", 6); }, Slot::ErrorMessageLevel, false},
      {"WarningMessageF", [] { WarningMessageF("w %d", 7); }, Slot::Warning, true},
      {"ShowEngineMessageF", [] { ShowEngineMessageF(1, "s %d", 8); }, Slot::EngineText, false},
  };
  for (const bool silenced : {false, true}) {
    for (const FunnelCase& funnel : cases) {
      SCOPED_TRACE(std::string(funnel.name) + (silenced ? " silenced" : " not silenced"));
      SetLogsSilenced(silenced);
      recorder_.Clear();
      funnel.call();
      const auto calls = recorder_.Calls();
      if (silenced && funnel.silencedBySwitch) {
        EXPECT_TRUE(calls.empty());
        continue;
      }
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].slot, funnel.slot);
      EXPECT_EQ(calls[0].text.size(), 3u);
      // Each row's text is a letter, a space and the row's position counted from 1, so row 0 gives
      // "e 1" and row 7 gives "s 8". The pointer difference needs funnel to be a reference into
      // cases, not a copy. A new row must carry its own position, and the single digit limits the
      // table to nine rows.
      EXPECT_EQ(calls[0].text[2], '0' + static_cast<int>(&funnel - cases) + 1);
    }
  }
}

TEST_F(Funnels, LevelAndEngineTextArePassedOn) {
  ErrorMessageLevelF(2, "x");
  ShowEngineMessageF(7, "y");
  const auto calls = recorder_.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].level, 2);
  EXPECT_EQ(calls[1].level, 7);
}

TEST_F(Funnels, EngineTextIsCutAt511Characters) {
  const std::string longText(700, 'a');
  ShowEngineMessageF(0, "%s", longText.c_str());
  ASSERT_EQ(recorder_.Texts(Slot::EngineText).size(), 1u);
  EXPECT_EQ(recorder_.Texts(Slot::EngineText)[0].size(), 511u);
}

TEST(LogSwitch, StartsSilencedAndDoLogsWinsOverNoLogs) {
  // Holds only if the tests run before this one left the switch as they found it; this test sets
  // it back to silenced at its end.
  EXPECT_TRUE(LogsSilenced());
  struct Case {
    bool start, doLogs, noLogs, silenced;
  };
  // With neither option the starting value stays; with both, doLogs decides, so {true, true, true}
  // ends up not silenced.
  const Case cases[] = {
      {true, false, false, true},  {true, true, false, false}, {true, false, true, true},
      {true, true, true, false},   {false, false, false, false}, {false, false, true, true},
      {false, true, true, false},
  };
  for (const Case& c : cases) {
    SetLogsSilenced(c.start);
    ApplyLogOptions(c.doLogs, c.noLogs);
    EXPECT_EQ(LogsSilenced(), c.silenced) << c.start << c.doLogs << c.noLogs;
  }
  SetLogsSilenced(true);
}

TEST_F(Funnels, ThrottledLineIsWrittenOncePerPeriodInBothModes) {
  for (const bool silenced : {true, false}) {
    SCOPED_TRACE(silenced ? "silenced" : "not silenced");
    SetLogsSilenced(silenced);
    ResetLstFThrottle();
    recorder_.Clear();
    // The five calls share one format and fall within five seconds, so only i = 0 is written. It
    // is written even while silenced, and the switch must read the same afterwards.
    for (int i = 0; i < 5; ++i) LstFThrottled(5.0f, "memory low %d", i);
    EXPECT_EQ(recorder_.Texts(Slot::LstF), std::vector<std::string>{"memory low 0"});
    EXPECT_EQ(LogsSilenced(), silenced);
  }
}

int64_t gFakeMilliseconds = 0;
int64_t FakeClock() {
  return gFakeMilliseconds;
}

TEST_F(Funnels, ThrottledLineIsWrittenAgainOnlyAfterThePeriod) {
  const ThrottleClock saved = InstallThrottleClock(&FakeClock);
  // A period of 0.02 seconds is 20 milliseconds: a line written at 1000 is held back up to and
  // including 1020 and written again at 1021. That second line starts a new period, which holds
  // back the fourth call.
  gFakeMilliseconds = 1000;
  // The format stays the same while the arguments differ, which shows that throttling does not
  // compare the finished text.
  constexpr const char* kLine = "line %s";
  LstFThrottled(0.02f, kLine, "first");
  gFakeMilliseconds = 1020;  // the period's last millisecond still belongs to it
  LstFThrottled(0.02f, kLine, "suppressed");
  gFakeMilliseconds = 1021;
  LstFThrottled(0.02f, kLine, "second");
  LstFThrottled(0.02f, kLine, "suppressed again");
  // Restored before the check; no ASSERT stands in between that could leave the fake clock
  // installed.
  InstallThrottleClock(saved);
  EXPECT_EQ(recorder_.Texts(Slot::LstF), (std::vector<std::string>{"line first", "line second"}));
}

TEST_F(Funnels, AFrequentThrottledLineDoesNotHideAnotherOne) {
  const ThrottleClock saved = InstallThrottleClock(&FakeClock);
  ResetLstFThrottle();
  gFakeMilliseconds = 5000;
  for (int i = 0; i < 3; ++i) LstFThrottled(5.0f, "frequent %d", i);
  LstFThrottled(5.0f, "Warning: No more system memory can be released");
  // Still suppressed after a different line came in between, so each line needs its own throttle
  // record; remembering just the latest line would let "frequent 9" through.
  LstFThrottled(5.0f, "frequent %d", 9);
  InstallThrottleClock(saved);
  EXPECT_EQ(recorder_.Texts(Slot::LstF),
            (std::vector<std::string>{"frequent 0", "Warning: No more system memory can be released"}));
}

TEST_F(Funnels, OneForcedLineGetsThroughWhileSilenced) {
  SetLogsSilenced(true);
  {
    // Lines get through only while this object lives; the same call after the block is silenced
    // again.
    ReportLinesWhileSilenced force;
    LstF("forced");
  }
  LstF("silenced");
  EXPECT_EQ(recorder_.Texts(Slot::LstF), std::vector<std::string>{"forced"});
}

std::string gDebugText;
// Copies the characters, because a string_view does not own them.
void CaptureDebugText(std::string_view text) { gDebugText.assign(text); }

void BaseDebugOutput(const char* format, ...) VORN_PRINTF(1, 2);
void BaseDebugOutput(const char* format, ...) {
  // Uses an object of its own, so the call does not depend on which frame functions are installed.
  // DebugOutputF takes a va_list, hence this variadic wrapper.
  AppFrameFunctions base;
  va_list args;
  va_start(args, format);
  base.DebugOutputF(format, args);
  va_end(args);
}

TEST(DebugOutput, AddsANewlineOnlyWhenThereIsRoom) {
  const auto previous = platform::SetDebugOutputSink(&CaptureDebugText);
  struct Case {
    size_t length;
    size_t sent;
    bool newline;
  };
  // At most 511 characters are sent, newline included: 510 leaves room for it, 511 fills the
  // limit, and 900 is cut to 511 without one.
  for (const Case c : {Case{3, 4, true}, Case{510, 511, true}, Case{511, 511, false}, Case{900, 511, false}}) {
    BaseDebugOutput("%s", std::string(c.length, 'x').c_str());
    EXPECT_EQ(gDebugText.size(), c.sent) << c.length;
    EXPECT_EQ(gDebugText.back() == '\n', c.newline) << c.length;
  }
  platform::SetDebugOutputSink(previous);
}

TEST(ThreadChecks, CheckThreadRecordsTheFirstCaller) {
  AppFrameFunctions functions;
  // Zero stands for "no thread yet": the first call stores the caller's id, and later calls
  // compare against it.
  uint32_t slot = 0;
  EXPECT_TRUE(functions.CheckThread(&slot));
  EXPECT_EQ(slot, platform::CurrentThreadId());
  EXPECT_TRUE(functions.CheckThread(&slot));
  // Starts as the opposite of the expected answer, so the check fails if the worker never writes
  // it.
  bool otherThread = true;
  platform::Thread("Checker", [&] { otherThread = functions.CheckThread(&slot); }).Join();
  EXPECT_FALSE(otherThread);
}

TEST(ThreadChecks, MainThreadIsTheStaticInitialiserThreadAndAnyThreadWhenForgotten) {
  EXPECT_TRUE(IsMainThreadF());
  EXPECT_TRUE(IsThreadF(platform::CurrentThreadId()));
  bool mainOnWorker = true;
  platform::Thread("Worker", [&] { mainOnWorker = IsMainThreadF(); }).Join();
  EXPECT_FALSE(mainOnWorker);

  // With no main thread known, every thread counts as one, so the worker's answer changes from
  // false to true.
  ForgetMainThread();
  platform::Thread("Worker", [&] { mainOnWorker = IsMainThreadF(); }).Join();
  EXPECT_TRUE(mainOnWorker);
  // Makes this thread the main one again for the tests that run later in the process.
  FrameFunctions().SetMainThread();
  EXPECT_EQ(FrameFunctions().GetMainThread(), platform::CurrentThreadId());
}

}  // namespace
