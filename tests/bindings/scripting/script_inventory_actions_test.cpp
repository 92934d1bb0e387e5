// The offered actions reach the game's scripts as script "Action" objects
// standing for the server's records, in an "array<Action>" made even when
// no script named that type; once the event was posted the array goes,
// and with it every action a script did not count a reference to.

#include "bindings/scripting/script_inventory_actions.h"

#include <gtest/gtest.h>

#include <string>

#include "bindings/scripting/native_objects.h"
#include "bindings/scripting/quillon_api.h"
#include "entities/action_classes.h"
#include "entities/entity_user_actions.h"
#include "entities/ui_action_type_infos.h"
#include "src/script/containers/container_instances.h"
#include "src/script/containers/container_variants.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/weak_ptr.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"
#include "tests/entities/entity_fixtures.h"

namespace game::test::script_inventory_actions_test {

using ::testing::PrintToString;

constexpr const char* kActionClass =
    "class Action\n"
    "{\n"
    "\tproto native int GetType();\n"
    "\tproto native string GetText();\n"
    "\tproto native string GetTextRich();\n"
    "\tproto native int AddRef();\n"
    "\tproto native int Release();\n"
    "}\n";

constexpr const char* kReader =
    "Action g_Kept;\n"
    "array<Action> g_Seen;\n"
    "string Describe(array<Action> actions)\n"
    "{\n"
    "\tg_Seen = actions;\n"
    "\tstring text = actions.Count().ToString() + \":\";\n"
    "\tforeach (Action action : actions) text += \" \" + action.GetType().ToString();\n"
    "\tg_Kept = actions.Get(1);\n"
    "\ttext += \" kept\" + g_Kept.AddRef().ToString();\n"
    // A release without a counted reference, and one too many, change
    // nothing while the server holds the action.
    "\ttext += \" other\" + actions.Get(0).Release().ToString();\n"
    "\tg_Kept.AddRef();\n"
    "\tg_Kept.Release(); g_Kept.Release(); g_Kept.Release();\n"
    "\ttext += \" again\" + g_Kept.AddRef().ToString();\n"
    // A deleted one waits for the server to let it go.
    "\tAction doomed = actions.Get(2);\n"
    "\tdelete doomed;\n"
    "\ttext += \" still\" + actions.Get(2).GetType().ToString();\n"
    "\treturn text;\n"
    "}\n"
    "int KeptType() { return g_Kept.GetType(); }\n"
    "bool SeenGone() { return g_Seen == NULL; }\n"
    "int LetGo() { return g_Kept.Release(); }\n";

class ScriptInventoryActionsTest : public GameScriptsTest {
 protected:
  void Load(const std::string& callers) {
    WriteSources(kCoreSource, kGameLibSource, GameWith("", (std::string(kActionClass) + callers).c_str()),
                 kWorldSource, kMissionSource);
    SetupProjects();
    ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
  }
  static zrn::ScriptModule& Game() { return *GetGameScriptModule(); }

  // Three offers: a run-time user action, the gear, and one recipe.
  InventoryActionsRequest Request() {
    InventoryActionsRequest request;
    request.actions.push_back({action_type::kUser, nullptr, "", user_});
    request.actions.push_back({action_type::kGear, nullptr, "", gear_});
    request.recipes.push_back("CraftRope");
    return request;
  }

  Ref<::Action> user_ = new ActionBasic(action_type::kUser, nullptr, {3});
  Ref<::Action> gear_ = new ActionBasic(action_type::kGear, nullptr);
  ScriptInventoryActions actions_;
};

TEST_F(ScriptInventoryActionsTest, AScriptSeesTheActionsAndKeepsOnlyThoseItCounted) {
  Load(kReader);
  zrn::Instance* const array = actions_.BuildActions(Request());
  ASSERT_NE(array, nullptr) << PrintToString(Errors());
  EXPECT_EQ(array->GetClass(), Game().FindClass("array<Action>", false)) << "the class the script named";

  const zrn::Variable* const described = Game().CallFunction("Describe", {array});
  ASSERT_NE(described, nullptr);
  EXPECT_STREQ(described->value.text, "3: 59 69 100 kept1 other0 again1 still100") << PrintToString(Errors());

  actions_.ReleaseActions(array);
  const zrn::Variable* const gone = Game().CallFunction("SeenGone");
  EXPECT_TRUE(gone != nullptr && gone->value.i != 0) << "a script's hold on the array reads null";
  // The counted one outlives the array; the others were freed (the
  // sanitizer's leak check sees them otherwise).
  const zrn::Variable* const type = Game().CallFunction("KeptType");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->value.i, action_type::kGear);
  EXPECT_EQ(gear_->RefCounter(), 2) << "the kept action still holds its record";
  EXPECT_EQ(user_->RefCounter(), 1);
  const zrn::Variable* const last = Game().CallFunction("LetGo");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->value.i, 0);
  EXPECT_EQ(gear_->RefCounter(), 1) << "its last release freed it";
}

TEST_F(ScriptInventoryActionsTest, TheArrayIsMadeWhenNoScriptNamedItAndEachActionHoldsItsRecord) {
  Load("int g_Nothing;\n");
  ASSERT_EQ(Game().FindClass("array<Action>", false), nullptr);
  zrn::Instance* const array = actions_.BuildActions(Request());
  ASSERT_NE(array, nullptr) << PrintToString(Errors());
  EXPECT_STREQ(array->GetClass()->Name(), "array<Action>");
  auto& list = dynamic_cast<zrn::ScriptArrayOfClass&>(*array);
  ASSERT_EQ(list.Count(), 3);
  const auto* const user = dynamic_cast<const ActionNative*>(list.Elements().Get(0));
  const auto* const recipe = dynamic_cast<const ActionNative*>(list.Elements().Get(2));
  ASSERT_TRUE(user != nullptr && recipe != nullptr);
  EXPECT_EQ(user->record.Get(), user_.Get());
  ASSERT_NE(recipe->record, nullptr);
  EXPECT_EQ(recipe->record->Type(), action_type::kCrafting);
  EXPECT_STREQ(static_cast<const ActionCrafting&>(*recipe->record).Recipe().CStr(), "CraftRope");
  // Another array given back is none of this layer's and changes nothing.
  actions_.ReleaseActions(nullptr);
  actions_.ReleaseActions(array);
  EXPECT_EQ(user_->RefCounter(), 1);
}

// The menu texts of an action: its type's text filled with the action's
// parameters, and the rich text as configured.
TEST_F(ScriptInventoryActionsTest, AScriptReadsAnActionsMenuTexts) {
  ParamFile config;
  entities_test::ParseConfig(config, R"cfg(class CfgActions { class ScriptAction {
                                         text = "%1 (%2)"; textRich = "<b>rich</b>"; }; };)cfg");
  LoadUIActionTypeInfos(config.GetEntry("CfgActions").GetPointer(), nullptr);
  Load(
      "string Texts(array<Action> actions) { return actions.Get(0).GetText() + \"|\" + "
      "actions.Get(0).GetTextRich() + \"|\" + actions.Get(1).GetText(); }\n");
  InventoryActionsRequest request;
  const Ref<::Action> scripted(new ActionScript(nullptr, "Open the crate", 7, {}));
  request.actions.push_back({ActionScript::kType, nullptr, "", scripted});
  request.actions.push_back({action_type::kGear, nullptr, "", gear_});
  zrn::Instance* const array = actions_.BuildActions(request);
  ASSERT_NE(array, nullptr) << PrintToString(Errors());
  const zrn::Variable* const texts = Game().CallFunction("Texts", {array});
  ASSERT_NE(texts, nullptr);
  // The gear has no target to give its parameters: no text.
  EXPECT_STREQ(texts->value.text, "Open the crate (Open the crate)|<b>rich</b>|")
      << PrintToString(Errors());
  actions_.ReleaseActions(array);
  InitUIActionTypeInfos();
}

TEST_F(ScriptInventoryActionsTest, WithoutTheActionClassNoActionsAreMade) {
  WriteSources(kCoreSource, kGameLibSource, kGameSource, kWorldSource, kMissionSource);
  SetupProjects();
  ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
  EXPECT_EQ(actions_.BuildActions(Request()), nullptr);
  EXPECT_EQ(user_->RefCounter(), 1);
}

}  // namespace game::test::script_inventory_actions_test
