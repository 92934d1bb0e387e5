// A person's own inventory as the hand rules use it: entering and leaving
// the hands, the server's moves into, within and out of the person's tree.

#include "game/inventory/person_inventory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/cargo.h"
#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace person_inventory_test {

// Knows one slot, "Back", as number 1 and answers -1 for other names. A null name is turned into
// an empty one first, since a std::string must not be built from null.
class BackSlot final : public InventorySlotTable {
 public:
  int32_t FindSlot(const char* name) const override { return std::string(name != nullptr ? name : "") == "Back" ? 1 : -1; }
};

// The backpack's cargo of two by two cells is the only storage the person gets, and a can takes
// one cell. The tests below rely on exactly four cans fitting.
constexpr const char* kConfig = R"(
class CfgVehicles {
  class Survivor { scope = 2; simulation = "scripted"; model = ""; attachments[] = {"Back"}; };
  class Backpack { scope = 2; simulation = "scripted"; model = ""; inventorySlot = "Back"; itemSize[] = {3, 3};
    itemsCargoSize[] = {2, 2}; };
  class Can { scope = 2; simulation = "scripted"; model = ""; };
};)";

class PersonInventoryTest : public entities_test::EntityTest {
 protected:
  // The slot table is installed before any type is loaded, so that the name "Back" can be resolved
  // from then on. Without the attached backpack the person would have no room for items, and the
  // later tests would fail for that reason.
  PersonInventoryTest() {
    InstallInventorySlots(&slots_);
    InstallPersonHandsInventory(&inventory_);
    entities_test::ParseConfig(config_, kConfig);
    person_ = Ref<Person>(new Person(nullptr, Type("Survivor"), CreationRecord{}));
    backpack_ = Make("Backpack");
    EXPECT_TRUE(person_->AddAttachment(*backpack_));
  }
  // Members are destroyed only after this body has run, so the references are dropped by hand
  // while the slot table and the hands inventory are still installed. Entities go before the types
  // they were made from, and the global pointers are cleared last.
  ~PersonInventoryTest() override {
    person_ = nullptr;
    backpack_ = nullptr;
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
    InstallPersonHandsInventory(nullptr);
    InstallInventorySlots(nullptr);
  }
  // Each call loads a new type object, so two cans do not share one. The list keeps the types
  // until the destructor clears it; className has to be a class in the config above.
  EntityAIType* Type(const char* className) {
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
    types_.emplace_back(new EntityAIType(entry));
    types_.back()->Load(entry, nullptr);
    return types_.back().Get();
  }
  Ref<EntityAI> Make(const char* className) {
    return Ref<EntityAI>(new EntityAI(nullptr, Type(className), CreationRecord{}));
  }
  // Sets only the location the item records for itself, at the origin; the item is not placed in a
  // world.
  static void OnGround(EntityAI& item) {
    InventoryLocation ground;
    ground.SetGround(&item, kIdentityMatrix4);
    item.SetCurrentInventoryLocation(ground);
  }

  BackSlot slots_;
  PersonInventory inventory_;
  ParamFile config_;
  std::vector<Ref<EntityAIType>> types_;
  Ref<Person> person_;
  Ref<EntityAI> backpack_;
};

TEST_F(PersonInventoryTest, AnItemTakenIntoTheHandsLiesInThePerson) {
  const Ref<EntityAI> can = Make("Can");
  OnGround(*can);
  // Asked before the move as well, so that the true answer below is shown to come from EnterHands.
  EXPECT_FALSE(inventory_.LiesIn(*can, *person_));
  inventory_.EnterHands(*can, *person_);
  EXPECT_EQ(can->CurrentLocation().type, InventoryPlace::kHands);
  EXPECT_EQ(can->CurrentLocation().parent.Get(), person_.Get());
  EXPECT_EQ(can->HierParent(), person_.Get());
  EXPECT_TRUE(inventory_.LiesIn(*can, *person_));
  EXPECT_FALSE(inventory_.HasValidNetLocation(*can));
  EXPECT_FALSE(inventory_.IsInventoryItem(*can)) << "a plain entity";
}

// Follows one can from the ground into the backpack, back to the ground, into the backpack again
// and out of it. After each step the recorded location, the cargo or the parent is checked, since
// a move that updated only one of them would leave the item in two places or in none.
TEST_F(PersonInventoryTest, TheServersMovesKeepTheItemInOnePlaceAndNeverLoseIt) {
  const Ref<EntityAI> can = Make("Can");
  OnGround(*can);
  // The question alone must not take the place, as the add that follows still has to succeed.
  EXPECT_TRUE(inventory_.CanAddToInventory(*person_, *can));
  ASSERT_TRUE(inventory_.AddToInventory(*person_, *can));
  EXPECT_TRUE(backpack_->HasEntityInCargo(can.Get()));
  // The can lies in the backpack and not directly in the person, so both answers have to look
  // through the whole tree of holders.
  EXPECT_TRUE(inventory_.LiesIn(*can, *person_));
  EXPECT_TRUE(inventory_.OwnsEntity(*person_, *can));
  std::vector<EntityAI*> visited;
  // The visit covers attachments too, and a container comes before its contents.
  inventory_.ForEachCargoItem(*person_, [&](EntityAI& item) { visited.push_back(&item); });
  EXPECT_EQ(visited, (std::vector<EntityAI*>{backpack_.Get(), can.Get()})) << "the backpack and what it holds";

  inventory_.DropToGround(*person_, *can);
  EXPECT_EQ(can->CurrentLocation().type, InventoryPlace::kGround);
  EXPECT_FALSE(backpack_->HasEntityInCargo(can.Get()));
  EXPECT_EQ(can->HierParent(), nullptr);
  EXPECT_FALSE(inventory_.ReturnToPreviousLocation(*person_, *Make("Can"))) << "no previous place";
  ASSERT_TRUE(inventory_.ReturnToPreviousLocation(*person_, *can));
  EXPECT_TRUE(backpack_->HasEntityInCargo(can.Get()));
  // This removal also empties the backpack for the next part: with the can still inside, only
  // three of the four would fit.
  ASSERT_TRUE(inventory_.RemoveFromInventory(*person_, *can));
  EXPECT_FALSE(backpack_->HasEntityInCargo(can.Get()));

  // Four cans fill the backpack; the fifth finds no place.
  std::vector<Ref<EntityAI>> cans;
  for (int i = 0; i < 5; ++i) {
    cans.push_back(Make("Can"));
    OnGround(*cans.back());
    // The moves for i from 0 to 3 succeed and fill the four cells; the one for i = 4 must be
    // refused.
    EXPECT_EQ(inventory_.MoveToFreeLocation(*person_, *cans.back(), 3), i < 4) << i;
  }
  EXPECT_FALSE(inventory_.MoveToFreeLocation(*person_, *Make("Can"), 0));
}

TEST_F(PersonInventoryTest, AnItemMadeAMomentAgoInNoPlaceYetGoesIntoTheFirstFreePlace) {
  const Ref<EntityAI> made = Make("Can");
  ASSERT_EQ(made->CurrentLocation().type, InventoryPlace::kUnknown);
  ASSERT_TRUE(inventory_.AddToInventory(*person_, *made));
  EXPECT_TRUE(backpack_->HasEntityInCargo(made.Get()));
  EXPECT_EQ(made->CurrentLocation().type, InventoryPlace::kCargo);
  EXPECT_EQ(made->HierParent(), backpack_.Get());
  // With the first can these three fill the backpack. Each reference made here ends with its
  // statement, so the cargo itself has to keep the cans for their cells to stay taken.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(inventory_.AddToInventory(*person_, *Make("Can"))) << i;
  const Ref<EntityAI> extra = Make("Can");
  EXPECT_FALSE(inventory_.AddToInventory(*person_, *extra)) << "the backpack is full";
  // A refused add must change nothing: the item gets neither a location nor a parent.
  EXPECT_EQ(extra->CurrentLocation().type, InventoryPlace::kUnknown) << "and the item stays where it was";
  EXPECT_EQ(extra->HierParent(), nullptr);
}

}  // namespace person_inventory_test
