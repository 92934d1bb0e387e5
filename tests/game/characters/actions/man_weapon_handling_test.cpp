// A revolver's cylinder spins at most once in 3 s, by a drawn number of
// places; a muzzle that does not revolve never spins.

#include <gtest/gtest.h>

#include "game/characters/man/man.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/muzzle_type.h"

namespace man_weapon_handling_test {
namespace {

TEST(ManCylinderSpin, ARevolverSpinsAtMostOnceInThreeSeconds) {
  Muzzle drum;
  drum.type = Ref<MuzzleType>(new MuzzleType());
  drum.type->ejectType = kEjectRevolving;
  drum.type->chamberSize = 6;
  drum.chamber.revolving = true;
  EXPECT_TRUE(Man::SpinCylinderOf(drum, Time(10000), 0.5f));
  EXPECT_EQ(drum.chamber.cycle, 3) << "half of six places";
  EXPECT_FALSE(Man::SpinCylinderOf(drum, Time(12999), 0.9f)) << "a second spin within 3 s";
  EXPECT_EQ(drum.chamber.cycle, 3);
  EXPECT_TRUE(Man::SpinCylinderOf(drum, Time(13000), 0.99f));
  EXPECT_EQ(drum.chamber.cycle, (3 + 5) % 6);

  Muzzle rifle;
  rifle.type = Ref<MuzzleType>(new MuzzleType());
  rifle.type->chamberSize = 1;
  EXPECT_FALSE(Man::SpinCylinderOf(rifle, Time(10000), 0.5f));
  EXPECT_EQ(rifle.drumSpinUntil, Time(-1)) << "nothing changed";
}

}  // namespace
}  // namespace man_weapon_handling_test
