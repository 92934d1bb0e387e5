// The server's own client carrying out the inventory requests the network
// server let through: each ends in the authoritative action or move, and a
// request of another kind goes on to the next executor.

#include "bindings/scripting/inventory_request_executor.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "entities/person_hands.h"
#include "network/manager/format_registry.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_transfer.h"
#include "tests/bindings/scripting/inventory_fixture.h"

namespace game::inventory_request_executor_test {
namespace {

// The record a body is sent as.
class RecordCapture final : public NetworkBodyRecordSend {
 public:
  NetworkComponent* Component() override { return nullptr; }
  // Keeps a counted reference to the record and its type, so that both outlive the send and can be
  // handed to the executor afterwards. The 0 is the result the fixture's Execute expects to get
  // back from SendNetworkBody.
  int32_t SendRecord(int32_t, NetworkMessage& record, int32_t type, uint32_t) override {
    captured = NetworkMessageRef(&record);
    capturedType = type;
    return 0;
  }
  NetworkMessageRef captured;
  int32_t capturedType = 0;
};

// Stands as the next executor behind the one under test. It answers true for whatever reaches it,
// so a true alone does not tell who carried a request out; the tests look at types as well, which
// stays empty as long as nothing was passed on.
class RecordingExecutor final : public IRequestExecutor {
 public:
  bool Execute(NetworkComponent*, int32_t, int32_t type, NetworkMessage&) override {
    types.push_back(type);
    return true;
  }
  std::vector<int32_t> types;
};

// The test's entities by the ids they were given, as the client's
// component would name them.
std::vector<EntityAI*>* known = nullptr;

// The resolver is installed as a plain function pointer and cannot carry the fixture with it,
// hence the file-wide list. The list is dereferenced unchecked, so this may run only while a
// fixture has known set. An id nobody was given answers null.
NetworkObject* FindKnown(NetworkComponent*, const NetworkId& id) {
  for (EntityAI* const entity : *known)
    if (entity->GetNetworkId() == id) return entity;
  return nullptr;
}

// An item a reference of that kind resolves to, as the weapon and magazine
// classes will be.
template <NetworkObjectKind ItemKind>
class KindOfItem final : public EntityAI {
 public:
  explicit KindOfItem(EntityAIType* type) : EntityAI(nullptr, type, CreationRecord{}) {}
  // Adds ItemKind to the kinds a plain entity answers to, so the same object still resolves where
  // a message asks for an ordinary entity.
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == ItemKind || EntityAI::IsKindOf(kind);
  }
};

// An item's way into the hands is kept when it leaves them, as for an item
// whose place lies in the person.
class KeepsTheWay final : public PersonHandsInventory {
 public:
  bool HasValidNetLocation(const EntityAI&) const override { return true; }
  bool LiesIn(const EntityAI&, const Person&) const override { return true; }
};

// Each test fills in a message body, sends it through Execute and then reads what the recording
// doubles of the base fixture saw. Entities have to pass through Name first, since the resolver
// installed here finds nothing else.
class InventoryRequests : public test::InventoryFixture {
 protected:
  InventoryRequests() {
    RegisterFormats();
    Name(*person_);
    Name(*backpack_);
    Name(*item_);
    known = &named_;
    InstallNetworkObjectResolver(&FindKnown);
  }
  // The former resolver goes back before known is cleared; the other way round FindKnown would
  // still be installed with a null list to walk.
  ~InventoryRequests() override {
    InstallNetworkObjectResolver(previousResolver_);
    known = nullptr;
  }
  // The second part of the id counts up from 100 with the size of the list: the person gets 100,
  // the backpack 101, the item 102 and the next entity named 103. The list holds plain pointers,
  // so an entity must live for as long as requests are still being resolved.
  void Name(EntityAI& entity) {
    entity.SetNetworkId(NetworkId{2, static_cast<int64_t>(100 + named_.size())});
    named_.push_back(&entity);
  }
  // The body as the server forwards it, carried out.
  bool Execute(NetworkSimpleObject& body) {
    // The executor is given the record that came out of the send, not the body, together with the
    // type the sender passed. Without a record the answer is false before the null reference could
    // be dereferenced.
    RecordCapture capture;
    EXPECT_EQ(SendNetworkBody(capture, 2, &body, 0), 0);
    if (capture.captured.IsNull()) return false;
    return executor_.Execute(nullptr, 2, capture.capturedType, *capture.captured);
  }

  std::vector<EntityAI*> named_;
  // Initialised before the constructor's body runs, so it holds the resolver that was in place
  // before FindKnown replaced it.
  const NetworkObjectResolver previousResolver_ = InstalledNetworkObjectResolver();

  // Declared ahead of executor_, which is built on it: members are initialised in the order of
  // declaration and destroyed in reverse, so the executor does not outlive the one it passes
  // requests to.
  RecordingExecutor others_;
  InventoryRequestExecutor executor_{others_};
};

TEST_F(InventoryRequests, TakingIntoTheHandsOwnedOrIntoACargoCellEndsInTheActions) {
  AskForTakeItemToHandsMessage toHands;
  toHands.person.Set(person_.Get());
  toHands.item.Set(item_.Get());
  ASSERT_TRUE(Execute(toHands));
  EXPECT_EQ(person_->GetEntityInHands(), item_.Get());

  AskForTakeItemToCargoExMessage toCell;
  toCell.target.Set(backpack_.Get());
  toCell.item.Set(item_.Get());
  toCell.row = 0;
  toCell.col = 1;
  ASSERT_TRUE(Execute(toCell));
  // The item came from the hands, where the first request had put it, so this step also shows a
  // move out of the hands: cell 0, 1 is filled and the hands are empty afterwards.
  EXPECT_TRUE(inventory_.HasEntityInCargoEx(*backpack_, item_.Get(), 0, 1));
  EXPECT_EQ(person_->GetEntityInHands(), nullptr);

  const Ref<EntityAI> second = NewEntity();
  // A new entity has no id the resolver knows; it must be named before a request can refer to it.
  Name(*second);
  AskForTakeItemAsOwnedMessage owned;
  owned.target.Set(person_.Get());
  owned.item.Set(second.Get());
  ASSERT_TRUE(Execute(owned));
  EXPECT_TRUE(inventory_.HasEntityInCargo(*backpack_, second.Get()))
      << "the first free place of the person's tree";
  EXPECT_TRUE(others_.types.empty());
}

TEST_F(InventoryRequests, AMoveGoesFromWhereTheItemIsToThePlaceTheMessageNames) {
  inventory_.Place(*item_, Cargo(backpack_.Get(), 0, 0));
  AskForMoveItemToMessage move;
  move.type = InventoryPlace::kCargo;
  move.parent.Set(backpack_.Get());
  move.item.Set(item_.Get());
  move.row = 0;
  move.col = 1;
  ASSERT_TRUE(Execute(move));
  ASSERT_EQ(inventory_.moves.size(), 1u);
  // Nothing set in the message tells where the item comes from, so the recorded source is the
  // place the executor looked up itself: cell 0, 0, where Place had put the item.
  EXPECT_TRUE(inventory_.moves[0].sourceMustMatch);
  InventoryLocation before = Cargo(backpack_.Get(), 0, 0);
  // Cargo() is not told which item it is for, so the item is filled in before the two places are
  // compared.
  before.item = item_.Get();
  EXPECT_TRUE(test::SamePlace(inventory_.moves[0].source, before));
  EXPECT_TRUE(inventory_.HasEntityInCargoEx(*backpack_, item_.Get(), 0, 1));
}

TEST_F(InventoryRequests, WhatCannotBeCarriedOutAnswersFalseAndOtherKindsGoOn) {
  AskForTakeItemToHandsMessage noItem;
  noItem.person.Set(person_.Get());
  EXPECT_FALSE(Execute(noItem)) << "the item is gone";

  AskForMoveItemToMessage incomplete;
  incomplete.type = InventoryPlace::kCargo;
  incomplete.item.Set(item_.Get());
  EXPECT_FALSE(Execute(incomplete)) << "a cargo place without a parent";

  inventory_.Place(*item_, Cargo(backpack_.Get(), 0, 0));
  AskForMoveItemToMessage nowhere;
  nowhere.type = InventoryPlace::kGround;
  nowhere.item.Set(item_.Get());
  // One bad coordinate is enough: x and z are finite, and the item has a proper place to start
  // from, so the NaN in y alone accounts for the refusal.
  nowhere.pos = Vector3(10.0f, std::numeric_limits<float>::quiet_NaN(), 3.0f);
  EXPECT_FALSE(Execute(nowhere)) << "a ground place that is not finite";

  // Person and item both resolve here. The refusal comes from the inventory double, and the
  // executor has to hand it on as false instead of reporting the request as done.
  inventory_.Refuse(Hands(person_.Get()));
  AskForTakeItemToHandsMessage refused;
  refused.person.Set(person_.Get());
  refused.item.Set(item_.Get());
  EXPECT_FALSE(Execute(refused));
  EXPECT_TRUE(inventory_.moves.empty());

  AskForPlayerActionMessage action;
  action.person.Set(person_.Get());
  EXPECT_TRUE(Execute(action));
  // The list holds this one kind and no more, so none of the four failed requests above was passed
  // on: a kind this executor knows ends here even when it fails.
  EXPECT_EQ(others_.types, std::vector<int32_t>{AskForPlayerActionMessage::kType});
}

TEST_F(InventoryRequests, SlotLocksUnarmingItemUseAndKeysReachTheirOperations) {
  AskForSetSlotLockMessage slotLock;
  slotLock.entity.Set(backpack_.Get());
  slotLock.slot = 3;
  slotLock.locked = true;
  ASSERT_TRUE(Execute(slotLock));
  EXPECT_EQ(inventory_.lockedSlots[backpack_.Get()], std::set<int32_t>{3});
  // The same body is sent twice with locked cleared. The first takes the lock from slot 3 away,
  // the second finds none and answers false, so unlocking is not a step that can be repeated with
  // success.
  slotLock.locked = false;
  EXPECT_TRUE(Execute(slotLock));
  EXPECT_FALSE(Execute(slotLock)) << "the slot is not locked any more";

  AskForForceUnarmedMessage unarm;
  unarm.person.Set(person_.Get());
  EXPECT_TRUE(Execute(unarm)) << "empty hands are unarmed already";
  EXPECT_EQ(persons_.handsReleases, 0);
  InHands(*person_, *item_, Cargo(backpack_.Get(), 0, 0));
  ASSERT_TRUE(Execute(unarm));
  EXPECT_EQ(persons_.handsReleases, 1) << "put away as the person's own move out of the hands";
  // An item on its way into the hands (its place lies in the person) comes
  // no further; there is nothing held to release.
  KeepsTheWay way;
  // While this double is installed, putting the item in and taking it out again empties the hands
  // but leaves it as the entity taken to them. The double is a local variable, so it is
  // uninstalled as soon as that state is reached.
  InstallPersonHandsInventory(&way);
  person_->SetItemInHands(item_.Get());
  person_->RemoveEntityInHands(item_.Get());
  InstallPersonHandsInventory(nullptr);
  ASSERT_EQ(person_->GetEntityInHands(), nullptr);
  ASSERT_EQ(person_->GetEntityTakenToHands(), item_.Get());
  ASSERT_TRUE(Execute(unarm));
  EXPECT_EQ(person_->GetEntityTakenToHands(), nullptr);
  // Still the one release from the held item before: clearing an item that was merely on its way
  // succeeds without releasing the hands.
  EXPECT_EQ(persons_.handsReleases, 1);
  // The backpack resolves like any named entity, so it is its not being a person that makes the
  // request fail, not a missing object.
  unarm.person.Set(backpack_.Get());
  EXPECT_FALSE(Execute(unarm)) << "no person";

  UseItemMessage use;
  use.person.Set(person_.Get());
  use.item.Set(item_.Get());
  ASSERT_TRUE(Execute(use));
  ASSERT_EQ(inventory_.uses.size(), 1u);
  EXPECT_EQ(inventory_.uses[0], std::make_pair(item_.Get(), person_.Get()));
  use.item.Set(nullptr);
  EXPECT_FALSE(Execute(use));

  const Ref<EntityAI> box = NewEntity();
  const Ref<EntityAI> key = NewEntity();
  Name(*box);
  Name(*key);
  AskForUnlockEntityWithKeyMessage unlock;
  unlock.person.Set(person_.Get());
  unlock.item.Set(box.Get());
  unlock.key.Set(key.Get());
  EXPECT_FALSE(Execute(unlock)) << "a key on the ground, held by no one";
  EXPECT_TRUE(inventory_.unlocks.empty());
  // The backpack belongs to the person's tree, so the key now counts as held although it is not in
  // the hands. Nothing else changed since the refused attempt.
  inventory_.Place(*key, Cargo(backpack_.Get(), 0, 1));
  ASSERT_TRUE(Execute(unlock)) << "a key in the person's backpack";
  ASSERT_EQ(inventory_.unlocks.size(), 1u);
  EXPECT_EQ(inventory_.unlocks[0], std::make_pair(box.Get(), key.Get()));
  EXPECT_TRUE(others_.types.empty());
}

TEST_F(InventoryRequests, EachOtherTakeRequestEndsInItsMoveToThePlaceItNames) {
  // The plain cargo request names no cell. The one free place offered here, cell 0, 1, is
  // therefore the place its move must end in.
  inventory_.freePlaces[backpack_.Get()] = {Cargo(backpack_.Get(), 0, 1)};
  AskForTakeItemAsAttachmentMessage attach;
  attach.target.Set(backpack_.Get());
  attach.item.Set(item_.Get());
  attach.slot = 7;
  AskForTakeItemToCargoMessage toCargo;
  toCargo.target.Set(backpack_.Get());
  toCargo.item.Set(item_.Get());
  AskForTakeItemToProxyCargoExMessage toProxy;
  toProxy.target.Set(backpack_.Get());
  toProxy.item.Set(item_.Get());
  toProxy.pxy = 2;
  toProxy.row = 1;
  toProxy.col = 3;
  // A -1 marks a field the request does not name; the loop skips it, because the value the
  // executor leaves there is not part of what is promised. For the attachment just slot 7 is
  // compared, for the proxy cargo 2, 1 and 3.
  struct Case {
    NetworkSimpleObject* body;
    int32_t type, slot, pxy, row, col;
  };
  const Case cases[] = {
      {&attach, InventoryPlace::kAttachment, 7, -1, -1, -1},
      {&toCargo, InventoryPlace::kCargo, -1, -1, 0, 1},
      {&toProxy, InventoryPlace::kProxyCargo, -1, 2, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Moves pile up in the double, so they are cleared to let each case count its own single move.
    // The item is not put back: each request starts from where the one before left it.
    inventory_.moves.clear();
    ASSERT_TRUE(Execute(*c.body));
    ASSERT_EQ(inventory_.moves.size(), 1u);
    const InventoryLocation& to = inventory_.moves[0].destination;
    EXPECT_EQ(to.type, c.type);
    EXPECT_EQ(to.parent.Get(), backpack_.Get());
    EXPECT_EQ(to.item.Get(), item_.Get());
    if (c.slot >= 0) {
      EXPECT_EQ(to.slot, c.slot);
    }
    if (c.pxy >= 0) {
      EXPECT_EQ(to.pxy, c.pxy);
    }
    if (c.row >= 0) {
      EXPECT_EQ(to.row, c.row);
    }
    if (c.col >= 0) {
      EXPECT_EQ(to.col, c.col);
    }
  }
  EXPECT_TRUE(others_.types.empty());
}

TEST_F(InventoryRequests, HandsQuickBarReloadAndSwapRequestsReachThePersonAndTheItems) {
  InHands(*person_, *item_, Cargo(backpack_.Get(), 0, 0));
  AskForLockItemToHandsMessage lock;
  lock.person.Set(person_.Get());
  lock.item.Set(item_.Get());
  ASSERT_TRUE(Execute(lock));
  EXPECT_EQ(person_->LockedInHands(), item_.Get());
  AskForUnlockItemFromHandsMessage unlock;
  unlock.person.Set(person_.Get());
  unlock.item.Set(backpack_.Get());
  EXPECT_FALSE(Execute(unlock)) << "only the locked item unlocks";
  unlock.item.Set(item_.Get());
  // Succeeding here also shows that the refused unlock with the backpack did not drop the lock.
  ASSERT_TRUE(Execute(unlock));
  EXPECT_EQ(person_->LockedInHands(), nullptr);

  AskForRemoveItemFromHandsMessage remove;
  remove.person.Set(person_.Get());
  remove.item.Set(item_.Get());
  ASSERT_TRUE(Execute(remove));
  EXPECT_EQ(person_->GetEntityInHands(), nullptr);
  EXPECT_FALSE(Execute(remove)) << "nothing in the hands any more";

  inventory_.Place(*item_, Cargo(backpack_.Get(), 0, 0));
  AskForSetEntityToQuickBarMessage quickBar;
  quickBar.person.Set(person_.Get());
  quickBar.item.Set(item_.Get());
  quickBar.index = 4;
  ASSERT_TRUE(Execute(quickBar));
  EXPECT_EQ(person_->GetEntityInQuickBar(4), item_.Get());
  // kQuickBarSlots is a count, so used as an index it is the first one outside the bar.
  quickBar.index = Person::kQuickBarSlots;
  EXPECT_FALSE(Execute(quickBar)) << "past the end of the quick bar";

  // A plain entity would not answer to the weapon or magazine kind, so the references in the
  // reload message need these two types to resolve.
  const Ref<EntityAI> weapon(new KindOfItem<NetworkObjectKind::Weapon>(type_.Get()));
  const Ref<EntityAI> magazine(new KindOfItem<NetworkObjectKind::Magazine>(type_.Get()));
  entities_.push_back(weapon);
  entities_.push_back(magazine);
  Name(*weapon);
  Name(*magazine);
  inventory_.Place(*weapon, Hands(person_.Get()));
  AskForReloadWeaponMessage reload;
  reload.person.Set(person_.Get());
  reload.weapon.Set(weapon.Get());
  reload.magazine.Set(magazine.Get());
  ASSERT_TRUE(Execute(reload));
  EXPECT_EQ(weapons_.magazine, magazine.Get());

  const Ref<EntityAI> second = NewEntity();
  Name(*second);
  inventory_.Place(*second, Cargo(backpack_.Get(), 0, 1));
  AskForSwapItemsMessage swap;
  swap.owner.Set(person_.Get());
  swap.item1.Set(item_.Get());
  swap.item2.Set(second.Get());
  ASSERT_TRUE(Execute(swap));
  ASSERT_EQ(inventory_.swaps.size(), 1u);
  // Entry 2 of a recorded swap is the first item's destination: item_ started in column 0 and
  // second in column 1, so column 1 is expected.
  EXPECT_EQ(inventory_.swaps[0][2].item.Get(), item_.Get());
  EXPECT_EQ(inventory_.swaps[0][2].col, 1) << "the first item goes where the second was";
  swap.item2.Set(backpack_.Get());
  EXPECT_FALSE(Execute(swap)) << "a container with an item inside it";
  EXPECT_EQ(inventory_.swaps.size(), 1u);
  EXPECT_TRUE(others_.types.empty());
}

// A forced swap is carried out on the owner's side: each item takes the
// other's place, and the second item falls back to a free place from the
// first one's former parent up, else to the ground where it is.
class ForcedSwaps : public InventoryRequests {
 protected:
  // Runs after box_ and second_ have been made by their initialisers. The start is the same for
  // each test: item_ in the person's backpack, second_ in a box that these tests put nowhere in
  // the person's tree.
  ForcedSwaps() {
    Name(*second_);
    inventory_.Place(*item_, Cargo(backpack_.Get(), 0, 0));
    inventory_.Place(*second_, Cargo(box_.Get(), 0, 0));
    Name(*box_);
  }
  bool ForcedSwap(EntityAI& first, EntityAI& second) {
    AskForSwapItemsMessage swap;
    swap.owner.Set(person_.Get());
    swap.item1.Set(&first);
    swap.item2.Set(&second);
    swap.forcedSwap = 1;
    return Execute(swap);
  }
  const Ref<EntityAI> box_ = NewEntity();
  const Ref<EntityAI> second_ = NewEntity();
};

TEST_F(ForcedSwaps, EachItemTakesTheOthersPlace) {
  ASSERT_TRUE(ForcedSwap(*item_, *second_));
  EXPECT_TRUE(test::SamePlace(inventory_.Where(*item_), [&] {
    InventoryLocation there = Cargo(box_.Get(), 0, 0);
    there.item = item_.Get();
    return there;
  }()));
  EXPECT_EQ(inventory_.Where(*second_).parent.Get(), backpack_.Get());
  EXPECT_EQ(inventory_.Where(*second_).col, 0);
  EXPECT_TRUE(inventory_.swaps.empty()) << "not the plain exchange of an unforced swap";
  // One removal for each item. Either place is occupied by the other item, so both have to come
  // out before they can go in crosswise.
  EXPECT_EQ(inventory_.removals.size(), 2u);
}

TEST_F(ForcedSwaps, ASecondItemTheFirstPlaceRefusesGoesToAFreePlaceUpTheParentsElseTheGround) {
  // Applies to arrivals during the swap and stays for all cases, while Place in the loop can still
  // set item_ up in that same cell.
  inventory_.RefuseArrivals(Cargo(backpack_.Get(), 0, 0));
  struct Case {
    const char* what;
    std::vector<InventoryLocation> backpackFree;
    std::vector<InventoryLocation> personFree;
    int32_t type;
    EntityAI* parent;
    int32_t col;
  };
  // In the second case the person's list offers cell 0, 0 first, which refuses arrivals, so the
  // item has to end in column 1. In the last case no place is free at all and the transform set in
  // the loop gives the ground position, x 5 and z 7.
  const Case cases[] = {
      {"the backpack's own free cell", {Cargo(backpack_.Get(), 0, 1)}, {}, InventoryPlace::kCargo,
       backpack_.Get(), 1},
      {"the person's, the backpack having none", {}, {Cargo(backpack_.Get(), 0, 0),
       Cargo(backpack_.Get(), 0, 1)}, InventoryPlace::kCargo, backpack_.Get(), 1},
      {"the ground where it is", {}, {}, InventoryPlace::kGround, nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each swap leaves the items in new places, so both are put back before the next case.
    inventory_.Place(*item_, Cargo(backpack_.Get(), 0, 0));
    inventory_.Place(*second_, Cargo(box_.Get(), 0, 0));
    second_->SetTransform(Matrix4{Matrix3{}, Vector3{5.0f, 1.0f, 7.0f}});
    inventory_.freePlaces[backpack_.Get()] = c.backpackFree;
    inventory_.freePlaces[person_.Get()] = c.personFree;
    ASSERT_TRUE(ForcedSwap(*item_, *second_));
    EXPECT_EQ(inventory_.Where(*item_).parent.Get(), box_.Get());
    const InventoryLocation& there = inventory_.Where(*second_);
    EXPECT_EQ(there.type, c.type);
    EXPECT_EQ(there.parent.Get(), c.parent);
    if (c.type == InventoryPlace::kGround) {
      EXPECT_FLOAT_EQ(there.pos.x, 5.0f);
      EXPECT_FLOAT_EQ(there.pos.z, 7.0f);
    } else {
      EXPECT_EQ(there.col, c.col);
    }
  }
}

TEST_F(ForcedSwaps, RefusedForAContainerAndWhatItHoldsAndForAParentThatRefuses) {
  // Carrying this out would put the backpack into a cell of its own cargo.
  EXPECT_FALSE(ForcedSwap(*backpack_, *item_)) << "the item is inside the backpack";
  EXPECT_FALSE(ForcedSwap(*item_, *item_));
  inventory_.refusingSwaps.push_back(box_.Get());
  EXPECT_FALSE(ForcedSwap(*item_, *second_)) << "the second item's parent refuses the first";
  // All refusals come before anything is taken out, so a refused swap leaves no item without a
  // place.
  EXPECT_TRUE(inventory_.removals.empty());
}

TEST_F(ForcedSwaps, AnItemInLivingHandsIsReleasedAndOnlyItsLocationCopyMoves) {
  InHands(*person_, *second_, Cargo(backpack_.Get(), 0, 1));
  inventory_.Place(*item_, Cargo(box_.Get(), 0, 0));
  ASSERT_TRUE(ForcedSwap(*item_, *second_));
  EXPECT_EQ(persons_.handsReleases, 1);
  ASSERT_EQ(inventory_.locationCopies.size(), 1u);
  EXPECT_EQ(inventory_.locationCopies[0].first, second_.Get());
  EXPECT_EQ(inventory_.locationCopies[0].second.parent.Get(), box_.Get());
  // The first item still arrives in the hands by the swap itself; the recorded copy concerns just
  // the item that was released from them.
  EXPECT_EQ(inventory_.Where(*item_).type, InventoryPlace::kHands);

  // Unconscious hands are not released: the item is taken out of them.
  person_->Brain()->lifeState = static_cast<int32_t>(LifeState::Unconscious);
  // The copies are cleared but handsReleases is not, so the unchanged count of 1 below means that
  // no second release took place.
  inventory_.locationCopies.clear();
  InHands(*person_, *second_, Cargo(backpack_.Get(), 0, 1));
  inventory_.Place(*item_, Cargo(box_.Get(), 0, 0));
  ASSERT_TRUE(ForcedSwap(*item_, *second_));
  EXPECT_EQ(persons_.handsReleases, 1);
  EXPECT_TRUE(inventory_.locationCopies.empty());
  EXPECT_EQ(inventory_.Where(*second_).parent.Get(), box_.Get());
}

TEST_F(InventoryRequests, AnItemIsDroppedOnlyFromAnEntityThatHoldsIt) {
  inventory_.Place(*item_, Cargo(backpack_.Get(), 0, 0));
  const Ref<Person> stranger = NewPerson();
  Name(*stranger);
  AskForDropItemMessage drop;
  // The stranger is a real person with a known id, so the refusal rests on the item not being held
  // by him.
  drop.parent.Set(stranger.Get());
  drop.item.Set(item_.Get());
  EXPECT_FALSE(Execute(drop)) << "the item would land next to someone who never held it";
  EXPECT_TRUE(inventory_.moves.empty());

  drop.parent.Set(person_.Get());
  ASSERT_TRUE(Execute(drop)) << "held by the person through the backpack";
  ASSERT_EQ(inventory_.moves.size(), 1u);
  EXPECT_EQ(inventory_.moves[0].destination.type, InventoryPlace::kGround);

  drop.parent.Set(person_.Get());
  // The drop before put the item on the ground, so the same request no longer finds a holder, and
  // the count of moves stays at one.
  EXPECT_FALSE(Execute(drop)) << "an item on the ground has no one to drop it";
  EXPECT_EQ(inventory_.moves.size(), 1u);
}

}  // namespace
}  // namespace game::inventory_request_executor_test
