// What the reload and bow contexts and the fire input learn of a real
// weapon's mode: a bow by its type, a firearm by its muzzle type, automatic
// fire by its mode, a cartridge to fire, the string drawn and let go, and a
// reload action that starts from its beginning.

#include "game/characters/actions/context_weapon_steps.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/inventory/cartridge_list.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/weapon.h"
#include "tests/game/weapons/muzzle_fixture.h"

namespace context_weapon_steps_test {
namespace {

constexpr const char* kContextWeapons = R"(
  class Rifle : MuzzleBase {};
  class Carbine : MuzzleBase { modes[] = {"Single", "Auto"};
    class Single : MuzzleBase {};
    class Auto : MuzzleBase { autoFire = 1; }; };
  class Longbow : MuzzleBase { animClass = "Bow"; };
)";

class ContextWeaponStepsTest : public muzzle_fixture::MuzzleBankTest {
 protected:
  ContextWeaponStepsTest() { UseWeapons(kContextWeapons); }
  ::Weapon& Make(const char* name) {
    weapons_.emplace_back(static_cast<::Weapon*>(Weapon(name)->CreateEntity(false)));
    return *weapons_.back();
  }
  ContextWeaponSteps& steps_ = CurrentContextWeaponSteps();
  std::vector<Ref<::Weapon>> weapons_;
};

TEST_F(ContextWeaponStepsTest, TheModesWeaponTypeMuzzleAndModeAnswerForTheContexts) {
  ::Weapon& rifle = Make("Rifle");
  ::Weapon& carbine = Make("Carbine");
  ::Weapon& bow = Make("Longbow");
  const WeaponModePtr single(&carbine, 0, 0);
  const WeaponModePtr automatic(&carbine, 0, 1);
  EXPECT_TRUE(steps_.IsBow(WeaponModePtr(&bow, 0, 0)));
  EXPECT_FALSE(steps_.IsBow(WeaponModePtr(&rifle, 0, 0)));
  EXPECT_FALSE(steps_.IsBow(WeaponModePtr()));
  EXPECT_TRUE(steps_.HasMuzzleType(single));
  EXPECT_FALSE(steps_.HasMuzzleType(WeaponModePtr(&carbine, 4, 0))) << "no such muzzle";
  EXPECT_FALSE(steps_.HasMuzzleType(WeaponModePtr()));
  EXPECT_FALSE(steps_.FiresWhileHeld(single));
  EXPECT_TRUE(steps_.FiresWhileHeld(automatic));
  EXPECT_FALSE(steps_.FiresWhileHeld(WeaponModePtr(&carbine, 0, 7))) << "no such mode";

  // A cartridge in the chamber can be fired; an empty chamber cannot.
  Muzzle& chamber = *rifle.GetMuzzle(0);
  const WeaponModePtr rifleMode(&rifle, 0, 0);
  EXPECT_FALSE(steps_.HasCartridge(rifleMode));
  chamber.chamber.Add(Round("Round", 0.0f));
  EXPECT_TRUE(steps_.HasCartridge(rifleMode));
}

TEST_F(ContextWeaponStepsTest, TheStringIsDrawnAndLetGoAndAReloadActionStartsFromItsBeginning) {
  ::Weapon& bow = Make("Longbow");
  const WeaponModePtr mode(&bow, 0, 0);
  Muzzle& muzzle = *bow.GetMuzzle(0);
  steps_.SetDrawing(mode, true);
  EXPECT_EQ(muzzle.bowDraw, 1.0f);
  steps_.SetDrawing(mode, false);
  EXPECT_EQ(muzzle.bowDraw, 0.0f);
  muzzle.reloadActionPhase = 0.7f;  // an earlier reload cut short
  steps_.StartReload(mode);
  EXPECT_EQ(muzzle.reloadActionPhase, 0.0f);
}

}  // namespace
}  // namespace context_weapon_steps_test
