// The person's hand rules over a small inventory answer: which entities may
// go into the hands, which may leave them, and the order in which a
// transfer tells the inventory and raises the person's events.

#include "entities/person_hands.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entities/entity_type_classes.h"
#include "entities/person.h"
#include "tests/entities/entity_support.h"
#include "tests/entities/person_fixtures.h"

namespace person_hands_test {
namespace {

// Each question about an entity is answered from a set of addresses, so with empty sets every
// entity is an item, may move and passes both conditions, but has no place. Entering and leaving
// change nothing here and just append to steps. RecordingPerson is given the same vector, which
// puts inventory calls and person events into one sequence.
class FakeHands final : public PersonHandsInventory {
 public:
  bool IsInventoryItem(const EntityAI& entity) const override { return !notItems.count(&entity); }
  bool MayMove(const EntityAI& entity) const override { return !fixed.count(&entity); }
  bool ConditionsAllowIntoHands(Person&, EntityAI& entity) const override { return !refusedIn.count(&entity); }
  bool ConditionsAllowOutOfHands(Person&, EntityAI& entity) const override { return !refusedOut.count(&entity); }
  bool HoldsBlockingCode(const EntityAI&, int32_t code) const override { return code == blockedCode; }
  // One set answers this and LiesIn, so a test gives an item both a valid place and a place in the
  // person, or neither.
  bool HasValidNetLocation(const EntityAI& entity) const override { return located.count(&entity); }
  bool LiesIn(const EntityAI& entity, const Person&) const override { return located.count(&entity); }
  void EnterHands(EntityAI& entity, Person&) override { steps.push_back("enter " + Name(entity)); }
  void LeaveHands(EntityAI& entity, Person&) override { steps.push_back("leave " + Name(entity)); }

  // Whatever is not the first entity reads as "second", so the steps can tell two entities apart
  // and no more.
  std::string Name(const EntityAI& entity) const { return &entity == first ? "first" : "second"; }

  std::set<const EntityAI*> notItems, fixed, refusedIn, refusedOut, located;
  int32_t blockedCode = -1;
  const EntityAI* first = nullptr;
  std::vector<std::string> steps;
};

using entities_test::RecordingPerson;

class PersonHandsTest : public entities_test::EntityTest {
 protected:
  PersonHandsTest()
      : type_(new EntityAIType(ParamEntryPtr())),
        person_(new RecordingPerson(type_.Get(), hands_.steps)),
        first_(new EntityAI(nullptr, type_.Get(), CreationRecord{})),
        second_(new EntityAI(nullptr, type_.Get(), CreationRecord{})) {
    // Set here because first_ is built after hands_. Without it every step would be logged as
    // "second".
    hands_.first = first_.Get();
    InstallPersonHandsInventory(&hands_);
  }
  // The installed pointer refers to a member of this fixture, so it has to be taken back before
  // the fixture goes and the next test starts.
  ~PersonHandsTest() override { InstallPersonHandsInventory(nullptr); }

  // Declared before person_ because the person's constructor is handed hands_.steps. Members are
  // built in declaration order and destroyed in reverse.
  FakeHands hands_;
  Ref<EntityAIType> type_;
  Ref<RecordingPerson> person_;
  Ref<EntityAI> first_;
  Ref<EntityAI> second_;
};

TEST_F(PersonHandsTest, WhatMayGoIntoTheHands) {
  // Holding puts the second entity into the hands. Taking goes one step further: the entity has
  // left the hands but still counts as the one being taken to them.
  enum class Hands { Empty, Holding, Taking };
  struct Case {
    const char* what;
    Hands hands;
    bool lockSecond;
    bool lockFirst;
    int32_t blockedCode;
    bool answer;  // for the first entity
  };
  const Case cases[] = {
      {"empty hands", Hands::Empty, false, false, -1, true},
      {"another item locked in the hands", Hands::Empty, true, false, -1, false},
      {"the locked item itself", Hands::Empty, false, true, -1, true},
      {"the hands blocked", Hands::Empty, false, false, PersonHandsInventory::kHandsBlocked, false},
      {"another blocking code", Hands::Empty, false, false, 3, true},
      {"an item held and being taken", Hands::Holding, false, false, -1, false},
      {"an item on its way with a place", Hands::Taking, false, false, -1, false},
  };
  for (const Case& c : cases) {
    // A new person for each row keeps locks and held items from carrying over. The inventory is
    // shared by all rows, so its code and places are reset by hand.
    const Ref<RecordingPerson> person(new RecordingPerson(type_.Get(), hands_.steps));
    hands_.blockedCode = c.blockedCode;
    hands_.located.clear();
    if (c.lockSecond) person->LockInHands(second_.Get());
    if (c.lockFirst) person->LockInHands(first_.Get());
    if (c.hands != Hands::Empty) person->SetItemInHands(second_.Get());
    if (c.hands == Hands::Taking) {
      // The item leaves the hands while its place is still its own.
      hands_.located.insert(second_.Get());
      // The place has to be in the set before this call, because it is here that the person
      // decides whether to keep the item as taken. The two assertions prove that the hands are
      // empty, so the refusal below comes from the item on its way.
      person->OnEntityLeftHands(second_.Get());
      ASSERT_EQ(person->GetEntityInHands(), nullptr);
      ASSERT_EQ(person->GetEntityTakenToHands(), second_.Get());
    }
    EXPECT_EQ(person->CanAddEntityInHands(first_.Get()), c.answer) << c.what;
  }
  hands_.blockedCode = -1;
  struct Refusal {
    const char* what;
    std::set<const EntityAI*>* list;
  };
  // Each refusal puts the first entity into one set and clears it again, so a false answer has
  // exactly one cause. person_ has nothing in its hands and no lock at this point.
  for (const Refusal r : {Refusal{"no inventory item", &hands_.notItems}, Refusal{"fixed in place", &hands_.fixed},
                          Refusal{"a condition refuses", &hands_.refusedIn}}) {
    r.list->insert(first_.Get());
    EXPECT_FALSE(person_->CanAddEntityInHands(first_.Get())) << r.what;
    r.list->clear();
  }
  EXPECT_FALSE(person_->CanAddEntityInHands(nullptr));
  // Without the inventory layer nothing is an inventory item.
  InstallPersonHandsInventory(nullptr);
  EXPECT_FALSE(person_->CanAddEntityInHands(first_.Get()));
}

TEST_F(PersonHandsTest, WhatMayLeaveTheHands) {
  person_->SetItemInHands(first_.Get());
  EXPECT_TRUE(person_->CanRemoveEntityInHands());
  EXPECT_FALSE(person_->CanRemoveItemFromHands(second_.Get())) << "not in the hands";
  hands_.refusedOut.insert(first_.Get());
  EXPECT_FALSE(person_->CanRemoveEntityInHands()) << "a condition refuses";
  hands_.refusedOut.clear();
  // Any lock holds the hands still, even for the locked item.
  person_->LockInHands(first_.Get());
  EXPECT_FALSE(person_->CanRemoveEntityInHands());
  // Unlocked before the blocking code is set, otherwise the lock would already explain the next
  // refusal.
  person_->UnlockInHands(first_.Get());
  hands_.blockedCode = PersonHandsInventory::kHandsBlocked;
  EXPECT_FALSE(person_->CanRemoveEntityInHands());
}

TEST_F(PersonHandsTest, ATransferTellsTheInventoryAndRaisesTheEventsInOrder) {
  ASSERT_TRUE(person_->AddEntityInHands(first_.Get()));
  EXPECT_EQ(hands_.steps, (std::vector<std::string>{"event 38", "enter first"}));
  EXPECT_TRUE(person_->HasEntityInHands(first_.Get()));

  // A second item swaps the first out.
  hands_.steps.clear();
  // The swap finishes the way out before the way in begins. Event 39 follows the inventory's
  // leave, while event 38 comes ahead of its enter, so the two directions are not mirror images.
  ASSERT_TRUE(person_->AddEntityInHands(second_.Get()));
  EXPECT_EQ(hands_.steps, (std::vector<std::string>{"leave first", "event 39", "event 38", "enter second"}));
  EXPECT_EQ(person_->GetEntityInHands(), second_.Get());
  // Each hands event names the item that moved.
  EXPECT_EQ(person_->eventObjects,
            (std::vector<const Object*>{first_.Get(), first_.Get(), second_.Get()}));

  // One that may not leave stays, and nothing is told.
  hands_.steps.clear();
  // Whether the held item may leave is asked before the first step. Asked later, a refusal could
  // leave an event raised for a transfer that never happened.
  hands_.refusedOut.insert(second_.Get());
  EXPECT_FALSE(person_->AddEntityInHands(first_.Get()));
  EXPECT_TRUE(hands_.steps.empty());
  EXPECT_EQ(person_->GetEntityInHands(), second_.Get());

  // The second entity is still in refusedOut, yet it leaves: ClearHands does not ask the condition
  // that stopped AddEntityInHands.
  person_->ClearHands();
  EXPECT_EQ(hands_.steps, (std::vector<std::string>{"leave second", "event 39"}));
  EXPECT_EQ(person_->GetEntityInHands(), nullptr);
  hands_.steps.clear();
  person_->ClearHands();
  EXPECT_TRUE(hands_.steps.empty()) << "empty hands have nothing to give up";
}

TEST_F(PersonHandsTest, TheItemOnItsWayStaysOnlyWhileItsPlaceIsInThePerson) {
  struct Case {
    const char* what;
    bool located;
  };
  for (const Case c : {Case{"in the person with a valid place", true}, Case{"elsewhere", false}}) {
    const Ref<RecordingPerson> person(new RecordingPerson(type_.Get(), hands_.steps));
    person->SetItemInHands(first_.Get());
    hands_.located.clear();
    // Both rows differ in this one entry. With it the item moves from held to taken when it leaves
    // the hands, without it the person forgets the item.
    if (c.located) hands_.located.insert(first_.Get());
    person->OnEntityLeftHands(first_.Get());
    EXPECT_EQ(person->GetEntityInHands(), nullptr) << c.what;
    EXPECT_EQ(person->GetEntityTakenToHands(), c.located ? first_.Get() : nullptr) << c.what;
  }
}

}  // namespace
}  // namespace person_hands_test
