// A departing player's slot: the per-player records that move down with
// the slots, the updates it was sending, the objects it owned; and the
// clearing of every object.

#include "network/server/player_slots.h"

#include <gtest/gtest.h>

#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/network_component.h"
#include "network/server/object_registry.h"

namespace {

// Builds objects with one record and one update for each player slot, then removes a slot or
// clears everything and checks what is left. The `slots` list and the `players` and `updates` of
// each object run in parallel, index for index, so a removal has to take the same position out of
// all of them. Both functions under test change the registry and the list in place.
Ref<NetworkObjectInfo> ObjectOf(int64_t id, int32_t owner, size_t slots) {
  Ref<NetworkObjectInfo> object(new NetworkObjectInfo);
  object->id = NetworkId{2, id};
  object->owner = owner;
  for (size_t i = 0; i < slots; ++i) {
    Ref<NetworkPlayerObjectInfo> record(new NetworkPlayerObjectInfo);
    // Marks the record with its starting slot, so that after a removal the values show which
    // record went.
    record->valueA = static_cast<int32_t>(i);
    object->players.push_back(record);
  }
  return object;
}

TEST(PlayerSlots, RemovingASlotMovesLaterRecordsDown) {
  RegisterNetworkFormats();
  NetworkObjectRegistry objects;
  objects.Add(ObjectOf(1, 5, 3));
  objects.Add(ObjectOf(2, 6, 3));
  // Slot 1 is player 5's. One update comes from the leaving player and carries a message, the
  // other comes from player 6 and must survive.
  objects.Find({2, 1})->updates[1].from = 5;
  objects.Find({2, 1})->updates[1].message = CreateNetworkMessage(14);
  objects.Find({2, 2})->updates[0].from = 6;
  ASSERT_NE((objects.Find({2, 1})->updates[1].message.Get()), nullptr);
  std::vector<int32_t> slots{kLocalPlayerId, 5, 6};

  const std::vector<NetworkId> owned = RemovePlayerSlot(objects, slots, 5);
  // The object owned by 5 is only reported to the caller; it is still in the registry below.
  EXPECT_EQ(owned, (std::vector<NetworkId>{NetworkId{2, 1}}));
  EXPECT_EQ(slots, (std::vector<int32_t>{kLocalPlayerId, 6}));
  for (const NetworkId id : {NetworkId{2, 1}, NetworkId{2, 2}}) {
    const NetworkObjectInfo* object = objects.Find(id);
    ASSERT_EQ(object->players.size(), 2u);
    EXPECT_EQ(object->players[0]->valueA, 0);
    // The record marked 2 has moved from index 2 to index 1, and the one marked 1 is gone.
    EXPECT_EQ(object->players[1]->valueA, 2);
  }
  const NetworkObjectInfo& first = *objects.Find({2, 1});
  const NetworkObjectInfo& second = *objects.Find({2, 2});
  // An update the leaver was sending falls back to the server as its source, and its message is
  // released.
  EXPECT_EQ(first.updates[1].from, kLocalPlayerId);
  EXPECT_EQ(first.updates[1].message.Get(), nullptr);
  EXPECT_EQ(second.updates[0].from, 6);

  // A second removal finds no slot.
  EXPECT_TRUE(RemovePlayerSlot(objects, slots, 5).empty());
  EXPECT_EQ(slots.size(), 2u);
}

TEST(PlayerSlots, DestroyAllObjectsKeepsTheServersSlotOnly) {
  NetworkObjectRegistry objects;
  objects.Add(ObjectOf(1, 5, 2));
  std::vector<int32_t> slots{kLocalPlayerId, 5};
  std::vector<Ref<NetworkPlayerInfo>> players{
      Ref<NetworkPlayerInfo>(new NetworkPlayerInfo(5, 0, 0.0f))};
  players[0]->person = NetworkId{2, 1};
  DestroyAllObjects(objects, slots, players);
  EXPECT_EQ(objects.Size(), 0u);
  EXPECT_EQ(slots, std::vector<int32_t>{kLocalPlayerId});
  // The player record itself stays, but its person id is cleared, as it would name an object that
  // no longer exists.
  EXPECT_EQ(players[0]->person, NetworkId{});
}

}  // namespace
