// A script's removeAllItems over real weapons: the carried devices and the
// untyped items go, each with what it holds, through the inventory's
// deletion (the clients told on the server); other weapons and the
// magazines stay, which is exactly what removing all weapons takes.

#include "bindings/scripting/script_person_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entities/cargo.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_network.h"
#include "entities/person.h"
#include "entities/vehicle_type_bank.h"
#include "game/inventory/magazine.h"
#include "game/inventory/person_inventory.h"
#include "game/weapons/carried_item_kind.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_items.h"
#include "objects/object_network.h"
#include "tests/entities/entity_support.h"
#include "tests/entities/person_fixtures.h"
#include "tests/game/weapons/muzzle_fixture.h"

namespace script_person_items_test {
namespace {

// 0x20000 and 0x100000 are kinds of the kept range; 0x40000 | 1 carries one
// beside an ordinary kind.
constexpr const char* kPersonItemWeapons = R"(
  class Rifle : MuzzleBase { type = 1; };
  class Launcher : MuzzleBase { type = 4; };
  class Compass : MuzzleBase { type = 131072; itemsCargoSize[] = {20, 20}; };
  class Radio : MuzzleBase { type = 1048576; };
  class MixedKinds : MuzzleBase { type = 262145; };)";

// One class with a cargo, used both for the person and for the crate that is no person.
constexpr const char* kPersonItemVehicles = R"(
  class Carrier { scope = 2; simulation = "scripted"; model = ""; itemsCargoSize[] = {20, 20}; };)";

class ScriptPersonItemsTest : public muzzle_fixture::MuzzleBankTest {
 protected:
  // The configuration has to be in place before Carrier is looked up in config_, and the type must
  // be loaded before the person is built on it. server_ plays the server's side, and network_
  // records the deletions the clients would be told of.
  ScriptPersonItemsTest() : server_(true) {
    UseAmmo("class CfgMagazines {" + magazine_fixture::SampleMagazineBase() + magazine_fixture::kMagazines +
                "};\nclass CfgWeapons {" + muzzle_fixture::MuzzleBaseClass() + kPersonItemWeapons + "};\n",
            kPersonItemVehicles);
    InstallObjectNetwork(&server_);
    InstallEntityNetwork(&network_);
    InstallPersonHandsInventory(&inventory_);
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry("Carrier");
    carrierType_ = Ref<EntityAIType>(new EntityAIType(entry));
    carrierType_->Load(entry, nullptr);
    person_ = Ref<Person>(new Person(nullptr, carrierType_.Get(), CreationRecord{}));
  }
  // The order matters: the person drops its hands links and goes first, while its type, the
  // inventory and both networks are still there. The type follows, since the person was given a
  // bare pointer to it. The installed pointers are cleared last, before the members they point to
  // are destroyed.
  ~ScriptPersonItemsTest() override {
    person_->DropHandsLinks();
    person_ = nullptr;
    carrierType_ = nullptr;
    GVehicleTypeBank().ReleaseCache();
    InstallPersonHandsInventory(nullptr);
    InstallEntityNetwork(nullptr);
    InstallObjectNetwork(nullptr);
  }
  // Each item gets a known network id after its creation, so a test can recognise it in the
  // recorded deletions by the second number alone.
  Ref<::Weapon> Make(const char* name, uint32_t id) {
    Ref<::Weapon> made(static_cast<::Weapon*>(Weapon(name)->CreateEntity(false)));
    made->SetNetworkId(NetworkId{2, id});
    return made;
  }
  // Hands the item back so that making and stowing fit in one expression. The check is non-fatal
  // because a fatal one cannot be used in a function that returns a value.
  template <class Item>
  Ref<Item> Carried(Ref<Item> item) {
    EXPECT_TRUE(person_->GetCargo()->AddEntity(person_.Get(), *item));
    return item;
  }
  // Keeps the order in which the deletions were recorded, which the test of a container's contents
  // relies on.
  std::vector<uint32_t> DeletedIds() const {
    std::vector<uint32_t> ids;
    for (const NetworkId& id : network_.deleted) ids.push_back(id.id);
    return ids;
  }

  entities_test::FakeServer server_;
  entities_test::RecordingEntityNetwork network_;
  PersonInventory inventory_;
  Ref<EntityAIType> carrierType_;
  Ref<Person> person_;
  game::WeaponsScriptPersonInventory removal_;
};

// Ids 10 to 15 tell the items apart. Compass (131072, which is 0x20000) and Radio (1048576, which
// is 0x100000) are the devices; Rifle (1) and Launcher (4) are ordinary weapons.
TEST_F(ScriptPersonItemsTest, TheDevicesAndTheUntypedItemsGoAndTheOtherWeaponsAndMagazinesStay) {
  const Ref<::Weapon> rifle = Carried(Make("Rifle", 10));
  const Ref<::Weapon> compass = Carried(Make("Compass", 11));
  const Ref<::Weapon> radio = Carried(Make("Radio", 12));
  const Ref<::Weapon> launcher = Carried(Make("Launcher", 13));
  Ref<::Magazine> magazine(static_cast<::Magazine*>(Magazine("Mag30")->CreateEntity(false)));
  magazine->SetNetworkId(NetworkId{2, 14});
  Carried(magazine);
  // An item that lost its type, held in the hands: the hands are part of
  // what the person carries.
  const Ref<::Weapon> untyped(new ::Weapon(nullptr));
  untyped->SetNetworkId(NetworkId{2, 15});
  // This item is never added to the cargo, so it is found only if the removal also looks into the
  // hands.
  person_->SetItemInHands(untyped.Get());

  removal_.RemoveAllItems(*person_);

  for (const Ref<::Weapon>& gone : {compass, radio, untyped}) EXPECT_TRUE(gone->IsMarkedDeleted());
  EXPECT_FALSE(rifle->IsMarkedDeleted());
  EXPECT_FALSE(launcher->IsMarkedDeleted());
  EXPECT_FALSE(magazine->IsMarkedDeleted());
  const std::vector<uint32_t> ids = DeletedIds();
  for (const uint32_t id : {11u, 12u, 15u}) {
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << "the clients hear of " << id;
  }
  // The kept items must be absent from the messages too: a client told to delete one would no
  // longer agree with the server.
  for (const uint32_t id : {10u, 13u, 14u}) EXPECT_EQ(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

// The pouch is a Rifle, a kind that stays when the person carries it directly. Inside the compass
// it goes as well, and its id 12 must be recorded ahead of the compass's 11.
TEST_F(ScriptPersonItemsTest, ARemovedDeviceTakesWhatItHoldsAlong) {
  const Ref<::Weapon> compass = Carried(Make("Compass", 11));
  const Ref<::Weapon> pouch = Make("Rifle", 12);
  // A kept weapon inside a removed device would be left in a container no
  // longer in the world.
  ASSERT_TRUE(compass->GetCargo() != nullptr && compass->GetCargo()->AddEntity(compass.Get(), *pouch))
      << "the device class has a cargo";
  removal_.RemoveAllItems(*person_);
  EXPECT_TRUE(compass->IsMarkedDeleted());
  EXPECT_TRUE(pouch->IsMarkedDeleted());
  EXPECT_EQ(DeletedIds().front(), 12u) << "the contents before their container";
}

// The crate shares the person's type and holds a device that a person would lose, so what spares
// it is being no Person, not its configuration or its contents.
TEST_F(ScriptPersonItemsTest, AnObjectThatIsNoPersonKeepsItsCargo) {
  const Ref<EntityAI> crate(new EntityAI(nullptr, carrierType_.Get(), CreationRecord{}));
  const Ref<::Weapon> compass = Make("Compass", 11);
  ASSERT_TRUE(crate->GetCargo()->AddEntity(crate.Get(), *compass));
  removal_.RemoveAllItems(*crate);
  EXPECT_FALSE(compass->IsMarkedDeleted());
  EXPECT_TRUE(network_.deleted.empty());
}

// Nothing is removed here; each item is only classified and asked about. MixedKinds is 262145, or
// 0x40000 + 1: the device bit outweighs the ordinary kind beside it, so it counts as a device and
// stays when all weapons are removed. The untyped weapon is the one case that both removals take.
TEST_F(ScriptPersonItemsTest, RemovingAllItemsTakesTheDevicesRemovingAllWeaponsKeeps) {
  const GameWeaponItems weapons;
  struct Case {
    const char* weapon;  // null: a weapon without a type
    CarriedItemKind kind;
    bool goesWithAllWeapons;
  };
  const Case cases[] = {
      {"Rifle", CarriedItemKind::kOther, true},       {"Launcher", CarriedItemKind::kOther, true},
      {"Compass", CarriedItemKind::kDevice, false},   {"Radio", CarriedItemKind::kDevice, false},
      {"MixedKinds", CarriedItemKind::kDevice, false}, {nullptr, CarriedItemKind::kUntyped, true},
  };
  for (const Case& c : cases) {
    // A null name cannot be looked up in the configuration, so that row builds its weapon directly
    // without a type. Id 20 can be reused, as each item is released at the end of its pass.
    const Ref<::Weapon> item = c.weapon != nullptr ? Make(c.weapon, 20) : Ref<::Weapon>(new ::Weapon(nullptr));
    const std::string name = c.weapon != nullptr ? c.weapon : "untyped";
    EXPECT_EQ(CarriedItemKindOf(*item), c.kind) << name;
    EXPECT_EQ(weapons.RemovedWithAllWeapons(*item), c.goesWithAllWeapons) << name;
  }
  const Ref<::Magazine> magazine(static_cast<::Magazine*>(Magazine("Mag30")->CreateEntity(false)));
  EXPECT_EQ(CarriedItemKindOf(*magazine), CarriedItemKind::kOther) << "a typed magazine stays with removeAllItems";
  // The magazine is the mirror image of a device: removing all weapons takes it, while removing
  // all items leaves it.
  EXPECT_TRUE(weapons.RemovedWithAllWeapons(*magazine));
}

}  // namespace
}  // namespace script_person_items_test
