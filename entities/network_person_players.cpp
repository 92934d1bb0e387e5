/*
 * Answers questions about players from the network manager, which must outlive this object since
 * only a reference is held; the local id and the identities go through the manager's forwarding.
 */
#include "entities/network_person_players.h"

#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "network/messages/player_identity.h"

bool NetworkPersonPlayers::HasClient() const { return manager_.Client() != nullptr; }

bool NetworkPersonPlayers::HasServer() const { return manager_.IsServer(); }

int32_t NetworkPersonPlayers::LocalPlayerId() const {
  return NetworkManagerForwarding::Of(manager_).GetLocalPlayerId();
}

bool NetworkPersonPlayers::FindIdentity(int32_t player, PersonPlayerIdentity& identity) const {
  const PlayerIdentity* const found = NetworkManagerForwarding::Of(manager_).FindIdentity(player);
  // An unknown player leaves the caller's record as it was.
  if (found == nullptr) return false;
  identity.name = found->name;
  identity.face = found->face;
  identity.glasses = found->glasses;
  identity.speaker = found->speaker;
  identity.pitch = found->pitch;
  return true;
}
