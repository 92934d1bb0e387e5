// Scripts give, take, list and select a unit's weapons and magazines by
// class name: counts held to the magazine type's, empty magazines left out
// of the lists, the type mask deciding what counts as a primary or a
// secondary weapon, and the role test on the changing commands.

#include "bindings/commands/handlers/weapon_inventory_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/bindings/commands/registry/armed_unit_fixture.h"

namespace vorn::test {
namespace weapon_inventory_commands_test {
namespace {

using armed_unit_fixture::ClientNetwork;
using WeaponInventoryCommandsTest = armed_unit_fixture::ArmedUnitCommandsTest;
using armed_unit_fixture::Interpreter;

// The count in the pair is cut to the range from 0 to what the magazine type holds, and a plain
// class name gives a full magazine.
TEST_F(WeaponInventoryCommandsTest, AMagazineGivenWithACountHoldsItWithinItsTypesCount) {
  struct Case {
    const char* script;
    std::vector<int32_t> counts;
  };
  // For Mag30, which holds 30, a count of 100 ends as 30, -5 as 0 and 12.4 as 12. An empty list
  // means that no magazine was added, which differs from {0}, a magazine without rounds.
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
    // Each case compares the whole list of counts, so magazines from the case before must go
    // first.
    unit_->Holder().magazines.clear();
    // The command answers nothing whether or not it added a magazine, so only the counts below
    // tell the two apart.
    EXPECT_EQ(Text(c.script), "<null>") << c.script;
    EXPECT_EQ(MagazineCounts(), c.counts) << c.script;
  }
  // A pair with an element of the wrong type is an error, while a wrong length or an unknown class
  // is passed over in silence.
  EXPECT_EQ(Text("unit addMagazine [\"Mag30\", \"3\"]"), "error " + std::to_string(EvalType));
  EXPECT_EQ(Text("unit addMagazine [3, 3]"), "error " + std::to_string(EvalType));
}

TEST_F(WeaponInventoryCommandsTest, ListsNameTheWeaponsOfAKindAndTheFilledMagazines) {
  // The lists follow the order of adding, so this order decides the expected strings. Kit is given
  // too, yet it appears neither among the weapons nor among the items.
  for (const char* weapon : {"Kit", "Both", "Launcher", "Rifle", "Binoculars"}) {
    Run(std::string("unit addWeapon \"") + weapon + "\"");
  }
  Mag("Mag30", 0);
  Mag("Mag7", 7);
  EXPECT_EQ(Text("weapons unit"), "[\"Both\",\"Launcher\",\"Rifle\",\"Binoculars\"]");
  EXPECT_EQ(Text("items unit"), "[\"Binoculars\"]");
  EXPECT_EQ(Text("magazines unit"), "[\"Mag7\"]") << "an empty magazine is not listed";
  // Both was added before Rifle and carries the primary bit, so it is the one named.
  EXPECT_EQ(Text("primaryWeapon unit"), "\"Both\"");
  EXPECT_EQ(Text("secondaryWeapon unit"), "\"Launcher\"") << "a weapon with both bits is no secondary one";
  EXPECT_EQ(Text("unit hasWeapon \"rIFLE\""), "true");
  EXPECT_EQ(Text("unit hasWeapon \"Pistol\""), "false");
  // A unit that is none answers the neutral value.
  for (const char* script : {"weapons objNull", "magazines objNull", "primaryWeapon objNull", "objNull hasWeapon \"Rifle\""}) {
    // This loop only rules out a type error; the exact neutral values, an empty list and an empty
    // string, are checked for two of the scripts below.
    EXPECT_NE(Text(script), "error " + std::to_string(EvalType)) << script;
  }
  EXPECT_EQ(Text("weapons objNull"), "[]");
  EXPECT_EQ(Text("primaryWeapon objNull"), "\"\"");
}

TEST_F(WeaponInventoryCommandsTest, TakingWeaponsAndMagazinesGoesByClassNameAndAnArrayNamesNone) {
  Run("unit addWeapon \"Rifle\"; unit addWeapon \"Launcher\"");
  // Two magazines of one class and one of another, so that taking one, taking all of a class and
  // taking none give different counts.
  Mag("Mag30", 10);
  Mag("Mag30", 20);
  Mag("Mag7", 7);
  Run("unit removeWeapon \"Rifle\"");
  EXPECT_EQ(Text("weapons unit"), "[\"Launcher\"]");
  Run("unit removeMagazine [\"Mag30\"]");
  EXPECT_EQ(MagazineCounts().size(), 3u) << "an array operand removes nothing";
  // The singular command takes one magazine of the class, so three become two and a Mag30 is still
  // there.
  Run("unit removeMagazine \"Mag30\"");
  EXPECT_EQ(MagazineCounts().size(), 2u);
  // The plural command takes what is left of the class, here by a name in lower case, and leaves
  // the Mag7 with its 7 rounds.
  Run("unit removeMagazines \"mag30\"");
  EXPECT_EQ(MagazineCounts(), std::vector<int32_t>{7});
  Run("removeAllWeapons unit");
  EXPECT_EQ(Text("weapons unit"), "[\"Launcher\"]") << "no person: removeAllWeapons leaves it";
}

TEST_F(WeaponInventoryCommandsTest, SelectingAWeaponGoesByMuzzleNameAndNotOnADestroyedUnit) {
  Run("unit addWeapon \"Rifle\"; unit addWeapon \"Launcher\"");
  // Read after both weapons are added, so that the difference below counts the selection alone.
  const int changes = unit_->weaponChanges;
  Run("unit selectWeapon \"LAUNCHER\"");
  const WeaponModePtr current = unit_->State().CurrentWeapon();
  // The pointer is followed on the next line, so a null one has to end the test here.
  ASSERT_NE(current.GetWeapon(), nullptr);
  EXPECT_EQ(current.GetWeapon()->GetEntityType()->GetClassName(), RString("Launcher"));
  EXPECT_EQ(unit_->weaponChanges, changes + 1);
  // An unknown muzzle name keeps the current selection; it does not clear it.
  Run("unit selectWeapon \"NoSuchMuzzle\"");
  EXPECT_EQ(unit_->State().CurrentWeapon(), current);
  unit_->SetDestroyedFlag(true);
  Run("unit selectWeapon \"Rifle\"");
  EXPECT_EQ(unit_->State().CurrentWeapon(), current) << "a destroyed unit selects nothing";
}

TEST_F(WeaponInventoryCommandsTest, TheChangingCommandsRefuseOnAClientWithTheirOwnName) {
  ClientNetwork client;
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  // Both forms of addMagazine are listed because each must refuse under the same command name. The
  // turret form is refused although this unit has no turret, so the role is tested before the
  // vehicle; without the client the same script answers nothing.
  const char* const scripts[][2] = {{"unit addWeapon \"Rifle\"", "addWeapon"},
                                    {"unit removeWeapon \"Rifle\"", "removeWeapon"},
                                    {"unit addMagazine \"Mag30\"", "addMagazine"},
                                    {"unit addMagazine [\"Mag30\", 3]", "addMagazine"},
                                    {"unit removeMagazines \"Mag30\"", "removeMagazines"},
                                    {"removeAllWeapons unit", "removeAllWeapons"},
                                    {"unit addMagazineTurret [\"Mag30\", [0]]", "addMagazineTurret"}};
  for (const auto& [script, text] : scripts) {
    EXPECT_EQ(Text(script), "error " + std::to_string(EvalAccess)) << script;
    // The error number is the same for all these commands, so the text is searched for the
    // command's name to show which one refused.
    EXPECT_NE(std::string(Interpreter::State().GetLastErrorText().CStr()).find(text), std::string::npos) << script;
  }
  // The network is a local of this test, so the earlier one must be back before it ends. The loop
  // uses EXPECT, which carries on after a failure; an ASSERT would return before this line and
  // leave a dead pointer installed.
  InstallWorldNetwork(previous);
  EXPECT_EQ(Text("weapons unit"), "[]");
  EXPECT_TRUE(MagazineCounts().empty());
}

TEST_F(WeaponInventoryCommandsTest, TurretFormsNeedACrewedVehicleAndTypedPaths) {
  // With a weapon on the unit, the empty list for path [-1] cannot be put down to an unarmed unit.
  Run("unit addWeapon \"Rifle\"");
  // The unit is no crewed vehicle: the turret forms answer nothing.
  EXPECT_EQ(Text("unit weaponsTurret [-1]"), "[]");
  EXPECT_EQ(Text("unit magazinesTurret [0]"), "[]");
  EXPECT_EQ(Text("unit loadMagazine [[0], \"Rifle\", \"Mag30\"]"), "<null>");
  EXPECT_EQ(Text("unit addMagazineTurret [\"Mag30\", [0]]"), "<null>");
  EXPECT_TRUE(MagazineCounts().empty());
}

}  // namespace
}  // namespace weapon_inventory_commands_test
}  // namespace vorn::test
