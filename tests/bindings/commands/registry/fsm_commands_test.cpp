// Mission state machines from scripts: handles, shared descriptions, their
// variables, their end, and the saved form that keeps the handle.

#include "bindings/commands/handlers/fsm_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/param_archive.h"
#include "bindings/commands/handlers/mission_fsm.h"
#include "exprscript/game_namespace.h"
#include "world/world.h"
#include "tests/bindings/commands/registry/game_commands_fixture.h"

namespace vorn::test {
namespace {

// Gives each test its own World and script stepper. gtest builds a new fixture object per test,
// which is why tests can count on handle 1 for their first machine. The interpreter and its
// default namespace are shared by the whole process instead, so TearDown has to tidy them by hand.
class FSMCommandsTest : public GameCommandsTest {
 protected:
  void SetUp() override {
    InstallMissionFSMs();
    previousSteps_ = InstallWorldLineScripts(&steps_);
  }
  void TearDown() override {
    // The previous stepper goes back before steps_ is destroyed with the fixture; otherwise the
    // installed pointer would dangle.
    InstallWorldLineScripts(previousSteps_);
    // A handle left in one of these variables would still be readable by the next test, where the
    // same number may name another machine. A test that stores a result under a new name should
    // add it here.
    for (const char* name : {"first", "second", "third"})
      State().VarSet(name, GameValue(), false, false, &DefaultNamespace());
    GameCommandsTest::TearDown();
  }

  World world_{nullptr, false};
  GameScriptSteps steps_;

 private:
  WorldLineScripts* previousSteps_ = nullptr;
};

TEST_F(FSMCommandsTest, HandlesCountFromOneAndShareTheDescriptionOfAFile) {
  EXPECT_EQ(Text("first = execFSM \"patrol.fsm\"; first"), "1");
  EXPECT_EQ(Text("second = 0 execFSM \"PATROL.fsm\"; second"), "2");
  const FSMScriptedMission* const first = FindMissionFSM(GameValue(1.0f));
  const FSMScriptedMission* const second = FindMissionFSM(GameValue(2.0f));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Comparing pointers shows that both spellings reached one shared description, not two equal
  // ones.
  EXPECT_EQ(first->Type(), second->Type());
  EXPECT_EQ(first->GetFSMId(), 1);
  // A handle is rounded to the nearest machine.
  EXPECT_EQ(FindMissionFSM(GameValue(1.6f)), second);
  EXPECT_EQ(Text("completedFSM 1.6"), "false");
}

TEST_F(FSMCommandsTest, ANameThatResolvesToNothingGivesNoMachine) {
  EXPECT_EQ(Text("execFSM \"..\\outside.fsm\""), "0");
  EXPECT_EQ(Text("completedFSM 0"), "true");
  EXPECT_EQ(Text("completedFSM -1"), "true");
  // The refused name took no number: the next machine would still get handle 1. Handles 0 and -1
  // name no machine, and completedFSM answers true for them.
  EXPECT_EQ(world_.NextFSMId(), 1);
}

TEST_F(FSMCommandsTest, TheLeftOperandBecomesThisAndVariablesIgnoreCase) {
  Run("first = [1, 2] execFSM \"a.fsm\"; second = execFSM \"a.fsm\"");
  EXPECT_EQ(Text("first getFSMVariable \"_this\""), "[1,2]");
  // Without a left operand _this stays nil, even though both machines run the same file.
  EXPECT_EQ(Text("isNil {second getFSMVariable \"_this\"}"), "true");
  Run("second setFSMVariable [\"_count\", 3]");
  EXPECT_EQ(Text("second getFSMVariable \"_COUNT\""), "3");
  Run("second setFSMVariable [\"_Count\", 4]");
  EXPECT_EQ(Text("second getFSMVariable \"_count\""), "4");
  // The two refusals differ: a one-element array has the wrong length and gives EvalDim, while [1,
  // 2] has the right length but a number where the name belongs, giving EvalType.
  Run("second setFSMVariable [\"_count\"]");
  EXPECT_EQ(Error(), EvalDim);
  Run("second setFSMVariable [1, 2]");
  EXPECT_EQ(Error(), EvalType);
}

// A description whose file does not exist fails to load and its machines
// end at their first turn.
TEST_F(FSMCommandsTest, AMachineWithoutStatesEndsAtItsFirstTurn) {
  Run("first = execFSM \"gone.fsm\"");
  // Taken before the world runs, while handle 1 still names a machine.
  const FSMScriptedType* const type = FindMissionFSM(GameValue(1.0f))->Type();
  EXPECT_TRUE(type->LoadFailed());
  EXPECT_EQ(type->InitialState(), FSM::kNoState);
  world_.SimulateScripts(0.1f, 1.0f);
  world_.SimulateScripts(0.1f, 1.0f);
  EXPECT_EQ(Text("completedFSM first"), "true");
  // Once the machine has ended, reading a variable through its old handle gives nil.
  EXPECT_EQ(Text("isNil {first getFSMVariable \"_this\"}"), "true");
}

TEST_F(FSMCommandsTest, ASavedMachineKeepsItsHandleAndIsMadeAgainByItsClassName) {
  // Built directly and not through execFSM, so nothing numbers it; the test picks 7, which a fresh
  // count from 1 would not give by chance.
  auto machine = std::make_unique<FSMScriptedMission>(FSMTypeBank::New("kept.fsm"), &DefaultNamespace());
  machine->SetFSMId(7);
  machine->Variables().VarSet("_kept", GameValue(5.0f), false);
  const auto save = [](std::unique_ptr<FSM>& fsm) {
    AutoArray<void*> params;
    params.Add(&State());
    ParamArchiveSave archive(4, params);
    EXPECT_EQ(SerializeFSM(archive, "machine", fsm, 0), LSOK);
    QOStrStream out;
    EXPECT_TRUE(archive.SaveStream(out));
    return std::string(out.GetData(), out.GetTotal());
  };
  // Reads the text back in the first pass only and returns the new machine. The expected code is a
  // parameter so that the same steps serve the refused save below.
  const auto load = [](const std::string& text, LSError expected) {
    QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
    ParamArchiveLoad archive;
    EXPECT_TRUE(archive.LoadStream(in));
    archive.SetParam(&State(), kArchiveGameStateParam);
    std::unique_ptr<FSM> fsm;
    archive.SetPass(1);
    EXPECT_EQ(SerializeFSM(archive, "machine", fsm, 0), expected);
    return fsm;
  };
  // SerializeFSM takes a reference to a unique_ptr of the base FSM, and a unique_ptr of the
  // derived type cannot bind to it, so ownership moves over.
  std::unique_ptr<FSM> held(machine.release());
  const std::unique_ptr<FSM> loaded = load(save(held), LSOK);
  auto* const mission = dynamic_cast<FSMScriptedMission*>(loaded.get());
  ASSERT_NE(mission, nullptr);
  EXPECT_EQ(mission->GetFSMId(), 7);
  EXPECT_EQ(mission->Type(), FSMTypeBank::Find("KEPT.fsm"));
  GameValue kept;
  EXPECT_TRUE(mission->Variables().VarGet("_kept", kept));
  EXPECT_EQ(kept.GetScalar(), 5.0f);
  // A handle below 1 names no machine: such a save is refused.
  static_cast<FSMScriptedMission*>(held.get())->SetFSMId(0);
  // Saving handle 0 still succeeds, as the check inside save requires; it is the load that answers
  // LSStructure.
  load(save(held), LSStructure);
}

}  // namespace
}  // namespace vorn::test
