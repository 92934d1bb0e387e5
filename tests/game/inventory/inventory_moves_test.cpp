// The authoritative move and the application of received locations: the
// network told before and after, nothing changed or sent when an end
// refuses or the item is no longer where the move saw it, received places
// applied at once or left to a waiting hands or magazine change, and the
// server's takes.

#include "game/inventory/inventory_moves.h"

#include <gtest/gtest.h>

#include "entities/weapons_state.h"
#include "tests/game/inventory/inventory_move_fixture.h"

namespace inventory_moves_test {

using inventory_move_fixture::InventoryMovesTest;
using inventory_move_fixture::kBack;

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

// Between two cargos the source entry's reference is handed to the new
// entry: each move, to another cargo, back, or onto its own cell, leaves
// the item held exactly as often as before.
TEST_F(InventoryMovesTest, AnItemMovedBetweenCargosIsHeldAsOftenAsBefore) {
  ASSERT_TRUE(
      InventoryLocationMove(hammer_->CurrentLocation(), Cargo(*crate_, *hammer_, 1, 2), true));
  const int32_t held = hammer_->RefCounter();
  const InventoryLocation steps[] = {Cargo(*backpack_, *hammer_, 0, 0),
                                     Cargo(*crate_, *hammer_, 1, 2), Cargo(*crate_, *hammer_, 1, 2),
                                     Cargo(*crate_, *hammer_, 2, 3)};
  for (const InventoryLocation& to : steps) {
    ASSERT_TRUE(InventoryLocationMove(hammer_->CurrentLocation(), to, true))
        << to.row << "," << to.col;
    EXPECT_TRUE(hammer_->CurrentLocation() == to);
    EXPECT_TRUE(to.parent->HasEntityInCargoEx(hammer_.Get(), to.row, to.col));
    EXPECT_EQ(hammer_->RefCounter(), held) << to.row << "," << to.col;
  }
  EXPECT_FALSE(backpack_->HasEntityInCargo(hammer_.Get()));
}

// A move to where the item already is goes through both ends again: the
// item comes back to the same place, once, and the move is announced.
TEST_F(InventoryMovesTest, AMoveToThePlaceTheItemHasPutsItBackOnce) {
  ASSERT_TRUE(TakeEntityToHands(*person_, *hammer_));
  const InventoryLocation inHands = hammer_->CurrentLocation();
  const size_t commands = network_.commands.size();
  EXPECT_TRUE(InventoryLocationMove(inHands, inHands, true));
  EXPECT_EQ(person_->GetEntityInHands(), hammer_.Get());
  EXPECT_TRUE(hammer_->CurrentLocation() == inHands);
  EXPECT_EQ(hammer_->HierParent(), person_.Get());
  EXPECT_EQ(network_.commands.size(), commands + 1);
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

TEST_F(InventoryMovesTest, TheHeldItemGoesBackToItsPlaceOrToTheGroundAndIsNeverLost) {
  ASSERT_TRUE(TakeEntityToCargoEx(*backpack_, *hammer_, 0, 0));
  ASSERT_TRUE(TakeEntityToHands(*person_, *hammer_));
  ASSERT_TRUE(person_->ReturnItemInHandsToInventory());
  EXPECT_FALSE(person_->HasEntityInHands(hammer_.Get()));
  EXPECT_TRUE(backpack_->HasEntityInCargo(hammer_.Get()));
  EXPECT_EQ(hammer_->CurrentLocation().type, InventoryPlace::kCargo);

  // With the backpack locked no place of the person takes it: it goes to
  // the ground beside the person.
  ASSERT_TRUE(TakeEntityToHands(*person_, *hammer_));
  backpack_->LockInventory(EntityAI::kKeyLock);
  ASSERT_TRUE(person_->ReturnItemInHandsToInventory());
  EXPECT_FALSE(person_->HasEntityInHands(hammer_.Get()));
  EXPECT_FALSE(backpack_->HasEntityInCargo(hammer_.Get()));
  EXPECT_EQ(hammer_->CurrentLocation().type, InventoryPlace::kGround);
  EXPECT_EQ(hammer_->HierParent(), nullptr);
}

TEST_F(InventoryMovesTest, RemovingAnOwnedEntityIgnoresTheParentsLock) {
  ASSERT_TRUE(TakeEntityToCargoEx(*crate_, *hammer_, 0, 0));
  crate_->LockInventory(EntityAI::kKeyLock);
  EXPECT_FALSE(LocationCanRemoveEntity(hammer_->CurrentLocation()));
  EXPECT_TRUE(RemoveOwnedEntity(*hammer_));
  EXPECT_FALSE(crate_->HasEntityInCargo(hammer_.Get()));
}

// A weapon made current (a script's selection, say) that the person
// carries in its backpack moves into the empty hands: it leaves the cargo,
// so that it never lies in both, and the clients get the move.
TEST_F(InventoryMovesTest, AModeMadeCurrentTakesItsCarriedWeaponOutOfTheBackpackIntoTheHands) {
  ASSERT_TRUE(person_->AddWeapon(*hammer_));
  const InventoryLocation carried = hammer_->CurrentLocation();
  ASSERT_EQ(carried.type, InventoryPlace::kCargo);
  ASSERT_EQ(carried.parent.Get(), backpack_.Get());
  network_.commands.clear();
  person_->SetCurrentWeapon(WeaponModePtr(hammer_.Get(), -1, -1));
  EXPECT_EQ(person_->GetEntityInHands(), hammer_.Get());
  EXPECT_EQ(hammer_->CurrentLocation().type, InventoryPlace::kHands);
  EXPECT_EQ(hammer_->HierParent(), person_.Get());
  EXPECT_FALSE(backpack_->HasEntityInCargo(hammer_.Get())) << "the weapon lies in the hands only";
  ASSERT_EQ(network_.commands.size(), 1u);
  EXPECT_EQ(network_.commands[0].type, kInventoryCommandMove);
  EXPECT_TRUE(network_.commands[0].source == carried);
  EXPECT_EQ(network_.commands[0].destination.type, InventoryPlace::kHands);

  // Made current again, it stays where it is and nothing more is sent.
  person_->SetCurrentWeapon(WeaponModePtr(hammer_.Get(), -1, -1));
  EXPECT_EQ(network_.commands.size(), 1u);
}

}  // namespace inventory_moves_test
