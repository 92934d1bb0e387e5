// Scripts on AI team members: a person's agent and back, the null member,
// a team's members, leader and texts, resources, the walk over a team's
// members, and the switches of a unit's AI and of the AI features.

#include "bindings/commands/handlers/ai_team_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entities/person.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_value_links.h"
#include "exprscript/game_var_space.h"
#include "config/global_config.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/bindings/commands/registry/armed_unit_fixture.h"
#include "tests/bindings/commands/registry/target_query_commands_registered.h"
#include "tests/bindings/commands/registry/task_commands_registered.h"
#include "tests/support/recording_frame_functions.h"
#include "unitai/ai_agent.h"
#include "unitai/ai_team.h"
#include "unitai/targets/target_knowledge.h"
#include "unitai/unit_crew_brains.h"
#include "world/game_globals.h"

namespace vorn::test {
namespace ai_team_commands_test {
namespace {

using armed_unit_fixture::ClientNetwork;
using armed_unit_fixture::Interpreter;

// Gives each test three persons, known to scripts as a, b and c, and two empty teams, alpha and
// bravo. The script variables, the brain factory, the AI features and the interpreter context are
// global state, so whatever the constructor sets up the destructor takes back.
class AITeamCommandsTest : public armed_unit_fixture::ArmedUnitCommandsTest {
 protected:
  // The factory is swapped in the initializer list, ahead of the body that makes the first person.
  // The old one is kept for the destructor to put back.
  AITeamCommandsTest() : previousFactory_(InstallPersonBrainFactory(&MakeAgentForPerson)) {
    for (const char* name : {"a", "b", "c"}) {
      people_.emplace_back(new Person(nullptr, unitType_.Get(), CreationRecord{}));
      Set(name, people_.back().Get());
    }
    SetTeam("alpha", alpha_.Get());
    SetTeam("bravo", bravo_.Get());
    TheGameGlobals().aiFeatures = 0;
    // Loops and the walks run their code in a context of local variables.
    context_ = Interpreter::State().BeginContext(&locals_);
  }
  ~AITeamCommandsTest() override {
    // The context refers to locals_, so it has to end here, while that member still exists.
    Interpreter::State().EndContext(context_);
    for (const char* name : {"a", "b", "c", "alpha", "bravo", "visited"}) {
      // An empty value replaces what each name held, so that the interpreter keeps no reference to
      // a person, a team or a list of visited members into the next test. The name "visited" comes
      // from the walk tests.
      Interpreter::State().VarSet(name, GameValue(), false, false, &DefaultNamespace());
    }
    TheGameGlobals().aiFeatures = 0;
    // The persons go while the factory they were made under is still installed; only then is the
    // previous one restored.
    people_.clear();
    InstallPersonBrainFactory(previousFactory_);
  }

  static void SetTeam(const char* name, AITeamMember* member) {
    Interpreter::State().VarSet(name, GameValueFromAITeamMember(member), false, false, &DefaultNamespace());
  }
  // The index follows the names: 0 is a, 1 is b, 2 is c. Both the person and its unit must exist,
  // so this may not be called for a person that a test has released.
  AITeamMember& Agent(int index) const { return *UnitOfPerson(*people_[index])->GetTeamMember(); }
  AIBrain& Unit(int index) const { return *UnitOfPerson(*people_[index]); }
  // The answer is the printed form of the result, which is why a string is expected with its
  // quotes, as in "\"Alpha\"", and a command without a result as "<null>".
  struct Case {
    const char* script;
    std::string answer;
  };
  // The cases run in the given order against the same variables and objects. A later case may rely
  // on what an earlier one changed, so they can't be reordered freely.
  static void Expect(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(Text(c.script), c.answer) << c.script;
  }
  static std::string ErrorOf(EvalError error) { return "error " + std::to_string(error); }

  AITeamMemberValues values_;
  GameVarSpace locals_;
  uint32_t context_ = 0;
  PersonBrainFactory previousFactory_;
  std::vector<Ref<Person>> people_;
  Ref<AITeam> alpha_{new AITeam("Alpha", "Squad")};
  Ref<AITeam> bravo_{new AITeam("Bravo", "Fireteam")};
};

// The null member differs even from itself: == gives false and != gives true. Scripts therefore
// can't detect it by comparison; the cases use isNull on its agent instead. The object "unit" has
// no agent and behaves as the null member does.
TEST_F(AITeamCommandsTest, APersonsAgentLeadsBackToThePersonAndTheNullMemberEqualsNothing) {
  ASSERT_NE(UnitOfPerson(*people_[0]), nullptr);
  EXPECT_EQ(GameValueToAITeamMember(Run("teamMember a")), &Agent(0));
  EXPECT_EQ(GameValueToWorldObject(Run("agent teamMember a")), people_[0].Get());
  Expect({
      {"isAgent teamMember a", "true"},
      {"isAgent alpha", "false"},
      {"isAgent teamMemberNull", "false"},
      {"isNull agent alpha", "true"},
      {"isNull agent teamMemberNull", "true"},
      {"isAgent teamMember unit", "false"},
      {"teamMember a == teamMember a", "true"},
      {"teamMember a == teamMember b", "false"},
      {"teamMember a != teamMember b", "true"},
      {"teamMemberNull == teamMemberNull", "false"},
      {"teamMemberNull != teamMemberNull", "true"},
      {"teamMember unit == teamMemberNull", "false"},
      {"alpha == alpha", "true"},
  });
}

TEST_F(AITeamCommandsTest, ATeamListsItsMembersOnceInJoiningOrderAndForgetsOnesThatAreGone) {
  // Four additions leave three members, because b is added twice and keeps its first place. A team
  // may be a member of another team, so bravo counts as one.
  EXPECT_EQ(Text("alpha addTeamMember teamMember b; alpha addTeamMember teamMember a;"
                 " alpha addTeamMember teamMember b; alpha addTeamMember bravo; count members alpha"),
            "3");
  std::vector<AITeamMember*> listed;
  const GameValue members = Run("members alpha");
  for (const GameValue& member : members.GetArray()) listed.push_back(GameValueToAITeamMember(member));
  EXPECT_EQ(listed, (std::vector<AITeamMember*>{&Agent(1), &Agent(0), bravo_.Get()}));
  // Removing c, which never joined, changes nothing; removing a leaves b and bravo, the 2 that the
  // last case still finds.
  Expect({
      {"alpha removeTeamMember teamMember c; count members alpha", "3"},
      {"alpha removeTeamMember teamMember a; count members alpha", "2"},
      {"members teamMember a", "[]"},
      {"members teamMemberNull", "[]"},
      // Nothing joins the null member or an agent.
      {"teamMember a addTeamMember teamMember b; members teamMember a", "[]"},
      {"alpha addTeamMember teamMemberNull; count members alpha", "2"},
  });
  // A member whose person is gone is skipped, and its values read as the
  // null member.
  Interpreter::State().VarSet("b", GameValue(), false, false, &DefaultNamespace());
  const GameValue kept = Run("teamMember b");
  people_[1] = nullptr;
  // Alpha still held b and bravo, so 1 is bravo alone. Being a member does not keep a person
  // alive.
  EXPECT_EQ(Text("count members alpha"), "1");
  EXPECT_EQ(GameValueToAITeamMember(kept), nullptr);
}

TEST_F(AITeamCommandsTest, ATeamsLeaderNameTypeAndFormation) {
  // The first case is false because a comparison with the null member gives false whatever the
  // other side is; the second one shows that there is no leader yet. The leader set next, c, had
  // not been added to alpha. Name and formation read as empty strings for an agent, and setting a
  // formation on one has no effect.
  Expect({
      {"leader alpha == teamMemberNull", "false"},
      {"isNull agent leader alpha", "true"},
      {"alpha setLeader teamMember c; agent leader alpha == c", "true"},
      {"teamName alpha", "\"Alpha\""},
      {"teamType alpha", "\"Squad\""},
      {"formation alpha", "\"\""},
      {"alpha setFormation \"WEDGE\"; formation alpha", "\"WEDGE\""},
      {"teamName teamMember a", "\"\""},
      {"formation teamMemberNull", "\"\""},
      {"teamMember a setFormation \"LINE\"; formation teamMember a", "\"\""},
      {"isAgent leader teamMember a", "false"},
  });
  EXPECT_EQ(alpha_->Leader(), &Agent(2));
}

TEST_F(AITeamCommandsTest, ResourcesKeepDuplicatesAndATypeErrorChangesNothing) {
  // The list is checked as a whole before it is applied: in ["a", 1] the first entry is fine, yet
  // it is not added. Deleting removes one entry for each name given, so taking "a" from a, a, b
  // leaves a, b.
  Expect({
      {"teamMember a addResources [\"a\", 1]", ErrorOf(EvalType)},
      {"resources teamMember a", "[]"},
      {"teamMember a addResources [\"a\", \"a\", \"b\"]; resources teamMember a", "[\"a\",\"a\",\"b\"]"},
      {"teamMember a deleteResources [\"a\"]; resources teamMember a", "[\"a\",\"b\"]"},
      {"teamMember a deleteResources [\"c\", 2]", ErrorOf(EvalType)},
      {"resources teamMember a", "[\"a\",\"b\"]"},
      {"teamMember a deleteResources [\"c\"]; resources teamMember a", "[\"a\",\"b\"]"},
      {"alpha addResources [\"radio\"]; resources alpha", "[\"radio\"]"},
      {"isNil {resources teamMemberNull}", "true"},
      {"teamMember a setFromEditor true; fromEditor teamMember a", "true"},
      {"fromEditor teamMemberNull", "false"},
  });
}

TEST_F(AITeamCommandsTest, AMembersResourceListStopsAt1024Names) {
  RecordingFrameFunctions report;
  // The list of 1100 names is built in a local variable, which needs the context opened by the
  // fixture. The limit keeps the first 1024.
  EXPECT_EQ(Text("_names = []; for \"_i\" from 1 to 1100 do { _names set [count _names, \"n\"] };"
                 " teamMember a addResources _names; count resources teamMember a"),
            "1024");
  // The 76 names over the limit share one line instead of giving one each.
  EXPECT_EQ(report.Texts(Slot::LstF).size(), 1u);
}

TEST_F(AITeamCommandsTest, TheWalkOverATeamVisitsEachTeamBeforeItsMembersDepthFirst) {
  alpha_->AddMember(Agent(0));
  alpha_->AddMember(*bravo_);
  bravo_->AddMember(Agent(1));
  bravo_->AddMember(Agent(2));
  // Runs one of the walk commands over alpha and returns the members in the order visited. The
  // list is emptied first, so calls don't see each other's results. It has no leading underscore
  // and so is no local variable, which lets the second script read it.
  const auto order = [](const std::string& command) {
    Run("visited = []; {visited set [count visited, _x]} " + command + " alpha");
    std::vector<AITeamMember*> members;
    const GameValue visited = Run("visited");
    for (const GameValue& member : visited.GetArray()) members.push_back(GameValueToAITeamMember(member));
    return members;
  };
  // Alpha holds a and bravo, and bravo holds b and c. The walk goes down into bravo in all three
  // commands; they differ only in whether the code runs for agents, for teams or for both. The
  // team the walk starts from is not visited itself.
  EXPECT_EQ(order("forEachMemberAgent"), (std::vector<AITeamMember*>{&Agent(0), &Agent(1), &Agent(2)}));
  EXPECT_EQ(order("forEachMember"), (std::vector<AITeamMember*>{&Agent(0), bravo_.Get(), &Agent(1), &Agent(2)}));
  EXPECT_EQ(order("forEachMemberTeam"), (std::vector<AITeamMember*>{bravo_.Get()}));
  EXPECT_EQ(order("forEachMember"), order("forEachMember")) << "the walk changes nothing";
  Run("visited = []; {visited set [count visited, _x]} forEachMember teamMember a");
  EXPECT_EQ(Text("visited"), "[]") << "an agent has no members";
}

TEST_F(AITeamCommandsTest, ATeamThatHoldsItselfIsWalkedToABoundWithOneLine) {
  // Alpha is its own first member, so each level goes down again before it reaches the agent. The
  // walk ends at the depth limit, and on the way back each of the 64 levels visits that agent
  // once. Without the limit the recursion would not end.
  alpha_->AddMember(*alpha_);
  alpha_->AddMember(Agent(0));
  RecordingFrameFunctions report;
  Run("visited = []; {visited set [count visited, _x]} forEachMemberAgent alpha");
  EXPECT_EQ(Text("count visited"), "64") << "one at each of the 64 levels";
  EXPECT_EQ(report.Texts(Slot::LstF).size(), 1u);
}

TEST_F(AITeamCommandsTest, AUnitsAISectionsAndCombatModeAndTheAIFeatures) {
  Expect({
      {"a disableAI \"Move\"", "<null>"},
      {"a disableAI \"walk\"", "<null>"},
      {"a disableAI \"fsm\"", "<null>"},
  });
  // Names are matched without case. The unknown "walk" raises no error and sets no bit, so only
  // the two known sections are off.
  EXPECT_EQ(Unit(0).GetDisabledAI(), kDisabledMove | kDisabledFSM);
  Run("a enableAI \"MOVE\"");
  EXPECT_EQ(Unit(0).GetDisabledAI(), kDisabledFSM);
  // A mode name is also matched without case: "red" gives mode 4. "PURPLE" is no mode and leaves b
  // at its starting value, and "NO CHANGE" below likewise keeps what is set.
  Run("teamMember a setCombatMode \"red\"; teamMember b setCombatMode \"PURPLE\"; alpha setCombatMode \"RED\"");
  EXPECT_EQ(Unit(0).GetCombatMode(), 4);
  EXPECT_EQ(Unit(1).GetCombatMode(), kCombatModeYellow);
  Run("teamMember a setCombatMode \"NO CHANGE\"");
  EXPECT_EQ(Unit(0).GetCombatMode(), 4);
  Expect({
      {"checkAIFeature \"CombatFormationSoft\"", "false"},
      {"\"combatformationsoft\" enableAIFeature true; checkAIFeature \"CombatFormationSoft\"", "true"},
      {"checkAIFeature \"AwareFormationSoft\"", "false"},
      {"\"Hover\" enableAIFeature true; checkAIFeature \"Hover\"", "false"},
  });
  // Only the bit of CombatFormationSoft, with the value 2, is set. Switching on "Hover" left
  // nothing behind in the flags, which agrees with the check above that reads it as off.
  EXPECT_EQ(TheGameGlobals().aiFeatures, 2);
  Expect({
      {"moveToCompleted objNull", "true"},
      {"moveToCompleted unit", "true"},
      {"moveToCompleted a", "false"},
  });
}

TEST_F(AITeamCommandsTest, TheLightAISwitchesAreTheServersAndHideBehindIsNotBuilt) {
  Expect({
      {"a doNotAlert true", "<null>"},
      {"a keepInIdle true", "<null>"},
  });
  ClientNetwork client;
  // The installed network is a plain pointer to a local object, so the previous one must be back
  // before the test returns. With the client's network in place, the same two commands that worked
  // above are refused with an access error.
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  Expect({
      {"a doNotAlert true", ErrorOf(EvalAccess)},
      {"a keepInIdle true", ErrorOf(EvalAccess)},
  });
  InstallWorldNetwork(previous);
  // The recorder starts only now, and its lines are searched below for the one about
  // setHideBehind. The argument list is checked for its length first and then for the type of the
  // position.
  RecordingFrameFunctions report;
  Expect({
      {"a setHideBehind [unit]", ErrorOf(EvalDim)},
      {"a setHideBehind [unit, 5]", ErrorOf(EvalType)},
      {"a setHideBehind [unit, [1, 2, 3]]", "<null>"},
      {"objNull setHideBehind [unit, [1, 2, 3]]", "<null>"},
  });
  int hideLines = 0;
  for (const std::string& line : report.Texts(Slot::LstF)) {
    // Searching backwards from position 0 can match only at the start of the line, so this tests
    // for the prefix and leaves the rest of the line open.
    hideLines += line.rfind("MicroAI: Command setHideBehind not implemented (", 0) == 0 ? 1 : 0;
  }
  // Of the four commands, two fail their argument checks and the one on objNull returns quietly,
  // which leaves one line.
  EXPECT_EQ(hideLines, 1) << "only the checked record of a unit";
}

// A member's task types come from "CfgTasks" by class name, each once.
TEST_F(AITeamCommandsTest, AMemberRegistersTaskTypesOfTheConfigurationOnceAndUnregistersThem) {
  RegisterTaskCommandsOnce();
  entities_test::ParseConfig(GlobalConfig(),
                             "class CfgTasks {"
                             " class Move { name = \"Move\"; fsm = \"\"; condition = \"\"; description = \"\";"
                             "   destination = \"\"; resources[] = {}; };"
                             " class Watch { name = \"Watch\"; fsm = \"\"; condition = \"\"; description = \"\";"
                             "   destination = \"\"; resources[] = {}; };"
                             "};");
  {
    AITeamMemberTasks tasks;
    InstallScriptAITasks(&tasks);
    // Class names are matched without case, so "Move" after "move" is the same type and is refused
    // as a duplicate. Each member has a list of its own: alpha and a can both hold "Watch", while
    // b still has nothing.
    Expect({
        {"teamMember a registerTask \"move\"", "true"},
        {"teamMember a registerTask \"Move\"", "false"},
        {"teamMember a registerTask \"NoSuchTask\"", "false"},
        {"alpha registerTask \"Watch\"", "true"},
        {"teamMember a registerTask \"Watch\"", "true"},
        {"registeredTasks teamMember a", "[\"Move\",\"Watch\"]"},
        {"registeredTasks alpha", "[\"Watch\"]"},
        {"registeredTasks teamMember b", "[]"},
        {"teamMember a unregisterTask \"MOVE\"", "true"},
        {"teamMember a unregisterTask \"Move\"", "false"},
        {"registeredTasks teamMember a", "[\"Watch\"]"},
        {"teamMemberNull registerTask \"Move\"", "false"},
        // A kind holds its configuration class: none is left held when the
        // configuration goes.
        {"[teamMember a unregisterTask \"watch\", alpha unregisterTask \"Watch\"]", "[true,true]"},
    });
    // The installed view is a local of this block and must be taken out before the block ends, or
    // the commands would go on using a destroyed object.
    InstallScriptAITasks(nullptr);
  }
  // The configuration is still loaded and b never held this type, so the refusal can only come
  // from the missing view.
  EXPECT_EQ(Text("teamMember b registerTask \"Move\""), "false") << "not present once the view is gone";
  GlobalConfig().Clear();
}

TEST_F(AITeamCommandsTest, ScriptsMakeTasksForThemselvesAndOrderOthersWhoHoldThemOnceSaid) {
  RegisterTaskCommandsOnce();
  entities_test::ParseConfig(GlobalConfig(),
                             "class CfgTasks { class Move { name = \"Move\"; fsm = \"\"; condition = \"\";"
                             " description = \"'go ' + _where\"; destination = \"\"; resources[] = {}; }; };");
  AITeamMemberTasks tasks;
  InstallScriptAITasks(&tasks);
  // Moves the game clock and lets a and b work their radio for the same time. Messages between
  // members travel over it, so nothing sent arrives until this has run.
  const auto step = [this](float seconds) {
    GlobalGameTime += seconds;
    for (int i = 0; i < 2; ++i) Unit(i).SimulateRadio(seconds);
  };
  // The description is an expression evaluated when it is read: with "_where" as "north" it gives
  // "go north", and after the variable is set to "south" it gives "go south". A type that the
  // configuration lacks gives a null task. The task that a makes for itself counts at once,
  // whereas the one sent to b is not yet in b's list.
  Expect({
      {"[teamMember a registerTask \"Move\", teamMember b registerTask \"Move\"]", "[true,true]"},
      {"own = teamMember a createTask [[\"Move\"], 4, \"_where\", \"north\"]; type own", "\"Move\""},
      {"[priority own, taskDescription own select 0]", "[4,\"go north\"]"},
      {"own getVariable \"_WHERE\"", "\"north\""},
      {"own setVariable [\"_where\", \"south\"]; taskDescription own select 0", "\"go south\""},
      {"count currentTasks teamMember a", "1"},
      {"isNull (teamMember a createTask [[\"Fly\"], 1])", "true"},
      {"sub = teamMember a createTask [[\"Move\", own], 1]; taskParent sub == own", "true"},
      {"sent = teamMember a sendTask [teamMember b, [\"Move\"], 2, \"_where\", \"east\"]; isNull sent", "false"},
      {"count currentTasks teamMember b", "0"},
  });
  step(0.1f);
  step(1.1f);
  // After the two steps b holds the very task that a got back from sendTask. The result sent here
  // has to travel as well, so the state still reads "Created" directly afterwards.
  Expect({
      {"[count currentTasks teamMember b, (currentTasks teamMember b select 0) == sent]", "[1,true]"},
      {"taskDescription sent select 0", "\"go east\""},
      {"sent sendTaskResult [\"Succeeded\", 7, \"Done\"]; taskState sent", "\"Created\""},
  });
  step(0.1f);
  step(1.1f);
  // Once the result has arrived, the task carries the state and the value 7, and b no longer lists
  // it.
  Expect({
      {"[taskState sent, taskResult sent]", "[\"Succeeded\",[\"Succeeded\",7]]"},
      {"count currentTasks teamMember b", "0"},
  });
  // The order matters. The view is taken out first, the script variables then let go of their
  // tasks and the persons of the types they registered, and the configuration is cleared last,
  // because a registered type holds its class. The fixture's destructor later finds the list of
  // persons empty, which does no harm.
  InstallScriptAITasks(nullptr);
  for (const char* name : {"own", "sub", "sent"}) {
    Interpreter::State().VarSet(name, GameValue(), false, false, &DefaultNamespace());
  }
  people_.clear();
  GlobalConfig().Clear();
}

TEST_F(AITeamCommandsTest, ASpeakerListsTheLiveTargetsItKnowsFreshestFirst) {
  RegisterTargetQueryCommandsOnce();
  AIAgent& knower = *Unit(0).GetAgent();
  struct Known {
    Person* target;
    int32_t side;
    Vector3 position;
    float age;
    bool vanished;
  } const known[] = {
      {people_[2].Get(), 0, Vector3(0.0f, 0.0f, 50.0f), 100.0f, false},
      {people_[1].Get(), 1, Vector3(100.0f, 0.0f, 0.0f), 10.0f, false},
      {people_[1].Get(), 1, Vector3(5.0f, 0.0f, 5.0f), 1.0f, true},
      {people_[0].Get(), 1, Vector3(0.0f, 0.0f, 0.0f), 0.0f, false},
  };
  for (const Known& k : known) {
    TargetKnowledge& record = knower.AddTargetKnowledge();
    record.SetObject(ObjectLink(k.target));
    record.SetSide(k.side);
    record.SetPosition(k.position);
    // The age is turned into a point in game time by counting back from now, so a larger age means
    // an earlier sighting.
    record.SetLastSeen(GlobalGameTime.SubSeconds(k.age));
    record.SetVanished(k.vanished);
  }
  // With objNull and zeros as arguments nothing is filtered out by object, side or age, so this
  // query serves as the full list for the cases below.
  const char* const all = "(a targetsQuery [objNull, 0, 0, 0, 0])";
  // The pointers from c_str() belong to temporary strings that live until the whole call ends, so
  // these cases must stay inside the call and not move to a named array. The list runs b (10
  // seconds) before c (100 seconds). Field 4 holds x and z of the position, [100,0], and field 5
  // the age. East matches side 0 and so only c, and an age limit of 50 drops c.
  Expect({
      {(std::string("count ") + all).c_str(), "2"},
      {(std::string("[") + all + " select 0 select 1 == b, " + all + " select 1 select 1 == c]").c_str(),
       "[true,true]"},
      {(std::string(all) + " select 0 select 4").c_str(), "[100,0]"},
      {(std::string(all) + " select 0 select 5").c_str(), "10"},
      {"count (a targetsQuery [objNull, east, 0, 0, 0])", "1"},
      {"(a targetsQuery [objNull, east, 0, 0, 0]) select 0 select 1 == c", "true"},
      {"count (a targetsQuery [objNull, 0, 0, 0, 50])", "1"},
      {"count (a targetsQuery [b, 0, 0, 0, 0])", "1"},
      {"count (b targetsQuery [objNull, 0, 0, 0, 0])", "0"},
      // What the query lists feeds the aggregation; untyped targets stay
      // together.
      {(std::string("([a, west, \"\", [0, 0], 0] targetsAggregate ") + all + ") select 0 select 0").c_str(),
       "[\"COUNT0\",2]"},
  });
}

// A team member of another kind than the AI's: scripts may hold one.
class OtherMember final : public ScriptTeamMember {
 public:
  RString GetDebugText() const override { return RString("other"); }
  LSError Serialize(ParamArchive&) override { return LSOK; }
};

// Installed first, with nothing before it, the task view answers a member
// that is no AI member with no task types instead of asking a view that
// is not there.
TEST(AITeamMemberTasks, AMemberThatIsNoAIMemberHasNoTaskTypes) {
  // The methods are called directly on the object, with no script and no installed view.
  // Registering answers a foreign member with -1, the other calls with false or an empty list.
  AITeamMemberTasks tasks;
  OtherMember other;
  EXPECT_EQ(tasks.RegisterTaskType(other, "Move"), -1);
  EXPECT_FALSE(tasks.UnregisterTaskType(other, "Move"));
  EXPECT_FALSE(tasks.HasTaskType(other, "Move"));
  EXPECT_TRUE(tasks.RegisteredTaskTypes(other).empty());
}

}  // namespace
}  // namespace ai_team_commands_test
}  // namespace vorn::test
