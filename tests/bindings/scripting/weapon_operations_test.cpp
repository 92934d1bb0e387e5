// The inventory natives' weapon operations over real weapons: the muzzle
// a magazine goes to, the wanted magazine of a reload, and one cartridge
// chambered on the server.

#include "bindings/scripting/weapon_operations.h"

#include <gtest/gtest.h>

#include "game/inventory/magazine.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_type.h"
#include "objects/object_network.h"
#include "tests/entities/entity_support.h"
#include "tests/entities/person_fixtures.h"
#include "tests/game/weapons/muzzle_fixture.h"

namespace weapon_operations_test {
namespace {

// Builds weapons and magazines from small config classes and puts them through the operations the
// scripting natives call. One test matches magazine types to the muzzles of a two-muzzle weapon
// and records a wanted magazine. The other installs a fake network in the server's role, then in a
// client's, and watches a cartridge move from pile to chamber. The installed network is global
// state, so the destructor takes it out again after each test.
class WeaponOperationsTest : public muzzle_fixture::MuzzleBankTest {
 protected:
  WeaponOperationsTest() {
    UseWeapons(R"(
      class Combined : MuzzleBase { muzzles[] = {"this", "Launcher"}; magazines[] = {"Mag30"};
        class Launcher : MuzzleBase { magazines[] = {"Mag7"}; }; };
      class Bolt : MuzzleBase { chamberSize = 3; camberableFrom[] = {"Pile"}; };)");
  }
  ~WeaponOperationsTest() override { InstallObjectNetwork(nullptr); }
  // The leading colons are needed because the inherited lookup by name, also called Weapon, hides
  // the class inside the fixture.
  Ref<::Weapon> Make(const char* name) { return Ref<::Weapon>(static_cast<::Weapon*>(Weapon(name)->CreateEntity(false))); }
  Ref<::Magazine> NewMagazine(const char* name, int32_t rounds) {
    Ref<::Magazine> made(static_cast<::Magazine*>(Magazine(name)->CreateEntity(false)));
    made->SetAmmoCount(rounds, nullptr, 0.0f);
    return made;
  }
  game::WeaponItemOperations operations_;
};

TEST_F(WeaponOperationsTest, AMagazineGoesToTheFirstMuzzleThatTakesItsType) {
  const Ref<::Weapon> combined = Make("Combined");
  const Ref<::Magazine> thirty = NewMagazine("Mag30", 30);
  const Ref<::Magazine> seven = NewMagazine("Mag7", 7);
  const Ref<::Magazine> pile = NewMagazine("Pile", 10);
  EXPECT_EQ(operations_.MuzzlesCount(*combined), 2);
  EXPECT_TRUE(operations_.HasType(*combined));
  // Muzzle 0 is the weapon itself ("this") and lists Mag30, and muzzle 1 is Launcher with Mag7.
  // Neither lists Pile, hence -1.
  EXPECT_EQ(operations_.MuzzleTaking(*combined, *thirty), 0);
  EXPECT_EQ(operations_.MuzzleTaking(*combined, *seven), 1);
  EXPECT_EQ(operations_.MuzzleTaking(*combined, *pile), -1);
  EXPECT_EQ(operations_.MuzzlesCount(*thirty), 0) << "a magazine has no muzzles";
  EXPECT_FALSE(operations_.HasType(*thirty));
  // A reload names the wanted magazine; a muzzle out of range is left alone.
  operations_.SetMagazine(*combined, 1, seven.Get());
  EXPECT_EQ(combined->GetMuzzle(1)->magazineWanted.Get(), seven.Get());
  operations_.SetMagazine(*combined, 5, thirty.Get());
  EXPECT_EQ(combined->GetMuzzle(0)->magazineWanted, nullptr);
}

TEST_F(WeaponOperationsTest, TheServerChambersOneCartridgeFromTheMagazine) {
  entities_test::FakeServer server(true);
  InstallObjectNetwork(&server);
  const Ref<::Weapon> bolt = Make("Bolt");
  const Ref<::Magazine> pile = NewMagazine("Pile", 10);
  // One call moves one cartridge, 10 to 9 in the pile, although this chamber has room for three.
  operations_.LoadChamber(*bolt, 0, *pile);
  EXPECT_EQ(bolt->GetMuzzle(0)->chamber.Count(), 1);
  EXPECT_EQ(pile->GetAmmoCount(), 9);
  EXPECT_EQ(bolt->GetMuzzle(0)->chamberWanted, nullptr);
  // A client changes no cartridges.
  entities_test::FakeServer client(false);
  InstallObjectNetwork(&client);
  // The chamber still has two free places and the pile nine rounds, so the client's role alone
  // stops the transfer.
  operations_.LoadChamber(*bolt, 0, *pile);
  EXPECT_EQ(pile->GetAmmoCount(), 9);
}

}  // namespace
}  // namespace weapon_operations_test
