// The script class "Man" and a class derived from it make soldiers: on a
// character type the soldier is of that type, on any other type of an
// empty character type.

#include <gtest/gtest.h>

#include <string>

#include "entities/entity_type_classes.h"
#include "game/characters/man/man_type.h"
#include "game/characters/soldier/soldier.h"
#include "bindings/scripting/class_descriptors.h"
#include "bindings/scripting/game_descriptors.h"
#include "bindings/scripting/soldier_script_factory.h"
#include "src/script/vm/script_context.h"
#include "tests/bindings/scripting/game_scripts_fixture.h"

namespace game::test {
namespace soldier_script {

using ::testing::PrintToString;

// Both classes reach the same native factory because Medic derives from Man and adds nothing of
// its own. Make fills one global with each class, so a test can compare the base with the derived
// one, and Forget deletes both objects again.
constexpr const char* kSoldierClasses =
    "class Object : Managed {}\n"
    "class EntityAI extends Object {}\n"
    "class Man extends EntityAI {}\n"
    "class Medic extends Man {}\n"
    "Man g_Plain;\n"
    "Man g_Medic;\n"
    "void Make() { g_Plain = new Man(); g_Medic = new Medic(); }\n"
    "void Forget() { delete g_Plain; delete g_Medic; }\n";

class SoldierScript : public GameScriptsTest {
 protected:
  // Runs before the base fixture is destroyed, while the module can still run script. The module
  // is null when loading failed early, and then there is nothing to delete.
  ~SoldierScript() override {
    if (GetGameScriptModule() != nullptr) GetGameScriptModule()->CallFunction("Forget");
  }
  // The factory is installed just for the load and taken out before the assertion, so a failed
  // load does not leave it behind for the next test. ASSERT_TRUE returns from this function only,
  // which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void Load(const EntityType& type) {
    InstallNativeEntityFactory("ManClass", &ScriptSoldierFactory());
    WriteSources(kCoreSource, kGameLibSource, GameWith("", kSoldierClasses), kWorldSource, kMissionSource);
    SetupProjects();
    const bool loaded = LoadGame();
    InstallNativeEntityFactory("ManClass", nullptr);
    ASSERT_TRUE(loaded) << PrintToString(Errors());
    ScriptConstructParams params;
    params.type = &type;
    params.createFlag = true;
    // The parameters hold while this scope lives, so it must be open when Make runs its two new
    // expressions. They keep a bare pointer to the type, which the test's own Ref keeps alive.
    const ScriptConstructScope scope(params);
    GetGameScriptModule()->CallFunction("Make");
  }
  // The global's cell points to a weak tracker, not to the object, so the object is reached
  // through Target(). The result is null for an unknown global, an empty one, or an object that is
  // no Soldier.
  Soldier* Made(const char* global) {
    const zrn::Variable* const made = GameGlobal(global);
    if (made == nullptr || made->value.p == nullptr) return nullptr;
    return dynamic_cast<Soldier*>(static_cast<zrn::WeakPtrTracker*>(made->value.p)->Target());
  }
};

TEST_F(SoldierScript, ManAndItsDerivedClassesMakeSoldiersOfTheCharacterType) {
  const Ref<ManType> type(new ManType(ParamEntryPtr()));
  ASSERT_NO_FATAL_FAILURE(Load(*type));
  for (const char* global : {"g_Plain", "g_Medic"}) {
    SCOPED_TRACE(global);
    Soldier* const soldier = Made(global);
    ASSERT_NE(soldier, nullptr) << PrintToString(Errors());
    EXPECT_EQ(&soldier->Type(), type.Get());
  }
}

TEST_F(SoldierScript, AManMadeUnderATypeThatIsNoCharacterTypeIsStillASoldier) {
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  ASSERT_NO_FATAL_FAILURE(Load(*type));
  Soldier* const soldier = Made("g_Plain");
  ASSERT_NE(soldier, nullptr) << PrintToString(Errors());
  // The two pointers have different static types, so they are compared as bare addresses.
  EXPECT_NE(static_cast<const void*>(&soldier->Type()), static_cast<const void*>(type.Get()));
}

}  // namespace soldier_script
}  // namespace game::test
