#pragma once
// The object side of a departing player: its column in every object's
// per-player records and its place in the player slots. The slots and the
// per-player records run in parallel (slot i, record i), so both move down
// together when a player leaves.

#include <cstdint>
#include <vector>

#include "core/ref_count.h"
#include "network/messages/network_id.h"

class NetworkObjectRegistry;
class NetworkPlayerInfo;

// Removes the player's slot: its per-player record of every object, the
// updates it was sending (the server's own client becomes their sender,
// their messages released) and the slot itself. Answers the network ids
// of the objects the player owned; empty when it had no slot.
std::vector<NetworkId> RemovePlayerSlot(NetworkObjectRegistry& objects, std::vector<int32_t>& slots,
                                        int32_t player);

// Drops every object record and every player's character, delayed
// messages; the slots keep only their first entry (the server's own
// client).
void DestroyAllObjects(NetworkObjectRegistry& objects, std::vector<int32_t>& slots,
                       std::vector<Ref<NetworkPlayerInfo>>& players);
