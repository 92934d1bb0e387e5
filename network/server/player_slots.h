#pragma once
// The object side of a departing player: its column in every object's
// per-player records and its place in the player slots. The slots and the
// per-player records run in parallel (slot i, record i), so both move down
// together when a player leaves.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/ref_count.h"
#include "network/messages/network_id.h"

class NetworkObjectInfo;
class NetworkPlayerInfo;

using NetworkObjectTable = std::map<std::pair<int32_t, int64_t>, Ref<NetworkObjectInfo>>;

// Removes the player's slot: its per-player record of every object, the
// updates it was sending (the server's own client becomes their sender,
// their messages released) and the slot itself. Answers the network ids
// of the objects the player owned; empty when it had no slot.
std::vector<NetworkId> RemovePlayerSlot(NetworkObjectTable& objects, std::vector<int32_t>& slots,
                                        int32_t player);

// Drops every object record and every player's character, delayed
// messages; the slots keep only their first entry (the server's own
// client).
void DestroyAllObjects(NetworkObjectTable& objects, std::vector<int32_t>& slots,
                       std::vector<Ref<NetworkPlayerInfo>>& players);
