// The weapons layer's answer to a vehicle's ballistics computer: the drop
// of the mode's next round at the aimed point, only for a muzzle that has
// a computer and a round to fire.

#include <gtest/gtest.h>

#include <optional>

#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/shot_processing.h"
#include "game/weapons/weapons_state_ops.h"
#include "tests/game/weapons/firing_fixture.h"
#include "tests/game/weapons/muzzle_fixture.h"

namespace ballistics_computer_drop_test {
namespace {

// The ammunition name must match the "Round" the tests put in the chamber, and the inventory slot
// must be one that FiringRig configures.
constexpr const char* kMagazines = R"(
  class ComputedMag : DefaultMagazine { scope = 2; count = 10; ammo = "Round"; inventorySlot = "Magazine"; };
)";
// Both guns take the same magazine and differ only in ballisticsComputer, so a missing answer for
// PlainGun can only come from the missing computer.
constexpr const char* kWeapons = R"(
  class ComputedGun : MuzzleBase { ballisticsComputer = 1; magazines[] = {"ComputedMag"}; };
  class PlainGun : MuzzleBase { magazines[] = {"ComputedMag"}; };
)";

class BallisticsComputerDropTest : public muzzle_fixture::MuzzleBankTest {
 public:
  BallisticsComputerDropTest() {
    // The unqualified kMagazines is this file's own text, the qualified one the fixture's. Base
    // classes come first in the text, and all of it is set before the rig creates weapons from the
    // bank.
    UseAmmo("class CfgMagazines {" + magazine_fixture::SampleMagazineBase() + magazine_fixture::kMagazines +
            kMagazines + "};\nclass CfgWeapons {" + muzzle_fixture::MuzzleBaseClass() + kWeapons + "};\n");
    rig_ = std::make_unique<firing_fixture::FiringRig>(bank_);
  }
  // The rig refers to the base fixture's bank and takes back the installed slots, items and world,
  // so it must go while the base still lives.
  ~BallisticsComputerDropTest() override { rig_.reset(); }

  std::unique_ptr<firing_fixture::FiringRig> rig_;
};

TEST_F(BallisticsComputerDropTest, AComputerAnswersTheNextRoundsDropAtTheAimedPoint) {
  const WeaponModePtr computed = rig_->Armed("ComputedGun", "ComputedMag", 10);
  GetMuzzle(computed)->chamber.Add(Round("Round", 0.0f));
  const Vector3 aim(0.0f, 0.0f, 300.0f);
  const std::optional<float> drop = CurrentWeaponItems().BallisticsComputerDrop(computed, aim);
  ASSERT_TRUE(drop);
  const auto* const round = dynamic_cast<const AmmoType*>(GetNextAmmo(computed).ammo.Get());
  ASSERT_NE(round, nullptr);
  float expected = 0.0f;
  // The reference drop is worked out from the origin for the very round that is next, and comes
  // back through the last argument.
  BallisticFlightTime(aim, Vector3(0.0f, 0.0f, 0.0f), *round, expected);
  EXPECT_FLOAT_EQ(*drop, expected);
  // The bounds keep two equal but wrong results from passing. At 900 m/s the round flies 300 m in
  // about 0.33 s, and 0.5 * 9.81 * 0.33 * 0.33 gives roughly 0.54 m.
  EXPECT_GT(*drop, 0.3f) << "a 900 m/s round falls about half a metre over 300 m";
  EXPECT_LT(*drop, 1.0f);
}

TEST_F(BallisticsComputerDropTest, WithoutAComputerOrARoundThereIsNoAnswer) {
  const WeaponModePtr plain = rig_->Armed("PlainGun", "ComputedMag", 10);
  GetMuzzle(plain)->chamber.Add(Round("Round", 0.0f));
  const Vector3 aim(0.0f, 0.0f, 300.0f);
  EXPECT_FALSE(CurrentWeaponItems().BallisticsComputerDrop(plain, aim)) << "no computer";
  EXPECT_FALSE(CurrentWeaponItems().BallisticsComputerDrop(WeaponModePtr(), aim)) << "no mode";
  ::Weapon& empty = rig_->Gun("ComputedGun");
  // Gun() hands over the weapon without loading it, so this muzzle has a computer but nothing to
  // fire.
  EXPECT_FALSE(CurrentWeaponItems().BallisticsComputerDrop(WeaponModePtr(&empty, 0, 0), aim)) << "no round";
}

}  // namespace
}  // namespace ballistics_computer_drop_test
