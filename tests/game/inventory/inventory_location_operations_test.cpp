// The location operations by kind of place, and moves made of them: after
// every move each item lies in exactly one place, and its own location
// record names that place.

#include "game/inventory/inventory_location_operations.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/cargo.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/inventory_location.h"
#include "entities/inventory_tree.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "game/inventory/crew_position_inventory.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace inventory_location_operations_test {

// Maps the slot names used in the config to numbers. A null name is treated as empty, and a name
// not listed gives -1.
class FixtureSlots final : public InventorySlotTable {
 public:
  int32_t FindSlot(const char* name) const override {
    const std::string text(name != nullptr ? name : "");
    return text == "Back" ? 1 : text == "Body" ? 2 : -1;
  }
};
// These two must equal what FindSlot returns for "Back" and "Body", since the steps pass them as
// slot numbers.
constexpr int32_t kBack = 1;
constexpr int32_t kBody = 2;

// Cargo sizes are columns, then rows: the backpack has columns 0 to 3 and rows 0 to 2, the shirt 2
// of each. The hammer is one column wide and two rows high. The moves in the step table depend on
// these sizes.
constexpr const char* kConfig = R"(
class CfgVehicles {
  class Person { scope = 2; simulation = "scripted"; model = ""; attachments[] = {"Back", "Body"}; };
  class Shirt { scope = 2; simulation = "scripted"; model = ""; inventorySlot = "Body"; itemSize[] = {2, 2};
    itemsCargoSize[] = {2, 2}; };
  class Backpack { scope = 2; simulation = "scripted"; model = ""; inventorySlot = "Back"; itemSize[] = {3, 3};
    itemsCargoSize[] = {4, 3}; };
  class Hammer { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 2}; };
};)";

class LocationOperationsTest : public entities_test::EntityTest {
 protected:
  // The slot table is in place before any type naming a slot is loaded. Shirt, backpack and hammer
  // start on the ground, while the person is put in no place at all and serves only as a parent.
  LocationOperationsTest() {
    InstallInventorySlots(&slots_);
    entities_test::ParseConfig(config_, kConfig);
    for (const char* name : {"Person", "Shirt", "Backpack", "Hammer"}) named_[name] = Make(name);
    for (const char* name : {"Shirt", "Backpack", "Hammer"}) {
      ground_.push_back(named_[name].Get());
      InventoryLocation location;
      location.SetGround(named_[name].Get(), kIdentityMatrix4);
      // Not fatal, because googletest's ASSERT macros return from the function and can't be used
      // in a constructor.
      EXPECT_TRUE(LocationAddEntity(location));
    }
  }
  // Entities go before their types, and the slot table is withdrawn last, so it is still installed
  // while both are torn down.
  ~LocationOperationsTest() override {
    named_.clear();
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
    InstallInventorySlots(nullptr);
  }
  // Each call loads a type of its own and keeps it in types_. Growth of that vector moves the
  // references but not the types, so pointers handed out earlier stay valid.
  Ref<EntityAI> Make(const char* className) {
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
    types_.emplace_back(new EntityAIType(entry));
    types_.back()->Load(entry, nullptr);
    return Ref<EntityAI>(new EntityAI(nullptr, types_.back().Get(), CreationRecord{}));
  }
  // An unknown name throws here, where operator[] would quietly add an empty reference.
  EntityAI& At(const char* name) { return *named_.at(name); }
  // The move as the inventory moves make it: out of the current place,
  // into the new one; false and nothing changed when either refuses.
  bool Move(EntityAI& item, const InventoryLocation& destination) {
    // A copy, because the item's own record changes during the remove and add below.
    const InventoryLocation source = item.CurrentLocation();
    // Both ends are asked before either is touched, so a refusal by the destination finds the item
    // still in its old place.
    if (!LocationCanRemoveEntity(source) || !LocationCanAddEntity(destination)) return false;
    if (!LocationRemoveEntity(source)) return false;
    // Does nothing for an item that was not on the ground. It runs only after the removal
    // succeeded, which keeps the list in step with the item's record.
    std::erase(ground_, &item);
    if (!LocationAddEntity(destination)) return false;
    if (destination.type == InventoryPlace::kGround) ground_.push_back(&item);
    return true;
  }
  // Each item once, where its record says: on the ground or under the
  // person, by the parent's attachments and cargo.
  void ExpectEachItemInOnePlace(const std::string& step) {
    // Counts how often each item turns up: 0 means it was lost, 2 that it lies in two places.
    std::map<const EntityAI*, int> seen;
    for (EntityAI* const item : ground_) {
      ++seen[item];
      EXPECT_EQ(item->CurrentLocation().type, InventoryPlace::kGround) << step;
    }
    // Shirt and backpack are searched as roots of their own, wherever they lie. Nested contents
    // are thus found without recursion, and an item inside a worn backpack is still counted once.
    for (EntityAI* const root : std::vector<EntityAI*>{&At("Person"), &At("Shirt"), &At("Backpack")}) {
      for (const EntityAttachment& attachment : root->Attachments()) {
        ++seen[attachment.item.Get()];
        const InventoryLocation& where = attachment.item->CurrentLocation();
        EXPECT_EQ(where.type, InventoryPlace::kAttachment) << step;
        EXPECT_EQ(where.parent.Get(), root) << step;
        EXPECT_EQ(where.slot, attachment.slot) << step;
      }
      // An entity may have no cargo at all; the person's class, for one, declares none.
      if (root->GetCargo() == nullptr) continue;
      for (const CargoEntry& entry : root->GetCargo()->Entries()) {
        ++seen[entry.item.Get()];
        const InventoryLocation& where = entry.item->CurrentLocation();
        EXPECT_EQ(where.type, InventoryPlace::kCargo) << step;
        EXPECT_EQ(where.parent.Get(), root) << step;
        EXPECT_EQ(where.row, entry.row) << step;
        EXPECT_EQ(where.col, entry.column) << step;
      }
    }
    // The person is left out, as it was never placed. Looking up an item that was not seen adds a
    // zero, so a lost item fails here too.
    for (const char* name : {"Shirt", "Backpack", "Hammer"}) {
      EXPECT_EQ(seen[&At(name)], 1) << name << " after " << step;
    }
  }

  FixtureSlots slots_;
  ParamFile config_;
  std::vector<Ref<EntityAIType>> types_;
  std::map<std::string, Ref<EntityAI>> named_;
  // Ground places have no parent to ask for its contents, so the fixture keeps this list itself.
  // It owns nothing.
  std::vector<EntityAI*> ground_;
};

TEST_F(LocationOperationsTest, EveryMoveLeavesEachItemInExactlyOnePlace) {
  struct Step {
    const char* name;
    const char* item;
    int32_t type;
    const char* parent;
    // The slot for an attachment, the row for cargo, and unused for the ground, as is the column.
    int32_t slotOrRow;
    int32_t column;
    bool moved;
  };
  // Each step starts from where the previous one ended, so the order matters. The hammer at row 0,
  // column 3 fills rows 0 and 1 of the backpack's last column; at row 2 it would need row 3, which
  // does not exist, and is refused. The shirt goes into the backpack with the hammer still inside
  // it. The backpack is then refused by the shirt both as its holder and by size, 3 by 3 into 2 by
  // 2.
  const Step steps[] = {
      {"hammer into the backpack", "Hammer", InventoryPlace::kCargo, "Backpack", 0, 3, true},
      {"hammer within the backpack", "Hammer", InventoryPlace::kCargo, "Backpack", 1, 0, true},
      {"hammer into the shirt", "Hammer", InventoryPlace::kCargo, "Shirt", 0, 1, true},
      {"backpack worn", "Backpack", InventoryPlace::kAttachment, "Person", kBack, -1, true},
      {"shirt into the backpack", "Shirt", InventoryPlace::kCargo, "Backpack", 0, 0, true},
      {"backpack into the shirt it holds", "Backpack", InventoryPlace::kCargo, "Shirt", 0, 0, false},
      {"shirt worn", "Shirt", InventoryPlace::kAttachment, "Person", kBody, -1, true},
      {"hammer to the ground", "Hammer", InventoryPlace::kGround, nullptr, 0, 0, true},
      {"shirt where the backpack is worn", "Shirt", InventoryPlace::kAttachment, "Person", kBack, -1, false},
      {"hammer into the backpack again", "Hammer", InventoryPlace::kCargo, "Backpack", 2, 3, false},
      {"hammer into the backpack's last free cells", "Hammer", InventoryPlace::kCargo, "Backpack", 0, 3, true},
  };
  for (const Step& step : steps) {
    EntityAI& item = At(step.item);
    EntityAI* const parent = step.parent != nullptr ? &At(step.parent) : nullptr;
    InventoryLocation destination;
    if (step.type == InventoryPlace::kGround) {
      destination.SetGround(&item, kIdentityMatrix4);
    } else if (step.type == InventoryPlace::kAttachment) {
      destination.SetAttachment(parent, &item, step.slotOrRow);
    } else {
      destination.SetCargo(parent, &item, step.slotOrRow, step.column);
    }
    const InventoryLocation before = item.CurrentLocation();
    EXPECT_EQ(Move(item, destination), step.moved) << step.name;
    if (!step.moved) {
      EXPECT_TRUE(item.CurrentLocation() == before) << step.name;
    }
    // Checked after refused steps as well, since a refusal must not lose or double an item either.
    ExpectEachItemInOnePlace(step.name);
  }
  // The hierarchy follows: the hammer lies in the backpack worn by the
  // person.
  EXPECT_EQ(At("Hammer").HierParent(), &At("Backpack"));
  EXPECT_EQ(At("Backpack").HierParent(), &At("Person"));
  EXPECT_TRUE(LocationIsAtHierarchyParent(At("Hammer").CurrentLocation()));
}

TEST_F(LocationOperationsTest, TheGroundAndTheOtherKindsAnswerByTheirOwnRules) {
  EntityAI& hammer = At("Hammer");
  InventoryLocation ground;
  ground.SetGround(&hammer, kIdentityMatrix4);
  EXPECT_TRUE(LocationCanRemoveEntity(ground));
  // A pending network location keeps it where it is.
  InventoryLocation pending;
  pending.SetCargo(&At("Backpack"), &hammer, 0, 0);
  // Sets only the pending location; the hammer itself stays on the ground. Until it is cleared,
  // the item may not leave, even though the place asked about is its real one.
  hammer.SetInventoryLocationCopy(pending);
  EXPECT_FALSE(LocationCanRemoveEntity(ground));
  hammer.ClearInventoryLocation();
  EXPECT_TRUE(LocationCanRemoveEntity(ground));
  // Hands of an entity that is no person, and a crew position without
  // vehicles behind it: nothing enters.
  InventoryLocation hands;
  // Make builds a plain EntityAI for every class, so the config name "Person" does not give this
  // entity hands.
  hands.SetHands(&At("Person"), &hammer);
  EXPECT_FALSE(LocationCanAddEntity(hands));
  EXPECT_FALSE(LocationAddEntity(hands));
  InventoryLocation seat;
  // No setter is used here: the crew place is put together by hand, with a backpack standing in as
  // the vehicle.
  seat.type = InventoryPlace::kVehicle;
  seat.parent = &At("Backpack");
  seat.item = &At("Person");
  seat.row = seat.col = 0;
  EXPECT_FALSE(LocationCanAddEntity(seat));
  EXPECT_FALSE(LocationAddEntity(seat));
  // Two calls were refused, yet the line appears once.
  EXPECT_EQ(LoggedCount("Vehicle crew positions as inventory places"), 1);
  // A default location names no place, so nothing can be added to it or removed from it.
  InventoryLocation none;
  EXPECT_FALSE(LocationCanAddEntity(none));
  EXPECT_FALSE(LocationRemoveEntity(none));
}

}  // namespace inventory_location_operations_test
