/*
 * Builds config text for object actions, loads it into the process-wide action tables, and checks
 * what one house object offers, allows and executes for one person. The fixture writes class text,
 * parses it and loads it; the tests then go through the object's model name to the loaded list and
 * address actions by their index in it. Conditions and statements run in the global game state, so
 * results are read back from script variables, which the tests empty afterwards. Player requests
 * add a world that decides target, reach and owner. The last two tests drive the table's hash and
 * slot handling without the fixture.
 */
#include "objects/object_actions.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "config/param_writer.h"
#include "core/diagnostics.h"
#include "exprscript/game_state.h"
#include "objects/object.h"
#include "objects/object_variants.h"
#include "tests/support/recording_frame_functions.h"
#include "tools/model_builder/model_builder.h"

namespace {

// Conditions may hold quotes of their own, as isNil "_inHands" does, so the config writer does the
// quoting instead of plain concatenation.
std::string Quoted(const std::string& text) {
  QOStrStream out;
  WriteParamQuoted(out, text.c_str());
  return out.Text().CStr();
}

// An empty condition counts as true. The text in extra is pasted into the class as it stands, so
// it must be complete config entries with their own semicolons.
struct Action {
  std::string name;
  std::string condition;
  std::string statement = "";
  std::string extra = "";
};

// The order of the actions here becomes their order in the loaded list, and so their indices. The
// display name is derived from the class name: "Mark" is shown as "Mark shown".
std::string ModelClass(const std::string& name, const std::string& model,
                       const std::vector<Action>& actions) {
  std::string text = "class " + name + " { model = " + Quoted(model) + ";";
  for (const Action& action : actions) {
    text += " class " + action.name + " { displayName = " + Quoted(action.name + " shown") +
            "; condition = " + Quoted(action.condition) +
            "; statement = " + Quoted(action.statement) +
            "; priority = 2.5; showWindow = 1; hideOnUse = 0; " + action.extra + " };";
  }
  return text + " };";
}

// Marks whom the last statement ran for through the object values.
class RecordingScripts final : public ObjectActionScripts {
 public:
  // Gives scripts a number in place of an object, so that a condition can be written as _owner ==
  // 2 for the person and this == 1 for the house.
  GameValue ObjectValue(Object* object) const override {
    return GameValue(object == person ? 2.0f : 1.0f);
  }
  Object* person = nullptr;
};

// Installs the scripts and builds the house and the person; a test calls Load first, since the
// tables are filled there and nowhere else in the fixture.
class ObjectActionsTest : public testing::Test {
 protected:
  ObjectActionsTest() : silenced_(LogsSilenced()) {
    // The unknown-action test looks for an error line in the recorder, so logging has to be on
    // whatever state the process was in.
    SetLogsSilenced(false);
    previous_ = InstallObjectActionScripts(&scripts_);
    std::string error;
    // The order of the memory points matters: door becomes point 0 and window point 1, which the
    // offers test relies on.
    model_ = model_builder::BuildModel(
        R"({"levels":[{"resolution":1,"boxes":[{"min":[-1,0,-1],"max":[1,2,1]}]},
            {"resolution":"memory","points":{"door":[[0,1,0]],"window":[[1,1,0]]}}]})",
        "structures\\house.p3d", error);
    EXPECT_NE(model_, nullptr) << error;
    // The mixed case differs from the lower-case path in the config text, so a lookup that starts
    // from the object also has to bridge the case.
    model_->name = "Structures\\House.p3d";
    object_ = new ObjectPlain(model_.Get(), CreationRecord{0, 7});
    person_ = new ObjectPlain(nullptr, CreationRecord{0, 8});
    scripts_.person = person_.Get();
  }
  // The tables and the scripts pointer outlive the fixture. Without the clearing, the next test
  // would add to this one's lists; without the restore, the pointer would lead to the destroyed
  // scripts_ member.
  ~ObjectActionsTest() override {
    TheObjectActions().Clear();
    TheSurfaceActions().Clear();
    InstallObjectActionScripts(previous_);
    SetLogsSilenced(silenced_);
  }
  // Both root classes are written even when one has no content. The text is a local declared
  // before the stream that reads its bytes, so it outlives the stream.
  void Load(const std::string& objectClasses, const std::string& surfaceClasses = "") {
    const std::string text = "class CfgObjectActions {" + objectClasses +
                             " }; class CfgSurfaceActions {" + surfaceClasses + " };";
    QIPreprocessedStream in(
        std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size())));
    ASSERT_EQ(config_.ParseStream(in), LSOK) << text;
    LoadObjectActionTables(config_, nullptr);
  }
  std::vector<ObjectActionOffer> Offers() {
    std::vector<ObjectActionOffer> offers;
    GetObjectActions(*object_, person_.Get(), offers);
    return offers;
  }

  bool silenced_;
  vorn::test::RecordingFrameFunctions recorder_;
  RecordingScripts scripts_;
  const ObjectActionScripts* previous_ = nullptr;
  ParamFile config_;
  Ref<LODShape> model_;
  Ref<Object> object_;
  Ref<Object> person_;
};

// Four actions in three classes give two lists: A and B share the house's, where B's Close follows
// A's two, and C has its own.
TEST_F(ObjectActionsTest, ClassesOfOneModelInAnyCaseMakeOneListInOrder) {
  Load(ModelClass("A", "structures\\house.p3d", {{"Open", ""}, {"Knock", ""}}) +
       ModelClass("B", "STRUCTURES\\HOUSE.P3D", {{"Close", ""}}) +
       ModelClass("C", "other.p3d", {{"Sit", ""}}));
  const ObjectActionList* const list = TheObjectActions().Find("structures\\house.p3d");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->size(), 3u);
  EXPECT_STREQ((*list)[0].name.CStr(), "Open");
  EXPECT_STREQ((*list)[1].name.CStr(), "Knock");
  EXPECT_STREQ((*list)[2].name.CStr(), "Close");
  EXPECT_EQ(TheObjectActions().Count(), 2);
  EXPECT_EQ(TheSurfaceActions().Count(), 0);
}

// Never is false and NotBool yields 42, which is no boolean, so both are left out. The others keep
// their list places 0, 2 and 3 instead of being renumbered, so an index taken from an offer still
// names the same action.
TEST_F(ObjectActionsTest, OffersKeepTheirIndicesAndSkipFalseConditions) {
  Load(ModelClass(
      "A", "structures\\house.p3d",
      {{"Always", ""},
       {"Never", "false"},
       {"Owned",
        "_owner == 2 && this == 1 && _canUseActions && _canUseGestures && isNil \"_inHands\""},
       {"Points", "true", "", "memoryPoints[] = {\"window\", \"nowhere\", \"door\"};"},
       {"NotBool", "42"}}));
  const std::vector<ObjectActionOffer> offers = Offers();
  ASSERT_EQ(offers.size(), 3u);
  EXPECT_EQ(ObjectActionIndex(offers[0].offered.action), 0);
  EXPECT_EQ(ObjectActionIndex(offers[1].offered.action), 2);
  EXPECT_EQ(ObjectActionIndex(offers[2].offered.action), 3);
  EXPECT_EQ(offers[0].offered.action.type, kObjectActionType);
  EXPECT_EQ(offers[0].priority, 2.5f);
  EXPECT_EQ(offers[0].offered.priority, 2.5f);
  EXPECT_TRUE(offers[0].offered.showWindow);
  // The points follow the order in the config, not in the model: window is 1, door is 0, and the
  // name the model lacks is skipped.
  EXPECT_EQ(offers[2].memoryPoints, (std::vector<int32_t>{1, 0}));
  // "this" is bound for the call only.
  EXPECT_TRUE(GlobalGameState().VarGet("this", false, nullptr).IsNilOrEmpty());
}

TEST_F(ObjectActionsTest, ExecutingRunsTheStatementWithinTheListOnly) {
  Load(ModelClass("A", "structures\\house.p3d", {{"Mark", "", "actionRan = _name"}}));
  AutoArray<RString> texts;
  EXPECT_TRUE(GetObjectActionTexts(*object_, MakeObjectAction(*object_, 0), texts));
  ASSERT_EQ(texts.Size(), 2);
  EXPECT_STREQ(texts[1].CStr(), "Mark shown");
  // The list holds one action, so 1 is the first index past its end; -1 and 1000 cover both sides
  // further out.
  for (const int32_t index : {1, -1, 1000}) {
    EXPECT_FALSE(ExecuteObjectAction(*object_, MakeObjectAction(*object_, index), person_.Get()))
        << index;
    EXPECT_FALSE(GetObjectActionTexts(*object_, MakeObjectAction(*object_, index), texts)) << index;
  }
  // The index is valid here; the missing person alone makes the call fail.
  EXPECT_FALSE(ExecuteObjectAction(*object_, MakeObjectAction(*object_, 0), nullptr));
  EXPECT_TRUE(ExecuteObjectAction(*object_, MakeObjectAction(*object_, 0), person_.Get()));
  // The statement stores _name, which is the class name and not the display text "Mark shown".
  EXPECT_STREQ(GlobalGameState().VarGet("actionRan", false, nullptr).GetData()->GetString().CStr(),
               "Mark");
  GlobalGameState().VarSet("actionRan", GameValue(), false, false, nullptr);
  InputAction other = MakeObjectAction(*object_, 0);
  // Target and index stay valid, so the refusal can come from nothing but the type.
  other.type = 3;
  EXPECT_FALSE(ExecuteObjectAction(*object_, other, person_.Get()));
  EXPECT_TRUE(recorder_.Contains(vorn::test::Slot::ErrF, "Unknown action 3"));
  EXPECT_FALSE(GetObjectActionTexts(*object_, other, texts));
}

TEST_F(ObjectActionsTest, AnActionIsAllowedOnlyWhileItsConditionHolds) {
  Load(ModelClass("A", "structures\\house.p3d",
                  {{"Free", ""}, {"ForOwner", "_owner == 2"}, {"Never", "false"}}));
  // An empty condition holds even when nobody is named.
  EXPECT_TRUE(ObjectActionAllowed(*object_, MakeObjectAction(*object_, 0), nullptr));
  EXPECT_TRUE(ObjectActionAllowed(*object_, MakeObjectAction(*object_, 1), person_.Get()));
  // With the house itself as the asker, _owner becomes 1 and the condition fails.
  EXPECT_FALSE(ObjectActionAllowed(*object_, MakeObjectAction(*object_, 1), object_.Get()));
  EXPECT_FALSE(ObjectActionAllowed(*object_, MakeObjectAction(*object_, 2), person_.Get()));
  EXPECT_FALSE(ObjectActionAllowed(*object_, MakeObjectAction(*object_, 3), person_.Get()));
}

// Knows one target and answers the reach a case sets.
class OneTargetWorld final : public ObjectActionRequestWorld {
 public:
  // Known is dereferenced without a check, so a test sets it before the first request.
  Object* Target(const NetworkId& id) const override {
    return id == known->GetNetworkId() ? known : nullptr;
  }
  // An empty optional means that the reach is not known, which the request treats like a plain no.
  std::optional<bool> CanReach(int32_t, const NetworkId&) const override { return reach; }
  Object* PersonOf(int32_t) const override { return owner; }
  Object* known = nullptr;
  std::optional<bool> reach;
  Object* owner = nullptr;
};

TEST_F(ObjectActionsTest, APlayersRequestRunsOnlyWhenReachableOfferedAndHolding) {
  // Both statements add one to the same variable, so its value shows whether a request ran its
  // statement exactly once or not at all.
  Load(ModelClass("A", "structures\\house.p3d",
                  {{"Free", "", "requestRan = requestRan + 1"},
                   {"ForOwner", "_owner == 2", "requestRan = requestRan + 1"}}));
  OneTargetWorld world;
  world.known = object_.Get();
  const ObjectActionRequestWorld* const previous = InstallObjectActionRequestWorld(&world);
  // The counter has to start as the number 0, because the statements add to its old value.
  GlobalGameState().VarSet("requestRan", GameValue(0.0f), false, false, nullptr);
  struct Case {
    const char* what;
    std::optional<bool> reach;
    int32_t index;
    Object* actor;
    Object* owner;
    bool runs;
  };
  ObjectActionRequests requests;
  // The vehicle a person rides in stands in for the actor: the owner's
  // person, when the World names one, is the one the condition is for.
  Ref<Object> vehicle(new ObjectPlain(nullptr, CreationRecord{0, 9}));
  // The owner, when set, overrides the actor in both directions. In the seventh row the vehicle
  // would give _owner 1, but its rider gives 2 and the action runs; in the eighth the person would
  // pass, but the named owner gives 1 and it is refused.
  const Case cases[] = {
      {"reachable, offered", true, 0, person_.Get(), nullptr, true},
      {"out of reach", false, 0, person_.Get(), nullptr, false},
      {"reach unknown", std::nullopt, 0, person_.Get(), nullptr, false},
      {"beyond the list", true, 2, person_.Get(), nullptr, false},
      {"condition false for this person", true, 1, object_.Get(), nullptr, false},
      {"condition true for the owner", true, 1, person_.Get(), nullptr, true},
      {"through the vehicle, for its rider", true, 1, vehicle.Get(), person_.Get(), true},
      {"through the vehicle, for another", true, 1, person_.Get(), vehicle.Get(), false},
      {"no person", true, 0, nullptr, nullptr, false},
  };
  // Running totals over the rows: three run and six are refused, so a refusal that went uncounted,
  // or a statement run by mistake, shows at its own row.
  int64_t refused = 0;
  float ran = 0.0f;
  for (const Case& c : cases) {
    world.reach = c.reach;
    world.owner = c.owner;
    EXPECT_EQ(requests.Start(4, MakeObjectAction(*object_, c.index), c.actor), c.runs) << c.what;
    refused += c.runs ? 0 : 1;
    ran += c.runs ? 1.0f : 0.0f;
    EXPECT_EQ(requests.Refused(), refused) << c.what;
    EXPECT_EQ(GlobalGameState().VarGet("requestRan", false, nullptr).GetScalar(), ran) << c.what;
  }
  // The person is not the target the world knows, and reach is set to true so that the target
  // alone causes the refusal.
  InputAction unknownTarget = MakeObjectAction(*person_, 0);
  world.reach = true;
  EXPECT_FALSE(requests.Start(4, unknownTarget, person_.Get()));
  // The world is a local of this test and must be uninstalled before it goes out of scope.
  InstallObjectActionRequestWorld(previous);
  GlobalGameState().VarSet("requestRan", GameValue(), false, false, nullptr);
}

// The expected value is computed a byte at a time, wrapping at 32 bits. The empty key gives 0, the
// byte 0xE9 gives 233, and 0xE9 followed by 'b' gives 233 * 33 + 98 = 7787.
TEST(ObjectActionTableTest, HashIsTimes33PlusEachByte) {
  // Keys of every length around the blocks the hash takes at a step.
  std::string key;
  for (int length = 0; length < 40; ++length) {
    uint32_t expected = 0;
    // Where char is signed, 0xE9 would be negative and lower the sum; the cast keeps it at 233.
    for (const char c : key) expected = expected * 33u + static_cast<unsigned char>(c);
    EXPECT_EQ(ObjectActionTable::Hash(key.c_str()), expected) << key;
    key += static_cast<char>(length % 2 == 0 ? 0xE9 : 'a' + length % 26);
  }
}

TEST(ObjectActionTableTest, GrowsThroughPrimesAndReusesErasedSlots) {
  ObjectActionTable table;
  // These two keys are refused, so the count of 200 below consists of the loop's entries alone.
  EXPECT_FALSE(table.Insert(RString("::NULL::"), std::make_unique<ObjectActionList>()));
  EXPECT_FALSE(table.Insert(RString("::ZOMBIE::"), std::make_unique<ObjectActionList>()));
  // List number i gets i entries, so its size later tells which list a lookup returned.
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(table.Insert(RString(("m" + std::to_string(i)).c_str()),
                             std::make_unique<ObjectActionList>(i)));
  }
  EXPECT_EQ(table.Count(), 200);
  // After the growth, at most half of the slots are taken.
  EXPECT_GE(table.Size(), 400);
  for (int i = 0; i < 200; i += 2) EXPECT_TRUE(table.Erase(("m" + std::to_string(i)).c_str()));
  EXPECT_FALSE(table.Erase("m0"));
  // The odd keys must still be found after their even neighbours are gone, even where a search
  // passes an erased slot.
  for (int i = 0; i < 200; ++i) {
    const ObjectActionList* const list = table.Find(("m" + std::to_string(i)).c_str());
    if (i % 2 == 0) {
      EXPECT_EQ(list, nullptr) << i;
    } else {
      ASSERT_NE(list, nullptr) << i;
      EXPECT_EQ(list->size(), static_cast<size_t>(i));
    }
  }
  // Replacing keeps one entry.
  ASSERT_TRUE(table.Insert(RString("m1"), std::make_unique<ObjectActionList>(5)));
  EXPECT_EQ(table.Find("m1")->size(), 5u);
  EXPECT_EQ(table.Count(), 100);
}

}  // namespace
