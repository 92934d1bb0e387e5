// The authoritative move and the application of received locations: the
// network told before and after, nothing changed or sent when an end
// refuses or the item is no longer where the move saw it, received places
// applied at once or left to a waiting hands or magazine change, and the
// server's takes.

#include "game/inventory/inventory_moves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/param_file.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_events.h"
#include "entities/inventory_location.h"
#include "entities/inventory_tree.h"
#include "entities/person.h"
#include "entities/vehicle_type_bank.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_location_operations.h"
#include "game/inventory/person_inventory.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/entities/entity_support.h"

namespace inventory_moves_test {

class MoveSlots final : public InventorySlotTable {
 public:
  int32_t FindSlot(const char* name) const override { return std::string(name != nullptr ? name : "") == "Back" ? 1 : -1; }
};
constexpr int32_t kBack = 1;

constexpr const char* kConfig = R"(
class CfgVehicles {
  class Survivor { scope = 2; simulation = "scripted"; model = ""; attachments[] = {"Back"}; };
  class Backpack { scope = 2; simulation = "scripted"; model = ""; inventorySlot = "Back"; itemSize[] = {3, 3};
    itemsCargoSize[] = {2, 2}; };
  class Crate { scope = 2; simulation = "scripted"; model = ""; itemsCargoSize[] = {4, 4}; };
  class Hammer { scope = 2; simulation = "scripted"; model = ""; itemSize[] = {1, 2}; };
};)";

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
    changes.push_back({-1, source, destination});
  }
  void SendCommand(int32_t type, const InventoryLocation& source, const InventoryLocation& destination,
                   const InventoryLocation&, const InventoryLocation&) override {
    commands.push_back({type, source, destination});
  }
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
    ++left;
    Person::OnInventoryLeft(item);
  }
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
    EXPECT_TRUE(person_->AddAttachment(*backpack_));
    crate_ = Make("Crate");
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
    InstallInventorySyncDeferrals(nullptr);
    InstallPersonHandsInventory(nullptr);
    InstallInventorySlots(nullptr);
  }
  EntityAIType* Type(const char* className) {
    const ParamEntryPtr entry = config_.FindEntry("CfgVehicles")->FindEntry(className);
    types_.emplace_back(new EntityAIType(entry));
    types_.back()->Load(entry, nullptr);
    return types_.back().Get();
  }
  Ref<EntityAI> Make(const char* className) { return Ref<EntityAI>(new EntityAI(nullptr, Type(className), CreationRecord{})); }
  // An item the hands take.
  Ref<EntityAI> MakeItem(const char* className) { return Ref<EntityAI>(new InventoryItem(Type(className))); }
  static void OnGround(EntityAI& item, const Vector3& at = Vector3(0.0f, 0.0f, 0.0f)) {
    Matrix4 transform = kIdentityMatrix4;
    transform.position = at;
    InventoryLocation ground;
    ground.SetGround(&item, transform);
    ASSERT_TRUE(LocationAddEntity(ground));
  }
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

TEST_F(InventoryMovesTest, AMoveTellsTheServerFirstThenSendsItsCommand) {
  const InventoryLocation source = hammer_->CurrentLocation();
  const InventoryLocation destination = Cargo(*crate_, *hammer_, 1, 2);
  ASSERT_TRUE(InventoryLocationMove(source, destination, true));
  EXPECT_TRUE(crate_->HasEntityInCargoEx(hammer_.Get(), 1, 2));
  EXPECT_TRUE(hammer_->CurrentLocation() == destination);
  ASSERT_EQ(network_.changes.size(), 1u);
  EXPECT_TRUE(network_.changes[0].source == source);
  EXPECT_TRUE(network_.changes[0].destination == destination);
  ASSERT_EQ(network_.commands.size(), 1u);
  EXPECT_EQ(network_.commands[0].type, kInventoryCommandMove);

  // Without the source check the clients get a sync command.
  ASSERT_TRUE(InventoryLocationMove(hammer_->CurrentLocation(), Cargo(*backpack_, *hammer_, 0, 0), false));
  ASSERT_EQ(network_.commands.size(), 2u);
  EXPECT_EQ(network_.commands[1].type, kInventoryCommandSync);
}

TEST_F(InventoryMovesTest, ARefusedOrStaleMoveChangesNothingAndSendsNothing) {
  const InventoryLocation ground = hammer_->CurrentLocation();
  struct Case {
    const char* what;
    InventoryLocation source;
    InventoryLocation destination;
  };
  InventoryLocation elsewhere = Cargo(*backpack_, *hammer_, 0, 0);
  const Case cases[] = {
      // The crate's cargo is 4 x 4: a cell outside it refuses the hammer.
      {"outside the grid", ground, Cargo(*crate_, *hammer_, 7, 7)},
      // The request saw the hammer somewhere it is not (moved meanwhile).
      {"stale source", elsewhere, Cargo(*crate_, *hammer_, 0, 0)},
      {"crew position", ground, [&] {
         InventoryLocation crew = ground;
         crew.type = InventoryPlace::kVehicle;
         crew.parent = crate_.Get();
         return crew;
       }()},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(InventoryLocationMove(c.source, c.destination, true)) << c.what;
    EXPECT_TRUE(hammer_->CurrentLocation() == ground) << c.what;
  }
  crate_->LockInventory(EntityAI::kKeyLock);
  EXPECT_FALSE(InventoryLocationMove(ground, Cargo(*crate_, *hammer_, 0, 0), true)) << "locked";
  EXPECT_TRUE(hammer_->CurrentLocation() == ground);
  EXPECT_TRUE(network_.changes.empty());
  EXPECT_TRUE(network_.commands.empty());
}

TEST_F(InventoryMovesTest, AReplayedMoveFindsTheItemGoneAndNeverDuplicatesIt) {
  const InventoryLocation ground = hammer_->CurrentLocation();
  ASSERT_TRUE(InventoryLocationMove(ground, Cargo(*crate_, *hammer_, 0, 0), true));
  // The same request again, and a second one racing for the item from where
  // both saw it: neither finds it there.
  EXPECT_FALSE(InventoryLocationMove(ground, Cargo(*crate_, *hammer_, 0, 0), true));
  EXPECT_FALSE(InventoryLocationMove(ground, Cargo(*backpack_, *hammer_, 0, 0), true));
  EXPECT_TRUE(crate_->HasEntityInCargoEx(hammer_.Get(), 0, 0));
  EXPECT_FALSE(backpack_->HasEntityInCargo(hammer_.Get()));
  EXPECT_EQ(network_.commands.size(), 1u);
}

TEST_F(InventoryMovesTest, CommandsAreSentOnlyByTheServerForValidLocations) {
  network_.server = false;
  ASSERT_TRUE(InventoryLocationMove(hammer_->CurrentLocation(), Cargo(*crate_, *hammer_, 0, 0), true));
  EXPECT_TRUE(network_.commands.empty());
  network_.server = true;
  SendInventoryCommandMove(InventoryLocation{}, hammer_->CurrentLocation());
  EXPECT_TRUE(network_.commands.empty());
}

TEST_F(InventoryMovesTest, AReceivedPlaceIsAppliedAtOnceUnlessItIsWhereTheItemIs) {
  const InventoryLocation ground = hammer_->CurrentLocation();
  const InventoryLocation inCrate = Cargo(*crate_, *hammer_, 2, 0);
  EXPECT_TRUE(SyncInventoryLocation(*hammer_, ground, ground, true));
  EXPECT_TRUE(hammer_->CurrentLocation() == ground);
  ASSERT_TRUE(SyncInventoryLocation(*hammer_, hammer_->CurrentLocation(), inCrate, true));
  EXPECT_TRUE(crate_->HasEntityInCargoEx(hammer_.Get(), 2, 0));
  EXPECT_TRUE(hammer_->CurrentLocation() == inCrate);
  EXPECT_EQ(hammer_->HierParent(), crate_.Get());
  // A received sync never sends a command of its own.
  EXPECT_TRUE(network_.commands.empty());

  // An unknown destination is no error: the item leaves its place for none.
  ASSERT_TRUE(SyncInventoryLocation(*hammer_, hammer_->CurrentLocation(), InventoryLocation{}, true));
  EXPECT_FALSE(crate_->HasEntityInCargo(hammer_.Get()));
  EXPECT_EQ(hammer_->CurrentLocation().type, InventoryPlace::kUnknown);
}

TEST_F(InventoryMovesTest, AnInvalidReceivedDestinationIsReportedAndRefused) {
  const InventoryLocation ground = hammer_->CurrentLocation();
  InventoryLocation broken = Cargo(*crate_, *hammer_, 0, 0);
  broken.parent = nullptr;
  for (const InventoryLocation& current : {ground, broken}) {
    EXPECT_FALSE(SyncInventoryLocation(*hammer_, current, broken, true));
  }
  EXPECT_TRUE(hammer_->CurrentLocation() == ground);
  EXPECT_EQ(LoggedCount("IL-NetSync: invalid dest ILT=3 for item="), 2);
  EXPECT_TRUE(Logged("parent=null slot=-1 row=0 col=0"));
}

class HandsAndMagazines final : public IInventorySyncDeferrals {
 public:
  bool DeferHandsChange(EntityAI&, const InventoryLocation&, const InventoryLocation&) override {
    ++handsAsked;
    return handsTakes;
  }
  MagazineStep DeferMagazine(EntityAI&, const InventoryLocation&, const InventoryLocation&) override {
    ++magazineAsked;
    return magazine;
  }
  void Rearm(EntityAI& weapon) override { rearmed = &weapon; }
  bool handsTakes = false;
  MagazineStep magazine = MagazineStep::kNotHandled;
  int handsAsked = 0;
  int magazineAsked = 0;
  EntityAI* rearmed = nullptr;
};

TEST_F(InventoryMovesTest, AWaitingHandsOrMagazineChangeTakesOverTheApply) {
  HandsAndMagazines deferrals;
  InstallInventorySyncDeferrals(&deferrals);
  ASSERT_TRUE(InventoryLocationMove(hammer_->CurrentLocation(), Hands(*person_, *hammer_), true));
  const InventoryLocation inHands = hammer_->CurrentLocation();
  InventoryLocation slot;
  slot.SetAttachment(backpack_.Get(), hammer_.Get(), kBack);
  struct Case {
    const char* what;
    bool handsTakes;
    IInventorySyncDeferrals::MagazineStep magazine;
    bool applied;
    bool answer;
  };
  using Step = IInventorySyncDeferrals::MagazineStep;
  // Out of the hands into a slot: both steps are asked; either one taking
  // the change leaves it waiting.
  const Case cases[] = {
      {"hands wait", true, Step::kNotHandled, false, true},
      {"muzzle waits", false, Step::kHandled, false, true},
      {"refused", false, Step::kRefused, false, false},
  };
  for (const Case& c : cases) {
    deferrals.handsTakes = c.handsTakes;
    deferrals.magazine = c.magazine;
    deferrals.handsAsked = deferrals.magazineAsked = 0;
    EXPECT_EQ(SyncInventoryLocation(*hammer_, inHands, slot, true), c.answer) << c.what;
    EXPECT_EQ(deferrals.handsAsked, 1) << c.what;
    EXPECT_EQ(deferrals.magazineAsked, 1) << c.what;
    EXPECT_TRUE(person_->HasEntityInHands(hammer_.Get())) << c.what;
  }
  // Without deferrals allowed (a forced command) nothing is asked.
  deferrals.handsTakes = true;
  deferrals.handsAsked = 0;
  ASSERT_TRUE(SyncInventoryLocation(*hammer_, inHands, Cargo(*crate_, *hammer_, 0, 0), false));
  EXPECT_EQ(deferrals.handsAsked, 0);
  EXPECT_FALSE(person_->HasEntityInHands(hammer_.Get()));
  EXPECT_TRUE(crate_->HasEntityInCargo(hammer_.Get()));
}

TEST_F(InventoryMovesTest, TakingAsOwnedTriesTheHandsOnlyAfterEveryOtherPlace) {
  ASSERT_TRUE(TakeEntityAsOwned(*person_, *hammer_));
  EXPECT_TRUE(backpack_->HasEntityInCargo(hammer_.Get()));
  EXPECT_FALSE(person_->HasEntityInHands(hammer_.Get()));

  // With the backpack locked, the hands are what is left.
  const Ref<EntityAI> second = MakeItem("Hammer");
  OnGround(*second);
  backpack_->LockInventory(EntityAI::kKeyLock);
  ASSERT_TRUE(TakeEntityAsOwned(*person_, *second));
  EXPECT_TRUE(person_->HasEntityInHands(second.Get()));
}

TEST_F(InventoryMovesTest, TakesIntoACellAndTheHandsMoveFromWhereTheItemIs) {
  ASSERT_TRUE(TakeEntityToCargoEx(*crate_, *hammer_, 2, 3));
  EXPECT_TRUE(crate_->HasEntityInCargoEx(hammer_.Get(), 2, 3));
  ASSERT_TRUE(TakeEntityToHands(*person_, *hammer_));
  EXPECT_TRUE(person_->HasEntityInHands(hammer_.Get()));
  EXPECT_FALSE(crate_->HasEntityInCargo(hammer_.Get()));
  EXPECT_EQ(network_.commands.size(), 2u);
}

TEST_F(InventoryMovesTest, OnlyAChangeOfOwnerIsToldAndTheLeavingItemLeavesTheQuickBar) {
  const int enteredBefore = person_->entered;
  ASSERT_TRUE(TakeEntityToCargoEx(*backpack_, *hammer_, 0, 0));
  EXPECT_EQ(person_->entered - enteredBefore, 1);
  person_->ResizeQuickBar(2);
  person_->SetEntityInQuickBar(1, hammer_.Get());
  // Within the person's own tree: from the backpack into the hands.
  ASSERT_TRUE(TakeEntityToHands(*person_, *hammer_));
  EXPECT_EQ(person_->entered - enteredBefore, 1);
  EXPECT_EQ(person_->left, 0);
  EXPECT_EQ(person_->GetEntityInQuickBar(1), hammer_.Get());
  ASSERT_TRUE(TakeEntityToCargoEx(*crate_, *hammer_, 0, 0));
  EXPECT_EQ(person_->left, 1);
  EXPECT_EQ(person_->GetEntityInQuickBar(1), nullptr);
}

TEST_F(InventoryMovesTest, RemovingAnOwnedEntityIgnoresTheParentsLock) {
  ASSERT_TRUE(TakeEntityToCargoEx(*crate_, *hammer_, 0, 0));
  crate_->LockInventory(EntityAI::kKeyLock);
  EXPECT_FALSE(LocationCanRemoveEntity(hammer_->CurrentLocation()));
  EXPECT_TRUE(RemoveOwnedEntity(*hammer_));
  EXPECT_FALSE(crate_->HasEntityInCargo(hammer_.Get()));
}

}  // namespace inventory_moves_test
