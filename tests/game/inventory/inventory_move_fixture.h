/*
 * Builds a small set of real entities in which inventory moves can be made and the resulting
 * network traffic inspected. The constructor installs a slot table, a hands inventory and a
 * recording network as global hooks, then makes a person wearing a backpack and puts a crate and a
 * hammer on the ground. Tests build locations with the static helpers, pass them to the move
 * functions and read back what the network was told; nothing is sent anywhere. The hooks point at
 * fixture members, so the destructor releases entities and types first and then withdraws every
 * hook.
 */
#pragma once
// A person with a backpack, a crate and a hammer on the ground, the moves'
// network recorded: the fixture of the inventory move and command tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/inventory_location.h"
#include "entities/inventory_tree.h"
#include "entities/person.h"
#include "entities/proxy_types.h"
#include "entities/vehicle_type_bank.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_location_operations.h"
#include "game/inventory/inventory_moves.h"
#include "game/inventory/person_inventory.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace inventory_move_fixture {


class MoveSlots final : public InventorySlotTable {
 public:
  int32_t FindSlot(const char* name) const override { return std::string(name != nullptr ? name : "") == "Back" ? 1 : -1; }
};
// Must equal the number FindSlot gives for "Back".
constexpr int32_t kBack = 1;

// The survivor has no cargo of its own, so the backpack and the hands are its only places for a
// hammer. Locking the backpack leaves just the hands, which several tests rely on.
constexpr const char* kConfig = R"(
class CfgVehicles {
  class Survivor { scope = 2; simulation = "scripted"; model = ""; attachments[] = {"Back"}; };
  class Backpack { scope = 2; simulation = "scripted"; model = ""; inventorySlot = "Back"; itemSize[] = {3, 3};
    itemsCargoSize[] = {2, 2}; };
  class Crate { scope = 2; simulation = "scripted"; model = ""; itemsCargoSize[] = {4, 4}; };
  class Hammer { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 2}; };
};)";

// Used for both lists below. The locations are copies, so they still show the state at sending
// time after later moves.
struct SentCommand {
  int32_t type;
  InventoryLocation source;
  InventoryLocation destination;
};

class RecordingMoveNetwork final : public IInventoryMoveNetwork {
 public:
  bool IsServer() override { return server; }
  void OnLocationChange(const InventoryLocation& source, const InventoryLocation& destination,
                        const InventoryLocation&, const InventoryLocation&) override {
    // A location change has no command type, so -1 fills the field.
    changes.push_back({-1, source, destination});
  }
  void SendCommand(int32_t type, const InventoryLocation& source, const InventoryLocation& destination,
                   const InventoryLocation&, const InventoryLocation&) override {
    commands.push_back({type, source, destination});
  }
  // A test sets this to false to act as a client, where a move still happens but no command may be
  // recorded.
  bool server = true;
  std::vector<SentCommand> changes;
  std::vector<SentCommand> commands;
};

// Counts the owner notifications that come with InventoryIn and InventoryOut.
class CountingPerson final : public Person {
 public:
  using Person::Person;
  void OnInventoryEntered(EntityAI& item) override { ++entered; }
  void OnInventoryLeft(EntityAI& item) override {
    // The base is still called, so the person's own handling of a leaving item takes place besides
    // the count.
    ++left;
    Person::OnInventoryLeft(item);
  }
  // Building the fixture may already have raised this, so tests compare with a value read
  // beforehand.
  int entered = 0;
  int left = 0;
};

class InventoryMovesTest : public entities_test::EntityTest {
 protected:
  InventoryMovesTest() {
    InstallInventorySlots(&slots_);
    InstallPersonHandsInventory(&hands_);
    InstallInventoryMoveNetwork(&network_);
    entities_test::ParseConfig(config_, kConfig);
    person_ = Ref<CountingPerson>(new CountingPerson(nullptr, Type("Survivor"), CreationRecord{}));
    backpack_ = Make("Backpack");
    // Attached directly and not by a move, as the ground items are placed directly too, so both
    // network lists are empty when a test begins.
    EXPECT_TRUE(person_->AddAttachment(*backpack_));
    crate_ = Make("Crate");
    // The hammer has to be an InventoryItem for the hands to take it; backpack and crate are plain
    // entities.
    hammer_ = MakeItem("Hammer");
    OnGround(*crate_);
    OnGround(*hammer_);
  }
  ~InventoryMovesTest() override {
    person_ = nullptr;
    backpack_ = nullptr;
    crate_ = nullptr;
    hammer_ = nullptr;
    types_.clear();
    GVehicleTypeBank().ReleaseCache();
    InstallInventoryMoveNetwork(nullptr);
    // The constructor installs no deferrals, but a test may install a local object that is gone by
    // now, so the hook is cleared here for the next test.
    InstallInventorySyncDeferrals(nullptr);
    InstallPersonHandsInventory(nullptr);
    InstallInventorySlots(nullptr);
  }
  // The returned pointer stays valid as long as types_ holds the type. Asking twice for one class
  // loads two separate types.
  EntityAIType* Type(const char* className) {
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
    types_.emplace_back(new EntityAIType(entry));
    types_.back()->Load(entry, nullptr);
    return types_.back().Get();
  }
  Ref<EntityAI> Make(const char* className) { return Ref<EntityAI>(new EntityAI(nullptr, Type(className), CreationRecord{})); }
  // An item the hands take.
  Ref<EntityAI> MakeItem(const char* className) { return Ref<EntityAI>(new InventoryItem(Type(className))); }
  // The fatal check returns only from this helper, which is why the constructor can call it.
  static void OnGround(EntityAI& item, const Vector3& at = Vector3(0.0f, 0.0f, 0.0f)) {
    Matrix4 transform = kIdentityMatrix4;
    transform.position = at;
    InventoryLocation ground;
    ground.SetGround(&item, transform);
    ASSERT_TRUE(LocationAddEntity(ground));
  }
  // Only describes a place and checks nothing, so a test can also name a cell outside the grid,
  // such as 7, 7 in the 4 by 4 crate.
  static InventoryLocation Cargo(EntityAI& parent, EntityAI& item, int32_t row, int32_t col) {
    InventoryLocation location;
    location.SetCargo(&parent, &item, row, col);
    return location;
  }
  static InventoryLocation Hands(Person& person, EntityAI& item) {
    InventoryLocation location;
    location.SetHands(&person, &item);
    return location;
  }

  MoveSlots slots_;
  PersonInventory hands_;
  RecordingMoveNetwork network_;
  ParamFile config_;
  std::vector<Ref<EntityAIType>> types_;
  Ref<CountingPerson> person_;
  Ref<EntityAI> backpack_;
  Ref<EntityAI> crate_;
  Ref<EntityAI> hammer_;
};

}  // namespace inventory_move_fixture
