// The walks over a vehicle's inventory go on into its crew: the driver,
// then each cargo seat's person in seat order; the whole crew, gunners
// too, travel to the clients with the vehicle.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "entities/inventory_tree.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/turret/turret.h"

namespace {

// A person carrying one item, attached as the attach operations do.
class CarryingPerson final : public Person {
 public:
  using Person::Person;
  // Sets both sides of the link: the person's attachment entry, which holds the item by a Ref, and
  // the item's own location, which names the person and the slot. With one side missing, a walk
  // down from the person and a question to the item would disagree.
  void Attach(int32_t slot, EntityAI& item) {
    MutableAttachments().push_back({slot, Ref<EntityAI>(&item)});
    InventoryLocation location;
    location.SetAttachment(this, &item, slot);
    item.SetCurrentInventoryLocation(location);
  }
};

// Keeps a readable name for each entity, so that a walk can be compared as a list of words. Van
// serves the walks; Apc adds a gunner in a nested turret.
class InventoryWalksTest : public vehicles_test::VehicleTest {
 protected:
  InventoryWalksTest() {
    UseVehicles(
        " class Van : VehicleBase { scope = 2; transportSoldier = 3; class Cargo { itemsCargoSize[] = {4, 4}; }; };"
        " class Toolbox : ItemBase {}; class Map : ItemBase {}; class Knife : ItemBase {};"
        " class Apc : VehicleBase { scope = 2; transportSoldier = 1;"
        "   class Turrets { class Main : TurretBase { class Turrets { class Top : TurretBase {}; }; }; }; };");
  }
  // Empties the seats and the cargo while the van and the persons are all still held. The members
  // go in reverse order, the persons before the van, so otherwise the van would outlive the
  // fixture's hold on its crew. Tests that never made a van skip this.
  ~InventoryWalksTest() override {
    if (van_) {
      van_->SetDriver(nullptr);
      for (int32_t seat = 0; seat < van_->CargoSeatCount(); ++seat) van_->SetCargoOccupant(seat, nullptr);
      if (van_->GetCargo() != nullptr) van_->GetCargo()->Clear();
    }
  }

  // Makes a named person, and with an itemClass also an item in slot 1, named after its class.
  // Null leaves the person empty-handed. The item's local Ref ends here, so the attachment is what
  // keeps it alive.
  Ref<CarryingPerson> MakeCarrier(const char* name, const char* itemClass) {
    const Ref<CarryingPerson> person(new CarryingPerson(nullptr, PlainType("PersonBase"), CreationRecord{}));
    names_[person.Get()] = name;
    if (itemClass != nullptr) {
      const Ref<EntityAI> item = MakeItem(itemClass);
      names_[item.Get()] = itemClass;
      person->Attach(1, *item);
    }
    return person;
  }

  // A van with a toolbox in its cargo, a driver with a map, cargo seat 0
  // empty, a rider with a knife on seat 1 and an empty-handed one on seat 2.
  void Crew() {
    // Assigned to the member at once, so the destructor empties the van even if a later check ends
    // this method early.
    van_ = MakeVehicle("Van");
    ASSERT_TRUE(van_);
    ASSERT_NE(van_->GetCargo(), nullptr);
    names_[van_.Get()] = "van";
    toolbox_ = MakeItem("Toolbox");
    names_[toolbox_.Get()] = "toolbox";
    ASSERT_TRUE(van_->GetCargo()->AddEntity(van_.Get(), *toolbox_));
    driver_ = MakeCarrier("driver", "Map");
    rider_ = MakeCarrier("rider", "Knife");
    last_ = MakeCarrier("last", nullptr);
    // Seats the crew through the plain setters rather than the get-in calls, because the walks
    // only look at who occupies a place.
    van_->SetDriver(driver_.Get());
    ASSERT_EQ(van_->CargoSeatCount(), 3);
    // Seat 0 stays empty, so a walk that stopped at the first empty seat would miss both riders.
    van_->SetCargoOccupant(1, rider_.Get());
    van_->SetCargoOccupant(2, last_.Get());
  }

  std::vector<std::string> Names(const std::vector<EntityAI*>& entities) {
    std::vector<std::string> names;
    // An entity that was never named shows up as "?", and the count check keeps the lookup from
    // adding it to the map.
    for (EntityAI* const entity : entities) names.push_back(names_.count(entity) ? names_[entity] : "?");
    return names;
  }

  // The keys are bare addresses and keep nothing alive.
  std::map<const EntityAI*, std::string> names_;
  Ref<Transport> van_;
  Ref<EntityAI> toolbox_;
  Ref<CarryingPerson> driver_;
  Ref<CarryingPerson> rider_;
  Ref<CarryingPerson> last_;
};

TEST_F(InventoryWalksTest, EachWalkTakesTheVehiclesOwnTreeThenTheDriversThenEachCargoSeatsInOrder) {
  Crew();
  struct Case {
    EntityAI::Enumeration mode;
    std::vector<std::string> expected;
  };
  // The crew follow the van's own tree, so even kBottomUp gives toolbox and van before the
  // driver's Map. The orders differ within each tree: kPostOrder puts a person after what they
  // carry but the van before its toolbox, while kBottomUp puts the toolbox first as well. Only
  // kBreadthFirst goes by depth across the crew, with all three persons before Map and Knife.
  const Case cases[] = {
      {EntityAI::Enumeration::kPreOrder, {"van", "toolbox", "driver", "Map", "rider", "Knife", "last"}},
      {EntityAI::Enumeration::kPostOrder, {"van", "toolbox", "Map", "driver", "Knife", "rider", "last"}},
      {EntityAI::Enumeration::kBottomUp, {"toolbox", "van", "Map", "driver", "Knife", "rider", "last"}},
      {EntityAI::Enumeration::kBreadthFirst, {"van", "toolbox", "driver", "rider", "last", "Map", "Knife"}},
  };
  for (const Case& walk : cases) {
    EXPECT_EQ(Names(van_->ListInventory(walk.mode)), walk.expected) << static_cast<int>(walk.mode);
  }

  // The direct children: the vehicle's own items, then the persons
  // themselves, not what they carry.
  std::vector<EntityAI*> direct;
  // Every callback answers false, so the walk reaches its end and says false itself.
  EXPECT_FALSE(VisitDirectChildren(*van_, [&direct](EntityAI& child) {
    direct.push_back(&child);
    return false;
  }));
  EXPECT_EQ(Names(direct), (std::vector<std::string>{"toolbox", "driver", "rider", "last"}));
  std::vector<EntityAI*> travelling;
  van_->VisitInventoryChildren([&travelling](Entity& child) { travelling.push_back(static_cast<EntityAI*>(&child)); });
  EXPECT_EQ(Names(travelling), Names(direct)) << "the crew travel to a client with their vehicle";
}

// A callback that answers true ends the whole walk, and that true must pass from the person's own
// walk up through the vehicle's.
TEST_F(InventoryWalksTest, ACargoPersonWhoseWalkAnswersStopsTheVehiclesWalk) {
  Crew();
  std::vector<EntityAI*> visited;
  // Records the entity before answering, so the one that stops the walk is the last name in the
  // list.
  const auto stopAtKnife = [&](EntityAI& entity) {
    visited.push_back(&entity);
    return names_[&entity] == "Knife";
  };
  EXPECT_TRUE(VisitInventoryPreOrder(*van_, stopAtKnife));
  // "last" is missing because the seat after the rider's is never reached.
  EXPECT_EQ(Names(visited), (std::vector<std::string>{"van", "toolbox", "driver", "Map", "rider", "Knife"}));
  visited.clear();
  EXPECT_TRUE(VisitInventoryBottomUp(*van_, stopAtKnife));
  // Here Knife comes before its carrier, so the rider is not visited either.
  EXPECT_EQ(Names(visited), (std::vector<std::string>{"toolbox", "van", "Map", "driver", "Knife"}));
  visited.clear();
  EXPECT_TRUE(VisitDirectChildren(*van_, [&](EntityAI& entity) {
    visited.push_back(&entity);
    return names_[&entity] == "rider";
  }));
  EXPECT_EQ(Names(visited), (std::vector<std::string>{"toolbox", "driver", "rider"}));
}

// Without a crew the empty seats add nothing, no null entry and no "?".
TEST_F(InventoryWalksTest, AnEmptyVehicleWalksItsOwnInventoryOnly) {
  van_ = MakeVehicle("Van");
  ASSERT_TRUE(van_);
  names_[van_.Get()] = "van";
  toolbox_ = MakeItem("Toolbox");
  names_[toolbox_.Get()] = "toolbox";
  ASSERT_TRUE(van_->GetCargo()->AddEntity(van_.Get(), *toolbox_));
  EXPECT_EQ(Names(van_->ListInventory(EntityAI::Enumeration::kPreOrder)),
            (std::vector<std::string>{"van", "toolbox"}));
  EXPECT_EQ(Names(van_->ListInventory(EntityAI::Enumeration::kBreadthFirst)),
            (std::vector<std::string>{"van", "toolbox"}));
}

// Every seated person has the vehicle as its parent and is sent to the
// clients with it, a gunner too, after the turrets; the inventory walks
// leave the gunners to their turrets.
TEST_F(InventoryWalksTest, TheWholeCrewTravelsWithTheVehicleButOnlyDriverAndCargoAreInItsInventory) {
  const Ref<Transport> apc = MakeVehicle("Apc");
  ASSERT_TRUE(apc);
  names_[apc.Get()] = "apc";
  const Ref<CarryingPerson> driver = MakeCarrier("driver", nullptr);
  const Ref<CarryingPerson> rider = MakeCarrier("rider", nullptr);
  const Ref<CarryingPerson> gunner = MakeCarrier("gunner", "Map");
  apc->SetDriver(driver.Get());
  apc->SetCargoOccupant(0, rider.Get());
  // Top is nested in Main, so finding this gunner takes going down through the turrets, not just
  // over the outer ones.
  apc->GetTurret(0).Nested(0).SetGunner(gunner.Get());
  for (Person* const person : {static_cast<Person*>(driver.Get()), static_cast<Person*>(rider.Get()),
                               static_cast<Person*>(gunner.Get())}) {
    // The setters above are followed by an explicit parent link, giving each person the vehicle as
    // parent as a seated one has.
    person->SetHierarchyParent(apc.Get());
  }

  std::vector<EntityAI*> travelling;
  apc->VisitInventoryChildren([&travelling](Entity& child) { travelling.push_back(static_cast<EntityAI*>(&child)); });
  // Gunners come last, after the driver and the cargo.
  EXPECT_EQ(Names(travelling), (std::vector<std::string>{"driver", "rider", "gunner"}));
  std::vector<NetworkObject*> hierarchy;
  apc->VisitHierarchy([&hierarchy](NetworkObject& member) { hierarchy.push_back(&member); });
  // The turrets right after the vehicle, before the gunner who names one.
  ASSERT_EQ(hierarchy.size(), 7u) << "the vehicle, its turret and the nested one, its three crew and the gunner's map";
  EXPECT_EQ(hierarchy[0], apc.Get());
  EXPECT_EQ(hierarchy[1], &apc->GetTurret(0));
  EXPECT_EQ(hierarchy[2], &apc->GetTurret(0).Nested(0));
  // Searched from entry 3 on, so the gunner counts only when found after both turrets; the order
  // among the crew is left open.
  EXPECT_NE(std::find(hierarchy.begin() + 3, hierarchy.end(), gunner.Get()), hierarchy.end());
  // Neither the gunner nor the Map he carries is listed, though both were in the hierarchy above.
  EXPECT_EQ(Names(apc->ListInventory(EntityAI::Enumeration::kPreOrder)),
            (std::vector<std::string>{"apc", "driver", "rider"}));

  // The fixture's destructor only looks after van_, so this test takes its own crew out of their
  // places and then clears their parents.
  apc->GetTurret(0).Nested(0).SetGunner(nullptr);
  apc->SetDriver(nullptr);
  apc->SetCargoOccupant(0, nullptr);
  for (Person* const person : {static_cast<Person*>(driver.Get()), static_cast<Person*>(rider.Get()),
                               static_cast<Person*>(gunner.Get())}) {
    person->SetHierarchyParent(nullptr);
  }
}

// Contents means the cargo: the toolbox goes with the van, while the persons and their items stay.
TEST_F(InventoryWalksTest, DeletingAVehicleWithItsContentsLeavesItsCrewAndWhatTheyCarry) {
  Crew();
  // Takes its own Ref before the deletion, so the Map can still be asked afterwards whatever
  // happens to the driver's attachments.
  const Ref<EntityAI> map(driver_->Attachments()[0].item);
  van_->DeleteWithContents();
  EXPECT_TRUE(toolbox_->IsMarkedDeleted());
  EXPECT_TRUE(van_->IsMarkedDeleted());
  EXPECT_FALSE(driver_->IsMarkedDeleted());
  EXPECT_FALSE(map->IsMarkedDeleted());
  EXPECT_FALSE(rider_->IsMarkedDeleted());
  EXPECT_FALSE(last_->IsMarkedDeleted());
}

}  // namespace
