// spawn, execVM, terminate and scriptDone over a list of scheduled scripts
// that the test runs turn by turn.

#include <gtest/gtest.h>

#include <vector>

#include "exprscript/commands/values/game_value_links.h"
#include "exprscript/game_namespace.h"
#include "exprscript/script_vm.h"
#include "tests/exprscript/commands/registry/game_commands_fixture.h"

namespace vorn::test {
namespace {

// Holds a reference to the scripts it is given, so a script stays alive until the turn on which it
// finishes, even if no variable names it.
class TurnByTurnScripts final : public ScheduledScriptList {
 public:
  int Count() const override { return static_cast<int>(scripts_.size()); }
  ScriptVM* At(int index) const override {
    return index >= 0 && index < Count() ? scripts_[index].Get() : nullptr;
  }
  void Add(ScriptVM* script) override { scripts_.emplace_back(script); }
  // One turn of every script; finished ones are released.
  void Turn() {
    std::vector<Ref<ScriptVM>> running;
    // Simulate answers true once a script has finished. Those that answer false are carried over,
    // and replacing the list drops the rest.
    for (Ref<ScriptVM>& script : scripts_)
      if (!script->Simulate(1.0f)) running.push_back(script);
    scripts_ = std::move(running);
  }

 private:
  std::vector<Ref<ScriptVM>> scripts_;
};

class ScriptCommandsTest : public GameCommandsTest {
 protected:
  void SetUp() override { previous_ = InstallScheduledScriptList(&scripts_); }
  void TearDown() override {
    // The variables live in the default namespace, which outlives the fixture; a leftover value
    // would break the isNil checks of another test.
    for (const char* name : {"spawned", "spawnRan", "sleeper", "woke"})
      State().VarSet(name, GameValue(), false, false, &DefaultNamespace());
    // The previous list goes back before scripts_ is destroyed, or the installed pointer would
    // outlive its list.
    InstallScheduledScriptList(previous_);
    GameCommandsTest::TearDown();
  }

  TurnByTurnScripts scripts_;
  ScheduledScriptList* previous_ = nullptr;
};

TEST_F(ScriptCommandsTest, ASpawnedScriptRunsOnALaterTurnAndIsThenDone) {
  // spawn only queues the script and returns its handle, so spawnRan is still nil until the first
  // turn.
  EXPECT_EQ(Text("spawned = [1, 2] spawn {spawnRan = _this}; typeName spawned"),
            "\"SCRIPT\"");
  EXPECT_EQ(Text("scriptDone spawned"), "false");
  EXPECT_EQ(Text("isNil \"spawnRan\""), "true");
  scripts_.Turn();
  EXPECT_EQ(Text("spawnRan"), "[1,2]");
  // The handle still answers after the list has released the finished script.
  EXPECT_EQ(Text("scriptDone spawned"), "true");
  EXPECT_EQ(scripts_.Count(), 0);
}

TEST_F(ScriptCommandsTest, TerminateEndsASleepingScriptWithoutWakingIt) {
  Run("sleeper = 0 spawn {sleep 1000; woke = true}");
  scripts_.Turn();
  EXPECT_EQ(Text("scriptDone sleeper"), "false");
  Run("terminate sleeper");
  // terminate alone does not finish the script: it counts as done only after the next turn, and
  // the statement behind the sleep never runs.
  EXPECT_EQ(Text("scriptDone sleeper"), "false");
  scripts_.Turn();
  EXPECT_EQ(Text("scriptDone sleeper"), "true");
  EXPECT_EQ(Text("isNil \"woke\""), "true");
  // An ended script is ignored.
  EXPECT_EQ(Text("terminate sleeper; scriptDone sleeper"), "true");
}

TEST_F(ScriptCommandsTest, ExecVMRefusesAbsoluteAndParentPathsWithoutAScript) {
  // Refused paths give a null result without an error and queue nothing, which the count of 0
  // confirms.
  for (const char* text : {"0 execVM \"/etc/passwd\"", "0 execVM \"../outside.sqf\"",
                           "0 execVM \"\""}) {
    EXPECT_TRUE(Run(text).IsNull()) << text;
    EXPECT_EQ(Error(), EvalOK) << text;
  }
  EXPECT_EQ(scripts_.Count(), 0);
  EXPECT_EQ(Text("typeName (0 execVM \"init.sqf\")"), "\"SCRIPT\"");
  EXPECT_EQ(scripts_.Count(), 1);
}

}  // namespace
}  // namespace vorn::test
