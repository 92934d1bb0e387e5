// The machines of AI units: a unit's machine sees its person as "_this", a
// task's machine keeps its own variables apart from its team member's, the
// name of a unit's machine chooses a configured or a scripted one, and the
// saved unit machines are made again from their class names.

#include "unitai/fsm/brain_fsm.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "config/fsm.h"
#include "config/global_config.h"
#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "core/time.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_object_values.h"
#include "entities/fsm_entity.h"
#include "entities/person.h"
#include "exprscript/game_namespace.h"
#include "exprscript/game_state.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/support/recording_frame_functions.h"
#include "unitai/fsm/fsm_type_bank.h"

namespace vorn::test {
namespace {

// One state that keeps what it sees in "_trace" and a link to a second.
constexpr const char* kTwoStates =
    "class FSM { fsmName = \"unit\"; initState = \"watch\"; finalStates[] = {}; class States {"
    " class watch { name = \"watch\"; init = \"_trace = _trace + str _this + ';'\"; class Links {"
    "   class go { priority = 1; to = \"alert\"; condition = \"\"; action = \"\"; }; }; };"
    " class alert { name = \"alert\"; init = \"_trace = _trace + 'alert;'\"; class Links {}; }; }; };";

// The object value a person is seen as: a text naming the one person of
// the test (the hook cannot hold state of its own).
const Object* gKnownPerson = nullptr;
GameValue PersonName(Object* object) { return GameValue(object == gKnownPerson ? "the person" : "another"); }

// The tests share global state: the clock, the object hook, the script error, the configuration
// and the bank of configured machine types. The destructor resets all but the clock, which the
// constructor sets anew to 5000 ms.
class BrainFSMTest : public ::testing::Test {
 protected:
  BrainFSMTest() {
    GlobalGameTime = Time(5000);
    // person_ is a member and already built when the constructor's body runs, so the hook can
    // compare against it from its first call.
    gKnownPerson = person_.Get();
    InstallEntityObjectValueHook(&PersonName);
  }
  ~BrainFSMTest() override {
    // The hook is taken out before the pointer it reads is cleared, and both happen while person_
    // still exists.
    InstallEntityObjectValueHook(nullptr);
    gKnownPerson = nullptr;
    GlobalGameState().SetError(EvalOK);
    GlobalConfig().Clear();
    ClearFSMEntityTypes();
  }

  template <class Machine>
  static void Declare(Machine& machine, const char* name, const GameValue& value) {
    // Declaring comes first, so the variable belongs to the machine's own space before a value is
    // stored under its name.
    machine.Variables().VarLocal(name);
    machine.Variables().VarSet(name, value, false);
  }
  // GetText gives the value in script notation, so a string comes back inside quotes and the
  // number 5 as 5. The expected texts of the tests are written that way.
  static std::string Text(const GameVarSpace& space, const char* name) {
    GameValue value;
    space.VarGet(name, value);
    return value.GetText().CStr();
  }

  Ref<GameDataNamespace> space_ = new GameDataNamespace(&GlobalGameState(), "brain fsm test");
  // Declared before person_, which is built from it.
  Ref<EntityAIType> type_ = new EntityAIType(ParamEntryPtr());
  Ref<Person> person_ = new Person(nullptr, type_.Get(), CreationRecord{});
};

TEST_F(BrainFSMTest, AUnitsMachineSeesItsPersonAsThisInEveryStep) {
  AIBrainFSMScripted machine(FSMScriptedType::FromText("unit.fsm", kTwoStates), space_.Get());
  Declare(machine, "_trace", GameValue(""));
  // One Update enters watch, takes the link, whose empty condition counts as true, and enters
  // alert. It returns false because finalStates is empty: having no links left does not end a
  // machine.
  EXPECT_FALSE(machine.Update(*person_));
  EXPECT_STREQ(machine.GetStateName(), "alert");
  // The outer quotes come from GetText and the inner ones from str. \"another\" in the trace would
  // mean that _this was bound to a different object.
  EXPECT_EQ(Text(machine.Variables(), "_trace"), "\"\"the person\";alert;\"");
  // A script error does not stop the test by itself, so the global state is checked to show that
  // _this was defined when init ran.
  EXPECT_EQ(GlobalGameState().GetLastErrorCode(), EvalOK);
}

// The owner is the task's context object: it binds what the task's code
// sees each step.
class CountingContext final : public AITeamMemberContext {
 public:
  // The machine calls this when it is updated, before the state's code runs, so _member is there
  // for init to read. The count shows how often that happens.
  void BindInto(GameState& state) override {
    ++binds;
    state.VarSetLocal("_member", GameValue(7.0f), false, true);
  }
  int binds = 0;
};

TEST_F(BrainFSMTest, ATasksMachineIsBoundByItsContextAndKeepsItsOwnVariables) {
  GameVarSpace member(nullptr, true);
  member.VarLocal("_goal");
  member.VarSet("_goal", GameValue(1.0f), false);
  AITeamMemberFSMScripted machine(
      FSMScriptedType::FromText("task.fsm",
                                "class FSM { fsmName = \"task\"; initState = \"a\"; finalStates[] = {};"
                                " class States { class a { name = \"a\"; init = \"_seen = _member + _goal\";"
                                " class Links {}; }; }; };"),
      space_.Get(), &member);
  // _goal now exists twice, as 1 at the member and as 5 in the machine. The capital letter in the
  // name makes no difference, as both lookups below use the lower-case form.
  machine.SetVariable("_Goal", GameValue(5.0f));
  EXPECT_EQ(Text(member, "_goal"), "1") << "the team member's variable is not touched";
  EXPECT_EQ(Text(machine.Variables(), "_goal"), "5");

  Declare(machine, "_seen", GameValue());
  CountingContext context;
  EXPECT_FALSE(machine.Update(context));
  EXPECT_EQ(context.binds, 1);
  // 7 from the context plus the machine's own 5. Had the member's _goal been read, the sum would
  // be 8.
  EXPECT_EQ(Text(machine.Variables(), "_seen"), "12");
}

TEST_F(BrainFSMTest, AUnitsMachineIsConfiguredOrScriptedByItsName) {
  const ReportLinesWhileSilenced reportLines;
  // Has to be in place before the missing file is asked for, so that the warning is caught.
  RecordingFrameFunctions lines;
  entities_test::ParseConfig(GlobalConfig(),
                             "class CfgFSMs { class Flock { initState = \"s\"; finalStates[] = {};"
                             " class States { class s { name = \"s\"; class Init { function = \"nothing\";"
                             " parameters[] = {}; }; class Links {}; }; }; }; };");
  // An empty name means that the unit has no machine, which is not an error.
  EXPECT_EQ(CreateBrainFSM(type_.Get(), ""), nullptr);

  // The name is found in CfgFSMs, so the result is the configured kind of machine; a name not
  // found there is taken as a script file instead.
  const std::unique_ptr<FSM> configured = CreateBrainFSM(type_.Get(), "Flock");
  ASSERT_NE(configured, nullptr);
  EXPECT_STREQ(configured->GetClassName()->name, "FSMEntity");
  EXPECT_STREQ(configured->GetName(), "Flock");
  EXPECT_EQ(CreateBrainFSM(nullptr, "Flock"), nullptr) << "a configured machine needs the unit's type";

  // Not configured: a state-machine file, which a missing one leaves empty.
  const std::unique_ptr<FSM> scripted = CreateBrainFSM(type_.Get(), "no such brain.fsm");
  ASSERT_NE(scripted, nullptr);
  EXPECT_STREQ(scripted->GetClassName()->name, "AIBrainFSMScripted");
  EXPECT_TRUE(lines.Contains(Slot::Warning, "FSM 'no such brain.fsm' cannot be loaded."));
  // Update returns true for a machine that has ended. A caller therefore gets a usable object even
  // for a missing file and needs no null check for that case.
  EXPECT_TRUE(scripted->Update(nullptr)) << "a machine of a file that did not load ends at once";
}

TEST_F(BrainFSMTest, ASavedUnitMachineIsMadeAgainFromItsClassName) {
  InstallUnitFSMs();
  // The second call is deliberate: installing again must leave both class names usable for the
  // loads below.
  InstallUnitFSMs();
  for (const char* kind : {"FSMScripted", "AIBrainFSMScripted"}) {
    std::unique_ptr<FSMScriptedMachine> machine;
    if (std::string(kind) == "FSMScripted") {
      // The general machine takes a third argument, the outer variable space, which is null here;
      // the unit's machine is made without one.
      machine = std::make_unique<FSMScriptedMachine>(FSMTypeBank::New("saved unit.fsm"), space_.Get(), nullptr);
    } else {
      machine = std::make_unique<AIBrainFSMScripted>(FSMTypeBank::New("saved unit.fsm"), space_.Get());
    }
    // SerializeFSM works on a pointer to the base class, so ownership moves there and the saved
    // class name has to come from the object itself.
    std::unique_ptr<FSM> held(machine.release());
    ParamArchiveSave save(1);
    ASSERT_EQ(SerializeFSM(save, "machine", held, 0), LSOK);
    QOStrStream out;
    ASSERT_TRUE(save.SaveStream(out));
    const std::string text(out.GetData(), out.GetTotal());
    EXPECT_NE(text.find(std::string("typeInfoName=\"") + kind + "\""), std::string::npos) << text;

    QIStrStream in(text.data(), static_cast<int32_t>(text.size()));
    ParamArchiveLoad load;
    ASSERT_TRUE(load.LoadStream(in));
    load.SetPass(1);
    std::unique_ptr<FSM> loaded;
    // The pointer passed in is empty: the load picks the class by the saved name, creates the
    // machine and stores it there.
    EXPECT_EQ(SerializeFSM(load, "machine", loaded, 0), LSOK);
    ASSERT_NE(loaded, nullptr) << kind;
    // The unit's machine has to come back as its own class and not as the general one, or it would
    // no longer bind _this.
    EXPECT_STREQ(loaded->GetClassName()->name, kind);
  }
}

}  // namespace
}  // namespace vorn::test
