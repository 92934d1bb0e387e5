// A person's hands as the natives reach them: the person's rules over this
// layer's answers (only inventory items, the scripts' conditions).

#include "bindings/scripting/person_hands.h"

#include <gtest/gtest.h>

#include "entities/entity_type_classes.h"
#include "entities/person.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/person_inventory.h"

namespace game::person_hands_test {
namespace {

// A real person, items and inventory are put behind PersonHands, and its answers are checked while
// the test changes the person's hands directly. The inventory is installed globally for the
// lifetime of the fixture, so the hands object needs no reference to it. Locks and held items are
// set on the person, and the same hands object is asked before and after each change.
class PersonHandsTest : public ::testing::Test {
 protected:
  // The body runs after the members are constructed, so inventory_ is complete when its address is
  // installed; the destructor withdraws it before the member dies.
  PersonHandsTest() { InstallPersonHandsInventory(&inventory_); }
  ~PersonHandsTest() override { InstallPersonHandsInventory(nullptr); }

  Ref<EntityAI> NewItem() {
    Ref<EntityAI> made(new InventoryItem(type_.Get()));
    return made;
  }

  // Must stay ahead of person_, whose initializer already uses this type.
  Ref<EntityAIType> type_{new EntityAIType(ParamEntryPtr())};
  Ref<Person> person_{new Person(nullptr, type_.Get(), CreationRecord{})};
  PersonInventory inventory_;
  PersonHands hands_;
};

TEST_F(PersonHandsTest, OnlyAnInventoryItemGoesIntoFreeUnlockedHands) {
  const Ref<EntityAI> item = NewItem();
  const Ref<EntityAI> other = NewItem();
  const Ref<EntityAI> crate(new EntityAI(nullptr, type_.Get(), CreationRecord{}));
  EXPECT_FALSE(hands_.CanAddEntityInHands(*person_, nullptr));
  EXPECT_FALSE(hands_.CanAddEntityInHands(*person_, crate.Get())) << "not an inventory item";
  EXPECT_TRUE(hands_.CanAddEntityInHands(*person_, item.Get()));

  // Locking reserves the hands for one item without placing it there, so the same item is still
  // accepted while another is refused.
  ASSERT_TRUE(person_->LockInHands(item.Get()));
  EXPECT_TRUE(hands_.CanAddEntityInHands(*person_, item.Get())) << "the locked item itself";
  EXPECT_FALSE(hands_.CanAddEntityInHands(*person_, other.Get()));
  ASSERT_TRUE(person_->UnlockInHands(item.Get()));

  person_->SetItemInHands(item.Get());
  EXPECT_FALSE(hands_.CanAddEntityInHands(*person_, other.Get())) << "the hands hold one";
  person_->SetItemInHands(nullptr);
}

TEST_F(PersonHandsTest, TheItemHeldComesOutUnlessTheHandsAreLocked) {
  const Ref<EntityAI> item = NewItem();
  EXPECT_FALSE(hands_.CanRemoveEntityInHands(*person_, item.Get(), false)) << "empty hands";
  person_->SetItemInHands(item.Get());
  EXPECT_TRUE(hands_.CanRemoveEntityInHands(*person_, item.Get(), false));
  ASSERT_TRUE(person_->LockInHands(item.Get()));
  // The last argument is true here, yet the lock still prevents the removal.
  EXPECT_FALSE(hands_.CanRemoveEntityInHands(*person_, item.Get(), true));
  ASSERT_TRUE(person_->UnlockInHands(item.Get()));

  const Ref<EntityAI> other = NewItem();
  hands_.RemoveEntityInHands(*person_, other.Get());
  EXPECT_EQ(person_->GetEntityInHands(), item.Get()) << "another item leaves the hands alone";
  hands_.RemoveEntityInHands(*person_, item.Get());
  EXPECT_EQ(person_->GetEntityInHands(), nullptr);
  // Removal has to clear both records, the item in the hands and the one being taken to them.
  EXPECT_EQ(person_->GetEntityTakenToHands(), nullptr);
}

}  // namespace
}  // namespace game::person_hands_test
