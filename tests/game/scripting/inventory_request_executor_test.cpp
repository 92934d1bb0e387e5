// The server's own client carrying out the inventory requests the network
// server let through: each ends in the authoritative action or move, and a
// request of another kind goes on to the next executor.

#include "game/scripting/inventory_request_executor.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "network/manager/format_registry.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_transfer.h"
#include "tests/game/scripting/inventory_fixture.h"

namespace game::inventory_request_executor_test {
namespace {

// The record a body is sent as.
class RecordCapture final : public NetworkBodyRecordSend {
 public:
  NetworkComponent* Component() override { return nullptr; }
  int32_t SendRecord(int32_t, NetworkMessage& record, int32_t type, uint32_t) override {
    // Holding a reference keeps the record usable after the send has returned, when Execute passes
    // it on.
    captured = NetworkMessageRef(&record);
    capturedType = type;
    // Zero is the result that Execute expects from SendNetworkBody.
    return 0;
  }
  NetworkMessageRef captured;
  int32_t capturedType = 0;
};

// Stands at the end of the chain and accepts whatever reaches it, noting the type. A true answer
// together with an entry in types therefore means that the request was passed on.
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

// The resolver is a free function with no state of its own, so it reaches the fixture's entities
// through known. That pointer must be set for as long as this function is installed.
NetworkObject* FindKnown(NetworkComponent*, const NetworkId& id) {
  for (EntityAI* const entity : *known)
    if (entity->GetNetworkId() == id) return entity;
  return nullptr;
}

class InventoryRequests : public test::InventoryFixture {
 protected:
  InventoryRequests() {
    RegisterFormats();
    Name(*person_);
    Name(*backpack_);
    Name(*item_);
    // This points at the member itself, so an entity named later in a test is found as well.
    known = &named_;
    InstallNetworkObjectResolver(&FindKnown);
  }
  ~InventoryRequests() override {
    // The former resolver comes back before known is cleared, since FindKnown would otherwise
    // follow a null pointer.
    InstallNetworkObjectResolver(previousResolver_);
    known = nullptr;
  }
  void Name(EntityAI& entity) {
    // The number is taken before the entity is added: the person gets 100, the backpack 101, the
    // item 102, and the next entity a test names 103.
    entity.SetNetworkId(NetworkId{2, static_cast<int64_t>(100 + named_.size())});
    named_.push_back(&entity);
  }
  // The body as the server forwards it, carried out.
  bool Execute(NetworkSimpleObject& body) {
    RecordCapture capture;
    // The body goes through the real sending code, so the executor reads a record of the
    // registered format and not the body object itself.
    EXPECT_EQ(SendNetworkBody(capture, 2, &body, 0), 0);
    if (capture.captured.IsNull()) return false;
    return executor_.Execute(nullptr, 2, capture.capturedType, *capture.captured);
  }

  std::vector<EntityAI*> named_;
  // Member initialisers run before the constructor's body, so this still reads the resolver that
  // was installed before FindKnown.
  const NetworkObjectResolver previousResolver_ = InstalledNetworkObjectResolver();

  RecordingExecutor others_;
  // Declared after others_, because it is built on it and members are made in the order of their
  // declaration.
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
  EXPECT_TRUE(inventory_.HasEntityInCargoEx(*backpack_, item_.Get(), 0, 1));
  // The item is in one place at a time: moving it to the cell has emptied the hands.
  EXPECT_EQ(person_->GetEntityInHands(), nullptr);

  const Ref<EntityAI> second = NewEntity();
  // The new entity needs an id before a message can name it, or the resolver would not find it.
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
  // The message names only the destination, so the source, cell 0,0, is worked out from where the
  // item lies now. The flag ties the move to that source.
  EXPECT_TRUE(inventory_.moves[0].sourceMustMatch);
  InventoryLocation before = Cargo(backpack_.Get(), 0, 0);
  before.item = item_;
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

  // The item gets a valid source again, so the coordinate alone can make the next request fail.
  // One NaN among the three is enough.
  inventory_.Place(*item_, Cargo(backpack_.Get(), 0, 0));
  AskForMoveItemToMessage nowhere;
  nowhere.type = InventoryPlace::kGround;
  nowhere.item.Set(item_.Get());
  nowhere.pos = Vector3(10.0f, std::numeric_limits<float>::quiet_NaN(), 3.0f);
  EXPECT_FALSE(Execute(nowhere)) << "a ground place that is not finite";

  inventory_.Refuse(Hands(person_.Get()));
  AskForTakeItemToHandsMessage refused;
  refused.person.Set(person_.Get());
  refused.item.Set(item_.Get());
  EXPECT_FALSE(Execute(refused));
  // None of the four refused requests got as far as a move.
  EXPECT_TRUE(inventory_.moves.empty());

  AskForDropItemMessage drop;
  drop.item.Set(item_.Get());
  EXPECT_TRUE(Execute(drop));
  // Exactly one type is noted, so the refused requests above ended at this executor and were not
  // handed on; only the drop was.
  EXPECT_EQ(others_.types, std::vector<int32_t>{AskForDropItemMessage::kType});
}

}  // namespace
}  // namespace game::inventory_request_executor_test
