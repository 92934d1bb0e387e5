/*
 * Clears the object records when one player leaves or when all objects go, keeping the slots and
 * each object's player records in step.
 */
#include "network/server/player_slots.h"

#include <algorithm>

#include "network/manager/network_component.h"
#include "network/server/object_registry.h"

std::vector<NetworkId> RemovePlayerSlot(NetworkObjectRegistry& objects, std::vector<int32_t>& slots,
                                        int32_t player) {
  std::vector<NetworkId> owned;
  const auto slot = std::find(slots.begin(), slots.end(), player);
  if (slot == slots.end()) return owned;
  // The index is taken once and used for every object before the slot itself goes. With slots {2,
  // 7, 9}, removing 7 erases record 1 everywhere, and 9 moves to index 1 on both sides.
  const size_t index = static_cast<size_t>(slot - slots.begin());
  int32_t cursor = 0;
  Ref<NetworkObjectInfo> object;
  while (objects.Map().Next(cursor, object)) {
    // An object may hold fewer records than there are slots.
    if (index < object->players.size()) {
      object->players.erase(object->players.begin() + static_cast<std::ptrdiff_t>(index));
    }
    for (NetworkObjectInfo::CurrentUpdate& update : object->updates) {
      if (update.from != player) continue;
      update.from = kLocalPlayerId;
      update.message = Ref<NetworkMessage>();
    }
    if (object->owner == player) owned.push_back(object->id);
  }
  slots.erase(slot);
  return owned;
}

void DestroyAllObjects(NetworkObjectRegistry& objects, std::vector<int32_t>& slots,
                       std::vector<Ref<NetworkPlayerInfo>>& players) {
  for (const Ref<NetworkPlayerInfo>& player : players) {
    player->person = NetworkId{};
    player->delayedMessages.clear();
  }
  objects.Clear();
  if (slots.size() > 1) slots.resize(1);
}
