// The weapons and magazines a person carries anywhere in its inventory
// tree, as its weapons state walks them every frame: kept between walks,
// and still following every change of the tree and the hands, also one a
// visit makes in the middle of a walk.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/cargo.h"
#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "game/inventory/person_inventory.h"
#include "tests/entities/entity_support.h"

namespace person_carried_items_test {

constexpr const char* kCarriedConfig = R"(
class CfgVehicles {
  class Carrier { scope = 2; simulation = "scripted"; model = ""; itemsCargoSize[] = {4, 4}; };
  class Item { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 1}; };
  class Bag { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {2, 2}; itemsCargoSize[] = {2, 2}; };
};)";

// Items of the weapon and magazine network classes, as the weapons layer's
// are; the entity layer's own weapon answers sort them.
template <NetworkObjectKind kItemKind>
class KindItem final : public EntityAI {
 public:
  using EntityAI::EntityAI;
  bool IsKindOf(NetworkObjectKind kind) const override { return kind == kItemKind || EntityAI::IsKindOf(kind); }
};
using CarriedWeapon = KindItem<NetworkObjectKind::Weapon>;
using CarriedMagazine = KindItem<NetworkObjectKind::Magazine>;

class PersonCarriedItemsTest : public entities_test::EntityTest {
 protected:
  PersonCarriedItemsTest() {
    InstallPersonHandsInventory(&inventory_);
    entities_test::ParseConfig(config_, kCarriedConfig);
    person_ = Ref<Person>(new Person(nullptr, Type("Carrier"), CreationRecord{}));
  }
  ~PersonCarriedItemsTest() override {
    person_->DropHandsLinks();
    person_ = nullptr;
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
    InstallPersonHandsInventory(nullptr);
  }
  EntityAIType* Type(const char* className) {
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
    types_.emplace_back(new EntityAIType(entry));
    types_.back()->Load(entry, nullptr);
    return types_.back().Get();
  }
  template <class ItemClass>
  Ref<EntityAI> Make(const char* className = "Item") {
    return Ref<EntityAI>(new ItemClass(nullptr, Type(className), CreationRecord{}));
  }
  Ref<EntityAI> Carried(Ref<EntityAI> item) {
    EXPECT_TRUE(person_->GetCargo()->AddEntity(person_.Get(), *item));
    return item;
  }
  std::vector<const EntityAI*> Weapons() const {
    std::vector<const EntityAI*> seen;
    person_->ForEachWeapon([&](EntityAI& item) {
      seen.push_back(&item);
      return false;
    });
    return seen;
  }
  std::vector<const EntityAI*> Magazines() const {
    std::vector<const EntityAI*> seen;
    person_->ForEachMagazine([&](EntityAI& item) {
      seen.push_back(&item);
      return false;
    });
    return seen;
  }

  PersonInventory inventory_;
  ParamFile config_;
  std::vector<Ref<EntityAIType>> types_;
  Ref<Person> person_;
};

using Items = std::vector<const EntityAI*>;

TEST_F(PersonCarriedItemsTest, TheWalksFollowEveryChangeOfTheCargoAndTheHands) {
  ASSERT_NE(person_->GetCargo(), nullptr);
  const Ref<EntityAI> rifle = Carried(Make<CarriedWeapon>());
  const Ref<EntityAI> first = Carried(Make<CarriedMagazine>());
  const Ref<EntityAI> can = Carried(Make<EntityAI>());
  EXPECT_EQ(Weapons(), Items{rifle.Get()});
  EXPECT_EQ(Magazines(), Items{first.Get()});
  // Asked again with nothing changed: the same answers.
  EXPECT_EQ(Weapons(), Items{rifle.Get()});

  const Ref<EntityAI> second = Carried(Make<CarriedMagazine>());
  EXPECT_EQ(Magazines(), (Items{first.Get(), second.Get()}));
  ASSERT_TRUE(person_->GetCargo()->RemoveEntity(person_.Get(), *first));
  EXPECT_EQ(Magazines(), Items{second.Get()});

  // The hands: a weapon taken into them, then another in its place.
  const Ref<EntityAI> pistol = Make<CarriedWeapon>();
  person_->SetItemInHands(pistol.Get());
  EXPECT_EQ(Weapons(), (Items{rifle.Get(), pistol.Get()}));
  const Ref<EntityAI> carbine = Make<CarriedWeapon>();
  person_->SetItemInHands(carbine.Get());
  EXPECT_EQ(Weapons(), (Items{rifle.Get(), carbine.Get()}));
  person_->DropHandsLinks();
  EXPECT_EQ(Weapons(), Items{rifle.Get()});

  // Everything gone at once.
  person_->GetCargo()->Clear();
  EXPECT_TRUE(Weapons().empty());
  EXPECT_TRUE(Magazines().empty());
}

TEST_F(PersonCarriedItemsTest, AVisitThatMovesItemsFinishesOverWhatItStartedWithAndAWalkInsideItSeesTheChange) {
  const Ref<EntityAI> first = Carried(Make<CarriedMagazine>());
  const Ref<EntityAI> second = Carried(Make<CarriedMagazine>());
  ASSERT_EQ(Magazines().size(), 2u);  // kept from here on
  Items outer;
  Items inner;
  person_->ForEachMagazine([&](EntityAI& item) {
    outer.push_back(&item);
    if (&item == first.Get()) {
      EXPECT_TRUE(person_->GetCargo()->RemoveEntity(person_.Get(), *second));
      inner = Magazines();
    }
    return false;
  });
  EXPECT_EQ(outer, (Items{first.Get(), second.Get()}));
  EXPECT_EQ(inner, Items{first.Get()});
  EXPECT_EQ(Magazines(), Items{first.Get()});
  // Stopping at the first true still answers true.
  EXPECT_TRUE(person_->ForEachMagazine([](EntityAI&) { return true; }));
}

TEST_F(PersonCarriedItemsTest, WhatCarriedContainersHoldIsCarriedAndWhatAWeaponHoldsIsNot) {
  const Ref<EntityAI> bag = Carried(Make<EntityAI>("Bag"));
  // A weapon with room of its own: what is in it is loaded, not carried.
  const Ref<EntityAI> rifle = Carried(Make<CarriedWeapon>("Bag"));
  EXPECT_TRUE(Magazines().empty());  // kept from here on
  const Ref<EntityAI> spare = Make<CarriedMagazine>();
  ASSERT_TRUE(bag->GetCargo()->AddEntity(bag.Get(), *spare));
  const Ref<EntityAI> loaded = Make<CarriedMagazine>();
  ASSERT_TRUE(rifle->GetCargo()->AddEntity(rifle.Get(), *loaded));
  EXPECT_EQ(Magazines(), Items{spare.Get()});
  EXPECT_EQ(Weapons(), Items{rifle.Get()});
  ASSERT_TRUE(bag->GetCargo()->RemoveEntity(bag.Get(), *spare));
  EXPECT_TRUE(Magazines().empty());
}

}  // namespace person_carried_items_test
