// The weapon and magazine slots of a type class and the longest range its
// weapons shoot: a class that is no weapon (no magazine) leaves its slot
// empty, and a muzzle that takes no magazine does not count.

#include "game/weapons/type_weapon_lists.h"

#include <gtest/gtest.h>

#include "tests/game/weapons/muzzle_fixture.h"

namespace type_weapon_lists_test {
namespace {

// Checks how the weapon and magazine names of a type class turn into slots, and which range comes
// out of them. The fixture parses the weapons, magazines and type classes into one bank, a helper
// loads the lists of a chosen type class from it, and the tests compare the slots with the bank's
// types by pointer.
constexpr const char* kWeapons = R"(
  class LongRifle : MuzzleBase { maxRange = 450; };
  class Pistol : MuzzleBase { maxRange = 120; };
  class EmptyGun : MuzzleBase { magazines[] = {}; maxRange = 900; };
)";
// "Crate" among the weapons and "LongRifle" among the magazines are existing classes of another
// kind, which is what leaves slots 1 and 1 empty.
constexpr const char* kTypes = R"(
  class Armed { weapons[] = {"LongRifle", "Crate", "Pistol", "EmptyGun"}; magazines[] = {"Mag30", "LongRifle"}; };
  class OnlyEmptyGun { weapons[] = {"EmptyGun"}; };
  class Unarmed { };
)";

class TypeWeaponListsTest : public muzzle_fixture::MuzzleBankTest {
 protected:
  TypeWeaponListsTest() {
    UseAmmo("class CfgMagazines {" + magazine_fixture::SampleMagazineBase() +
                magazine_fixture::kMagazines + "};\nclass CfgWeapons {" +
                muzzle_fixture::MuzzleBaseClass() + kWeapons + "};\n",
            kTypes);
  }
  TypeWeaponLists Lists(const char* typeClass) {
    TypeWeaponLists lists;
    lists.Load(*config_.FindEntry("CfgVehicles")->FindEntry(typeClass), bank_);
    return lists;
  }
};

TEST_F(TypeWeaponListsTest, EverySlotKeepsItsPlaceAndAClassOfAnotherKindLeavesItEmpty) {
  const TypeWeaponLists lists = Lists("Armed");
  ASSERT_EQ(lists.Weapons().size(), 4u);
  EXPECT_EQ(lists.Weapons()[0].Get(), Weapon("LongRifle"));
  EXPECT_TRUE(lists.Weapons()[1].IsNull()) << "a crate is no weapon";
  EXPECT_EQ(lists.Weapons()[2].Get(), Weapon("Pistol"));
  ASSERT_EQ(lists.Magazines().size(), 2u);
  EXPECT_EQ(lists.Magazines()[0].Get(), Magazine("Mag30"));
  EXPECT_TRUE(lists.Magazines()[1].IsNull()) << "a weapon is no magazine";
}

TEST_F(TypeWeaponListsTest, TheRangeIsTheLongestOfTheMuzzlesThatTakeAMagazine) {
  // "Armed" has 450, 120 and 900 to choose from. EmptyGun's 900 drops out because its magazine
  // list is empty, so 450 wins; with EmptyGun alone nothing is left and the range is 0.
  const struct {
    const char* typeClass;
    float range;
  } cases[] = {{"Armed", 450.0f}, {"OnlyEmptyGun", 0.0f}, {"Unarmed", 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typeClass);
    EXPECT_EQ(Lists(c.typeClass).GetMaxRange(), c.range);
  }
  EXPECT_EQ(TypeWeaponLists().GetMaxRange(), 0.0f) << "nothing loaded";
}

}  // namespace
}  // namespace type_weapon_lists_test
