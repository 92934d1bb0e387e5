// Scripts give, take, list and select a unit's weapons and magazines by
// class name: counts held to the magazine type's, empty magazines left out
// of the lists, the type mask deciding what counts as a primary or a
// secondary weapon, and the role test on the changing commands.

#include "exprscript/commands/handlers/weapon_inventory_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "entities/entity_ai.h"
#include "entities/weapons_state.h"
#include "exprscript/commands/handlers/world_script_objects.h"
#include "exprscript/game_namespace.h"
#include "game/inventory/inventory_slots.h"
#include "game/inventory/magazine.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_items.h"
#include "tests/entities/entity_support.h"
#include "tests/exprscript/commands/registry/game_commands_fixture.h"
#include "tests/game/weapons/list_weapons_holder.h"
#include "tests/game/weapons/muzzle_fixture.h"
#include "world/world_network.h"

namespace vorn::test {
namespace weapon_inventory_commands_test {
namespace {

// "Rifle" (primary), "Launcher" (secondary), "Both" (primary and
// secondary), "Binoculars" (a special item), "Kit" (no kind).
constexpr const char* kWeapons = R"(
  class Rifle : MuzzleBase { type = 1; magazines[] = {"Mag30"}; };
  class Launcher : MuzzleBase { type = 4; magazines[] = {"Mag30"}; };
  class Both : MuzzleBase { type = 5; magazines[] = {"Mag30"}; };
  class Binoculars : MuzzleBase { type = 131072; magazines[] = {}; };
  class Kit : MuzzleBase { type = 0; magazines[] = {}; };
)";

// An armed unit of one weapon slot, its own.
class ArmedUnit final : public EntityAIFull {
 public:
  // holder_ is built from the unit and state_ from holder_, so holder_ has to be declared before
  // state_.
  explicit ArmedUnit(EntityAIType* type) : EntityAIFull(nullptr, type, CreationRecord{}), holder_(*this), state_(holder_) {}
  WeaponsState* GetWeaponsState() override { return &state_; }
  bool GetPrimaryGunnerTurret(TurretContext& out) override {
    // The turret queries and GetWeaponsState hand out the same state_, so a command reaches the
    // same weapons whichever way it looks for them.
    out = TurretContext{nullptr, nullptr, nullptr, &state_};
    return true;
  }
  bool ForEachTurret(ITurretFunc& func) override { return func(*this, TurretContext{nullptr, nullptr, nullptr, &state_}); }
  bool ForEachTurretEx(ITurretFuncEx& func) override {
    return func(*this, TurretContextEx{nullptr, nullptr, nullptr, &state_, nullptr, Matrix3{}});
  }
  // Counts the notifications so that a test can tell a real change of selection from a call that
  // did nothing.
  void OnWeaponsChanged() override { ++weaponChanges; }
  weapons_test_support::ListWeaponsHolder& Holder() { return holder_; }
  WeaponsState& State() { return state_; }
  int weaponChanges = 0;

 private:
  weapons_test_support::ListWeaponsHolder holder_;
  WeaponsState state_;
};

// The interpreter of the command tests.
struct Interpreter : GameCommandsTest {
  using GameCommandsTest::State;
};

// Answering that this machine is no server is what makes the changing commands refuse.
class ClientNetwork final : public WorldNetwork {
 public:
  bool IsServer() override { return false; }
};

class WeaponInventoryCommandsTest : public muzzle_fixture::MuzzleBankTest {
 protected:
  // Loads the slots and weapon classes and installs the global tables before the unit is created.
  // The unit is then stored in the script variable "unit", the name by which the test scripts
  // reach it.
  WeaponInventoryCommandsTest() {
    entities_test::ParseConfig(slotConfig_, R"(class CfgSlots {
      class Slot_Magazine { name = "Magazine"; }; class Slot_Magazine2 { name = "Magazine2"; };
      class Slot_Magazine3 { name = "Magazine3"; }; };)");
    slots_.Load(slotConfig_);
    InstallInventorySlots(&slots_);
    UseWeapons(kWeapons);
    InstallWeaponItems(&items_);
    InstallEntityWorld(&world_);
    // What the world is asked to create by name is made from this fixture's own bank, so the
    // classes of the test are found.
    world_.makeVehicle = [this](const char* name) { return ::NewVehicle(name, "", true, &bank_); };
    unit_ = new ArmedUnit(unitType_.Get());
    Set("unit", unit_.Get());
  }
  ~WeaponInventoryCommandsTest() override {
    Interpreter::State().SetError(EvalOK, SourceDocPos());
    // The script variable is global and is cleared before the fixture lets go of the unit; the
    // installed pointers are then reset because they point at members of this fixture.
    Interpreter::State().VarSet("unit", GameValue(), false, false, &DefaultNamespace());
    unit_ = nullptr;
    InstallEntityWorld(nullptr);
    InstallWeaponItems(nullptr);
    InstallInventorySlots(nullptr);
  }

  static void Set(const char* variable, Object* object) {
    Interpreter::State().VarSet(variable, GameValueFromWorldObject(object), false, false, &DefaultNamespace());
  }
  // This fixture derives from the muzzle bank's and not from GameCommandsTest, so it runs scripts
  // through the state that Interpreter exposes. The error is cleared first, so that Text reports
  // only what this script caused.
  static GameValue Run(const std::string& text) {
    GameState& state = Interpreter::State();
    state.SetError(EvalOK);
    return state.EvaluateMultiple(text.c_str(), nullptr, &DefaultNamespace(), "test", "test.sqf");
  }
  // The result's text, or "error <code>".
  static std::string Text(const std::string& text) {
    const GameValue result = Run(text);
    const EvalError error = Interpreter::State().GetLastErrorCode();
    if (error != EvalOK) return "error " + std::to_string(error);
    return result.GetText().CStr();
  }
  // The cartridge counts of the unit's magazines, in order.
  std::vector<int32_t> MagazineCounts() {
    std::vector<int32_t> counts;
    unit_->State().ForEachMagazine([&](EntityAI& item) {
      counts.push_back(static_cast<::Magazine&>(item).GetAmmoCount());
      // Returning false lets the walk go on to the next magazine.
      return false;
    });
    return counts;
  }
  ::Magazine& Mag(const char* name, int32_t rounds) {
    // Puts the magazine straight into the unit's holder without a script command. The local
    // reference ends with the function, so the returned one is good only while the holder keeps
    // the magazine.
    const Ref<::Magazine> magazine(static_cast<::Magazine*>(Magazine(name)->CreateEntity(false)));
    magazine->SetAmmoCount(rounds, nullptr, 0.0f);
    unit_->Holder().AddMagazine(*magazine);
    return *magazine;
  }

  ParamFile slotConfig_;
  InventorySlots slots_;
  GameWeaponItems items_;
  WorldScriptObjects objects_;
  entities_test::RecordingEntityWorld world_;
  // Built from an empty configuration entry, so the unit's type brings no weapons or magazines of
  // its own.
  Ref<EntityAIType> unitType_{new EntityAIType(ParamEntryPtr())};
  Ref<ArmedUnit> unit_;
};

TEST_F(WeaponInventoryCommandsTest, AMagazineGivenWithACountHoldsItWithinItsTypesCount) {
  struct Case {
    const char* script;
    std::vector<int32_t> counts;
  };
  // "Mag30" holds 30 rounds, so 100 is cut to 30, -5 is raised to 0 and 12.4 becomes 12. The plain
  // text form gives a full magazine, 7 rounds for "Mag7".
  const Case cases[] = {
      {"unit addMagazine [\"Mag30\", 100]", {30}},
      {"unit addMagazine [\"Mag30\", -5]", {0}},
      {"unit addMagazine [\"Mag30\", 12.4]", {12}},
      {"unit addMagazine \"Mag7\"", {7}},
      // Not a pair, or no class: nothing, and no error.
      {"unit addMagazine [\"Mag30\"]", {}},
      {"unit addMagazine [\"NoSuchMagazine\", 3]", {}},
  };
  for (const Case& c : cases) {
    // Without this, the magazines of earlier rows would appear in the counts.
    unit_->Holder().magazines.clear();
    EXPECT_EQ(Text(c.script), "<null>") << c.script;
    EXPECT_EQ(MagazineCounts(), c.counts) << c.script;
  }
  // A pair with a wrong type in either place is an error, unlike an array of the wrong size, which
  // is passed over silently.
  EXPECT_EQ(Text("unit addMagazine [\"Mag30\", \"3\"]"), "error " + std::to_string(EvalType));
  EXPECT_EQ(Text("unit addMagazine [3, 3]"), "error " + std::to_string(EvalType));
}

TEST_F(WeaponInventoryCommandsTest, ListsNameTheWeaponsOfAKindAndTheFilledMagazines) {
  // The order matters to the checks below: "Both" comes before "Launcher" and "Rifle", so it is
  // the first candidate for the primary and for the secondary weapon.
  for (const char* weapon : {"Kit", "Both", "Launcher", "Rifle", "Binoculars"}) {
    Run(std::string("unit addWeapon \"") + weapon + "\"");
  }
  Mag("Mag30", 0);
  Mag("Mag7", 7);
  // "Kit" was added first but has type 0, no kind at all, and so is missing from the list. The
  // others keep the order in which they were added.
  EXPECT_EQ(Text("weapons unit"), "[\"Both\",\"Launcher\",\"Rifle\",\"Binoculars\"]");
  EXPECT_EQ(Text("items unit"), "[\"Binoculars\"]");
  EXPECT_EQ(Text("magazines unit"), "[\"Mag7\"]") << "an empty magazine is not listed";
  // Type 5 of "Both" is 1 and 4 together. The primary bit alone decides here, so it wins over
  // "Rifle"; the secondary lookup passes over it and takes "Launcher", whose type is just 4.
  EXPECT_EQ(Text("primaryWeapon unit"), "\"Both\"");
  EXPECT_EQ(Text("secondaryWeapon unit"), "\"Launcher\"") << "a weapon with both bits is no secondary one";
  // Class names are compared without regard to case.
  EXPECT_EQ(Text("unit hasWeapon \"rIFLE\""), "true");
  EXPECT_EQ(Text("unit hasWeapon \"Pistol\""), "false");
  // A unit that is none answers the neutral value.
  for (const char* script : {"weapons objNull", "magazines objNull", "primaryWeapon objNull", "objNull hasWeapon \"Rifle\""}) {
    EXPECT_NE(Text(script), "error " + std::to_string(EvalType)) << script;
  }
  EXPECT_EQ(Text("weapons objNull"), "[]");
  EXPECT_EQ(Text("primaryWeapon objNull"), "\"\"");
}

TEST_F(WeaponInventoryCommandsTest, TakingWeaponsAndMagazinesGoesByClassNameAndAnArrayNamesNone) {
  Run("unit addWeapon \"Rifle\"; unit addWeapon \"Launcher\"");
  Mag("Mag30", 10);
  Mag("Mag30", 20);
  Mag("Mag7", 7);
  Run("unit removeWeapon \"Rifle\"");
  EXPECT_EQ(Text("weapons unit"), "[\"Launcher\"]");
  Run("unit removeMagazine [\"Mag30\"]");
  EXPECT_EQ(MagazineCounts().size(), 3u) << "an array operand removes nothing";
  // The single form takes one of the two "Mag30", so three magazines become two. The plural form
  // below takes the rest of that name, in any case, and leaves the 7 rounds of "Mag7".
  Run("unit removeMagazine \"Mag30\"");
  EXPECT_EQ(MagazineCounts().size(), 2u);
  Run("unit removeMagazines \"mag30\"");
  EXPECT_EQ(MagazineCounts(), std::vector<int32_t>{7});
  Run("removeAllWeapons unit");
  EXPECT_EQ(Text("weapons unit"), "[\"Launcher\"]") << "no person: removeAllWeapons leaves it";
}

TEST_F(WeaponInventoryCommandsTest, SelectingAWeaponGoesByMuzzleNameAndNotOnADestroyedUnit) {
  Run("unit addWeapon \"Rifle\"; unit addWeapon \"Launcher\"");
  // Adding the weapons may already have raised the counter, so the check compares against its
  // value from here.
  const int changes = unit_->weaponChanges;
  Run("unit selectWeapon \"LAUNCHER\"");
  const WeaponModePtr current = unit_->State().CurrentWeapon();
  ASSERT_NE(current.GetWeapon(), nullptr);
  EXPECT_EQ(current.GetWeapon()->GetEntityType()->GetClassName(), RString("Launcher"));
  EXPECT_EQ(unit_->weaponChanges, changes + 1);
  // An unknown muzzle keeps the current selection and does not clear it.
  Run("unit selectWeapon \"NoSuchMuzzle\"");
  EXPECT_EQ(unit_->State().CurrentWeapon(), current);
  unit_->SetDestroyedFlag(true);
  Run("unit selectWeapon \"Rifle\"");
  EXPECT_EQ(unit_->State().CurrentWeapon(), current) << "a destroyed unit selects nothing";
}

TEST_F(WeaponInventoryCommandsTest, TheChangingCommandsRefuseOnAClientWithTheirOwnName) {
  ClientNetwork client;
  // Installed only around the loop. The checks inside it do not stop the test on failure, so the
  // previous network is put back in any case.
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  const char* const scripts[][2] = {{"unit addWeapon \"Rifle\"", "addWeapon"},
                                    {"unit removeWeapon \"Rifle\"", "removeWeapon"},
                                    {"unit addMagazine \"Mag30\"", "addMagazine"},
                                    {"unit addMagazine [\"Mag30\", 3]", "addMagazine"},
                                    {"unit removeMagazines \"Mag30\"", "removeMagazines"},
                                    {"removeAllWeapons unit", "removeAllWeapons"},
                                    {"unit addMagazineTurret [\"Mag30\", [0]]", "addMagazineTurret"}};
  for (const auto& [script, text] : scripts) {
    EXPECT_EQ(Text(script), "error " + std::to_string(EvalAccess)) << script;
    // The error text has to contain the name of the command that refused; both forms of
    // addMagazine give the same name.
    EXPECT_NE(std::string(Interpreter::State().GetLastErrorText().CStr()).find(text), std::string::npos) << script;
  }
  InstallWorldNetwork(previous);
  // The refused commands must have changed nothing: no rifle was added and no magazine either.
  EXPECT_EQ(Text("weapons unit"), "[]");
  EXPECT_TRUE(MagazineCounts().empty());
}

TEST_F(WeaponInventoryCommandsTest, TurretFormsNeedACrewedVehicleAndTypedPaths) {
  // The unit owns a rifle, so the empty answer of weaponsTurret comes from the missing crewed
  // vehicle and not from a lack of weapons.
  Run("unit addWeapon \"Rifle\"");
  // The unit is no crewed vehicle: the turret forms answer nothing.
  EXPECT_EQ(Text("unit weaponsTurret [-1]"), "[]");
  EXPECT_EQ(Text("unit magazinesTurret [0]"), "[]");
  EXPECT_EQ(Text("unit loadMagazine [[0], \"Rifle\", \"Mag30\"]"), "<null>");
  EXPECT_EQ(Text("unit addMagazineTurret [\"Mag30\", [0]]"), "<null>");
  // addMagazineTurret returned without an error, so only the empty list shows that it added
  // nothing.
  EXPECT_TRUE(MagazineCounts().empty());
}

}  // namespace
}  // namespace weapon_inventory_commands_test
}  // namespace vorn::test
