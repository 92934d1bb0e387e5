// Weapon types: the bank makes them for weapon classes, with their
// defaults, simulation kinds and muzzles, each muzzle with its magazine
// slot, and they make weapon items.

#include "game/weapons/weapon_type.h"

#include <gtest/gtest.h>

#include "config/param_file.h"
#include "game/inventory/inventory_slots.h"
#include "game/weapons/weapon.h"
#include "tests/game/weapons/muzzle_fixture.h"

namespace weapon_type_test {

using muzzle_fixture::MuzzleBankTest;

// Each class derives from MuzzleBase and sets just the keys its test needs, so a changed value
// here must be changed in the expectations too. Spelling and order matter: "THIS" in Capital
// differs in case from "this" on purpose, and SelfNamed lists two weapon names ahead of the one
// real magazine, Mag30.
constexpr const char* kWeaponClasses = R"(
  class Plain : MuzzleBase {};
  class Tuned : MuzzleBase { fireSmokeDuration = 0.3; canDrop = 0; dexterity = 2.5; value = 7;
    weaponInfoType = "RscRifle"; animClass = "Bow"; class NoiseShoot { type = "other"; strength = 3; continuousRange = 9; }; };
  class Listed : MuzzleBase { weaponInfoType[] = {"A", "B"}; uiPicture = ""; };
  class Capital : MuzzleBase { muzzles[] = {"THIS"}; chamberSize = 4; };
  class TwoMuzzles : MuzzleBase { muzzles[] = {"this", "Launcher"};
    class Launcher : MuzzleBase { chamberSize = 0; magazines[] = {"Grenades"}; }; };
  class FourMuzzles : MuzzleBase { muzzles[] = {"this", "M2", "M3", "M4"};
    class M2 : MuzzleBase {}; class M3 : MuzzleBase {}; class M4 : MuzzleBase {}; };
  class Animated : MuzzleBase { class Animations {}; };
  class SelfNamed : MuzzleBase { magazines[] = {"SelfNamed", "Plain", "Mag30"}; camberableFrom[] = {"SelfNamed"}; };
)";

class WeaponTypeTest : public MuzzleBankTest {
 protected:
  // The classes are handed over before a test body runs, and gtest builds a fresh fixture for
  // every test, so Weapon(name) can find them from the first line.
  WeaponTypeTest() { UseWeapons(kWeaponClasses); }
};

TEST_F(WeaponTypeTest, AbsentKeysTakeTheirDefaults) {
  const WeaponType* const plain = Weapon("Plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_FLOAT_EQ(plain->FireSmokeDuration(), 0.1f);
  EXPECT_TRUE(plain->CanDrop());
  EXPECT_FLOAT_EQ(plain->Dexterity(), 1.0f);
  EXPECT_FLOAT_EQ(plain->Value(), 1.0f);
  EXPECT_TRUE(plain->NoiseShoot().shot);
  EXPECT_FLOAT_EQ(plain->NoiseShoot().strength, 100.0f);
  EXPECT_FLOAT_EQ(plain->NoiseShoot().continuousRange, 100.0f);
  EXPECT_FALSE(plain->IsBow());
  EXPECT_TRUE(plain->WeaponInfoType().empty());
  EXPECT_EQ(plain->UiPicture(), nullptr);
  EXPECT_EQ(plain->Simulation(), kWeaponSimulationWeapon);
  EXPECT_FLOAT_EQ(plain->Weight(), 3500.0f);
  // A missing key is normal and must fall back silently. This stands before Tuned is fetched, so a
  // message found here cannot come from that class.
  EXPECT_FALSE(Logged("No entry"));

  const WeaponType* const tuned = Weapon("Tuned");
  ASSERT_NE(tuned, nullptr);
  EXPECT_FLOAT_EQ(tuned->FireSmokeDuration(), 0.3f);
  EXPECT_FALSE(tuned->CanDrop());
  EXPECT_FLOAT_EQ(tuned->Dexterity(), 2.5f);
  EXPECT_FLOAT_EQ(tuned->Value(), 7.0f);
  // A bow is recognised by its animClass, here "Bow"; Plain sets none and is no bow.
  EXPECT_TRUE(tuned->IsBow());
  // NoiseShoot's type "other" turns the shot flag off, while a weapon without the class gets shot
  // = true with strength and range 100.
  EXPECT_FALSE(tuned->NoiseShoot().shot);
  EXPECT_FLOAT_EQ(tuned->NoiseShoot().strength, 3.0f);
  // weaponInfoType may be one string or an array: the string in Tuned becomes a list of one entry,
  // the array in Listed a list of two.
  ASSERT_EQ(tuned->WeaponInfoType().size(), 1u);
  EXPECT_STREQ(tuned->WeaponInfoType()[0].CStr(), "RscRifle");
  ASSERT_EQ(Weapon("Listed")->WeaponInfoType().size(), 2u);
}

TEST(WeaponSimulationTest, NamesMapToKindsInAnyCase) {
  struct Case {
    const char* name;
    int32_t kind;
  };
  const Case cases[] = {{"Weapon", 0},     {"binocular", 1}, {"NVGOGGLES", 2},
                        {"CMLauncher", 3}, {"Shotgun", kWeaponSimulationUnknown}, {"", kWeaponSimulationUnknown}};
  for (const Case& c : cases) EXPECT_EQ(WeaponSimulationFromName(c.name), c.kind) << c.name;
  // A null name gives the unknown kind as well, so a caller need not check it first.
  EXPECT_EQ(WeaponSimulationFromName(nullptr), kWeaponSimulationUnknown);
}

TEST_F(WeaponTypeTest, MuzzlesComeFromTheClassOrItsMembers) {
  const WeaponType* const capital = Weapon("Capital");
  ASSERT_EQ(capital->MuzzleCount(), 1);
  // "this" in any case stands for the weapon class itself, so the muzzle carries the chamberSize 4
  // written on Capital.
  EXPECT_EQ(capital->Muzzle(0)->chamberSize, 4);
  // The slot name of the weapon's own muzzle is "magazine" followed by the class name.
  EXPECT_STREQ(capital->Muzzle(0)->magazineSlot.CStr(), "magazineCapital");
  // An index equal to the count gives null, which lets a caller probe past the last muzzle.
  EXPECT_EQ(capital->Muzzle(1), nullptr);

  const WeaponType* const two = Weapon("TwoMuzzles");
  ASSERT_EQ(two->MuzzleCount(), 2);
  // Launcher's chamberSize 0 stays with muzzle 1; muzzle 0 keeps the value 1 it gets outside that
  // member class. The magazine lists are separate in the same way.
  EXPECT_EQ(two->Muzzle(0)->chamberSize, 1);
  EXPECT_EQ(two->Muzzle(1)->chamberSize, 0);
  EXPECT_TRUE(two->Muzzle(1)->IsMagazineAccepted(Magazine("Grenades")));
  EXPECT_FALSE(two->Muzzle(0)->IsMagazineAccepted(Magazine("Grenades")));
}

TEST_F(WeaponTypeTest, AWeaponNamedAsItsMagazineIsNoMagazine) {
  // Loading the named weapon while this one loads would never end.
  const WeaponType* const weapon = Weapon("SelfNamed");
  ASSERT_NE(weapon, nullptr);
  const MuzzleType& muzzle = *weapon->Muzzle(0);
  // Refused names leave no gap: Mag30 is third in the config list but lands at index 0, and the
  // place after it is empty.
  EXPECT_EQ(muzzle.magazines[0].Get(), Magazine("Mag30"));
  EXPECT_EQ(muzzle.magazines[1].Get(), nullptr);
  EXPECT_EQ(muzzle.camberableFrom[0].Get(), nullptr);
  EXPECT_TRUE(Logged("unable to create magazine SelfNamed"));
  EXPECT_TRUE(Logged("unable to create magazine Plain"));
}

TEST_F(WeaponTypeTest, EachOfTheFirstThreeMuzzlesHasAMagazineSlot) {
  ParamFile slotConfig;
  // Slot_Magazine3 has no priority, so that the third muzzle shows the default being used.
  entities_test::ParseConfig(slotConfig, R"(class CfgSlots {
    class Slot_Magazine { name = "Magazine"; priority = 5; };
    class Slot_Magazine2 { name = "Magazine2"; priority = 6; };
    class Slot_Magazine3 { name = "Magazine3"; };
  };)");
  InventorySlots slots;
  slots.Load(slotConfig);

  WeaponType* const two = Weapon("TwoMuzzles");
  // Emptied first, so that the size and the indices below count just what AddMagazineSlots adds.
  two->MutableInventory().attachments.clear();
  two->AddMagazineSlots(slots);
  const std::vector<AttachmentSlotInfo>& attachments = two->Inventory().attachments;
  ASSERT_EQ(attachments.size(), 2u);
  // Slots are handed out by muzzle index: the first muzzle gets "Magazine", the second
  // "Magazine2", with the priorities 5 and 6 taken from the slot config.
  EXPECT_EQ(attachments[0].slotId, slots.SlotId("Magazine"));
  EXPECT_EQ(attachments[0].priority, 5);
  EXPECT_EQ(attachments[1].slotId, slots.SlotId("Magazine2"));
  EXPECT_EQ(attachments[1].priority, 6);

  WeaponType* const four = Weapon("FourMuzzles");
  // The fourth muzzle is kept as a muzzle. It loses just its magazine slot, with a log line naming
  // index 3, so four muzzles end up with three attachments.
  EXPECT_EQ(four->MuzzleCount(), 4);
  EXPECT_TRUE(Logged("Weapon FourMuzzles: muzzle 3 has no magazine slot"));
  four->MutableInventory().attachments.clear();
  four->AddMagazineSlots(slots);
  ASSERT_EQ(four->Inventory().attachments.size(), 3u);
  EXPECT_EQ(four->Inventory().attachments[2].slotId, slots.SlotId("Magazine3"));
  EXPECT_EQ(four->Inventory().attachments[2].priority, InventorySlots::kDefaultPriority);
}

TEST_F(WeaponTypeTest, TheTypeMakesWeaponItems) {
  WeaponType* const plain = Weapon("Plain");
  const Ref<Object> made(plain->CreateEntity(false));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(NetworkObjectKind::Weapon));
  EXPECT_TRUE(made->IsKindOf(NetworkObjectKind::InventoryItem));
  EXPECT_FALSE(made->IsKindOf(NetworkObjectKind::Magazine));
  // The leading :: is needed because inside the fixture plain Weapon names the helper that fetches
  // a type.
  const auto* const weapon = dynamic_cast<const ::Weapon*>(made.Get());
  ASSERT_NE(weapon, nullptr);
  EXPECT_EQ(weapon->Type(), plain);

  Weapon("Animated")->InitShape();
  EXPECT_TRUE(Logged("Obsolete class Animations defined in Animated"));
  // Plain was fetched earlier in this test and has no Animations class, so the message must name
  // Animated alone.
  EXPECT_FALSE(Logged("Obsolete class Animations defined in Plain"));
}

}  // namespace weapon_type_test
