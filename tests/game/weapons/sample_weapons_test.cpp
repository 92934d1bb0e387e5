// The sample's rifle: its type reads from the sample configuration with
// every key given, its two fire modes and the sample magazine it takes.

#include <string>

#include <gtest/gtest.h>

#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_type.h"
#include "models/shape_bank.h"
#include "tests/game/weapons/ammunition/ammo_fixture.h"
#include "tests/support/source_tree.h"

namespace sample_weapons_test {

// Loads the real sample configuration with the real type makers. The makers are global, so the
// fixture keeps the former ones and puts them back for the tests that follow.
class SampleWeaponsTest : public entities_test::BankTest {
 protected:
  // Installing a null maker hands back the former one, which is how the three are saved before the
  // calls in the body register their own.
  SampleWeaponsTest()
      : previousAmmo_(InstallAmmoTypeMaker(nullptr)),
        previousMagazine_(InstallMagazineTypeMaker(nullptr)),
        previousWeapon_(InstallWeaponTypeMaker(nullptr)) {
    InstallAmmunition();
    RegisterMagazineTypes();
    RegisterWeaponTypes();
    const std::string text = vorn::test::ReadSourceFile("data/sample/source/bin/config.cpp");
    // An empty text means the file was not found; reported here, it explains the failures that
    // would follow.
    EXPECT_FALSE(text.empty());
    UseConfig(vorn::test::WithoutLineComments(text));
  }
  ~SampleWeaponsTest() override {
    // The bank is emptied before the former makers return, so no type made by this test's makers
    // stays in it.
    bank_.ReleaseCache();
    bank_.Clear();
    // The rifle's model, asked for though none is built here, stays cached
    // until the shape bank lets it go.
    GShapeBank().ClearCaches();
    InstallWeaponTypeMaker(previousWeapon_);
    InstallMagazineTypeMaker(previousMagazine_);
    InstallAmmoTypeMaker(previousAmmo_);
  }

  AmmoTypeMaker previousAmmo_;
  AmmoTypeMaker previousMagazine_;
  AmmoTypeMaker previousWeapon_;
};

TEST_F(SampleWeaponsTest, TheRifleHasTwoModesAndTakesTheSampleMagazine) {
  // The cast checks more than a non-null result: the bank has to have made a weapon type for this
  // class.
  auto* const rifle = dynamic_cast<WeaponType*>(bank_.New("SampleRifle"));
  ASSERT_NE(rifle, nullptr);
  ASSERT_EQ(rifle->MuzzleCount(), 1);
  const MuzzleType& muzzle = *rifle->Muzzle(0);
  ASSERT_EQ(muzzle.ModeCount(), 2);
  EXPECT_STREQ(muzzle.Mode(0)->name.CStr(), "Single");
  EXPECT_FALSE(muzzle.Mode(0)->autoFire);
  EXPECT_STREQ(muzzle.Mode(1)->name.CStr(), "FullAuto");
  EXPECT_TRUE(muzzle.Mode(1)->autoFire);
  EXPECT_EQ(muzzle.chamberSize, 1);
  EXPECT_EQ(muzzle.ejectType, kEjectAutoRechamber);
  auto* const magazine = dynamic_cast<MagazineType*>(bank_.New("Mag_Sample30"));
  EXPECT_TRUE(muzzle.IsMagazineAccepted(magazine));
  ASSERT_NE(muzzle.GetDefaultAmmo(), nullptr);
  EXPECT_STREQ(muzzle.GetDefaultAmmo()->GetClassName().CStr(), "SampleBullet");
  EXPECT_EQ(rifle->Simulation(), kWeaponSimulationWeapon);
  // The checks above read single fields, and a type can be made even if something went wrong on
  // the way. The log is searched for that.
  EXPECT_FALSE(Logged("No entry"));
  EXPECT_FALSE(Logged("unable to create magazine"));
  EXPECT_FALSE(Logged("barrelArmor"));

  // The Ref owns the new entity and releases it at the end of the test, before the fixture empties
  // the bank.
  const Ref<Object> made(rifle->CreateEntity(false));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(NetworkObjectKind::Weapon));
}

}  // namespace sample_weapons_test
