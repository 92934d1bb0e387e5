// sleep and uisleep in scheduled scripts: when they hold a script, how far
// their wake times reach, and the time left that a saved script keeps.

#include <gtest/gtest.h>

#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "core/time.h"
#include "bindings/commands/handlers/sleep_commands.h"
#include "bindings/commands/values/script_ui_clock.h"
#include "exprscript/game_data_code.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_value_archive.h"
#include "exprscript/script_vm.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"

namespace vorn::test {
namespace {

// Runs sleeping scripts against two clocks that the tests move by hand. SetUp sets the global game
// time and installs a fake UI clock, and TearDown puts both back. A test spawns a script, calls
// Simulate, moves one clock and calls Simulate again; the result tells whether the script ran to
// its end, and the variable sleepDone tells whether the statement after the sleep was reached.
// Save and Load pass a suspended script through its text form.
class FakeUIClock final : public ScriptUIClock {
 public:
  Time Now() const override { return now; }
  Time now{1'000'000};
};

class SleepCommandsTest : public GameCommandsTest {
 protected:
  void SetUp() override {
    savedTime_ = GlobalGameTime;
    GlobalGameTime = Time(5'000'000);
    previousClock_ = InstallScriptUIClock(&ui_);
  }
  void TearDown() override {
    // The installed clock is a member of this fixture, so the previous one has to be back before
    // the fixture is destroyed.
    InstallScriptUIClock(previousClock_);
    GlobalGameTime = savedTime_;
    State().VarSet("sleepDone", GameValue(), false, false, &DefaultNamespace());
    GameCommandsTest::TearDown();
  }

  Ref<ScriptVM> Spawned(const char* text) {
    const Ref<GameDataCode> code = new GameDataCode(State(), text, &DefaultNamespace());
    return new ScriptVM(State(), *code, GameValue(), &DefaultNamespace(), false);
  }
  static bool Done() {
    GameValue value;
    // A missing variable counts as not done, and the short circuit keeps GetBool from being asked
    // about it.
    return DefaultNamespace().VarGet("sleepDone", value) && value.GetBool();
  }

  static std::string Save(ScriptVM& script) { return SaveScript(script, 1); }
  static Ref<ScriptVM> Load(const std::string& text) {
    // Built without any code: LoadScript fills it from the text.
    Ref<ScriptVM> script = new ScriptVM(State());
    LoadScript(text, *script);
    return script;
  }

  FakeUIClock ui_;

 private:
  Time savedTime_;
  const ScriptUIClock* previousClock_ = nullptr;
};

TEST_F(SleepCommandsTest, NoTimeOrANegativeOneDoesNotSuspend) {
  for (const char* text : {"sleep 0; sleepDone = true", "sleep -3; sleepDone = true",
                           "uisleep 0; sleepDone = true", "uisleep -1; sleepDone = true"}) {
    // Reset on every pass, or the true left by the previous script would hide one that never got
    // past its sleep.
    State().VarSet("sleepDone", GameValue(false), false, false, &DefaultNamespace());
    const Ref<ScriptVM> script = Spawned(text);
    EXPECT_TRUE(script->Simulate(1.0f)) << text;
    EXPECT_TRUE(Done()) << text;
  }
}

TEST_F(SleepCommandsTest, EachSleepWaitsOnItsOwnClockUntilItReachesTheWakeTime) {
  State().VarSet("sleepDone", GameValue(false), false, false, &DefaultNamespace());
  const Ref<ScriptVM> game = Spawned("sleep 2.5; sleepDone = true");
  EXPECT_FALSE(game->Simulate(1.0f));
  // Ten seconds on the wrong clock, four times the length of the sleep, must not wake it.
  ui_.now = Time(ui_.now.Milliseconds() + 10'000);  // the UI clock wakes no game sleep
  // The sleep began at 5,000,000 ms, so it wakes at 5,002,500. This step stops at 5,002,499, and
  // the next one lands exactly on the wake time, which is enough to resume.
  GlobalGameTime = GlobalGameTime.AddSeconds(2.499f);
  EXPECT_FALSE(game->Simulate(1.0f));
  EXPECT_FALSE(Done());
  GlobalGameTime = GlobalGameTime.AddSeconds(0.001f);
  EXPECT_TRUE(game->Simulate(1.0f));
  EXPECT_TRUE(Done());

  State().VarSet("sleepDone", GameValue(false), false, false, &DefaultNamespace());
  const Ref<ScriptVM> ui = Spawned("uisleep 1; sleepDone = true");
  EXPECT_FALSE(ui->Simulate(1.0f));
  GlobalGameTime = GlobalGameTime.AddSeconds(100.0f);
  EXPECT_FALSE(ui->Simulate(1.0f));
  ui_.now = ui_.now.AddSeconds(1.0f);
  EXPECT_TRUE(ui->Simulate(1.0f));
  EXPECT_TRUE(Done());
}

TEST_F(SleepCommandsTest, AWakeTimeBeyondTheClocksRangeSaturates) {
  // The sum lies far outside the clock's range, so it has to stop at the maximum and not wrap
  // round to an early time.
  const CallStackItemSleep far(FrameOrigin{}, 0, 1e30f);
  EXPECT_EQ(far.WakeTime(), Time(Time::kMax));
  const CallStackItemUISleep farUI(FrameOrigin{}, 0, 1e30f);
  EXPECT_EQ(farUI.WakeTime(), Time(Time::kMax));
  const CallStackItemSleep notFinite(FrameOrigin{}, 0, std::numeric_limits<float>::infinity());
  // Infinity is not clamped like 1e30: the wake time is the current time, so such a sleep is over
  // at once.
  EXPECT_EQ(notFinite.WakeTime(), GlobalGameTime);
}

TEST_F(SleepCommandsTest, ASavedSleepResumesWithTheTimeItHadLeft) {
  struct Case {
    const char* text;
    const char* key;
    bool game;
  };
  for (const Case c : {Case{"sleep 2.5; sleepDone = true", "waitUntil", true},
                       Case{"uisleep 2.5; sleepDone = true", "waitUIDiff", false}}) {
    State().VarSet("sleepDone", GameValue(false), false, false, &DefaultNamespace());
    const Ref<ScriptVM> script = Spawned(c.text);
    EXPECT_FALSE(script->Simulate(1.0f));
    const std::string saved = Save(*script);
    // Each kind of sleep is saved under its own key, which is what ties it to the right clock
    // after loading.
    EXPECT_NE(saved.find(c.key), std::string::npos) << saved;
    // Loaded much later on both clocks: the time left counts from there.
    GlobalGameTime = GlobalGameTime.AddSeconds(500.0f);
    // Moving both clocks 500 s before loading tells a saved remainder from a saved wake time: with
    // an absolute time the 2.5 s would be long over, and the first Simulate below would finish the
    // script.
    ui_.now = ui_.now.AddSeconds(500.0f);
    const Ref<ScriptVM> loaded = Load(saved);
    const auto advance = [&](float seconds) {
      if (c.game) GlobalGameTime = GlobalGameTime.AddSeconds(seconds);
      else ui_.now = ui_.now.AddSeconds(seconds);
    };
    // Nothing had elapsed when the script was saved, so the full 2.5 s remain: 2.4 s is too
    // little, and 0.1 s more completes them.
    advance(2.4f);
    EXPECT_FALSE(loaded->Simulate(1.0f)) << c.text;
    advance(0.1f);
    EXPECT_TRUE(loaded->Simulate(1.0f)) << c.text;
    EXPECT_TRUE(Done()) << c.text;
  }
}

TEST_F(SleepCommandsTest, IteratingAnEmptyArrayLeavesNil) {
  // The body never runs, so its value 1 must not appear as the result.
  EXPECT_EQ(Text("isNil {{1} forEach []}"), "true");
}

}  // namespace
}  // namespace vorn::test
