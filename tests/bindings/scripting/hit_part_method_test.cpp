// A script class's "EEHitPart" receives the event's whole list of hits,
// the first one included, each hit as the parameter's class with its
// arrays filled; what the call was given is gone once it returns, and the
// methods of events whose list starts with the entity still skip it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_object_values.h"
#include "entities/entity_script_events.h"
#include "entities/hit_part.h"
#include "entities/script_values_from_game.h"
#include "entities/vehicle_type_bank.h"
#include "exprscript/game_value.h"
#include "bindings/scripting/class_descriptors.h"
#include "src/script/vm/script_context.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"

namespace game::test::hit_part_method_test {

using ::testing::PrintToString;

// These numbers are what the tests raise, and they must be the ones the entity maps to EEHitPart
// and EEItemAttached; with another number the methods would not run and g_Got would keep its old
// text.
constexpr int32_t kHitPart = 19;
constexpr int32_t kItemAttached = 33;

// The object values the raise puts into each hit and the call reads back.
class HitPartObjectData final : public GameData {
 public:
  explicit HitPartObjectData(Object* object) : object_(object) {}
  const GameType& GetType() const override { return GameAny; }
  RString GetText() const override { return "object"; }
  const char* GetTypeName() const override { return "object"; }
  Object* Held() const { return object_; }

 private:
  // Not owned: the object has to outlive every value that carries it.
  Object* object_;
};
GameValue HitPartObjectValue(Object* object) { return GameValue(new HitPartObjectData(object)); }
// A value holding some other kind of data fails the dynamic_cast and gives null, so it reads as no
// object.
Object* HitPartObjectOf(const GameValue& value) {
  const auto* const data = dynamic_cast<const HitPartObjectData*>(value.GetData());
  return data != nullptr ? data->Held() : nullptr;
}

constexpr const char* kObjectClass = "class Object : Managed {}\n";
// Array elements fill class members by position, as the Node links built below show with a number
// first and the next link second, so the order of the members matters. Hit, HitAmmo and Node
// derive from Managed, while PlainHit deliberately does not. g_Kept and g_KeptNames hold on to the
// arguments after the call, so that KeptGone can see whether they have turned NULL.
constexpr const char* kClasses =
    "class EntityAI extends Object {}\n"
    "class InventoryItem extends EntityAI {}\n"
    "class HitAmmo : Managed { float hit; float indirectHit; float indirectRange; float explosive; string name; }\n"
    "class Hit : Managed\n"
    "{\n"
    "\tEntityAI entity; EntityAI shooter; Object other; vector position; vector velocity;\n"
    "\tarray<string> selections; HitAmmo ammo; vector direction; float radius; string surface; bool direct;\n"
    "}\n"
    "class PlainHit { float first; }\n"
    "string g_Got = \"nothing\";\n"
    "Hit g_Kept;\n"
    "array<string> g_KeptNames;\n"
    "string Describe(EntityAI self, Hit hit)\n"
    "{\n"
    "\tif (hit == NULL) return \"none\";\n"
    "\tstring text = hit.surface + \" r\" + hit.radius.ToString();\n"
    "\tif (hit.entity == self) text += \" self\";\n"
    "\ttext += \" at\" + hit.position[0].ToString() + \",\" + hit.position[1].ToString() + \",\" + hit.position[2].ToString();\n"
    "\tforeach (string name : hit.selections) text += \" \" + name;\n"
    "\tif (hit.ammo != NULL) text += \" ammo\" + hit.ammo.hit.ToString() + hit.ammo.name;\n"
    "\tif (hit.direct) text += \" direct\";\n"
    "\treturn text;\n"
    "}\n"
    "class Target extends InventoryItem\n"
    "{\n"
    "\tvoid EEHitPart(Hit first, Hit second, Hit third, Hit fourth)\n"
    "\t{\n"
    "\t\tg_Got = Describe(this, first) + \"|\" + Describe(this, second) + \"|\" + Describe(this, third) + \"|\" + "
    "Describe(this, fourth);\n"
    "\t\tg_Kept = first; g_KeptNames = first.selections;\n"
    "\t}\n"
    "\tvoid EEItemAttached(EntityAI item, string slot) { g_Got = \"attached \" + slot; }\n"
    "}\n"
    "class Shallow extends InventoryItem\n"
    "{\n"
    "\tvoid EEHitPart(PlainHit first, vector notAVector) { g_Got = \"plain \" + (first == NULL).ToString(); }\n"
    "}\n"
    "class Node : Managed { float value; Node next; }\n"
    "int g_Depth;\n"
    "int g_Count;\n"
    "class Deep extends InventoryItem\n"
    "{\n"
    "\tvoid EEHitPart(Node first, array<float> wide)\n"
    "\t{\n"
    "\t\tg_Depth = 0;\n"
    "\t\tNode node = first;\n"
    "\t\twhile (node) { g_Depth++; node = node.next; }\n"
    "\t\tg_Count = -1;\n"
    "\t\tif (wide) g_Count = wide.Count();\n"
    "\t}\n"
    "}\n"
    "Target g_Target;\n"
    "Shallow g_Shallow;\n"
    "Deep g_Deep;\n"
    "void Make() { g_Target = new Target(); g_Shallow = new Shallow(); g_Deep = new Deep(); }\n"
    "void Forget() { delete g_Target; delete g_Shallow; delete g_Deep; }\n"
    "string Got() { return g_Got; }\n"
    "bool KeptGone() { return g_Kept == NULL && g_KeptNames == NULL; }\n";

// A separate base, so that the configuration outlives the entity type and the scripts. Its
// destructor releases the cached vehicle types while config_, a member and thus destroyed
// afterwards, is still there.
class HitPartConfiguration {
 protected:
  ~HitPartConfiguration() { GVehicleTypeBank().ReleaseCache(); }
  ParamFile config_;
};

// The order of the bases matters: HitPartConfiguration is built first and destroyed last, after
// type_ and the whole of GameScriptsTest.
class HitPartMethodTest : private HitPartConfiguration, public GameScriptsTest {
 protected:
  HitPartMethodTest() {
    entities_test::ParseConfig(config_, "class Item {};\n");
    type_ = new EntityAIType(config_.FindEntry("Item"));
    // The two hooks are a pair: the first wraps an object for the hit's array, the second takes it
    // out again for the script call. The " self" in the expected text depends on both.
    InstallEntityObjectValueHook(&HitPartObjectValue);
    InstallEntityFromValueHook(&HitPartObjectOf);
  }
  ~HitPartMethodTest() override {
    // The script objects are deleted while their module, the hooks and type_ still exist, since
    // the base destructor destroys the API later. The check covers a test whose scripts did not
    // load.
    if (GetGameScriptModule() != nullptr) Game().CallFunction("Forget");
    // Cleared so that entities in later tests do not go through this test's functions.
    InstallEntityFromValueHook(nullptr);
    InstallEntityObjectValueHook(nullptr);
  }
  // A failed assertion leaves only this method, not the test. Tests therefore check Native, which
  // copes with a missing module, before using Got or KeptGone, which dereference it through
  // Game().
  void Load() {
    WriteSources(kCoreSource, kGameLibSource, kObjectClass + GameWith("", kClasses), kWorldSource, kMissionSource);
    SetupProjects();
    ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
    ScriptConstructParams params;
    params.type = type_.Get();
    params.createFlag = true;
    // The scope has to stay alive across the call to Make, because the script's "new" creates the
    // native entities there and takes their type from these parameters.
    const ScriptConstructScope scope(params);
    Game().CallFunction("Make");
  }
  static zrn::ScriptModule& Game() { return *GetGameScriptModule(); }
  static std::string Got() {
    const zrn::Variable* const result = Game().CallFunction("Got");
    return result != nullptr && result->value.text != nullptr ? result->value.text : "<none>";
  }
  static bool KeptGone() {
    const zrn::Variable* const result = Game().CallFunction("KeptGone");
    return result != nullptr && result->value.i != 0;
  }
  EntityAI* Native(const char* global) const {
    const zrn::Variable* const variable = GameGlobal(global);
    if (variable == nullptr || variable->value.p == nullptr) return nullptr;
    // The script variable points to a weak pointer tracker, not to the entity. An entity already
    // gone gives a null target, and the cast passes that on as null.
    zrn::WeakPtrBase* const target = static_cast<zrn::WeakPtrTracker*>(variable->value.p)->Target();
    return dynamic_cast<EntityAI*>(target);
  }
  static HitPartInfo HitOn(const char* surface, float radius, std::vector<const char*> selections, float x) {
    HitPartInfo hit;
    hit.surface = RString(surface);
    hit.radius = radius;
    for (const char* name : selections) hit.selections.Add(RString(name));
    // Scripts get [x, z, y].
    hit.position = Vector3(x, 2.0f, 3.0f);
    // Shows up as the ammo's hit value in the script's text: radius 0.5 gives "ammo5" and radius 2
    // gives "ammo20".
    hit.fallbackHitValue = radius * 10.0f;
    return hit;
  }

  Ref<EntityAIType> type_;
};

TEST_F(HitPartMethodTest, TheMethodReceivesEveryHitWithItsArraysAndTheFirstToo) {
  Load();
  EntityAI* const target = Native("g_Target");
  ASSERT_NE(target, nullptr) << PrintToString(Errors());
  ASSERT_TRUE(target->HasEventHandler(kHitPart));

  // Three hits for a method with four parameters: the fourth gets NULL and is described as "none".
  // The glass hit has no selections, to cover an empty array between two filled ones.
  std::vector<HitPartInfo> hits = {HitOn("metal", 0.5f, {"engine", "hull"}, 1.0f),
                                   HitOn("glass", 2.0f, {}, 4.0f), HitOn("wood", 1.0f, {"door"}, 7.0f)};
  hits[2].directHit = true;
  // Raised without a World, the event runs at once.
  target->RaiseHitPartEvent(kHitPart, hits);
  EXPECT_EQ(Got(),
            "metal r0.5 self at1,3,2 engine hull ammo5|"
            "glass r2 self at4,3,2 ammo20|"
            "wood r1 self at7,3,2 door ammo10 direct|"
            "none")
      << PrintToString(Errors());
  // Checked after the event has returned, when both the first hit and its selections, stored by
  // the script in globals, must read as NULL.
  EXPECT_TRUE(KeptGone()) << "what the call was given goes with it";
}

TEST_F(HitPartMethodTest, ParametersArraysDoNotFitGetNothingAndOtherEventsStillSkipTheEntity) {
  Load();
  EntityAI* const shallow = Native("g_Shallow");
  EntityAI* const target = Native("g_Target");
  ASSERT_TRUE(shallow != nullptr && target != nullptr) << PrintToString(Errors());
  // A class that is not managed is never made for an array: a script that
  // kept it would hold freed memory.
  shallow->RaiseHitPartEvent(kHitPart, {HitOn("metal", 0.5f, {"engine"}, 1.0f), HitOn("glass", 2.0f, {}, 4.0f)});
  // The method still runs, with NULL for the unmanaged class, and the comparison prints as 1. Its
  // second parameter is a vector, which a hit's array does not fit.
  EXPECT_EQ(Got(), "plain 1") << PrintToString(Errors());

  // The event's list starts with the entity itself. Were that not skipped, item would receive the
  // entity and slot would not receive "Battery".
  target->OnEventWithObjectAndText(kItemAttached, nullptr, "Battery");
  EXPECT_EQ(Got(), "attached Battery");
}

// Scripts raise events with values of their own making: an array nested
// deeper than the bridge goes, or one far longer than it converts, costs
// bounded work and still reaches the method.
TEST_F(HitPartMethodTest, DeepAndLongArraysAreCutAtTheBridgesBounds) {
  Load();
  EntityAI* const deep = Native("g_Deep");
  ASSERT_NE(deep, nullptr) << PrintToString(Errors());
  GameValue chain(GameArrayType{});
  // Each turn wraps the previous array as the second element of a new one, giving 40 nested links
  // with 39 as the outermost value. The number must stay above kMaxDepth, or nothing would be cut.
  for (int i = 0; i < 40; ++i) {
    GameArrayType link;
    link.Add(GameValue(static_cast<float>(i)));
    link.Add(chain);
    chain = GameValue(std::move(link));
  }
  GameArrayType wide;
  for (int i = 0; i < ScriptValuesFromGame::kMaxValues + 1000; ++i) wide.Add(GameValue(1.0f));
  GameArrayType hits;
  hits.Add(chain);
  // The two arrays become the method's two parameters: the chain arrives as Node first, the long
  // list as wide.
  hits.Add(GameValue(std::move(wide)));
  deep->DoEvent(kHitPart, GameValue(std::move(hits)));
  // The script walks the chain link by link, so g_Depth is the number of nodes really made, and it
  // must be exactly the limit.
  EXPECT_EQ(GameGlobal("g_Depth")->value.i, ScriptValuesFromGame::kMaxDepth);
  const int32_t count = GameGlobal("g_Count")->value.i;
  // A range and not an exact number, which leaves room for up to 99 values spent elsewhere in the
  // same call. A missing array fails here too, since the script then leaves g_Count at -1.
  EXPECT_GT(count, ScriptValuesFromGame::kMaxValues - 100);
  EXPECT_LE(count, ScriptValuesFromGame::kMaxValues);
}

}  // namespace game::test::hit_part_method_test
