#include "entities/network_person_players.h"

#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "network/messages/player_identity.h"

bool NetworkPersonPlayers::FindIdentity(int32_t player, PersonPlayerIdentity& identity) const {
  const PlayerIdentity* const found = NetworkManagerForwarding::Of(manager_).FindIdentity(player);
  if (found == nullptr) return false;
  identity.name = found->name;
  identity.face = found->face;
  identity.glasses = found->glasses;
  identity.speaker = found->speaker;
  identity.pitch = found->pitch;
  return true;
}
