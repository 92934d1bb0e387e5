// The script authorities of the inventory conditions: the parent's method,
// then the item's, before the configuration's condition.

#include <gtest/gtest.h>

#include <string>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/inventory_conditions.h"
#include "entities/vehicle_type_bank.h"
#include "bindings/scripting/class_descriptors.h"
#include "bindings/scripting/quillon_api.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/weak_ptr.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"

namespace inventory_conditions_script_test {

using ::testing::PrintToString;

// Each class answers a different part of the question: Picky has the methods asked of a parent,
// Refusing those asked of an item, and InventoryItem neither. Silent declares ConditionAttach as
// void, so a call to it runs but yields no bool. The globals let the test find the objects by
// name.
constexpr const char* kClasses =
    "class EntityAI extends Object {}\n"
    "class InventoryItem extends EntityAI {}\n"
    "class Picky extends InventoryItem\n"
    "{\n"
    "\tbool ConditionAttachEntityAI(EntityAI item) { return false; }\n"
    "\tbool ConditionCargoInEntityAI(EntityAI item) { return item != NULL; }\n"
    "}\n"
    "class Refusing extends InventoryItem\n"
    "{\n"
    "\tbool ConditionCargoIn(EntityAI parent) { return false; }\n"
    "\tbool ConditionAttach(EntityAI parent) { return true; }\n"
    "}\n"
    "class Silent extends InventoryItem\n"
    "{\n"
    "\tint m_Asked;\n"
    "\tvoid ConditionAttach(EntityAI parent) { m_Asked = m_Asked + 1; }\n"
    "}\n"
    "InventoryItem g_Plain;\n"
    "Picky g_Picky;\n"
    "Refusing g_Refusing;\n"
    "Silent g_Silent;\n"
    "void Make()\n"
    "{\n"
    "\tg_Plain = new InventoryItem(); g_Picky = new Picky(); g_Refusing = new Refusing(); g_Silent = new Silent();\n"
    "}\n"
    "void Forget() { delete g_Plain; delete g_Picky; delete g_Refusing; delete g_Silent; }\n";

// A base listed before the script fixture, so it is destroyed after it. The cached vehicle types
// are released in the destructor body, while config_ still exists.
class BoxConfiguration {
 protected:
  ~BoxConfiguration() { GVehicleTypeBank().ReleaseCache(); }
  ParamFile config_;
};

class InventoryConditionsScript : private BoxConfiguration, public game::test::GameScriptsTest {
 protected:
  InventoryConditionsScript() {
    entities_test::ParseConfig(config_, "class Box { scope = 2; itemsCargoSize[] = {2, 2}; };\n");
    type_ = new EntityAIType(config_.FindEntry("Box"));
  }
  ~InventoryConditionsScript() override {
    // No module exists if loading never succeeded. The body runs before type_ is released, so the
    // script objects go first.
    if (game::GetGameScriptModule() != nullptr) game::GetGameScriptModule()->CallFunction("Forget");
  }
  void Load() {
    WriteSources(game::test::kCoreSource, game::test::kGameLibSource,
                 std::string("class Object : Managed {}\n") + game::test::GameWith("", kClasses),
                 game::test::kWorldSource, game::test::kMissionSource);
    SetupProjects();
    // A failed assertion here returns from Load only, which is why the test wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(LoadGame()) << PrintToString(Errors());
    game::ScriptConstructParams params;
    params.type = type_.Get();
    params.createFlag = true;
    // Make takes no arguments, so the entity type for its new objects comes from this scope, which
    // must stay alive across the call.
    const game::ScriptConstructScope scope(params);
    game::GetGameScriptModule()->CallFunction("Make");
  }
  // Gives null for an unknown global, an empty reference, or a target that is not an EntityAI. The
  // cast to a tracker is unchecked, so pass only globals of a class type.
  EntityAI* Native(const char* global) const {
    const zrn::Variable* const variable = GameGlobal(global);
    if (variable == nullptr || variable->value.p == nullptr) return nullptr;
    zrn::WeakPtrBase* const target = static_cast<zrn::WeakPtrTracker*>(variable->value.p)->Target();
    return dynamic_cast<EntityAI*>(target);
  }

  Ref<EntityAIType> type_;
};

TEST_F(InventoryConditionsScript, TheParentsMethodThenTheItemsMethodDecide) {
  ASSERT_NO_FATAL_FAILURE(Load());
  EntityAI* const plain = Native("g_Plain");
  EntityAI* const picky = Native("g_Picky");
  EntityAI* const refusing = Native("g_Refusing");
  EntityAI* const silent = Native("g_Silent");
  ASSERT_NE(plain, nullptr) << PrintToString(Errors());
  ASSERT_NE(picky, nullptr);
  ASSERT_NE(refusing, nullptr);
  ASSERT_NE(silent, nullptr);
  struct Case {
    const char* name;
    bool (*condition)(EntityAI*, EntityAI*);
    EntityAI* parent;
    EntityAI* item;
    bool allowed;
  };
  // In the second row Refusing's own ConditionAttach returns true, so the expected false can only
  // come from Picky as parent. In the fourth, Picky accepts the non-null item and Refusing's
  // ConditionCargoIn then returns false. Refusing has no cargo-out method, so the fifth stays
  // true.
  const Case cases[] = {
      {"no methods, no configuration", &ConditionAttach, plain, plain, true},
      {"the parent refuses, the configuration empty", &ConditionAttach, picky, refusing, false},
      {"the parent allows", &ConditionCargoIn, picky, plain, true},
      {"the item refuses", &ConditionCargoIn, picky, refusing, false},
      {"the item's method of another condition", &ConditionCargoOut, plain, refusing, true},
      {"an answer that is no truth value", &ConditionAttach, plain, silent, false},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the row's name
  // tells which one failed.
  for (const Case& c : cases) EXPECT_EQ(c.condition(c.parent, c.item), c.allowed) << c.name;
  EXPECT_FALSE(ConditionAttach(plain, nullptr)) << "without an item there is no type to ask";
}

}  // namespace inventory_conditions_script_test
