// The task and diary commands of mission scripts on persons with an
// identity: their results, their DIM and type reports, and the failure
// results of null tasks and values that are no person.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>

#include "core/diagnostics.h"
#include "bindings/commands/handlers/task_commands.h"
#include "bindings/commands/registry/script_command_registration.h"
#include "bindings/commands/values/game_value_types.h"
#include "bindings/commands/values/script_team_members.h"
#include "missions/tasks/identity.h"
#include "missions/tasks/mission_persons.h"
#include "tests/bindings/commands/registry/task_commands_registered.h"
#include "tests/bindings/commands/registry/world_queries_fixture.h"

namespace vorn::test {
namespace task_commands_test {

// Identities for the objects a test names as persons.
class Persons final : public MissionPersons {
 public:
  // The constructor puts this object in place as the source of identities and keeps the one it
  // displaced, which the destructor puts back.
  Persons() : before_(InstallMissionPersons(this)) {}
  ~Persons() override { InstallMissionPersons(before_); }
  // A second call for the same person replaces the identity, so a reference from the first call is
  // then dangling. The key is the bare address and does not keep the person alive.
  Identity& Make(const Object* person) { return *(identities_[person] = std::make_unique<Identity>()); }
  // Tasks may hold their targets: they go before the world does.
  void Clear() { identities_.clear(); }
  // An object that was not passed to Make gets null, and this is what makes the box of these tests
  // no person.
  Identity* IdentityOf(const Object* object) const override {
    const auto found = identities_.find(object);
    return found != identities_.end() ? found->second.get() : nullptr;
  }

 private:
  std::map<const Object*, std::unique_ptr<Identity>> identities_;
  MissionPersons* before_;
};

// Report lines, kept.
class Lines final : public AppFrameFunctions {
 public:
  // The functions in force are noted in the initialiser, before the body installs this object over
  // them.
  Lines() : before_(&FrameFunctions()) { InstallFrameFunctions(this); }
  ~Lines() override { InstallFrameFunctions(before_ == &FrameFunctions() ? nullptr : before_); }
  void LstF(const char* format, va_list args) override {
    // A longer line is cut to 511 characters and its terminating null.
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    lines.emplace_back(text);
  }
  std::vector<std::string> lines;

 private:
  AppFrameFunctions* before_;
};

class TaskCommandsTest : public WorldQueriesTest {
 protected:
  // The base goes first because adam and box are placed in the world it builds. Of the two, adam
  // alone is given an identity; box stands for a value that is no person.
  void SetUp() override {
    WorldQueriesTest::SetUp();
    RegisterTaskCommandsOnce();
    adam = PlaceEntity("adam", "Car", OnGround(100, 100));
    persons.Make(adam.Get());
    PlaceObject("box", OnGround(150, 150));
  }
  // The order matters: script variables can hold tasks and records, so they are emptied first,
  // then the identities that own the tasks go, then the reference to adam, and the world last.
  void TearDown() override {
    Run("t = nil; c = nil; r = nil; p = nil");
    persons.Clear();
    adam.Free();
    WorldQueriesTest::TearDown();
  }
  // The text of the last error, empty when none.
  std::string Reported(const char* script) {
    // The error is reset first, so that a script which raises none cannot report the one left by
    // an earlier script.
    State().SetError(EvalOK, SourceDocPos());
    Run(script);
    return Error() == EvalOK ? std::string() : ErrorText();
  }

  Persons persons;
  Ref<QueryEntity> adam;
};

// A null task is equal to nothing, itself included, so scripts have to ask isNull. It counts as
// completed although its state is an empty text, and its children and description are nil while
// its result is an empty array.
TEST_F(TaskCommandsTest, NullTasksCompareAsTheCommandsSay) {
  const struct {
    const char* script;
    const char* text;
  } cases[] = {
      {"taskNull == taskNull", "false"},
      {"taskNull != taskNull", "true"},
      {"isNull taskNull", "true"},
      {"taskState taskNull", "\"\""},
      {"taskCompleted taskNull", "true"},
      {"taskResult taskNull", "[]"},
      {"isNil {taskChildren taskNull}", "true"},
      {"isNil {taskDescription taskNull}", "true"},
      {"priority taskNull", "0"},
      {"str taskNull", "\"No task\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.script), c.text) << c.script;
  // A real task compares in the usual way, and the first one made for a person has id 0.
  Run("t = adam createSimpleTask [\"go\"]");
  EXPECT_EQ(Text("[t == t, t != t, isNull t, str t]"), "[true,false,false,\"Task go (id 0)\"]");
}

TEST_F(TaskCommandsTest, SimpleTasksCarryTheirTreeStateAndDescriptions) {
  Run("p = adam createSimpleTask [\"parent\"]; c = adam createSimpleTask [\"child\", p]");
  EXPECT_EQ(Text("[taskParent c == p, (taskChildren p) select 0 == c, type c, taskState c]"),
            "[true,true,\"child\",\"Created\"]");
  EXPECT_EQ(Text("taskDescription c"), "[\"\",\"\",\"\"]");
  Run("c setSimpleTaskDescription [\"Long\", \"Short\", \"Hud\"]");
  EXPECT_EQ(Text("taskDescription c"), "[\"Long\",\"Short\",\"Hud\"]");
  // Completing the parent completes the child with it: c was Created and becomes Succeeded without
  // being named.
  Run("p setTaskState \"succeeded\"");
  EXPECT_EQ(Text("[taskState p, taskState c, taskCompleted c]"), "[\"Succeeded\",\"Succeeded\",true]");
  // The result is stored as the array given. A state name that is not known leaves the state of p
  // as it was.
  Run("c setTaskResult [\"Failed\", 42]; p setTaskState \"NoSuchState\"");
  EXPECT_EQ(Text("[taskResult c, taskState p]"), "[[\"Failed\",42],\"Succeeded\"]");
  // Making a task current assigns it even when it had already succeeded.
  Run("adam setCurrentTask p");
  EXPECT_EQ(Text("[currentTask adam == p, taskState p, count simpleTasks adam]"), "[true,\"Assigned\",2]");
  // The task that was current before falls back to Created, not to the Succeeded it had earlier.
  Run("adam setCurrentTask c");
  EXPECT_EQ(Text("[taskState p, taskState c]"), "[\"Created\",\"Assigned\"]");
  // A removed child leaves a null task in its parent's list.
  Run("adam removeSimpleTask c");
  EXPECT_EQ(Text("[count simpleTasks adam, isNull c, isNull ((taskChildren p) select 0)]"), "[1,true,true]");
}

TEST_F(TaskCommandsTest, DestinationsOfTargetsAndPositions) {
  Run("t = adam createSimpleTask [\"go\"]");
  EXPECT_EQ(Text("isNil {taskDestination t}"), "true");
  // With false as the second item the target gives no destination, so the answer stays nil.
  // Without that item the position of adam is given, [100,100,0] from where SetUp placed it.
  Run("t setSimpleTaskTarget [adam, false]");
  EXPECT_EQ(Text("isNil {taskDestination t}"), "true");
  Run("t setSimpleTaskTarget [adam]");
  EXPECT_EQ(Text("taskDestination t"), "[100,100,0]");
  // An explicit position takes the place of the target set before it.
  Run("t setSimpleTaskDestination [30, 40, 0]");
  EXPECT_EQ(Text("taskDestination t"), "[30,40,0]");
}

// The first number of a DIM report is the count found and the second the count wanted: [a, b] for
// a description gives 2, 3. The record case fails on its inner array, which has one item where two
// are wanted. The link has the right count, but a text stands where a record or task belongs, so
// it is a TYPE report.
TEST_F(TaskCommandsTest, ArrayOperandsReportTheirCountsAndTypes) {
  Run("t = adam createSimpleTask [\"go\"]");
  const struct {
    const char* script;
    const char* reported;
  } cases[] = {
      {"t setSimpleTaskDescription [\"a\", \"b\"]", "DIM: 2, 3"},
      {"adam createDiarySubject [\"a\"]", "DIM: 1, 3"},
      {"adam createDiaryRecord [\"a\", [\"b\"]]", "DIM: 1, 2"},
      {"adam createSimpleTask []", "DIM: 0, 2"},
      {"t setTaskResult [\"Failed\"]", "DIM: 1, 2"},
      {"createDiaryLink [\"a\", \"b\", \"c\"]", "TYPE"},
      {"t setSimpleTaskDescription [\"a\", 1, \"c\"]", "TYPE"},
  };
  for (const auto& c : cases) {
    const std::string reported = Reported(c.script);
    // The expected words are looked for inside the report, so the text around them may vary.
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.script << ": " << reported;
  }
}

// A subject is found without regard to case. Adding INTEL after Intel gives the same index 0, and
// the display name of the first stays.
TEST_F(TaskCommandsTest, DiarySubjectsAndRecords) {
  Lines lines;
  EXPECT_EQ(Text("adam createDiarySubject [\"Intel\", \"Intel pages\"]"), "0");
  EXPECT_EQ(Text("adam createDiarySubject [\"INTEL\", \"Other\"]"), "0");
  EXPECT_EQ(Text("[adam diarySubjectExists \"intel\", adam diarySubjectExists \"nope\"]"), "[true,false]");
  EXPECT_STREQ(persons.IdentityOf(adam.Get())->GetDiary().GetPages()[0]->GetDisplayName().CStr(), "Intel pages");
  // No record is made under a subject that does not exist; the null record prints as this text.
  EXPECT_EQ(Text("str (adam createDiaryRecord [\"missing\", \"x\"])"), "\"No diary record\"");
  Run("t = adam createSimpleTask [\"go\"]");
  // The optional task and state at the end set the state of that task along with the record, so t
  // goes to Succeeded.
  EXPECT_EQ(Text("str (adam createDiaryRecord [\"Intel\", [\"Title\", \"Text\"], t, \"Succeeded\"])"), "\"Text\"");
  EXPECT_EQ(Text("taskState t"), "\"Succeeded\"");
  // A bad state name does not stop the record: r is made and used in the link below, t keeps its
  // state, and one line is reported.
  Run("r = adam createDiaryRecord [\"Intel\", \"more\", t, \"Bogus\"]");
  EXPECT_EQ(Text("taskState t"), "\"Succeeded\"");
  ASSERT_EQ(lines.lines.size(), 1u);
  EXPECT_EQ(lines.lines[0], "Unknown task state: Bogus");
  // Records are numbered from 0 within the subject. The one with the title was Record0, so r is
  // Record1; the refused record for the missing subject took no number.
  EXPECT_EQ(Text("createDiaryLink [\"Intel\", r, \"see\"]"), "\"<log subject=\"Intel\" record=\"Record1\">see</log>\"");
}

TEST_F(TaskCommandsTest, DiaryLinksNameTasksByTheirIds) {
  // Each pass makes a further task of adam with the next id, 0 to 3, and t keeps the last, hence
  // Task3 in the link.
  for (int i = 0; i < 4; ++i) Run("t = adam createSimpleTask [\"t\"]");
  EXPECT_EQ(Text("createDiaryLink [\"Group\", taskNull, \"x\"]"), "\"\"");
  EXPECT_EQ(Text("createDiaryLink [\"Group\", t, \"x\"]"), "\"<log subject=\"Group\" record=\"Task3\">x</log>\"");
  EXPECT_EQ(Text("createDiaryLink [\"Group\", box, \"x\"]"), "\"\"");
  // This checks that no error is reported; the result of the command is not looked at.
  EXPECT_EQ(Reported("processDiaryLink \"<log subject='a'>x</log>\""), "");
}

// Each command has its own failure value: a null task or record, an empty array, false, or -1,
// which cannot be mistaken for the index 0 of a first subject.
TEST_F(TaskCommandsTest, ValuesThatAreNoPersonGiveTheFailureResults) {
  const struct {
    const char* script;
    const char* text;
  } cases[] = {
      {"isNull (box createSimpleTask [\"x\"])", "true"},
      {"box createDiarySubject [\"a\", \"b\"]", "-1"},
      {"str (box createDiaryRecord [\"a\", \"b\"])", "\"No diary record\""},
      {"simpleTasks box", "[]"},
      {"isNull currentTask box", "true"},
      {"box diarySubjectExists \"a\"", "false"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(c.script), c.text) << c.script;
    // The failure is told by the value alone and leaves no script error behind.
    EXPECT_EQ(Error(), EvalOK) << c.script;
  }
}

// A team member the AI stand-in accepts, with an agent; no task types.
class Member final : public ScriptTeamMember {
 public:
  RString GetDebugText() const override { return "member"; }
  LSError Serialize(ParamArchive&) override { return LSOK; }
};

class Members final : public ScriptTeamMembers, public ScriptAITasks {
 public:
  // One object is installed for both interfaces, and each displaced object is kept separately so
  // that the destructor can put both back. Methods not overridden here keep the behaviour of the
  // base classes.
  Members() : previousMembers_(InstallScriptTeamMembers(this)), previousTasks_(InstallScriptAITasks(this)) {}
  ~Members() override {
    InstallScriptTeamMembers(previousMembers_);
    InstallScriptAITasks(previousTasks_);
  }
  ScriptTeamMember* AsAITeamMember(ScriptTeamMember& member) override { return &member; }
  bool HasAgent(const ScriptTeamMember&) const override { return true; }

 private:
  ScriptTeamMembers* previousMembers_;
  ScriptAITasks* previousTasks_;
};

TEST_F(TaskCommandsTest, AITaskCommandsCheckTheirOperandsAndMakeNoTaskWithoutTypes) {
  Members members;
  Member member;
  // The value is built on the address of a local object, so the variable must not outlive this
  // test.
  State().VarSet("tm", GameValue(new GameDataTeamMember(&member)), false, false, &DefaultNamespace());
  const struct {
    const char* script;
    const char* reported;
  } cases[] = {
      {"tm createTask [[\"Patrol\"], 1, \"a\"]", "DIM: 3, 2"},
      {"tm sendTask [tm, [\"Patrol\"], 1, \"a\"]", "DIM: 4, 3"},
      {"tm createTask [[\"Patrol\", taskNull, 1], 1]", "DIM: 3, 2"},
      {"tm createTask [[\"Patrol\"], 1, 2, 3]", "TYPE"},
  };
  // A description and a priority make two items. One more is reported as 3, 2; with two more the
  // count passes and the type check fails instead. The inner array takes at most two items, and
  // sendTask counts one more because the receiver leads its array.
  for (const auto& c : cases) {
    const std::string reported = Reported(c.script);
    EXPECT_NE(reported.find(c.reported), std::string::npos) << c.script << ": " << reported;
  }
  // These operands are well formed, but with no task type to build from, both commands answer a
  // null task.
  EXPECT_EQ(Text("[isNull (tm createTask [[\"Patrol\"], 1]), isNull (tm sendTask [tm, [\"Patrol\"], 1])]"),
            "[true,true]");
  EXPECT_EQ(Text("[tm registerTask \"Patrol\", registeredTasks tm, currentTasks tm]"), "[false,[],[]]");
  // Cleared here, while the member it was made from still exists.
  Run("tm = nil");
}

}  // namespace task_commands_test
}  // namespace vorn::test
