/*
 * Drives the dedicated server loop against a recording application and a clock moved by hand, then
 * checks time steps, watchdog timeouts, flags and the order of recorded calls. AppServerLoop does
 * one pass; RunServerLoopUntilQuit repeats passes until AppQuit is set and then runs the shutdown
 * steps. The flags and the installed watchdog are global, so the fixture resets or restores them
 * around each test.
 */
#include "app/server_loop.h"

#include <gtest/gtest.h>

#include "app/app_flags.h"
#include "app/freeze_watchdog.h"
#include "tests/app/app_test_links.h"

namespace {

using vorn::test::RecordingApp;

// A clock the test moves by hand.
struct ManualClock {
  double performanceMs = 0;
  uint32_t tickMs = 0;

  // The lambdas capture this, so the ManualClock must outlive the timer that uses them. A changed
  // field is seen at the next reading.
  ServerFrameTimer::Clock Clock() {
    return {[this] { return performanceMs; }, [this] { return tickMs; }};
  }
};

struct TimeStepCase {
  const char* name;
  double firstMs;
  double secondMs;
  float expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its bytes.
void PrintTo(const TimeStepCase& c, std::ostream* out) { *out << c.name; }

class FrameTimeStep : public ::testing::TestWithParam<TimeStepCase> {};

TEST_P(FrameTimeStep, MeasuresMillisecondsAndCapsAtThreeTenths) {
  const TimeStepCase& c = GetParam();
  ManualClock clock;
  ServerFrameTimer timer(clock.Clock());
  clock.performanceMs = c.firstMs;
  // This step's result is dropped; the call only sets the base from which the second step is
  // measured.
  timer.Next();
  clock.performanceMs = c.secondMs;
  EXPECT_FLOAT_EQ(timer.Next().timeStep, c.expected);
}

// 1000 to 1450 is 450 ms, cut to 0.3 s. 1000.9 and 1016.2 become 1000 and 1016, hence 0.016.
// Across the wrap, 4294967290 lies 6 before 2^32 and 4294967306 lies 10 after it, so the 32-bit
// difference is 16 ms.
INSTANTIATE_TEST_SUITE_P(
    Passes, FrameTimeStep,
    ::testing::Values(TimeStepCase{"450msApart", 1000, 1450, 0.3f},
                      TimeStepCase{"299msApart", 1000, 1299, 0.299f},
                      TimeStepCase{"exactlyTheCap", 1000, 1300, 0.3f},
                      TimeStepCase{"noTimePassed", 1000, 1000, 0.0f},
                      // Fractions of a millisecond are cut before the difference.
                      TimeStepCase{"truncatedMilliseconds", 1000.9, 1016.2, 0.016f},
                      // The 32-bit millisecond count wraps after 49.7 days.
                      TimeStepCase{"acrossTheWrap", 4294967290.0, 4294967306.0, 0.016f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameTimer, FirstPassMeasuresFromTheTimerStartAndIsCapped) {
  ManualClock clock;
  clock.performanceMs = 5000;
  clock.tickMs = 5000;
  // The clock already stands at 5000 here, yet the first delta is 5000: the base starts at 0, not
  // at the clock's reading. The next pass counts from the last one, 5040 - 5000 = 40.
  ServerFrameTimer timer(clock.Clock());
  const ServerFrameTimer::Step step = timer.Next();
  EXPECT_FLOAT_EQ(step.timeStep, 0.3f);
  EXPECT_EQ(step.tick, 5000u);
  EXPECT_EQ(step.tickDelta, 5000u);
  clock.tickMs = 5040;
  EXPECT_EQ(timer.Next().tickDelta, 40u);
}

class ServerLoopTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so previousWatchdog_ must stay below
  // watchdog_, whose address is installed here.
  ServerLoopTest() : watchdog_({false, true, false}), previousWatchdog_(InstallFreezeCheck(&watchdog_)) {
    ResetAppFlags();
  }
  ~ServerLoopTest() override {
    // Done in the destructor's body, while watchdog_ still exists, so the global pointer never
    // refers to a destroyed member.
    InstallFreezeCheck(previousWatchdog_);
    ResetAppFlags();
  }

  RecordingApp app_;
  ManualClock clock_;
  FreezeCheck watchdog_;
  FreezeCheck* previousWatchdog_;
};

TEST_F(ServerLoopTest, BeforeReadyNoFrameRunsAndTheWatchdogStaysUnarmed) {
  ServerFrameTimer timer(clock_.Clock());
  // A pass returns true before AppReady is set; with it set the passes below return false, even
  // when there is no world.
  EXPECT_TRUE(AppServerLoop(timer));
  EXPECT_TRUE(app_.world.timeSteps.empty());
  EXPECT_EQ(watchdog_.Timeout(), -1);
}

TEST_F(ServerLoopTest, EveryFrameReArmsTheWatchdogBeforeTheWorldRuns) {
  AppReady.store(true);
  std::vector<int32_t> timeoutsSeenByFrames;
  app_.world.onFrame = [&] {
    timeoutsSeenByFrames.push_back(watchdog_.Timeout());
    // Something long inside the frame widens the limit; the next frame must
    // put it back.
    watchdog_.SetTimeout(900'000);
  };
  ServerFrameTimer timer(clock_.Clock());
  for (double ms : {100.0, 133.0, 166.0}) {
    clock_.performanceMs = ms;
    EXPECT_FALSE(AppServerLoop(timer));
  }
  EXPECT_EQ(timeoutsSeenByFrames, (std::vector<int32_t>{kFrameWatchdogMs, kFrameWatchdogMs, kFrameWatchdogMs}));
  EXPECT_EQ(app_.world.timeSteps.size(), 3u);
  // The second step is 133 - 100 = 33 ms. The first is measured from the timer's own start, so it
  // is not the one to compare.
  EXPECT_FLOAT_EQ(app_.world.timeSteps[1], 0.033f);
  // Pre-simulation, the frame (drawing nothing), then the statistics.
  EXPECT_EQ(app_.Calls("world.").front(), "world.PreSimulate");
  EXPECT_EQ(app_.Calls("world.Simulate"), std::vector<std::string>(3, "world.Simulate draw=0"));
  // IndexOf gives -1 for a call that was not recorded, which would also satisfy this; the check
  // above has already shown that the world's call is there.
  EXPECT_LT(app_.IndexOf("world.Simulate draw=0"), app_.IndexOf("statistics.Simulate"));
}

TEST_F(ServerLoopTest, WithoutAWorldTheFrameDoesNothing) {
  AppReady.store(true);
  app_.world.exists = false;
  ServerFrameTimer timer(clock_.Clock());
  EXPECT_FALSE(AppServerLoop(timer));
  EXPECT_TRUE(app_.world.timeSteps.empty());
  EXPECT_EQ(watchdog_.Timeout(), -1);
}

TEST_F(ServerLoopTest, AnExitRequestDoesNotStopTheDedicatedServer) {
  AppReady.store(true);
  AppExitRequested.store(true);
  ServerFrameTimer timer(clock_.Clock());
  AppServerLoop(timer);
  // The exit request ends up in RunQuit only. AppQuit, the flag that ends RunServerLoopUntilQuit,
  // stays false.
  EXPECT_TRUE(RunQuit.load());
  EXPECT_FALSE(AppQuit.load());
}

TEST_F(ServerLoopTest, InputIsUpdatedOnlyWhileTheConsoleIsActive) {
  ServerFrameTimer timer(clock_.Clock());
  AppServerLoop(timer);
  EXPECT_TRUE(app_.Calls("input.Update").empty());
  // AppReady is left alone in both passes, so AppActive alone makes the difference.
  AppActive.store(true);
  AppServerLoop(timer);
  EXPECT_EQ(app_.Calls("input.Update").size(), 1u);
}

TEST_F(ServerLoopTest, QuitEndsTheLoopAfterThePassThenCleansUpInOrder) {
  AppReady.store(true);
  int frames = 0;
  app_.world.onFrame = [&] {
    // Quit is raised from inside the third frame; no fourth may start, so the count stays at 3.
    if (++frames == 3) AppQuit.store(true);
  };
  // The shutdown that needs a started initialisation is not part of this
  // test; AppDone then does nothing.
  InitStarted.store(false);
  const int32_t enableCount = watchdog_.EnableCount();
  ServerFrameTimer timer(clock_.Clock());
  RunServerLoopUntilQuit(timer);

  EXPECT_EQ(frames, 3);
  EXPECT_EQ(LoopPhase.load(), 1);
  // Starts at the first shutdown step, so that the calls of the three frames stay out of the
  // comparison.
  const std::vector<std::string> shutdown(app_.trace.begin() + app_.IndexOf("sound.StopRadio"), app_.trace.end());
  // The economy's last save walks the World's entities: it goes first.
  std::vector<std::string> expected{
      "sound.StopRadio",         "network.Close", "network.CleanupSockets",
      "world.DestroyEconomy",    "world.Destroy", "drawing.ReleaseTextures",
      "sound.DeleteSoundSystem", "input.Release", "config.WriteBackWindowed"};
  // The sockets layer is cleaned up once a process: another loop test run
  // before this one may have done it already.
  if (app_.IndexOf("network.CleanupSockets") == -1) std::erase(expected, "network.CleanupSockets");
  EXPECT_EQ(shutdown, expected);
  EXPECT_EQ(watchdog_.EnableCount(), enableCount - 1);
}

// A caller's watch, counting its looks and asking for the stop at the third.
class StoppingWatch final : public ServerFrameWatch {
 public:
  explicit StoppingWatch(RecordingApp& app) : app_(app) {}
  bool AfterFrame() override {
    // looks is raised only after this, so at the third look it is 2 and three statistics calls are
    // expected. Each look overwrites the flag, so the test sees the result of the last one.
    statisticsBeforeLook =
        app_.Calls("statistics.Simulate").size() == static_cast<size_t>(looks + 1);
    return ++looks == 3;
  }
  int looks = 0;
  bool statisticsBeforeLook = false;

 private:
  RecordingApp& app_;
};

TEST_F(ServerLoopTest, AWatchLooksAfterEachWorldFrameAndItsStopEndsTheLoopAsASignalDoes) {
  AppReady.store(true);
  InitStarted.store(false);
  StoppingWatch watch(app_);
  InstallServerFrameWatch(&watch);
  ServerFrameTimer timer(clock_.Clock());
  app_.world.exists = false;
  AppServerLoop(timer);
  EXPECT_EQ(watch.looks, 0) << "no world, no frame to look after";
  app_.world.exists = true;
  RunServerLoopUntilQuit(timer);
  // The watch is a local of this test, so the global pointer is cleared before it goes away.
  InstallServerFrameWatch(nullptr);

  EXPECT_EQ(watch.looks, 3);
  EXPECT_TRUE(watch.statisticsBeforeLook) << "the look comes after the whole frame";
  EXPECT_EQ(app_.Calls("world.Simulate").size(), 3u);
  // A stop from the watch sets both flags, whereas an exit request sets RunQuit and leaves AppQuit
  // alone.
  EXPECT_TRUE(AppQuit.load());
  EXPECT_TRUE(RunQuit.load());
  EXPECT_NE(app_.IndexOf("sound.StopRadio"), -1) << "the shutdown steps ran";
}

}  // namespace
