#include "bindings/commands/handlers/player_select_command.h"

#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/handler_conventions.h"
#include "entities/person.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "network/messages/player_identity.h"
#include "persistence/loaded_character_bodies.h"
#include "persistence/world_player_characters.h"
#include "world/game_globals.h"
#include "world/world_brains.h"

namespace player_select_command {
namespace {

void SetPlayerOfPerson(NetworkObject* object, int32_t player) {
  if (auto* const person = dynamic_cast<Person*>(object)) person->SetRemotePlayer(player);
}

}  // namespace
}  // namespace player_select_command

GameValue SelectPlayerOfClient(GameState* state, const GameValue& clientId, const GameValue& person) {
  NetworkManager& manager = GetNetworkManager();
  if (manager.Server() == nullptr) {
    // A single-player game would select through the unary form, which
    // needs the AI brain that does not exist yet.
    if (!manager.IsServer()) state->AccessError("id selectPlayer obj");
    return {};
  }
  Entity* const entity = AsWorldEntity(GameValueToWorldObject(person));
  if (entity == nullptr || !IsPlayerCharacterBody(*entity, TheLoadedCharacterBodies())) return {};
  const NetworkManagerForwarding network = NetworkManagerForwarding::Of(manager);
  const PlayerIdentity* const identity =
      network.FindIdentityByClientId(RoundToInt(static_cast<float>(clientId.GetScalar())));
  if (identity == nullptr) return {};
  const int32_t player = identity->dpnid;
  const NetworkId previous = network.GetPlayerPersonId(player);
  const NetworkId selected = entity->GetNetworkId();
  if (!previous.IsNull() && previous != selected) {
    player_select_command::SetPlayerOfPerson(network.GetObject(previous), Person::kNoPlayer);
  }
  player_select_command::SetPlayerOfPerson(entity, player);
  network.SelectPlayer(player, selected);
  // The person last handed to a player gives the player side, as the
  // unary form's choice does: the server's own scripts have no other.
  TheGameGlobals().playerSide = TheWorldBrains().UnitSide(*entity);
  return {};
}
