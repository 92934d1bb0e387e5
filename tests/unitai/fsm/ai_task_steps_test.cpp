// Tasks at work: a unit's step runs its tasks' machines, each until it has
// ended and never again (also after a save), only while the unit can act
// and the task is not completed; a team holds tasks like an agent, their
// machines over the team's own variables.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "exprscript/script_file_search.h"
#include "exprscript/game_state.h"
#include "tests/support/temp_dir.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "unitai/ai_agent.h"
#include "unitai/ai_team.h"
#include "unitai/ai_team_member.h"
#include "unitai/fsm/ai_task.h"
#include "unitai/fsm/ai_task_orders.h"
#include "unitai/fsm/ai_task_type.h"

namespace ai_task_steps_test {
namespace {

using vehicles_test::VehicleTest;

// "Walk" counts its entries and goes round until three, then "Done" (a
// final state) notes that it was reached.
constexpr const char* kWalkThenDone =
    "class FSM { fsmName = \"walk\"; initState = \"Walk\"; finalStates[] = {\"Done\"}; class States {"
    " class Walk { name = \"Walk\"; init = \"_steps = _steps + 1\"; precondition = \"\"; class Links {"
    "   class Enough { priority = 2; to = \"Done\"; condition = \"_steps >= 3\"; action = \"\"; precondition = \"\"; };"
    "   class Again { priority = 1; to = \"Walk\"; condition = \"true\"; action = \"\"; precondition = \"\"; };"
    " }; };"
    " class Done { name = \"Done\"; init = \"_done = true\"; precondition = \"\"; class Links {}; };"
    "}; };";

// Move has an empty fsm but a description that reads _goal, so it tests how variables reach a
// task's text. Walk names walk.fsm, which the fixture writes to its folder, so it tests a machine
// that is stepped.
constexpr const char* kTasks =
    "class CfgTasks {"
    " class Move { name = \"Move\"; fsm = \"\"; condition = \"\"; description = \"'go ' + _goal\";"
    "   destination = \"\"; resources[] = {}; };"
    " class Walk { name = \"Walk\"; fsm = \"walk.fsm\"; condition = \"\"; description = \"\";"
    "   destination = \"\"; resources[] = {}; };"
    "};";

// Script names are found in the test's folder.
class FolderSearch final : public ScriptFileSearch {
 public:
  // Installing hands back the search that was in force, and the destructor puts that one back.
  // folder_ is declared before previous_, so the folder name is already set when this object
  // becomes reachable through the install call.
  explicit FolderSearch(std::string folder) : folder_(std::move(folder)), previous_(InstallScriptFileSearch(this)) {}
  ~FolderSearch() override { InstallScriptFileSearch(previous_); }
  RString FindScriptFile(const char* name) override { return RString((folder_ + "/" + name).c_str()); }

 private:
  std::string folder_;
  ScriptFileSearch* previous_;
};

// The constructor sets up what a person's brain needs, in order: the brain factory, the machine
// file, the vehicle type, the task kinds, and last the person, whose agent takes its kinds from
// agentTasks.
class AITaskStepsTest : public VehicleTest {
 protected:
  AITaskStepsTest() : previousFactory_(InstallPersonBrainFactory(&MakeAgentForPerson)) {
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before a machine is read from it.
    std::ofstream(folder_.Path() / "walk.fsm") << kWalkThenDone;
    UseVehicles(" class Soldier : PersonBase { agentTasks[] = {\"Move\", \"Walk\"}; };");
    entities_test::ParseConfig(GlobalConfig(), kTasks);
    InstallUnitTasks();
    person_ = Ref<Person>(new Person(nullptr, PlainType("Soldier"), CreationRecord{}));
  }
  // The person is dropped first, while the configuration and the brain factory it was made with
  // are still in place; left to the member destructors it would go after both. The error is reset
  // because the game state is global and would carry it into the next test.
  ~AITaskStepsTest() override {
    person_ = nullptr;
    GlobalConfig().Clear();
    InstallPersonBrainFactory(previousFactory_);
    GlobalGameState().SetError(EvalOK);
  }

  // The agent is looked up anew on every call, so a test that replaces person_ gets the new
  // person's agent. Nothing is checked on the way: person_ must be set and have a brain.
  AIAgent& Agent() { return *person_->Brain()->Unit()->GetAgent(); }

  // The member's task of the walking kind, as a script makes it.
  static Ref<AITask> WalkingTask(AITeamMember& member) {
    // The result is ignored on purpose: a Soldier's agent already knows Walk from agentTasks,
    // while a new team has to be given it before the order can be carried out.
    member.AddTaskType(AITaskTypeBank::Find("Walk"));
    AITaskOrder order;
    order.type = "Walk";
    // Walk's init adds to _steps and so needs a number to start from. Starting at 0 makes the
    // value equal to the number of times Walk was entered.
    order.variables.emplace_back("_steps", GameValue(0.0f));
    order.variables.emplace_back("_done", GameValue(false));
    AITask* const task = CreateMemberTask(member, order);
    EXPECT_NE(task, nullptr);
    // EXPECT lets the function go on after a failure, hence the second test for null before the
    // machine is reached. A null type here means that walk.fsm was not found or not read.
    EXPECT_NE(task != nullptr ? task->GetFSM()->Type() : nullptr, nullptr) << "the kind's machine file";
    return Ref<AITask>(task);
  }

  // Answers -1 when the variable is missing, a value no count can have, so a lost variable is not
  // mistaken for a machine that has not started (0).
  static float Steps(AITask& task) {
    GameValue value;
    return task.GetFSM()->Variables().VarGet("_steps", value) ? value.GetScalar() : -1.0f;
  }
  // The type is compared before GetBool, so a missing or differently typed _done counts as not
  // done.
  static bool Done(AITask& task) {
    GameValue value;
    return task.GetFSM()->Variables().VarGet("_done", value) && value.GetType() == GameBool && value.GetBool();
  }
  // Steps go through the person's brain rather than the task, so the unit's own rules about which
  // machines may run are part of what is tested.
  void StepUnit(int times) {
    for (int i = 0; i < times; ++i) person_->Brain()->SimulateStateMachines();
  }

  // Members are destroyed in reverse order: search_ reinstates the former search before folder_ is
  // removed, and search_ needs the folder's path when it is built.
  vorn::test::TempDir folder_;
  FolderSearch search_{folder_.Path().string()};
  Ref<Person> person_;

 private:
  PersonBrainFactory previousFactory_;
};

// Walk is entered with _steps at 1, 2 and 3. At 3 both links hold, since Again is always true, and
// Enough wins by its priority of 2 against 1, so the machine goes to Done with the count at 3.
TEST_F(AITaskStepsTest, TheUnitsStepRunsATasksMachineUntilItEndsAndNeverStartsItAgain) {
  const Ref<AITask> task = WalkingTask(Agent());
  EXPECT_FALSE(task->IsRunning()) << "not before its first step";
  StepUnit(1);
  EXPECT_TRUE(task->IsRunning());
  EXPECT_FALSE(task->MachineEnded());
  // Ten steps are more than the machine needs; the surplus must leave the count at 3.
  StepUnit(10);
  EXPECT_FLOAT_EQ(Steps(*task), 3.0f);
  EXPECT_TRUE(Done(*task));
  ASSERT_TRUE(task->MachineEnded());
  EXPECT_FALSE(task->IsRunning());

  // An ended machine left alone: a restart would count again.
  task->GetFSM()->SetVariable("_steps", GameValue(100.0f));
  // Were the machine started over, Walk's init would turn 100 into 101 and, as 101 >= 3, the
  // machine would end again; the number is what gives a restart away.
  StepUnit(5);
  EXPECT_FLOAT_EQ(Steps(*task), 100.0f);
}

TEST_F(AITaskStepsTest, NothingRunsForAUnitThatCannotActHasItsMachinesOffOrForACompletedTask) {
  struct Case {
    const char* what;
    // Applied after the task is made and before the first step, so the machine never had a chance
    // to count.
    std::function<void(AIAgent&, AITask&)> make;
  };
  const Case cases[] = {
      {"a dead unit", [](AIAgent& agent, AITask&) { agent.lifeState = static_cast<int32_t>(LifeState::Dead); }},
      {"its machines switched off", [](AIAgent& agent, AITask&) { agent.SetDisabledAIByName("FSM", true); }},
      {"a succeeded task", [](AIAgent&, AITask& task) { task.SetState(TSSucceeded); }},
      {"a canceled task", [](AIAgent&, AITask& task) { task.SetState(TSCanceled); }},
  };
  for (const Case& each : cases) {
    // A new person for every case, since a dead unit or a switched-off FSM would otherwise carry
    // over and hide what the next case does.
    person_ = Ref<Person>(new Person(nullptr, PlainType("Soldier"), CreationRecord{}));
    const Ref<AITask> task = WalkingTask(Agent());
    each.make(Agent(), *task);
    StepUnit(3);
    // Exactly 0 is expected: the order's start value is still there and Walk's init has not run
    // once.
    EXPECT_FLOAT_EQ(Steps(*task), 0.0f) << each.what;
    EXPECT_FALSE(task->IsRunning()) << each.what;
  }
}

// The unit's saved form ("Brain"), and its load into another unit.
struct AgentRecord final : SerializeClass {
  explicit AgentRecord(AIAgent& a) : agent(a) {}
  // One function serves both directions; the archive passed in decides whether the agent is
  // written or read.
  LSError Serialize(ParamArchive& ar) override { return agent.Serialize(ar); }
  AIAgent& agent;
};

// The game state is attached before the agent is serialized, so that it is at hand while script
// values are written. The text is returned by length and does not rely on a terminator.
std::string SaveAgent(AIAgent& agent) {
  ParamArchiveSave archive(1);
  archive.SetParam(&GlobalGameState(), kArchiveGameStateParam);
  AgentRecord record(agent);
  EXPECT_EQ(archive.SerializeObject("Brain", record, 1), LSOK);
  QOStrStream out;
  EXPECT_TRUE(archive.SaveStream(out));
  return std::string(out.GetData(), out.GetTotal());
}

// Both passes run over the same archive and the same agent, the second working on what the first
// has made. The first error ends the load and is returned.
LSError LoadAgent(const std::string& text, AIAgent& agent) {
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad archive;
  EXPECT_TRUE(archive.LoadStream(in));
  archive.SetParam(&GlobalGameState(), kArchiveGameStateParam);
  AgentRecord record(agent);
  for (int32_t pass = 1; pass <= 2; ++pass) {
    archive.SetPass(pass);
    if (const LSError error = archive.SerializeObject("Brain", record, 1); error != LSOK) return error;
  }
  return LSOK;
}

TEST_F(AITaskStepsTest, AMachineThatEndedBeforeASaveStaysEndedAfterTheLoad) {
  const Ref<AITask> task = WalkingTask(Agent());
  StepUnit(10);
  ASSERT_TRUE(task->MachineEnded());
  const std::string saved = SaveAgent(Agent());

  // The load goes into a second person, so nothing found afterwards can come from the first one's
  // memory.
  const Ref<Person> other(new Person(nullptr, PlainType("Soldier"), CreationRecord{}));
  AIAgent& loaded = *other->Brain()->Unit()->GetAgent();
  ASSERT_EQ(LoadAgent(saved, loaded), LSOK) << saved;
  ASSERT_EQ(loaded.Tasks().size(), 1u) << saved;
  AITask& back = *loaded.Tasks()[0];
  EXPECT_FALSE(back.IsRunning());
  EXPECT_TRUE(back.MachineEnded()) << saved;
  ASSERT_NE(back.GetFSM(), nullptr);
  back.GetFSM()->SetVariable("_steps", GameValue(100.0f));
  // StepUnit would step person_, so the loop drives the brain that holds the loaded task.
  for (int i = 0; i < 5; ++i) other->Brain()->SimulateStateMachines();
  EXPECT_FLOAT_EQ(Steps(back), 100.0f) << "the loaded machine is not started over";
}

TEST_F(AITaskStepsTest, ATeamHoldsWorkingTasksOverItsOwnVariables) {
  Ref<AITeam> team(new AITeam("Alpha", "Squad"));
  // A team has no person type to name its kinds, so the kind has to be added before an order for
  // it can succeed.
  ASSERT_TRUE(team->AddTaskType(AITaskTypeBank::Find("Move")));
  ASSERT_NE(team->GetVars(), nullptr);
  // Set on the team and not in the order: the description can find _goal only through the team's
  // variables.
  team->GetVars()->VarSet("_goal", GameValue("the ridge"), false);

  AITaskOrder order;
  order.type = "move";
  AITask* const made = CreateMemberTask(*team, order);
  ASSERT_NE(made, nullptr);
  // This reference keeps the task alive beyond its team, which the checks at the end depend on.
  const Ref<AITask> task(made);
  EXPECT_EQ(task->GetOwner(), team.Get());
  // The order names no sender, and the member itself then counts as one.
  EXPECT_EQ(task->GetSender(), team.Get());
  RString text;
  ASSERT_TRUE(task->GetDescription(text)) << "the team's variable reaches the kind's text";
  EXPECT_STREQ(text.CStr(), "go the ridge");
  // The team reports its own task's result, which it takes at once.
  EXPECT_TRUE(SendMemberTaskResult(*task, TSSucceeded, GameValue("there"), RString("")));
  EXPECT_EQ(task->GetState(), TSSucceeded);

  const Ref<AITask> walking = WalkingTask(*team);
  // The team steps its own tasks, with no unit or brain involved.
  for (int i = 0; i < 10; ++i) team->SimulateTasks();
  EXPECT_TRUE(Done(*walking));

  // Once the team is gone its tasks have no owner and run no code.
  team = nullptr;
  // The team could go although the task still exists, so a task's link to its owner does not keep
  // that owner alive. Code that uses GetOwner has to expect null.
  EXPECT_EQ(task->GetOwner(), nullptr);
  EXPECT_FALSE(task->CanEvaluate());
  EXPECT_FALSE(task->GetDescription(text));
}

}  // namespace
}  // namespace ai_task_steps_test
