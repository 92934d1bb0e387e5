/*
 * Checks the progress objects shown during long work: how they nest, what they broadcast, how long
 * they last and what they draw. A progress becomes the current one when created and remembers the
 * one before it, so they form a chain from the outermost to the current. Clock, sleep, engine
 * check, broadcast and watchdog come from installed services, which the fixture replaces with
 * members the test can move or read. The second half adds a recording drawing, whose letters give
 * the exact order of the drawing steps.
 */
#include "missions/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/global_alive.h"

namespace {

// One broadcast as the tests tell them apart: kind 0 is a start with its title, 1 a finish, 2 an
// update with a fraction and 3 an update without a total.
struct Broadcast {
  int32_t kind;
  float fraction;
  std::string title;
};

int gAliveTicks = 0;

class CountingAlive : public GlobalAliveInterface {
 public:
  void Alive() override { ++gAliveTicks; }
};

// Progress on a clock the test moves: each sleep advances it.
class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gAliveTicks = 0;
    services_.clock = [this] { return now_; };
    // Sleeping moves the test's clock and does not wait, so a wait of 2000 ms ends at once in real
    // time. Without this step the clock would stand still and a waiting Finish could not end.
    services_.sleep = [this](uint32_t ms) { now_ += static_cast<int32_t>(ms); };
    // Reads engine_ at the time of the call, so a test can switch the engine off after SetUp.
    services_.engineExists = [this] { return engine_; };
    services_.broadcast = [this](int32_t kind, float fraction, const std::string& title) {
      broadcasts_.push_back({kind, fraction, title});
    };
    services_.watchdogTimeout = [this](int32_t ms) { timeouts_.push_back(ms); };
    // The installed services are a member of the fixture, so TearDown must put the previous ones
    // back before the fixture is destroyed.
    previousServices_ = InstallProgressServices(&services_);
    previousAlive_ = SetGlobalAlive(&alive_);
  }
  void TearDown() override {
    SetGlobalAlive(previousAlive_);
    InstallProgressServices(previousServices_);
  }

  // Starts above zero, so durations have to be measured from the creation time and not from the
  // clock's origin.
  int32_t now_ = 1000;
  bool engine_ = true;
  std::vector<Broadcast> broadcasts_;
  std::vector<int32_t> timeouts_;
  ProgressServices services_;
  const ProgressServices* previousServices_ = nullptr;
  CountingAlive alive_;
  GlobalAliveInterface* previousAlive_ = nullptr;
};

TEST_F(ProgressTest, StartingBroadcastsTheTitleAndWidensTheWatchdog) {
  const auto progress = CreateProgressWithTitle(false, "Loading", "ignored", false, 0, 0);
  ASSERT_NE(progress, nullptr);
  ASSERT_EQ(broadcasts_.size(), 1u);
  EXPECT_EQ(broadcasts_[0].kind, 0);
  // The title that is broadcast is the first text, "Loading", and not the second.
  EXPECT_EQ(broadcasts_[0].title, "Loading");
  EXPECT_EQ(timeouts_, (std::vector<int32_t>{kProgressWatchdogTimeoutMs}));
  // A single progress is both ends of the chain.
  EXPECT_EQ(CurrentProgress(), progress.get());
  EXPECT_EQ(OutermostProgress(), progress.get());
}

TEST_F(ProgressTest, WithoutAnEngineNoProgressIsMade) {
  engine_ = false;
  // Creation yields null when there is no engine, so code that makes a progress has to allow for
  // that.
  EXPECT_EQ(CreateProgress(false, false, 0, 0), nullptr);
  EXPECT_EQ(CurrentProgress(), nullptr);
}

TEST_F(ProgressTest, UpdatesBroadcastTheFractionOrThatThereIsNoTotal) {
  const auto progress = CreateProgress(false, false, 0, 0);
  // Drops the broadcast sent on creation, so that the two updates are all that is counted.
  broadcasts_.clear();
  // No total has been added yet, so this update is sent as kind 3, without a fraction.
  progress->Update();
  progress->AddTotal(10.0f);
  // The return value is the amount done: a total of 10 less the 3 remaining gives 7, and the next
  // update sends 7 / 10 = 0.7.
  EXPECT_FLOAT_EQ(progress->SetRemaining(3.0f), 7.0f);
  EXPECT_FLOAT_EQ(progress->Done(), 7.0f);
  progress->Update();
  ASSERT_EQ(broadcasts_.size(), 2u);
  EXPECT_EQ(broadcasts_[0].kind, 3);
  EXPECT_EQ(broadcasts_[1].kind, 2);
  EXPECT_FLOAT_EQ(broadcasts_[1].fraction, 0.7f);
  // Nothing is drawn on the server, so the shown fraction stays.
  EXPECT_FLOAT_EQ(progress->Shown(), 0.0f);
}

TEST_F(ProgressTest, DestroyingANestedProgressMakesItsCreatorsCurrentAgain) {
  const auto outer = CreateProgress(false, false, 0, 0);
  {
    const auto inner = CreateProgress(false, false, 0, 0);
    EXPECT_EQ(CurrentProgress(), inner.get());
    // The link back to the creator is what lets the destructor make the outer progress current
    // again at the end of this block.
    EXPECT_EQ(inner->Previous(), outer.get());
    EXPECT_EQ(OutermostProgress(), outer.get());
  }
  EXPECT_EQ(CurrentProgress(), outer.get());
}

TEST_F(ProgressTest, AnOuterProgressDyingFirstLeavesNoDanglingLinks) {
  auto outer = CreateProgress(false, false, 0, 0);
  const auto inner = CreateProgress(false, false, 0, 0);
  outer.reset();
  // The inner progress does not move up into the outermost place. That place stays empty until the
  // next progress is made.
  EXPECT_EQ(OutermostProgress(), nullptr);
  // The survivor's link to the destroyed progress has to be cleared, or its own destructor would
  // make a dead object current.
  EXPECT_EQ(inner->Previous(), nullptr);
  EXPECT_EQ(CurrentProgress(), inner.get());
  // The next one made becomes the outermost.
  const auto next = CreateProgress(false, false, 0, 0);
  EXPECT_EQ(OutermostProgress(), next.get());
}

TEST_F(ProgressTest, FinishWaitsForTheMinimumDurationTickingTheKeepAlive) {
  // The last argument is the minimum duration in milliseconds, counted from the creation.
  const auto progress = CreateProgress(false, false, 0, 2000);
  const int32_t created = now_;
  // Counts from here on, so that the ticks and broadcasts are those of Finish alone.
  gAliveTicks = 0;
  broadcasts_.clear();
  progress->Finish();
  // Created at 1000, so Finish may not return before the clock shows 3000.
  EXPECT_GE(now_ - created, 2000);
  // One tick per millisecond turn.
  EXPECT_GE(gAliveTicks, 2000);
  ASSERT_EQ(broadcasts_.size(), 1u);
  EXPECT_EQ(broadcasts_[0].kind, 1);
  EXPECT_TRUE(progress->FirstFrame());
  // Past the minimum end a finish returns at once.
  gAliveTicks = 0;
  progress->Finish();
  // No tick means no waiting turn: the minimum is counted once from the creation and does not
  // start again with each finish.
  EXPECT_EQ(gAliveTicks, 0);
}

TEST_F(ProgressTest, ResetEmptiesTheCounts) {
  const auto progress = CreateProgress(false, true, 0, 0);
  progress->AddTotal(5.0f);
  // Gives Reset something to clear in both counts.
  progress->Advance(2.0f);
  progress->Reset();
  EXPECT_EQ(progress->Total(), 0.0f);
  EXPECT_EQ(progress->Done(), 0.0f);
  EXPECT_TRUE(progress->FirstFrame());
  EXPECT_FALSE(progress->CanShow());
}

}  // namespace

namespace {

// A drawing that records its calls: S sound, B begin, P present, F first
// present, I idle step, L0/L1 loading screen with the first-frame flag,
// M message pump.
class RecordingDrawing final : public ProgressDrawing {
 public:
  bool CanPresentFrames() const override { return present; }
  bool HasUserInterface() const override { return ui; }
  bool StartupScriptRuns() const override { return startupScript; }
  bool LoadingScreenUp() const override { return loadingScreen; }
  void UpdateSound() override { calls += "S "; }
  void BeginFrame() override { calls += "B "; }
  void FinishAndPresentFrame() override { calls += "P "; }
  void PresentFirstFrame() override { calls += "F "; }
  void IdleStep() override { calls += "I "; }
  void ShowLoadingScreen(bool firstFrame) override { calls += firstFrame ? "L1 " : "L0 "; }
  void PumpMessages() override { calls += "M "; }

  // The defaults describe a client with a window and an interface, without a start-up script or
  // loading screen.
  bool present = true;
  bool ui = true;
  bool startupScript = false;
  bool loadingScreen = false;
  std::string calls;
};

// Collects error reports as finished text, so a test can compare the lines.
class ErrorLines final : public AppFrameFunctions {
 public:
  void ErrF(const char* format, va_list args) override {
    char line[256];
    // Cuts a longer line to 255 characters and still terminates it.
    std::vsnprintf(line, sizeof line, format, args);
    lines.emplace_back(line);
  }
  std::vector<std::string> lines;
};

class ProgressDrawingTest : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    // Installed after the base fixture and taken out before it, because a drawing step runs with
    // the fake clock and services in place.
    previousDrawing_ = InstallProgressDrawing(&drawing_);
    previousFunctions_ = InstallFrameFunctions(&errors_);
  }
  void TearDown() override {
    InstallFrameFunctions(previousFunctions_);
    InstallProgressDrawing(previousDrawing_);
    ProgressTest::TearDown();
  }
  int Updates() const {
    int count = 0;
    // Kinds 2 and 3 are updates. Starts and finishes are left out of the count.
    for (const Broadcast& broadcast : broadcasts_) count += broadcast.kind >= 2 ? 1 : 0;
    return count;
  }

  RecordingDrawing drawing_;
  ErrorLines errors_;
  ProgressDrawing* previousDrawing_ = nullptr;
  AppFrameFunctions* previousFunctions_ = nullptr;
};

TEST_F(ProgressDrawingTest, TheFirstRedrawDrawsTheFirstFramesByTheFlagAndTheEngine) {
  struct Case {
    const char* name;
    bool present;
    bool ui;
    bool clearFirstFrame;
    bool keep;
    const char* calls;
    int updates;
  };
  const Case cases[] = {
      {"first frame kept", true, true, false, true, "S B P L1 B P L1 B P L1 M ", 3},
      {"first frame cleared", true, true, true, true, "S F B P L0 B P L0 M ", 2},
      {"the server clears it without keep", true, false, false, false, "S F B P B P M ", 2},
      {"nothing to present", false, true, true, true, "S I L0 L0 M ", 0},
      {"the server's engine", false, false, false, false, "S I M ", 0},
  };
  for (const Case& c : cases) {
    drawing_.present = c.present;
    drawing_.ui = c.ui;
    drawing_.calls.clear();
    broadcasts_.clear();
    const auto progress = CreateProgress(c.clearFirstFrame, c.keep, 0, 0);
    ASSERT_NE(progress, nullptr);
    // Creation itself makes this first redraw, because the draw start is 0 ms away.
    EXPECT_EQ(drawing_.calls, c.calls) << c.name;
    EXPECT_EQ(Updates(), c.updates) << c.name;
    EXPECT_TRUE(progress->DrawingStarted()) << c.name;
    drawing_.calls.clear();
    progress->Redraw();
    EXPECT_EQ(drawing_.calls, std::string("S ") + (c.present ? "B P " : "") +
                                  (c.ui ? (progress->FirstFrame() ? "L1 " : "L0 ") : "") + "M ")
        << c.name << ": once started, one frame per redraw";
  }
}

TEST_F(ProgressDrawingTest, NothingIsDrawnBeforeTheDrawStart) {
  const auto progress = CreateProgress(false, true, 100, 0);
  // Before the draw start a redraw still updates the sound and pumps messages, so the program
  // stays responsive.
  EXPECT_EQ(drawing_.calls, "S M ");
  EXPECT_FALSE(progress->DrawingStarted());
  // Created at 1000 with a delay of 100, the drawing starts at 1100. The clock now shows 1099, one
  // short.
  now_ += 99;
  drawing_.calls.clear();
  progress->Redraw();
  EXPECT_EQ(drawing_.calls, "S M ");
  // At exactly 1100 the drawing begins, so the limit is included, and the three first frames are
  // drawn late but not lost.
  now_ += 1;
  drawing_.calls.clear();
  progress->Redraw();
  EXPECT_EQ(drawing_.calls, "S B P L1 B P L1 B P L1 M ");
}

// A progress made while frames could not be presented draws a last frame
// when they can by its finish, and reports reaching its destruction so.
TEST_F(ProgressDrawingTest, AHeadlessProgressDrawsALastFrameOnceFramesCanBePresented) {
  // Headless is decided at creation, so the drawing has to be unable to present before the
  // progress is made.
  drawing_.present = false;
  drawing_.ui = false;
  auto progress = CreateProgress(false, false, 0, 0);
  ASSERT_TRUE(progress->CreatedHeadless());
  const auto nested = CreateProgress(false, false, 0, 0);
  EXPECT_FALSE(nested->CreatedHeadless()) << "only the progress made while none was current";
  drawing_.present = true;
  drawing_.calls.clear();
  broadcasts_.clear();
  // Finish draws the frame on its own, without the S and M of a redraw.
  progress->Finish();
  EXPECT_EQ(drawing_.calls, "B P ");
  EXPECT_EQ(Updates(), 2) << "one update before the last frame, one in it";
  EXPECT_TRUE(errors_.lines.empty());
  drawing_.calls.clear();
  // Destroying the headless progress writes the report and draws once more. The list was empty
  // after Finish, so the line comes from the destruction.
  progress.reset();
  EXPECT_EQ(errors_.lines, (std::vector<std::string>{"Should not be reached"}));
  EXPECT_EQ(drawing_.calls, "B P ");
  // nested is still alive and is destroyed after this line, with frames no longer presentable.
  drawing_.present = false;
}

TEST_F(ProgressDrawingTest, ShowingAndTheShownFractionNeedTheStartupScriptsLoadingScreen) {
  // The draw start is 1000 ms away and the clock does not move, so no frame is drawn in this test.
  const auto progress = CreateProgress(true, true, 1000, 0);
  progress->AddTotal(4.0f);
  progress->SetDone(1.0f);
  progress->Update();
  EXPECT_FLOAT_EQ(progress->Shown(), 0.0f) << "no start-up script runs";
  EXPECT_FALSE(progress->IsShowing());
  drawing_.startupScript = true;
  drawing_.loadingScreen = true;
  timeouts_.clear();
  progress->Update();
  // 1 done of 4 gives 0.25. The counts are the same as before, so it is the script and the loading
  // screen that let the shown fraction follow.
  EXPECT_FLOAT_EQ(progress->Shown(), 0.25f);
  // Such an update also widens the watchdog again, which keeps a long load from running into the
  // timeout.
  EXPECT_EQ(timeouts_, (std::vector<int32_t>{kProgressWatchdogTimeoutMs}));
  EXPECT_TRUE(progress->IsShowing());
  drawing_.ui = false;
  // The state is asked from the drawing on each call, so losing the interface ends the showing at
  // once.
  EXPECT_FALSE(progress->IsShowing());
}

}  // namespace
