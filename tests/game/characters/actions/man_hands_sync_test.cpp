// A received change of a character's hands waits for the animated change.

#include <gtest/gtest.h>

#include "entities/inventory_location.h"
#include "game/characters/actions/man_hands_sync.h"
#include "game/inventory/inventory_moves.h"
#include "tests/game/characters/actions/man_switch_fixture.h"

namespace man_switch_test {
namespace {

class ManHandsSyncTest : public ManSwitchTest {
 protected:
  // A client: the server's own changes never wait.
  ManHandsSyncTest() {
    // From here on a received location change is first offered to the deferrals, which may take it
    // over.
    InstallInventorySyncDeferrals(&deferrals_);
    server_.server = false;
  }
  ~ManHandsSyncTest() override {
    InstallInventorySyncDeferrals(nullptr);
    // The items are members of this class and go before the base fixture's character, so the hands
    // must release them here.
    man_->SetItemInHands(nullptr);
  }
  // Only describes a place; neither the character nor the item changes.
  InventoryLocation Hands(EntityAI& item) {
    InventoryLocation hands;
    hands.SetHands(man_.Get(), &item);
    return hands;
  }
  InventoryLocation Ground(EntityAI& item) {
    InventoryLocation ground;
    ground.SetGround(&item, kIdentityMatrix4);
    return ground;
  }
  ActionContextTakeInHands* QueuedTake() const {
    const auto& path = man_->movesLayer.GetPath();
    // Null stands both for an empty path and for a last request that carries another kind of
    // context.
    return path.Size() > 0 ? dynamic_cast<ActionContextTakeInHands*>(path[path.Size() - 1].context.Get()) : nullptr;
  }

  CharacterSyncDeferrals deferrals_;
  Ref<EntityAIType> itemType_{new EntityAIType(ParamEntryPtr())};
  Ref<EntityAI> hammer_{new EntityAI(nullptr, itemType_.Get(), CreationRecord{})};
  Ref<EntityAI> beans_{new EntityAI(nullptr, itemType_.Get(), CreationRecord{})};
};

// The network location moves to the hands at once while the actual hands lag behind: the hammer is
// still held and the beans are only pending until the disarm has played.
TEST_F(ManHandsSyncTest, AnItemReceivedIntoTheHandsComesThroughDisarm) {
  man_->SetItemInHands(hammer_.Get());
  ASSERT_TRUE(SyncInventoryLocation(*beans_, Ground(*beans_), Hands(*beans_), true));
  EXPECT_EQ(man_->GetEntityInHands(), hammer_.Get()) << "nothing changes at once";
  EXPECT_EQ(man_->GetEntityTakenToHands(), beans_.Get());
  EXPECT_EQ(beans_->NetworkLocation().type, InventoryPlace::kHands);
  EXPECT_EQ(Queued(), Id("DisarmMove"));
  ASSERT_NE(QueuedTake(), nullptr);
  EXPECT_EQ(QueuedTake()->item.Get(), beans_.Get());
}

// With no item to follow, the same put-away context is queued with a null item and nothing becomes
// pending.
TEST_F(ManHandsSyncTest, AnItemReceivedOutOfTheHandsIsPutAway) {
  man_->SetItemInHands(hammer_.Get());
  ASSERT_TRUE(SyncInventoryLocation(*hammer_, Hands(*hammer_), Ground(*hammer_), true));
  EXPECT_EQ(man_->GetEntityTakenToHands(), nullptr);
  EXPECT_EQ(hammer_->NetworkLocation().type, InventoryPlace::kGround);
  ASSERT_NE(QueuedTake(), nullptr);
  EXPECT_TRUE(QueuedTake()->putAway);
  EXPECT_EQ(QueuedTake()->item.Get(), nullptr);
}

// False hands the change back to the caller. Each step breaks one condition and then restores it,
// so the next refusal has a single cause.
TEST_F(ManHandsSyncTest, AChangeThatMayNotWaitIsNotTakenOver) {
  // Into empty hands: nothing to put away, it applies at once.
  EXPECT_FALSE(deferrals_.DeferHandsChange(*beans_, Ground(*beans_), Hands(*beans_)));
  man_->SetItemInHands(hammer_.Get());
  // Neither end of this move is the hands, so the held hammer does not matter.
  EXPECT_FALSE(deferrals_.DeferHandsChange(*beans_, Ground(*beans_), Ground(*beans_)));
  // On the server, or for a dead character, nothing waits.
  server_.server = true;
  EXPECT_FALSE(deferrals_.DeferHandsChange(*beans_, Ground(*beans_), Hands(*beans_)));
  server_.server = false;
  man_->SetDead(true);
  EXPECT_FALSE(deferrals_.DeferHandsChange(*beans_, Ground(*beans_), Hands(*beans_)));
  man_->SetDead(false);
  // The held item arriving again while a target is pending: applied as it is.
  man_->SetEntityTakenToHands(beans_.Get());
  EXPECT_FALSE(deferrals_.DeferHandsChange(*hammer_, Ground(*hammer_), Hands(*hammer_)));
  // A refusal must also leave no trace: none of the calls above queued a move.
  EXPECT_EQ(man_->movesLayer.GetPath().Size(), 0);
}

}  // namespace
}  // namespace man_switch_test
