// Tasks of AI team members: the kinds read from the task configuration,
// what a task's texts and destination answer through its machine, how a
// member numbers, counts and finds its tasks and kinds, and the saved form
// of both with the references to tasks.

#include "unitai/fsm/ai_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_file.h"
#include "core/math/vector3.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "unitai/ai_agent.h"
#include "unitai/ai_team_member.h"
#include "unitai/fsm/ai_task_type.h"

namespace {

using vehicles_test::VehicleTest;

// Move leaves out the short and HUD texts to show what replaces them. Count has a description and
// a destination that evaluate to numbers, which are neither a text nor a position. Watch leaves
// everything blank.
constexpr const char* kTasks =
    "class CfgTasks {"
    " class Move { name = \"Move\"; fsm = \"\"; condition = \"\"; description = \"'go ' + _where\";"
    "   destination = \"[10, 20]\"; resources[] = {\"legs\"}; };"
    " class Count { name = \"Count\"; fsm = \"\"; condition = \"\"; description = \"1 + 2\";"
    "   descriptionShort = \"'short'\"; descriptionHUD = \"'hud'\"; destination = \"42\"; resources[] = {}; };"
    " class Watch { name = \"Watch\"; fsm = \"\"; condition = \"\"; description = \"\"; destination = \"\";"
    "   resources[] = {}; };"
    "};";

// The position reader of the test: a terrain 7 m high everywhere.
bool FlatTerrain(Vector3& point, const GameValue& value) {
  // The second item of the script's pair goes to z, and y is the height: [10, 20] becomes (10, 7,
  // 20). Fewer than two items give false and leave the point as it was.
  const GameArrayType& items = value.GetArray();
  if (items.Size() < 2) return false;
  point = Vector3(items[0].GetScalar(), 7.0f, items[1].GetScalar());
  return true;
}

class AITaskTest : public VehicleTest {
 protected:
  // Both install calls return what was in force before, which the destructor puts back; the
  // configuration has to be parsed before a soldier is made, since the soldier's agent looks its
  // kinds up by name.
  AITaskTest()
      : previousFactory_(InstallPersonBrainFactory(&MakeAgentForPerson)),
        previousReader_(InstallTaskPositionReader(&FlatTerrain)) {
    // The list mixes a name with no class and one in lower case, so the number and order of the
    // kinds show how names are looked up.
    UseVehicles(" class Soldier : PersonBase { agentTasks[] = {\"Move\", \"NoSuchTask\", \"watch\"}; };");
    entities_test::ParseConfig(GlobalConfig(), kTasks);
    InstallUnitTasks();
  }
  ~AITaskTest() override {
    GlobalConfig().Clear();
    InstallTaskPositionReader(previousReader_);
    InstallPersonBrainFactory(previousFactory_);
  }

  AIAgent& AgentOf(Person& person) { return *person.Brain()->Unit()->GetAgent(); }
  // Every call makes a separate person with its own brain, which the save tests use to load into a
  // unit that has no tasks yet.
  Ref<Person> MakeSoldier() {
    return Ref<Person>(new Person(nullptr, PlainType("Soldier"), CreationRecord{}));
  }

  // A task of the kind the member knows, run by a machine over the
  // member's variables, as the task commands make it.
  Ref<AITask> MakeTask(AIAgent& member, const char* kind, float priority = 1.0f) {
    // Null if the member does not know the kind. The expectation reports it and goes on, so the
    // next statement tests for null again before asking for the machine type.
    AITaskType* const type = member.FindTaskType(kind);
    EXPECT_NE(type, nullptr) << kind;
    // The kinds here have an empty fsm and so a null machine type. The machine is still needed,
    // because the task's texts are evaluated through it, over its own variables and the member's.
    auto machine = std::make_unique<AITeamMemberFSMScripted>(type != nullptr ? type->GetFSMType() : nullptr,
                                                             space_.Get(), member.GetVars());
    // The task names the member as owner but is not yet in its list; it gets its id and is counted
    // when a test calls AddTask.
    return Ref<AITask>(new AITask(&member, &member, nullptr, type, std::move(machine), priority));
  }

  // Held by the fixture because machines are given a plain pointer to it; the tasks local to a
  // test are gone before the fixture's members are.
  Ref<GameDataNamespace> space_ = new GameDataNamespace(&GlobalGameState(), "task test");

 private:
  PersonBrainFactory previousFactory_;
  TaskPositionReader previousReader_;
};

TEST_F(AITaskTest, AKindReadsItsClassAndItsTextsFallBackInOrder) {
  const Ref<AITaskType> move = AITaskTypeBank::Find("move");
  ASSERT_TRUE(move);
  EXPECT_STREQ(move->GetName().CStr(), "Move");
  // These are the source expressions, not yet evaluated. Move gives neither a short nor a HUD
  // text, so both fall back to its description.
  EXPECT_STREQ(move->DescriptionShort().CStr(), "'go ' + _where");
  EXPECT_STREQ(move->DescriptionHUD().CStr(), "'go ' + _where");
  ASSERT_EQ(move->Resources().Size(), 1);
  EXPECT_EQ(move->GetFSMType(), nullptr);
  // Comparing the pointers shows more than equal names: a lookup in other letter case yields the
  // very same object, so members share one kind and its instance count.
  EXPECT_EQ(AITaskTypeBank::Find("MOVE").Get(), move.Get()) << "one kind for every use of its class";
  EXPECT_FALSE(AITaskTypeBank::Find("NoSuchTask")) << "no class, no kind";

  // The recorder has to exist before the kind is built, as the warning is given during
  // construction.
  vorn::test::RecordingFrameFunctions recorded;
  // Built directly, a kind with no class warns and stays nameless, while the bank's Find returns
  // null for such a name.
  const AITaskType missing{RString("Gone")};
  EXPECT_TRUE(recorded.Contains(vorn::test::Slot::Warning, "Class CfgTasks.Gone not found"));
  EXPECT_TRUE(missing.GetName().IsEmpty());
}

// The mission hook takes a plain function, which cannot carry state, so the description is a
// static behind it. It lives until the program ends, and its content stays until it is cleared.
ParamFile& TestMissionDescription() {
  static ParamFile description;
  return description;
}

TEST_F(AITaskTest, AKindIsReadFromTheRunningMissionsDescriptionBeforeTheGamesAndOutlivesIt) {
  // Count exists in both configurations, so its text tells which one was read; Patrol exists in
  // the mission's alone, so finding it depends on the installed hook.
  entities_test::ParseConfig(TestMissionDescription(),
                             "class CfgTasks { class Count { name = \"Count\"; fsm = \"\"; condition = \"\";"
                             " description = \"'mission'\"; destination = \"\"; resources[] = {};"
                             " SendTask = \"CountOrder\"; };"
                             " class Patrol { name = \"Patrol\"; fsm = \"\"; condition = \"\"; description = \"\";"
                             " destination = \"\"; resources[] = {}; }; };");
  EXPECT_FALSE(AITaskTypeBank::Find("Patrol")) << "not before the mission's description is installed";
  const TaskMissionConfig before = InstallTaskMissionConfig(&TestMissionDescription);
  const Ref<AITaskType> count = AITaskTypeBank::Find("Count");
  ASSERT_TRUE(count);
  EXPECT_STREQ(count->Description().CStr(), "'mission'") << "the mission's class, not the game's";
  // SendTask is not one of the kind's fixed fields; it is looked up by name in the kind's class
  // when asked for.
  EXPECT_STREQ(count->GetConfigString("SendTask").CStr(), "CountOrder");
  EXPECT_TRUE(AITaskTypeBank::Find("Patrol"));
  EXPECT_TRUE(AITaskTypeBank::Find("Move")) << "the game's kinds stay";

  // The mission ends while a unit still holds the kind.
  TestMissionDescription().Clear();
  // The two ways of reading part here: GetConfigString goes to the configuration at each call and
  // finds nothing once it is cleared, while the description was kept when the kind was read.
  EXPECT_STREQ(count->GetConfigString("SendTask").CStr(), "");
  EXPECT_STREQ(count->Description().CStr(), "'mission'");
  InstallTaskMissionConfig(before);
}

TEST_F(AITaskTest, TheTextsAndDestinationAreEvaluatedThroughTheTasksMachine) {
  const Ref<Person> person = MakeSoldier();
  AIAgent& agent = AgentOf(*person);
  // Soldier's agentTasks does not list Count, and MakeTask looks the kind up at the member.
  ASSERT_TRUE(agent.AddTaskType(AITaskTypeBank::Find("Count")));
  const Ref<AITask> move = MakeTask(agent, "Move");
  // Set on this task's machine and not on the agent, so the text can come only from the task's own
  // variables.
  move->GetFSM()->SetVariable("_where", GameValue("north"));
  struct Case {
    // A pointer to a const member function lets the same checks run for all three texts.
    bool (AITask::*query)(RString&) const;
    const char* move;  // null: no answer
    const char* count;
  } const cases[] = {
      {&AITask::GetDescription, "go north", nullptr},
      {&AITask::GetDescriptionShort, "go north", "short"},
      {&AITask::GetDescriptionHUD, "go north", "hud"},
  };
  const Ref<AITask> count = MakeTask(agent, "Count");
  for (const Case& c : cases) {
    RString text;
    EXPECT_TRUE(((*move).*c.query)(text));
    EXPECT_STREQ(text.CStr(), c.move);
    // Count's description evaluates to 3, a number, so the query has to return false; its short
    // and HUD texts are strings and are answered.
    EXPECT_EQ(((*count).*c.query)(text), c.count != nullptr) << "a number is no text";
    if (c.count != nullptr) {
      EXPECT_STREQ(text.CStr(), c.count);
    }
  }
  Vector3 where;
  // The destination goes through the installed position reader: [10, 20] supplies x and z, and the
  // height of 7 comes from the reader.
  ASSERT_TRUE(move->GetDestination(where));
  EXPECT_FLOAT_EQ(where.x, 10.0f);
  EXPECT_FLOAT_EQ(where.y, 7.0f) << "on the terrain";
  EXPECT_FLOAT_EQ(where.z, 20.0f);
  EXPECT_FALSE(count->GetDestination(where)) << "a number is no position";

  // Without a kind or a machine nothing is answered.
  const AITask empty;
  RString text;
  EXPECT_FALSE(empty.GetDescription(text));
  EXPECT_FALSE(empty.GetDestination(where));
  // This task has a kind with a description but no machine to evaluate it in, so having a kind is
  // not enough for an answer.
  const AITask machineless(&agent, &agent, nullptr, AITaskTypeBank::Find("Move"), nullptr, 0.0f);
  EXPECT_FALSE(machineless.GetDescription(text));
}

TEST_F(AITaskTest, AMemberNumbersCountsAndFindsItsTasksAndKinds) {
  const Ref<Person> person = MakeSoldier();
  AIAgent& agent = AgentOf(*person);
  // The person's type names its kinds; unknown names are passed over.
  ASSERT_EQ(agent.TaskTypes().size(), 2u);
  // NoSuchTask stands between the two known names in the list but takes no place, so watch has
  // index 1 and not 2.
  EXPECT_EQ(agent.FindTaskTypeIndex("WATCH"), 1);
  EXPECT_EQ(agent.RegisterTaskType({AITaskTypeBank::Find("Move"), 0}), -1) << "a kind of that name is known";
  EXPECT_EQ(agent.FindTaskType("Count"), nullptr);

  // Uses up ids 0 to 6, so that the next task's id (7) differs from its index in the list (0) and
  // the two cannot be mixed up unnoticed.
  for (int i = 0; i < 7; ++i) agent.TakeTaskId();
  const Ref<AITask> task = MakeTask(agent, "Move", 100.0f);
  // The kind is shared through the bank and may have been counted elsewhere, so the growth is
  // compared and not the total.
  const int32_t createdBefore = task->GetType()->InstancesCreated();
  // Returns the place in the member's list. The same call gives the task its id and raises two
  // counts, the member's for this kind and the kind's own.
  EXPECT_EQ(agent.AddTask(task), 0);
  EXPECT_EQ(task->GetId(), 7);
  EXPECT_EQ(agent.NextTaskId(), 8);
  EXPECT_EQ(agent.TaskTypes()[0].created, 1);
  EXPECT_EQ(task->GetType()->InstancesCreated(), createdBefore + 1);
  EXPECT_STREQ(task->GetName().CStr(), "Move");
  EXPECT_FLOAT_EQ(task->GetPriority(), 100.0f);
  EXPECT_EQ(task->GetOwner(), &agent);
  EXPECT_EQ(agent.FindTaskById(7), task.Get());
  EXPECT_EQ(agent.FindTaskById(8), nullptr);

  EXPECT_TRUE(agent.UnregisterTaskType("move"));
  // The first call has removed the kind, so the same name is now unknown and the answer is false.
  EXPECT_FALSE(agent.UnregisterTaskType("move"));
  EXPECT_EQ(agent.TaskTypes().size(), 1u);
}

std::string SaveAgent(AIAgent& agent) {
  ParamArchiveSave archive(1);
  archive.SetParam(&GlobalGameState(), kArchiveGameStateParam);
  struct Record final : SerializeClass {
    explicit Record(AIAgent& a) : agent(a) {}
    LSError Serialize(ParamArchive& ar) override { return agent.Serialize(ar); }
    AIAgent& agent;
  } record(agent);
  // The object's name is the key under which LoadAgent looks for it; both have to use the same
  // one.
  EXPECT_EQ(archive.SerializeObject("Brain", record, 1), LSOK);
  QOStrStream out;
  EXPECT_TRUE(archive.SaveStream(out));
  return std::string(out.GetData(), out.GetTotal());
}

LSError LoadAgent(const std::string& text, AIAgent& agent) {
  QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
  ParamArchiveLoad archive;
  EXPECT_TRUE(archive.LoadStream(in));
  archive.SetParam(&GlobalGameState(), kArchiveGameStateParam);
  struct Record final : SerializeClass {
    explicit Record(AIAgent& a) : agent(a) {}
    LSError Serialize(ParamArchive& ar) override { return agent.Serialize(ar); }
    AIAgent& agent;
  } record(agent);
  // The agent stays the same through both passes, so the second can complete what the first has
  // created. An error in either is returned at once.
  for (int32_t pass = 1; pass <= 2; ++pass) {
    archive.SetPass(pass);
    if (const LSError error = archive.SerializeObject("Brain", record, 1); error != LSOK) return error;
  }
  return LSOK;
}

TEST_F(AITaskTest, TasksAndKindsComeBackFromASaveWithTheirMachinesVariables) {
  const Ref<Person> person = MakeSoldier();
  AIAgent& agent = AgentOf(*person);
  const Ref<AITask> task = MakeTask(agent, "Move", 2.5f);
  task->GetFSM()->SetVariable("_where", GameValue("south"));
  // No step is taken in this test, so the flag is set by hand to have something other than the
  // default to find after the load.
  task->SetRunning(true);
  agent.AddTask(task);
  // A second task, with id 1, makes the next free id 2, which has to come back from the save too.
  agent.AddTask(MakeTask(agent, "Watch"));
  const std::string saved = SaveAgent(agent);

  const Ref<Person> other = MakeSoldier();
  AIAgent& loaded = AgentOf(*other);
  ASSERT_EQ(LoadAgent(saved, loaded), LSOK) << saved;
  ASSERT_EQ(loaded.Tasks().size(), 2u);
  // The other soldier already had its two kinds before the load. Still having two shows that saved
  // kinds do not pile up on the existing ones.
  ASSERT_EQ(loaded.TaskTypes().size(), 2u);
  EXPECT_EQ(loaded.TaskTypes()[0].created, 1);
  AITask& back = *loaded.Tasks()[0];
  EXPECT_EQ(back.GetId(), 0);
  EXPECT_FLOAT_EQ(back.GetPriority(), 2.5f);
  EXPECT_TRUE(back.IsRunning());
  // The loaded task points to the kind object the member holds, not to a copy of its own.
  EXPECT_EQ(back.GetType(), loaded.FindTaskType("Move"));
  RString text;
  ASSERT_TRUE(back.GetDescription(text)) << saved;
  EXPECT_STREQ(text.CStr(), "go south");
  EXPECT_EQ(loaded.NextTaskId(), 2);

  // A saved kind the member does not know leaves the task without one.
  std::string unknown = saved;
  // Both texts are 11 characters long, so the rest of the save keeps its place. The search goes on
  // from the replaced spot, which no longer matches, so the loop ends after the last occurrence.
  for (size_t at = unknown.find("type=\"Move\""); at != std::string::npos; at = unknown.find("type=\"Move\"", at))
    unknown.replace(at, 11, "type=\"Lost\"");
  const Ref<Person> third = MakeSoldier();
  AIAgent& lost = AgentOf(*third);
  // An unknown kind is no load error: both tasks come back, and the one renamed to Lost has
  // neither a kind nor a machine.
  ASSERT_EQ(LoadAgent(unknown, lost), LSOK);
  ASSERT_EQ(lost.Tasks().size(), 2u);
  EXPECT_EQ(lost.Tasks()[0]->GetType(), nullptr);
  EXPECT_EQ(lost.Tasks()[0]->GetFSM(), nullptr);
}

TEST_F(AITaskTest, AReferenceToATaskFindsItByItsOwnerAndId) {
  const Ref<Person> person = MakeSoldier();
  AIAgent& agent = AgentOf(*person);
  const Ref<AITask> task = MakeTask(agent, "Move");
  // The reference is written from the owner and the id, so the task has to be in its member's list
  // first; as the first task it gets id 0.
  agent.AddTask(task);
  ParamArchiveSave save(1);
  ASSERT_EQ(task->SerializeTypeName(save), LSOK);
  QOStrStream out;
  ASSERT_TRUE(save.SaveStream(out));
  const std::string text(out.GetData(), out.GetTotal());
  EXPECT_NE(text.find("typeInfoName=\"AITask\""), std::string::npos) << text;
  // Compares addresses: the name, in any letter case, leads to the class's one name object.
  EXPECT_EQ(FindTaskClass("aitask"), &AITask::kClassName);

  EXPECT_NE(text.find("teamMemberType=\"Agent\""), std::string::npos) << text;
  EXPECT_NE(text.find("taskId=0"), std::string::npos) << text;

  // An owner that is no member, or no id, names no task.
  for (const char* given : {"version=1; typeInfoName=\"AITask\"; taskId=0;",
                            "version=1; typeInfoName=\"AITask\"; teamMemberType=\"Team\"; oid=5; taskId=0;",
                            "version=1; typeInfoName=\"AITask\"; teamMemberType=\"Agent\"; oid=0;"}) {
    const std::string edited(given);
    QIStrStream in(edited.data(), static_cast<int32_t>(edited.size()));
    ParamArchiveLoad load;
    ASSERT_TRUE(load.LoadStream(in));
    load.SetPass(1);
    // The first text lacks the member's type, the second names a team that does not exist here,
    // and the third has no task id. All three give null and not a failure.
    EXPECT_EQ(LoadTaskRef(load), nullptr) << edited;
  }
}

}  // namespace
