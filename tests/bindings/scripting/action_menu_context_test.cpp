// A scripted object's own actions: "OnGetActions" adds them through the
// action-menu context with its script values as parameter bytes, and
// performing one calls its "OnAction" with a reader over those bytes.

#include "bindings/scripting/action_menu_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/scripting/class_descriptors.h"
#include "bindings/scripting/entity_action_services.h"
#include "bindings/scripting/quillon_api.h"
#include "entities/action_classes.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/vehicle_type_bank.h"
#include "src/script/vm/weak_ptr.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"
#include "tests/entities/entity_fixtures.h"

namespace game::test::action_menu_context_test {

using ::testing::PrintToString;

// Takes one action through a full round trip between script and native code. The fixture compiles
// these classes, makes a Crate and a Stone while a construction record is current, and hands their
// native entities to the action menus. Gathering offers runs the script's OnGetActions, and its
// AddAction call becomes an offer with serialized parameters. A performed ActionScript feeds the
// script's part of them to OnAction, which leaves what it read in m_Heard for the Heard function
// to return. g_Kept holds the context beyond the call so that AddLater can try it again.
constexpr const char* kClasses =
    "class ActionMenuContext : Managed\n"
    "{\n"
    "\tproto native void AddAction(string text, int id, string params, float priority, bool "
    "showWindow,\n"
    "\t\tbool hideOnUse, array<int> memoryPoints);\n"
    "}\n"
    "class EntityAI extends Object {}\n"
    "class InventoryItem extends EntityAI {}\n"
    "ActionMenuContext g_Kept;\n"
    "class Crate extends InventoryItem\n"
    "{\n"
    "\tstring m_Heard = \"\";\n"
    "\tvoid OnGetActions(ActionMenuContext context, Object person)\n"
    "\t{\n"
    "\t\tarray<int> points = new array<int>;\n"
    "\t\tpoints.Insert(3);\n"
    "\t\tcontext.AddAction(\"Open the lid\", 7, \"lid\", 1.5, true, false, points);\n"
    "\t\tdelete points;\n"
    "\t\tg_Kept = context;\n"
    "\t}\n"
    "\tvoid OnAction(int id, Object person, Serializer reader)\n"
    "\t{\n"
    "\t\tstring label;\n"
    "\t\treader.Read(label);\n"
    "\t\tm_Heard = id.ToString() + \":\" + label;\n"
    "\t}\n"
    "}\n"
    "class Stone extends InventoryItem {}\n"
    "Crate g_Crate;\n"
    "Stone g_Stone;\n"
    "void Make() { g_Crate = new Crate(); g_Stone = new Stone(); }\n"
    "void AddLater() { g_Kept.AddAction(\"Late\", 8, \"\", 1.0, false, false, NULL); }\n"
    "string Heard() { return g_Crate.m_Heard; }\n"
    "void Forget() { g_Kept = NULL; delete g_Crate; delete g_Stone; }\n";

// A base rather than a member, and listed first, so that it is destroyed last: type_ and the
// scripts fixture are gone by the time the type bank's cache is released, and config_, which the
// type was loaded from, outlives them all.
class TypeConfiguration {
 protected:
  ~TypeConfiguration() { GVehicleTypeBank().ReleaseCache(); }
  ParamFile config_;
};

class ActionMenuContextTest : private TypeConfiguration, public GameScriptsTest {
 protected:
  ActionMenuContextTest() {
    entities_test::ParseConfig(config_, "class Thing {};\n");
    type_ = new EntityAIType(config_.FindEntry("Thing"));
    type_->Load(config_.FindEntry("Thing"), nullptr);
    previous_ = InstallEntityActionServices(&services_);
  }
  // Forget runs in the destructor body, while the module, the services object and type_ still
  // exist. The module is null when loading failed in SetUp, and then there are no script objects
  // to drop.
  ~ActionMenuContextTest() override {
    InstallEntityActionServices(previous_);
    if (GetGameScriptModule() != nullptr) Game().CallFunction("Forget");
  }
  void SetUp() override {
    WriteSources(kCoreWithSerializer, kGameLibSource,
                 std::string("class Object : Managed {}\n") + GameWith("", kClasses), kWorldSource,
                 kMissionSource);
    SetupProjects();
    ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
    ScriptConstructParams params;
    params.type = type_.Get();
    params.createFlag = true;
    // Script "new" on an entity class is refused without a current construction record, so the
    // scope has to be open before Make runs.
    const ScriptConstructScope scope(params);
    Game().CallFunction("Make");
    crate_ = Native("g_Crate");
    stone_ = Native("g_Stone");
    ASSERT_TRUE(crate_ != nullptr && stone_ != nullptr) << PrintToString(Errors());
  }
  static zrn::ScriptModule& Game() { return *GetGameScriptModule(); }
  // An entity global holds a tracker, not the object itself, so the object is reached through the
  // tracker's target. The result is null for an unknown global, an empty one, or a target that is
  // no EntityAI.
  EntityAI* Native(const char* global) const {
    const zrn::Variable* const variable = GameGlobal(global);
    if (variable == nullptr || variable->value.p == nullptr) return nullptr;
    zrn::WeakPtrBase* const target = static_cast<zrn::WeakPtrTracker*>(variable->value.p)->Target();
    return dynamic_cast<EntityAI*>(target);
  }

  Ref<EntityAIType> type_;
  GameEntityActionServices services_;
  EntityActionServices* previous_ = nullptr;
  ScriptObjectActionMenus menus_;
  EntityAI* crate_ = nullptr;
  EntityAI* stone_ = nullptr;
};

TEST_F(ActionMenuContextTest, AnOfferedActionCarriesTheScriptsValuesBackToItsOnAction) {
  std::vector<ObjectActionOffer> offers;
  menus_.OnGetActions(*crate_, stone_, offers);
  ASSERT_EQ(offers.size(), 1u) << PrintToString(Errors());
  const OfferedAction& offered = offers[0].offered;
  EXPECT_EQ(offered.action.type, ActionScript::kType);
  EXPECT_FLOAT_EQ(offers[0].priority, 1.5f);
  EXPECT_TRUE(offered.showWindow);
  EXPECT_FALSE(offered.hideOnUse);
  // The script deleted its array right after AddAction, so the offer has to hold the points
  // itself.
  EXPECT_EQ(offers[0].memoryPoints, std::vector<int32_t>{3});

  // The action as a player's request rebuilds it from its bytes.
  const Ref<Action> action = CreateAction(offered.action.type);
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->ReadParams(offered.action.params));
  const auto& script = static_cast<const ActionScript&>(*action);
  EXPECT_STREQ(script.Text().CStr(), "Open the lid");
  EXPECT_EQ(script.Id(), 7);
  // Built only from what was read back from the bytes, so a value lost on the way would show up in
  // what OnAction hears.
  ActionScript performed(crate_, script.Text(), script.Id(), script.ScriptParams());
  EXPECT_TRUE(performed.Process(*stone_));
  const zrn::Variable* const heard = Game().CallFunction("Heard");
  ASSERT_NE(heard, nullptr);
  // The id 7, the colon, and the "lid" that the reader took from the parameter bytes.
  EXPECT_STREQ(heard->value.text, "7:lid") << PrintToString(Errors());
}

TEST_F(ActionMenuContextTest, AContextKeptPastTheCallAndAnObjectWithoutTheMethodsAddNothing) {
  std::vector<ObjectActionOffer> offers;
  menus_.OnGetActions(*crate_, stone_, offers);
  ASSERT_EQ(offers.size(), 1u);
  // The offers vector is still alive here, so a late AddAction that got through would make its
  // size 2.
  Game().CallFunction("AddLater");
  EXPECT_EQ(offers.size(), 1u);

  std::vector<ObjectActionOffer> none;
  menus_.OnGetActions(*stone_, crate_, none);
  EXPECT_TRUE(none.empty());
  // Performing on an object without "OnAction" does nothing and succeeds.
  ActionScript performed(stone_, "Open", 1, {});
  EXPECT_TRUE(performed.Process(*crate_));
}

}  // namespace game::test::action_menu_context_test
