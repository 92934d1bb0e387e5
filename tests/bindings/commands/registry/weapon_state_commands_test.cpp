// Scripts read a unit's weapon state (its current weapon and magazine,
// rounds by muzzle, the reload need) and ask it to fire: a request the
// weapons state keeps for its own step, never made for a mode without a
// round.

#include "bindings/commands/handlers/weapon_state_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/bindings/commands/registry/armed_unit_fixture.h"

namespace vorn::test {
namespace weapon_state_commands_test {
namespace {

using armed_unit_fixture::ClientNetwork;
using armed_unit_fixture::Interpreter;

// Tests read the outcome of a fire command from the weapons state, because the command leaves a
// request there and spends no round itself.
class WeaponStateCommandsTest : public armed_unit_fixture::ArmedUnitCommandsTest {
 protected:
  // The rifle with a magazine of `rounds` loaded, its mode current.
  ::Magazine& ArmWithRifle(int32_t rounds) {
    ::Weapon& rifle = Gun("Rifle");
    ::Magazine& magazine = Mag("SlotMag", rounds);
    // Mag puts the magazine among the carried ones. It has to leave them before it is attached, or
    // it would count both as carried and as loaded.
    unit_->Holder().RemoveItem(magazine);
    EXPECT_TRUE(rifle.AddAttachment(magazine, rifle.MagazineSlotOf(0)));
    // The weapon is made current at muzzle 0 and mode 0, since loading it does not by itself say
    // which mode the unit holds.
    unit_->State().SetCurrentWeapon(WeaponModePtr(&rifle, 0, 0));
    return magazine;
  }
  // The pending request; it is not valid while nothing has been asked for.
  WeaponModePtr FireRequest() { return unit_->State().forceFireWeapon; }
  static std::string ErrorOf(EvalError error) { return "error " + std::to_string(error); }
};

TEST_F(WeaponStateCommandsTest, TheReadersNameTheCurrentWeaponItsMagazineAndItsRounds) {
  // The unit starts without a weapon, so these two lines fix the empty answers before the rifle
  // arrives.
  EXPECT_EQ(Text("currentWeapon unit"), "\"\"");
  EXPECT_EQ(Text("unit ammo \"Rifle\""), "0");
  ArmWithRifle(12);
  EXPECT_EQ(Text("currentWeapon unit"), "\"Rifle\"");
  EXPECT_EQ(Text("currentMagazine unit"), "\"SlotMag\"");
  EXPECT_EQ(Text("unit ammo \"rifle\""), "12") << "by muzzle name, case ignored";
  EXPECT_EQ(Text("unit ammo \"SlotMag\""), "0") << "a magazine class names no muzzle";
  EXPECT_EQ(Text("needReload unit"), "0");
  // The rifle still holds 12 rounds here, yet someAmmo answers false: it goes by the carried
  // magazines and not by the loaded one.
  Mag("Mag30", 0);
  EXPECT_EQ(Text("someAmmo unit"), "false") << "only an empty magazine carried";
  Mag("Mag30", 3);
  EXPECT_EQ(Text("someAmmo unit"), "true");
  for (const char* script : {"currentWeapon objNull", "currentMagazine objNull"}) EXPECT_EQ(Text(script), "\"\"");
  EXPECT_EQ(Text("someAmmo objNull"), "false");
  EXPECT_EQ(Text("objNull ammo \"Rifle\""), "0");
}

TEST_F(WeaponStateCommandsTest, AWeaponWithoutAMagazineNeedsAReloadWhenAFittingOneIsCarried) {
  Run("unit addWeapon \"Rifle\"");
  // An empty weapon alone is no reason to reload; the need arises only once a magazine that fits
  // is carried, as the next step shows.
  EXPECT_EQ(Text("needReload unit"), "0") << "nothing to load";
  Mag("Mag30", 30);
  EXPECT_EQ(Text("needReload unit"), "1");
  EXPECT_EQ(Text("someAmmo unit"), "true");
}

TEST_F(WeaponStateCommandsTest, FireAsksTheWeaponsStateForTheMuzzleAndNeverForAnEmptyMagazine) {
  ::Magazine& loaded = ArmWithRifle(0);
  Run("unit fire \"Rifle\"");
  EXPECT_FALSE(FireRequest().IsValid()) << "an empty magazine of a type holding 30 does not fire";
  // The rounds go into the magazine already in the rifle, so from here on the round count no
  // longer stands in the way of a request.
  loaded.SetAmmoCount(5, nullptr, 0.0f);
  Run("unit fire \"NoSuchMuzzle\"");
  EXPECT_FALSE(FireRequest().IsValid());
  // An array with a single name leaves the mode open, and the request is then the mode that is
  // already current.
  Run("unit fire [\"RIFLE\"]");
  ASSERT_TRUE(FireRequest().IsValid());
  EXPECT_EQ(FireRequest(), unit_->State().CurrentWeapon());
  EXPECT_EQ(Text("unit ammo \"Rifle\""), "5") << "the request fires nothing by itself";
}

TEST_F(WeaponStateCommandsTest, FireRecordsAreOneToThreeNamesAndOnlyTheServerFires) {
  ArmWithRifle(10);
  struct Case {
    const char* script;
    std::string answer;
  };
  // No names or four of them break the allowed length, and a number in either place breaks the
  // type. An unknown mode is a well-formed record, so it ends quietly, but it makes no request
  // either.
  const Case cases[] = {
      {"unit fire [\"Rifle\", \"a\", \"b\", \"c\"]", ErrorOf(EvalDim)},
      {"unit fire []", ErrorOf(EvalDim)},
      {"unit fire [\"Rifle\", 3]", ErrorOf(EvalType)},
      {"unit fire [1, \"Single\"]", ErrorOf(EvalType)},
      {"unit fire [\"Rifle\", \"NoSuchMode\"]", "<null>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(c.script), c.answer) << c.script;
    // Checked after each case, so that a request made by mistake is tied to the script that made
    // it.
    EXPECT_FALSE(FireRequest().IsValid()) << c.script;
  }
  ClientNetwork client;
  WorldNetwork* const previous = InstallWorldNetwork(&client);
  // The rifle has 10 rounds and its muzzle exists, so the client role is the only thing left to
  // refuse this.
  EXPECT_EQ(Text("unit fire \"Rifle\""), ErrorOf(EvalAccess));
  EXPECT_NE(std::string(Interpreter::State().GetLastErrorText().CStr()).find("fire"), std::string::npos);
  InstallWorldNetwork(previous);
  EXPECT_FALSE(FireRequest().IsValid());
}

TEST_F(WeaponStateCommandsTest, TheAmmunitionFractionFillsEachTypesMagazinesInOrderAndDropsTheRest) {
  ::Magazine& loaded = ArmWithRifle(30);
  // Together with the loaded one this makes four SlotMag magazines, or 120 rounds when full. Two
  // Mag30 magazines, one full and one empty, make 60.
  for (int i = 0; i < 3; ++i) Mag("SlotMag", 30);
  Mag("Mag30", 30);
  Mag("Mag30", 0);
  // The fraction is taken of what the magazines can hold, not of the rounds present. 0.4 of 120 is
  // 48: 30 in the loaded one, 18 in the first carried one, and the other two go. 0.4 of 60 is 24,
  // which fits in one magazine.
  Run("unit setVehicleAmmo 0.4");
  EXPECT_EQ(loaded.GetAmmoCount(), 30) << "48 rounds of SlotMag: the loaded one first";
  EXPECT_EQ(MagazineCounts(), (std::vector<int32_t>{18, 24})) << "then 18 carried; 24 of 60 Mag30 rounds in one";
  // A fraction above one fills the magazines that are left to 30 each; those dropped before do not
  // come back.
  Run("unit setVehicleAmmo 5");
  EXPECT_EQ(MagazineCounts(), (std::vector<int32_t>{30, 30})) << "never more than a magazine holds";
  Run("unit setVehicleAmmo 0");
  EXPECT_TRUE(MagazineCounts().empty());
  EXPECT_EQ(Text("currentMagazine unit"), "\"\"") << "the loaded one went too";
}

TEST_F(WeaponStateCommandsTest, TheWeaponStateOfAnythingButAPersonOrAVehiclesTurretIsNil) {
  // Arming the unit first makes sure that nil is not the answer to a missing weapon.
  ArmWithRifle(10);
  EXPECT_TRUE(Run("weaponState unit").IsNull()) << "no person";
  EXPECT_TRUE(Run("weaponState [unit, [0]]").IsNull()) << "no crewed vehicle";
  // A record that is too short is a dimension error, while two elements of which one has the wrong
  // type are a type error.
  EXPECT_EQ(Text("weaponState [unit]"), ErrorOf(EvalDim));
  EXPECT_EQ(Text("weaponState [1, [0]]"), ErrorOf(EvalType));
  EXPECT_EQ(Text("weaponState [unit, 0]"), ErrorOf(EvalType));
}

TEST_F(WeaponStateCommandsTest, ValuesOfMenAndVehiclesAnswerTheirNeutralOnesElsewhere) {
  EXPECT_EQ(Text("unitRecoilCoefficient unit"), "-1");
  // Setting the value on something that is no person raises no error and changes nothing, so the
  // same -1 is read back.
  Run("unit setUnitRecoilCoefficient 3");
  EXPECT_EQ(Text("unitRecoilCoefficient unit"), "-1");
  EXPECT_EQ(Text("isManualFire unit"), "false");
  EXPECT_EQ(Text("canFire unit"), "false") << "neither a person nor a crewed vehicle";
  EXPECT_EQ(Text("unit setWeaponReloadingTime [unit, \"Rifle\", 2]"), "false") << "the gunner is no person";
  // One element short is an error, unlike the full record above, which is accepted and merely
  // answers false.
  EXPECT_EQ(Text("unit setWeaponReloadingTime [unit, \"Rifle\"]"), ErrorOf(EvalDim));
  Run("unit enableReload false");
  EXPECT_FALSE(unit_->reloadEnabled);
  Run("unit enableReload true");
  EXPECT_TRUE(unit_->reloadEnabled);
  EXPECT_EQ(Text("unit weaponDirection \"NoSuchWeapon\""), "[0,0,0]");
  // The gunner readers answer only for a person with an AI unit.
  ArmWithRifle(3);
  // The unit holds a loaded rifle, so the blanks come from the missing gunner and not from missing
  // arms; currentWeapon below still names the rifle.
  EXPECT_EQ(Text("[currentMuzzle unit, currentWeaponMode unit, currentVisionMode unit]"), "[\"\",\"\",0]");
  EXPECT_EQ(Text("currentWeapon unit"), "\"Rifle\"");
}

}  // namespace
}  // namespace weapon_state_commands_test
}  // namespace vorn::test
