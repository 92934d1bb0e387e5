// Event handlers, user actions, the action a unit performs and the vehicle
// init records on an AI entity of a small world: ids per entity and event
// that are never reused, the operand checks and their errors, the defaults
// of a short addAction, objects that are no AI entity, and the role test.

#include <string>
#include <vector>

#include "core/strings/c_string.h"
#include "entities/entity_events.h"
#include "bindings/commands/handlers/event_handler_commands.h"
#include "bindings/commands/handlers/input_commands.h"
#include "tests/bindings/commands/registry/world_queries_fixture.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "exprscript/game_instruction.h"
#include "exprscript/game_namespace.h"
#include "exprscript/source_doc.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/report_log_open.h"
#include "world/world_network.h"

namespace vorn::test {
namespace {

class EventHandlerCommandsTest : public WorldQueriesTest {
 protected:
  void SetUp() override {
    WorldQueriesTest::SetUp();
    unit_ = PlaceEntity("unit", "Car", OnGround(100, 100));
    PlaceEntity("other", "Car", OnGround(120, 100));
    PlaceObject("crate", OnGround(140, 100));
  }
  // The entity holds its type, which must go before the type bank's
  // configuration does.
  void TearDown() override {
    unit_ = nullptr;
    // The globals the tables' scripts set hold their values to the end of
    // the program otherwise, which the leak check reports.
    for (const char* name : {"r", "p"}) State().VarSet(name, GameValue(), false, false, &DefaultNamespace());
    WorldQueriesTest::TearDown();
  }

  Ref<QueryEntity> unit_;
};

struct ScriptCase {
  const char* script;
  const char* result;
  EvalError error;
};

TEST_F(EventHandlerCommandsTest, EventHandlerIdsCountPerTypeAndAreNeverReused) {
  const int32_t killed = EntityEventTypeFromName("Killed");
  const ScriptCase cases[] = {
      {"unit addEventHandler [\"killed\", \"a\"]", "0", EvalOK},
      {"unit addEventHandler [\"KILLED\", {b}]", "1", EvalOK},
      // Another type and another entity count from 0 of their own.
      {"unit addEventHandler [\"Hit\", \"c\"]", "0", EvalOK},
      {"other addEventHandler [\"Killed\", \"d\"]", "0", EvalOK},
      {"unit removeEventHandler [\"Killed\", 0]; unit addEventHandler [\"Killed\", \"e\"]", "2", EvalOK},
      {"unit removeAllEventHandlers \"killed\"; unit addEventHandler [\"Killed\", \"f\"]", "3", EvalOK},
      {"unit addEventHandler [\"NoSuchEvent\", \"g\"]", "-1", EvalOK},
      {"crate addEventHandler [\"Killed\", \"h\"]", "-1", EvalOK},
      {"unit addEventHandler [\"Killed\", \"i\", 1]", "error 22", EvalDim},
      {"unit addEventHandler [1, \"j\"]", "error 20", EvalType},
      {"unit addEventHandler [\"Killed\", 2]", "error 20", EvalType},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Text(c.script), c.result);
    EXPECT_EQ(Error(), c.error) << ErrorText();
  }
  const EventHandlers& list = unit_->Handlers(killed);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Get(0).id, 3);
  EXPECT_EQ(std::string(list.Get(0).text.CStr()), "f");
  EXPECT_EQ(list.NextId(), 4);
  // The code's source text is kept.
  EXPECT_EQ(std::string(unit_->Handlers(EntityEventTypeFromName("Hit")).Get(0).text.CStr()), "c");
}

TEST_F(EventHandlerCommandsTest, RemoveEventHandlerChecksItsOperandAndKeepsTheOtherIds) {
  Run("unit addEventHandler [\"Fired\", \"a\"]; unit addEventHandler [\"Fired\", \"b\"]; "
      "unit addEventHandler [\"Fired\", \"c\"]");
  Run("unit removeEventHandler [\"Fired\", 1]");
  Run("unit removeEventHandler [\"Fired\", -1]");
  Run("unit removeEventHandler [\"Fired\"]");
  EXPECT_EQ(Error(), EvalDim);
  Run("unit removeEventHandler [\"Fired\", \"0\"]");
  EXPECT_EQ(Error(), EvalType);
  const EventHandlers& list = unit_->Handlers(EntityEventTypeFromName("Fired"));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(0).id, 0);
  EXPECT_EQ(list.Get(1).id, 2);
}

// A literal pair's two elements go to the command without an array made of
// them; the row chosen on a first run is taken again on the next only for
// a left operand of the same type, and every answer and error is that of a
// pair held in a variable.
TEST_F(EventHandlerCommandsTest, LiteralPairsAnswerAsHeldPairsOnEveryRun) {
  const ScriptCase cases[] = {
      {"r = []; for '_i' from 1 to 3 do {r = r + [unit addEventHandler ['GetIn', 'a']]}; r", "[0,1,2]", EvalOK},
      {"p = ['GetOut', 'a']; r = []; for '_i' from 1 to 3 do {r = r + [unit addEventHandler p]}; r", "[0,1,2]",
       EvalOK},
      {"r = []; {r = r + [_x addEventHandler ['Gear', 'a']]} forEach [unit, crate, objNull, unit]; r",
       "[0,-1,-1,1]", EvalOK},
      {"r = []; {r = r + [unit addEventHandler [_x, 'a']]} forEach ['Fuel', 'Nope', 'fuel']; r", "[0,-1,1]",
       EvalOK},
      {"r = []; {r = r + [unit addEventHandler [_x, 'a']]} forEach ['Init', 1, 'Init']; r", "error 20",
       EvalType},
      {"r = []; {r = r + [unit addEventHandler ['Local', _x]]} forEach ['a', {b}, 2]; r", "error 20", EvalType},
      {"{unit removeEventHandler ['GetIn', _x]} forEach [0, 2, -1, 5]; unit addEventHandler ['GetIn', 'b']", "3",
       EvalOK},
      {"{unit removeEventHandler ['GetIn', _x]} forEach [5, '1', 1]", "error 20", EvalType},
      {"{_x removeEventHandler ['GetOut', 1]} forEach [unit, 1]", "error 20", EvalType},
      // A left operand of another type after the object, and the object again.
      {"r = []; {r = r + [_x addEventHandler ['Hit', 'a']]} forEach [unit, 'unit']; r", "error 20", EvalType},
      {"r = []; {r = r + [_x addEventHandler ['Dammaged', 'a']]} forEach [unit, objNull, crate, unit]; r",
       "[0,-1,-1,1]", EvalOK},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Text(c.script), c.result);
    EXPECT_EQ(Error(), c.error) << ErrorText();
  }
  const EventHandlers& getIn = unit_->Handlers(EntityEventTypeFromName("GetIn"));
  ASSERT_EQ(getIn.Count(), 2);
  EXPECT_EQ(getIn.Get(0).id, 1);
  EXPECT_EQ(getIn.Get(1).id, 3);
  EXPECT_EQ(unit_->Handlers(EntityEventTypeFromName("GetOut")).Count(), 2);
  EXPECT_EQ(unit_->Handlers(EntityEventTypeFromName("Init")).Count(), 1);
}

// A literal of two constants is held by the operator, and so is a constant
// first element before a second of one instruction; each held element
// keeps a place in the code that does nothing: the code has as many
// instructions as when the elements were pushed, as saved machines count
// their positions in it. Other pairs push their elements.
TEST_F(EventHandlerCommandsTest, AConstantPairIsHeldByTheOperatorInTheElementsPlaces) {
  const struct {
    const char* text;
    const char* code;
  } cases[] = {
      {"unit addEventHandler ['Hit', 'a']",
       "new command; var unit; element held by the operator; element held by the operator; "
       "operator addeventhandler"},
      {"unit removeEventHandler ['Hit', _id]",
       "new command; var unit; element held by the operator; var _id; operator removeeventhandler"},
      {"unit removeEventHandler ['Hit', _id + 1]",
       "new command; var unit; const \"Hit\"; var _id; const 1; operator +; "
       "operator removeeventhandler"},
      {"unit removeEventHandler [_e, 0]",
       "new command; var unit; var _e; const 0; operator removeeventhandler"},
      {"unit setPos [1, 2]", "new command; var unit; constant array (2 items); operator setpos"},
  };
  for (const auto& c : cases) {
    const SourceDoc doc(c.text);
    SourceDocPos position(doc);
    GameInstructionList code;
    State().CompileStatements(doc, position, code, false, &DefaultNamespace());
    std::string texts;
    for (const Ref<GameInstruction>& instruction : code) {
      if (!texts.empty()) texts += "; ";
      texts += instruction->GetDebugText().CStr();
    }
    EXPECT_EQ(texts, c.code);
  }
  // The types are worked out with the held pair as with a pushed one.
  EXPECT_TRUE(State().CheckExecute("unit addEventHandler ['Hit', 'a']", &DefaultNamespace()));
  EXPECT_FALSE(State().CheckExecute("1 addEventHandler ['Hit', 'a']", &DefaultNamespace()));
  EXPECT_EQ(Error(), EvalType);
  // A nil left operand gives nil, as a pushed pair does.
  EXPECT_EQ(Text("isNil {unit2 addEventHandler ['Hit', 'a']}"), "true");
  EXPECT_EQ(unit_->Handlers(EntityEventTypeFromName("Hit")).Count(), 0);
  // Held and pushed elements answer alike, on the first run (the general
  // path) and on the next ones.
  const ScriptCase cases2[] = {
      {"r = []; t = 'hello'; "
       "for '_n' from 0 to 2 do {r = r + [t substr [1, _n], t substr [_n, 2]]}; r",
       "[\"\",\"he\",\"e\",\"el\",\"el\",\"ll\"]", EvalOK},
      {"v = 'x'; unit removeEventHandler ['Hit', v]", "error 20", EvalType},
      {"r = []; {r = r + [_x addEventHandler ['Fired', 'a']]; "
       "_x removeEventHandler ['Fired', 0]} forEach [unit, crate, unit]; r",
       "[0,-1,1]", EvalOK},
  };
  for (const ScriptCase& c : cases2) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Text(c.script), c.result);
    EXPECT_EQ(Error(), c.error) << ErrorText();
  }
  // The global interpreter and its namespace outlive the test: the strings
  // left in its globals would be held to the end of the program.
  Text("t = nil; v = nil; r = nil");
}

// An input table that knows one action, User1, at row 180.
class OneInputAction final : public ScriptInput {
 public:
  OneInputAction() : previous_(InstallScriptInput(this)) {}
  ~OneInputAction() override { InstallScriptInput(previous_); }
  OneInputAction(const OneInputAction&) = delete;
  OneInputAction& operator=(const OneInputAction&) = delete;
  int32_t FindAction(const char* name) override { return std::string(name) == "User1" ? 180 : -1; }

 private:
  ScriptInput* previous_;
};

TEST_F(EventHandlerCommandsTest, AddActionReadsItsOptionalItemsFromTheHighestDown) {
  OneInputAction input;
  EXPECT_EQ(Text("unit addAction [\"Open\", \"open.sqf\"]"), "0");
  ASSERT_EQ(unit_->UserActionCount(), 1);
  const UserActionDescription& plain = unit_->UserAction(0);
  EXPECT_EQ(std::string(plain.text.CStr()), "Open");
  EXPECT_EQ(std::string(plain.script.CStr()), "open.sqf");
  EXPECT_TRUE(plain.param.IsNilOrEmpty());
  EXPECT_EQ(plain.priority, 0.0f);
  EXPECT_FALSE(plain.showWindow);
  EXPECT_FALSE(plain.hideOnUse);
  EXPECT_EQ(plain.shortcut, 0);
  EXPECT_TRUE(plain.condition.IsEmpty());

  EXPECT_EQ(Text("unit addAction [\"Go\", \"go.sqf\", [1], 1.5, true, true, \"User1\", \"alive player\"]"), "1");
  const UserActionDescription& full = unit_->UserAction(1);
  EXPECT_EQ(std::string(full.param.GetText().CStr()), "[1]");
  EXPECT_EQ(full.priority, 1.5f);
  EXPECT_TRUE(full.showWindow);
  EXPECT_TRUE(full.hideOnUse);
  EXPECT_EQ(full.shortcut, 180);
  EXPECT_EQ(std::string(full.condition.CStr()), "alive player");
  EXPECT_EQ(Text("unit addAction [\"Go\", \"go.sqf\", 0, 0, false, false, \"NotAnAction\"]"), "2");
  EXPECT_EQ(unit_->UserAction(2).shortcut, 0);

  const ScriptCase refused[] = {
      {"unit addAction [\"a\", \"b\", 0, 0, false, false, \"\", \"\", 9]", "error 22", EvalDim},
      {"unit addAction [\"a\"]", "error 22", EvalDim},
      {"unit addAction [\"a\", \"b\", 0, \"high\"]", "error 20", EvalType},
      {"unit addAction [\"a\", \"b\", 0, 0, 1]", "error 20", EvalType},
      {"unit addAction [\"a\", 7]", "error 20", EvalType},
      {"crate addAction [\"a\", \"b\"]", "-1", EvalOK},
  };
  for (const ScriptCase& c : refused) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Text(c.script), c.result);
    EXPECT_EQ(Error(), c.error) << ErrorText();
  }
  EXPECT_EQ(unit_->UserActionCount(), 3);
  EXPECT_EQ(unit_->NextUserActionId(), 3);
}

TEST_F(EventHandlerCommandsTest, AddActionDimReportsTheCountAndThree) {
  Run("unit addAction [1, 2, 3, 4, 5, 6, 7, 8, 9]");
  EXPECT_EQ(Error(), EvalDim);
  EXPECT_NE(ErrorText().find("9"), std::string::npos) << ErrorText();
  EXPECT_NE(ErrorText().find("3"), std::string::npos) << ErrorText();
}

TEST_F(EventHandlerCommandsTest, ActionsAreRemovedAndRetitledByIdAlone) {
  Run("unit addAction [\"a\", \"s\"]; unit addAction [\"b\", \"s\"]; unit addAction [\"c\", \"s\"]");
  Run("unit removeAction 1; unit setUserActionText [2, \"renamed\", \"ignored\"]; "
      "unit setUserActionText [7, \"nobody\"]");
  EXPECT_EQ(Error(), EvalOK) << ErrorText();
  ASSERT_EQ(unit_->UserActionCount(), 2);
  EXPECT_EQ(unit_->UserAction(1).id, 2);
  EXPECT_EQ(std::string(unit_->UserAction(1).text.CStr()), "renamed");
  EXPECT_EQ(Text("unit addAction [\"d\", \"s\"]"), "3");
  const ScriptCase cases[] = {
      {"unit setUserActionText [\"2\", \"t\"]", "error 20", EvalType},
      {"unit setUserActionText [2]", "error 22", EvalDim},
      {"crate setUserActionText [2, \"t\"]", "-1", EvalOK},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Text(c.script), c.result);
    EXPECT_EQ(Error(), c.error) << ErrorText();
  }
  EXPECT_EQ(std::string(unit_->UserAction(1).text.CStr()), "renamed");
}

// Action types that know "GetOut" in any case and record what is performed.
class RecordingActionTypes final : public ScriptActionTypes {
 public:
  RecordingActionTypes() : previous_(InstallScriptActionTypes(this)) {}
  ~RecordingActionTypes() override { InstallScriptActionTypes(previous_); }
  RecordingActionTypes(const RecordingActionTypes&) = delete;
  RecordingActionTypes& operator=(const RecordingActionTypes&) = delete;
  int32_t FindType(const char* name) override { return StrICmp(name, "GetOut") == 0 ? 2 : -1; }
  bool Perform(GameState&, EntityAI& entity, int32_t type, EntityAI* target,
               const GameArrayType& operand) override {
    performed.push_back({&entity, type, target, operand.Size()});
    return true;
  }
  struct Performed {
    EntityAI* entity;
    int32_t type;
    EntityAI* target;
    int items;
  };
  std::vector<Performed> performed;

 private:
  ScriptActionTypes* previous_;
};

class ClientRoleWhileAlive final : public WorldNetwork {
 public:
  ClientRoleWhileAlive() : previous_(InstallWorldNetwork(this)) {}
  ~ClientRoleWhileAlive() override { InstallWorldNetwork(previous_); }
  ClientRoleWhileAlive(const ClientRoleWhileAlive&) = delete;
  ClientRoleWhileAlive& operator=(const ClientRoleWhileAlive&) = delete;
  bool IsServer() override { return false; }

 private:
  WorldNetwork* previous_;
};

TEST_F(EventHandlerCommandsTest, ActionChecksItsOperandAndPerformsOnlyKnownTypes) {
  const ScriptCase cases[] = {
      {"unit action [\"GetOut\"]", "error 22", EvalDim},
      {"unit action []", "error 22", EvalDim},
      {"unit action [1, unit]", "error 20", EvalType},
      {"unit action [\"Fly\", unit]", "<null>", EvalOK},
      {"crate action [\"GetOut\", unit]", "<null>", EvalOK},
  };
  {
    // The stand-in knows no type: nothing happens and nothing is reported.
    Run("unit action [\"GetOut\", other]");
    EXPECT_EQ(Error(), EvalOK) << ErrorText();
  }
  RecordingActionTypes types;
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.script);
    Run(c.script);
    EXPECT_EQ(Error(), c.error) << ErrorText();
  }
  EXPECT_TRUE(types.performed.empty());
  Run("unit action [\"getout\", other, 5]; unit action [\"GetOut\", crate]");
  ASSERT_EQ(types.performed.size(), 2u);
  EXPECT_EQ(types.performed[0].entity, unit_.Get());
  EXPECT_EQ(types.performed[0].type, 2);
  EXPECT_NE(types.performed[0].target, nullptr);
  EXPECT_EQ(types.performed[0].items, 3);
  EXPECT_EQ(types.performed[1].target, nullptr);

  ClientRoleWhileAlive client;
  Run("unit action [\"GetOut\", other]");
  EXPECT_EQ(Error(), EvalAccess);
  EXPECT_EQ(types.performed.size(), 2u);
}

TEST_F(EventHandlerCommandsTest, VehicleInitRecordsAreAddedOnTheServerAndClearedPerEntity) {
  Run("unit setVehicleInit \"a\"; unit setVehicleInit \"b\"; other setVehicleInit \"c\"; "
      "crate setVehicleInit \"d\"");
  ASSERT_EQ(world_->VehicleInits().Size(), 3);
  Run("clearVehicleInit unit");
  ASSERT_EQ(world_->VehicleInits().Size(), 1);
  EXPECT_EQ(std::string(world_->VehicleInits()[0].statement.CStr()), "c");
  ClientRoleWhileAlive client;
  Run("unit setVehicleInit \"e\"");
  EXPECT_EQ(Error(), EvalAccess);
  EXPECT_EQ(world_->VehicleInits().Size(), 1);
}

TEST_F(EventHandlerCommandsTest, AFullVehicleInitListRefusesWithOneLine) {
  Run("unit setVehicleInit \"a\"");
  ASSERT_EQ(world_->VehicleInits().Size(), 1);
  Entity* const unit = AsWorldEntity(GameValueToWorldObject(State().VarGet("unit", false, &DefaultNamespace())));
  ASSERT_NE(unit, nullptr);
  while (world_->VehicleInits().Size() < kMaxVehicleInits) world_->SetVehicleInit(*unit, "x");
  const ReportLogOpen open;
  RecordingFrameFunctions report;
  Run("other setVehicleInit \"late\"");
  EXPECT_EQ(Error(), EvalOK);
  EXPECT_EQ(world_->VehicleInits().Size(), kMaxVehicleInits);
  EXPECT_EQ(report.Texts(Slot::LstF).size(), 1u);
  // Clearing makes room again.
  Run("clearVehicleInit unit; other setVehicleInit \"late\"");
  EXPECT_EQ(world_->VehicleInits().Size(), 1);
}

}  // namespace
}  // namespace vorn::test
