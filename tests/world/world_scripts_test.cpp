#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exprscript/game_state.h"
#include "exprscript/script_vm.h"
#include "tests/world/world_fixture.h"
#include "world/world.h"
#include "world/world_scripts.h"

namespace vorn::test {
namespace {

using Kind = ScriptScheduler::Kind;

// What a recorded script does on each turn: it takes its cost of the
// clock, may act on the World, and finishes after its turns.
struct Turns {
  Turns(std::string name, double cost, int turns = 100, std::function<void()> onRun = {})
      : name(std::move(name)), cost(cost), turns(turns), onRun(std::move(onRun)) {}
  std::string name;
  double cost;
  int turns;
  std::function<void()> onRun;
};

class RecordedScript final : public Script {
 public:
  explicit RecordedScript(Turns turns) : turns(std::move(turns)) {}
  Turns turns;
};

class RecordedMachine final : public FSMScripted {
 public:
  explicit RecordedMachine(Turns turns) : turns(std::move(turns)) {}
  Turns turns;
};

class RecordingLineScripts final : public WorldLineScripts {
 public:
  RecordingLineScripts(WorldLog& log, ManualScriptClock& clock) : log_(log), clock_(clock) {}
  void Load(Script& script) override { log_.push_back("load " + static_cast<RecordedScript&>(script).turns.name); }
  bool Simulate(Script& script) override { return Turn(static_cast<RecordedScript&>(script).turns); }
  void Terminate(Script& script) override {
    log_.push_back("end " + static_cast<RecordedScript&>(script).turns.name);
  }
  bool Update(FSMScripted& machine) override { return Turn(static_cast<RecordedMachine&>(machine).turns); }

 private:
  bool Turn(Turns& turns) {
    log_.push_back(turns.name);
    clock_.now += turns.cost;
    if (turns.onRun) turns.onRun();
    return --turns.turns <= 0;
  }

  WorldLog& log_;
  ManualScriptClock& clock_;
};

// A scheduled script that takes a fixed time per slice.
class TimedVM final : public ScriptVM {
 public:
  TimedVM(GameState& state, Turns turns, WorldLog& log, ManualScriptClock& clock)
      : ScriptVM(state), turns_(std::move(turns)), log_(log), clock_(clock) {}
  bool Simulate(float) override {
    log_.push_back(turns_.name);
    clock_.now += turns_.cost;
    if (turns_.onRun) turns_.onRun();
    return --turns_.turns <= 0;
  }

 private:
  Turns turns_;
  WorldLog& log_;
  ManualScriptClock& clock_;
};

class WorldScriptsTest : public ::testing::Test {
 protected:
  WorldScriptsTest() : previous_(InstallWorldLineScripts(&lineScripts_)) {}
  ~WorldScriptsTest() override { InstallWorldLineScripts(previous_); }

  Ref<Script> Line(Turns turns) { return new RecordedScript(std::move(turns)); }
  std::unique_ptr<FSMScripted> Machine(Turns turns) { return std::make_unique<RecordedMachine>(std::move(turns)); }
  Ref<ScriptVM> VM(Turns turns) { return new TimedVM(state_, std::move(turns), seams_.log, seams_.clock); }

  // The names run in one frame of 0.02 s under the budget.
  WorldLog Frame(float budget = 0.003f) {
    seams_.log.clear();
    world_.SimulateScripts(0.02f, budget);
    return seams_.log;
  }

  WorldSeams seams_;
  GameState state_;
  RecordingLineScripts lineScripts_{seams_.log, seams_.clock};
  WorldLineScripts* previous_;
  World world_{nullptr, false, &seams_.clock};
};

TEST_F(WorldScriptsTest, TheThreeKindsRunInOneOrderByWaitingTime) {
  world_.AddFSM(Machine({"machine", 0.001}));
  world_.AddScriptVM(VM({"vm", 0.01}), false);
  // Equal waits go kind by kind; the scheduled script overruns the budget.
  EXPECT_EQ(Frame(), WorldLog{"vm"});
  world_.AddScript(Line({"line", 0.001}), false);
  // The machine has waited two frames, the others one.
  EXPECT_EQ(Frame(), (WorldLog{"machine", "line", "vm"}));
}

TEST_F(WorldScriptsTest, ALongFirstScriptRunsAndTheRestWaitWithGrownTimes) {
  world_.AddScript(Line({"long", 0.01}), false);
  world_.AddScriptVM(VM({"vm", 0.0}), false);
  world_.AddFSM(Machine({"machine", 0.0}));
  EXPECT_EQ(Frame(), WorldLog{"long"});
  const ScriptScheduler& scripts = world_.Scripts();
  EXPECT_FLOAT_EQ(scripts.WaitingTime(Kind::kLineScript, 0), 0.0f);
  EXPECT_FLOAT_EQ(scripts.WaitingTime(Kind::kScheduledScript, 0), 0.02f);
  EXPECT_FLOAT_EQ(scripts.WaitingTime(Kind::kStateMachine, 0), 0.02f);
  // Next frame the two that waited go first.
  EXPECT_EQ(Frame(), (WorldLog{"vm", "machine", "long"}));
}

TEST_F(WorldScriptsTest, TheFrameGivesScriptsALargerBudgetWhileTheWorldHoldsItsModalObject) {
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) world_.AddScriptVM(VM({name, 0.011}), false);
  const auto scriptsRun = [this] {
    seams_.log.clear();
    RunFrame(world_, 0.02f);
    return std::count_if(seams_.log.begin(), seams_.log.end(),
                         [](const std::string& entry) { return entry.size() == 1; });
  };
  // 3 ms: the first script alone; 50 ms: five of 11 ms each, the last
  // running past it.
  EXPECT_EQ(scriptsRun(), 1);
  world_.SetModal(std::make_unique<WorldModal>());
  EXPECT_EQ(scriptsRun(), 5);
  // The process's budget is the one without the modal object.
  world_.SetModal(nullptr);
  const float previous = SetScriptBudget(0.025f);
  EXPECT_EQ(scriptsRun(), 3);
  SetScriptBudget(previous);
}

TEST_F(WorldScriptsTest, AFinishedEntryLeavesItsArrayAtTheNextGathering) {
  world_.AddFSM(Machine({"once", 0.0, 1}));
  world_.AddFSM(Machine({"stays", 0.0}));
  Frame();
  const ScriptScheduler& scripts = world_.Scripts();
  ASSERT_EQ(scripts.Count(Kind::kStateMachine), 2);
  EXPECT_EQ(scripts.TaskAt(Kind::kStateMachine, 0), nullptr);
  EXPECT_EQ(Frame(), WorldLog{"stays"});
  ASSERT_EQ(scripts.Count(Kind::kStateMachine), 1);
  EXPECT_NE(scripts.TaskAt(Kind::kStateMachine, 0), nullptr);
}

TEST_F(WorldScriptsTest, AScriptRunningTheScriptsAgainReturnsAtOnce) {
  world_.AddScript(Line({"nesting", 0.0, 100, [this] { world_.SimulateScripts(0.02f, 0.003f); }}), false);
  world_.AddScriptVM(VM({"vm", 0.0}), false);
  EXPECT_EQ(Frame(), (WorldLog{"nesting", "vm"}));
}

TEST_F(WorldScriptsTest, AResetFromInsideAScriptEndsTheRound) {
  world_.AddScript(Line({"first", 0.0}), false);
  world_.AddScript(Line({"resetting", 0.0, 100, [this] { world_.Reset(); }}), false);
  world_.AddScriptVM(VM({"vm", 0.0}), false);
  world_.AddFSM(Machine({"machine", 0.0}));
  EXPECT_EQ(Frame(), (WorldLog{"first", "resetting"}));
  const ScriptScheduler& scripts = world_.Scripts();
  for (const Kind kind : {Kind::kLineScript, Kind::kScheduledScript, Kind::kStateMachine}) {
    EXPECT_EQ(scripts.Count(kind), 0);
  }
  EXPECT_TRUE(Frame().empty());
}

TEST_F(WorldScriptsTest, AScriptStartedNowThatEndsAtOnceLeavesItsArrayAsItWas) {
  world_.AddScript(Line({"line", 0.0}), false);
  world_.AddScriptVM(VM({"vm", 0.0}), false);
  seams_.log.clear();
  world_.AddScript(Line({"quick line", 0.0, 1}), true);
  world_.AddScriptVM(VM({"quick vm", 0.0, 1}), true);
  EXPECT_EQ(seams_.log, (WorldLog{"load quick line", "quick line", "quick vm"}));
  EXPECT_EQ(world_.Scripts().Count(Kind::kLineScript), 1);
  EXPECT_EQ(world_.Scripts().Count(Kind::kScheduledScript), 1);
  // One that goes on stays, after the ones before it.
  world_.AddScriptVM(VM({"slow vm", 0.0, 2}), true);
  EXPECT_EQ(world_.Scripts().Count(Kind::kScheduledScript), 2);
}

TEST_F(WorldScriptsTest, StartingACameraScriptEndsTheOneBefore) {
  world_.StartScript(Line({"first camera", 0.0}));
  Script* const first = world_.CameraScript();
  ASSERT_NE(first, nullptr);
  seams_.log.clear();
  world_.StartScript(Line({"second camera", 0.0}));
  EXPECT_EQ(seams_.log, (WorldLog{"end first camera", "load second camera", "second camera"}));
  EXPECT_NE(world_.CameraScript(), first);
}

TEST_F(WorldScriptsTest, AResetEmptiesTheScriptsAndStartsTheMachineIdsAgain) {
  world_.AddScript(Line({"line", 0.0}), false);
  world_.AddScriptVM(VM({"vm", 0.0}), false);
  world_.AddFSM(Machine({"machine", 0.0}));
  EXPECT_EQ(world_.TakeFSMId(), 1);
  EXPECT_EQ(world_.TakeFSMId(), 2);
  world_.SetArtilleryEnabled(false);
  world_.SetItemsDroppingEnabled(false);
  world_.SetPlayerSuspended(true);
  world_.EntityCategories().Category("food");
  world_.Reset();
  EXPECT_EQ(world_.NextFSMId(), 1);
  for (const Kind kind : {Kind::kLineScript, Kind::kScheduledScript, Kind::kStateMachine}) {
    EXPECT_EQ(world_.Scripts().Count(kind), 0);
  }
  EXPECT_TRUE(world_.ArtilleryEnabled());
  EXPECT_TRUE(world_.ItemsDroppingEnabled());
  EXPECT_FALSE(world_.PlayerSuspended());
  EXPECT_EQ(world_.EntityCategories().Count(), 1);
  EXPECT_EQ(world_.EntityCategories().Find("food"), DynEnum::kNotFound);
}

}  // namespace
}  // namespace vorn::test
