/*
 * Answers script questions about players and network ids, and carries out the few commands that
 * change the World's player or an object's owner. With a server half, a client id is turned into a
 * PlayerIdentity, whose dpnid then keys the lookups of person, cursor and owner. A lookup that
 * finds nothing ends in a null object, an empty text, a zero or false. SelectPlayerUnit sets the
 * global player side that PlayerSideNular reads, and SetOwner writes the server record that
 * OwnerOf reads back.
 */
#include "bindings/commands/handlers/player_identity_commands.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/game_value_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "core/diagnostics.h"
#include "entities/person.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_component.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_id.h"
#include "network/messages/player_identity.h"
#include "objects/object_link.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "world/game_globals.h"
#include "world/world.h"
#include "world/world_brains.h"

namespace player_identity_commands {
namespace {

// The client id scripts pass for no client.
constexpr int32_t kNoClient = -1;
// What `owner` answers for an object the server knows without a player.
constexpr float kOwnerWithoutPlayer = 1.0f;

bool IsSinglePlayer(const NetworkManager& manager) { return manager.Server() == nullptr && manager.Client() == nullptr; }

Entity* WorldPlayer() {
  World* const world = GetWorld();
  return world != nullptr ? world->GetPlayerOn() : nullptr;
}

GameValue ObjectValue(Object* object) { return GameValueFromWorldObject(object); }

// A client id operand as a number; none for a number no int holds.
bool ClientIdOf(const GameValue& value, int32_t& clientId) {
  // The range is checked before rounding, because converting NaN, an infinity or a number beyond
  // int is undefined. The bound of 2.0e9 lies just under the int32 maximum of 2147483647. So 2.6
  // gives client 3, while 3.0e9 is refused and leaves clientId as it was.
  const float number = value.GetScalar();
  if (!std::isfinite(number) || std::fabs(number) > 2.0e9f) return false;
  clientId = RoundToInt(number);
  return true;
}

// Does not look for a server half itself: the callers test Server() or CheckServerRole first. Null
// means either a number that is no client id or an id without an identity.
const PlayerIdentity* IdentityOfClient(const GameValue& value) {
  int32_t clientId = 0;
  if (!ClientIdOf(value, clientId)) return nullptr;
  return NetworkManagerForwarding::Of(GetNetworkManager()).FindIdentityByClientId(clientId);
}

Person* AsPerson(EntityAI* entity) {
  // The kind test is what makes the static_cast valid.
  if (entity == nullptr || !entity->IsKindOf(NetworkObjectKind::Person)) return nullptr;
  return static_cast<Person*>(entity);
}

// The person of the entity's commanding unit: a person's own, a vehicle's
// commanding unit; null for anything else.
Person* CommandingPerson(const GameValue& value) {
  EntityAI* const entity = GameValueToWorldEntityAI(value);
  // A person counts while the crew brains hold a unit for it. A body without one gives null, so
  // SelectPlayerUnit, PlayerUIDOf and IsPlayerUnit treat it like no unit at all.
  if (Person* const person = AsPerson(entity)) return CurrentCrewBrains().HasUnit(*person) ? person : nullptr;
  if (entity != nullptr && entity->IsKindOf(NetworkObjectKind::Transport)) {
    return static_cast<Transport*>(entity)->GetCommanderBrain();
  }
  return nullptr;
}

GameValue ObjectOfNetwork(const NetworkId& id) {
  if (id.IsNull()) return ObjectValue(nullptr);
  return ObjectValue(NetworkObjectToObject(NetworkManagerForwarding::Of(GetNetworkManager()).GetObject(id)));
}

// The decimal integer at the start of the text, stopping at the first
// character that is no digit; 0 for none.
int64_t LeadingInteger(const char* text) {
  char* end = nullptr;
  // When no number could be read, strtoll leaves end at text, as for ":15". It skips leading
  // blanks and takes a sign, and a number too long for 64 bits becomes the nearest limit, which
  // the creator check in ObjectFromNetId then refuses.
  const long long value = std::strtoll(text, &end, 10);
  return end == text ? 0 : static_cast<int64_t>(value);
}

}  // namespace
}  // namespace player_identity_commands

GameValue PlayerNular(GameState*) {
  return player_identity_commands::ObjectValue(player_identity_commands::WorldPlayer());
}

GameValue PlayersNular(GameState*) {
  namespace here = player_identity_commands;
  NetworkManager& manager = GetNetworkManager();
  GameArrayType players;
  // A process with just a client half also lands here, so its scripts see an array of one entry
  // and not the server's list.
  if (manager.Server() == nullptr) {
    players.Add(here::ObjectValue(here::WorldPlayer()));
    return GameValue(std::move(players));
  }
  std::vector<IServerPlayerQueries::PlayerEntry> list;
  // Reserves room to spare regrowth; it does not limit the number of players.
  list.reserve(150);
  const NetworkManagerForwarding network = NetworkManagerForwarding::Of(manager);
  network.FillPlayerList(list, false);
  for (const IServerPlayerQueries::PlayerEntry& entry : list) {
    // Players without a person id, and ids that lead to no object, are left out, so the array may
    // be shorter than the player list.
    if (entry.person.IsNull()) continue;
    if (Object* const person = NetworkObjectToObject(network.GetObject(entry.person))) {
      players.Add(here::ObjectValue(person));
    }
  }
  return GameValue(std::move(players));
}

GameValue SelectNoPlayer(GameState*) {
  // A multiplayer game keeps its player links.
  if (!player_identity_commands::IsSinglePlayer(GetNetworkManager())) return {};
  if (World* const world = GetWorld()) {
    // Both links are cleared together, as SelectPlayerUnit sets both together. The player side
    // stays what it was.
    world->SetPlayerOn(nullptr);
    world->SetRealPlayer(nullptr);
  }
  return {};
}

GameValue PlayerOnClient(GameState*, const GameValue& clientId) {
  namespace here = player_identity_commands;
  NetworkManager& manager = GetNetworkManager();
  // In single player the client id is not looked at: whatever number is passed, the World's player
  // is the answer.
  if (here::IsSinglePlayer(manager)) return here::ObjectValue(here::WorldPlayer());
  if (manager.Server() == nullptr) return here::ObjectValue(nullptr);
  const PlayerIdentity* const identity = here::IdentityOfClient(clientId);
  if (identity == nullptr) return here::ObjectValue(nullptr);
  const NetworkManagerForwarding network = NetworkManagerForwarding::Of(manager);
  const NetworkId person = network.GetPlayerPersonId(identity->dpnid);
  if (person.IsNull()) return here::ObjectValue(nullptr);
  Object* const found = NetworkObjectToObject(network.GetObject(person));
  // The recorded id is looked up as a plain network object, so the kind is tested before it is
  // handed out as a player's person.
  if (found == nullptr || !found->IsKindOf(NetworkObjectKind::Person)) return here::ObjectValue(nullptr);
  return here::ObjectValue(found);
}

GameValue PlayerTargetOfClient(GameState* state, const GameValue& clientId) {
  namespace here = player_identity_commands;
  NetworkManager& manager = GetNetworkManager();
  // Single player gets the null object silently; a process with just a client half gets an access
  // error as well.
  if (manager.Server() == nullptr) {
    // The dedicated server draws no in-game cursor of its own.
    if (manager.Client() != nullptr) state->AccessError("playerTarget id");
    return here::ObjectValue(nullptr);
  }
  const PlayerIdentity* const identity = here::IdentityOfClient(clientId);
  if (identity == nullptr) return here::ObjectValue(nullptr);
  return here::ObjectOfNetwork(NetworkManagerForwarding::Of(manager).GetPlayerCursorObject(identity->dpnid));
}

GameValue PlayerCursorPosOfClient(GameState* state, const GameValue& clientId) {
  namespace here = player_identity_commands;
  NetworkManager& manager = GetNetworkManager();
  // The origin stays the answer in single player, on a client and for a client id without an
  // identity.
  Vector3 position{0.0f, 0.0f, 0.0f};
  if (manager.Server() != nullptr) {
    if (const PlayerIdentity* const identity = here::IdentityOfClient(clientId)) {
      position = NetworkManagerForwarding::Of(manager).GetPlayerPosition(identity->dpnid);
    }
  } else if (manager.Client() != nullptr) {
    state->AccessError("PlayerCursorPos id");
  }
  return ScriptPosition(position);
}

GameValue SelectPlayerUnit(GameState*, const GameValue& unit) {
  namespace here = player_identity_commands;
  Person* const person = here::CommandingPerson(unit);
  if (person == nullptr) return {};
  // The test is for a client half, not for a server: a process with a server half alone may still
  // change its World's player.
  if (GetNetworkManager().Client() != nullptr) {
    LstF("Access to a local player not possible with client-server");
    return {};
  }
  if (World* const world = GetWorld()) {
    world->SetPlayerOn(person);
    world->SetRealPlayer(person);
  }
  // Runs even when there is no World, so the side follows the chosen person in either case.
  TheGameGlobals().playerSide = TheWorldBrains().UnitSide(*person);
  return {};
}

GameValue PlayerSideNular(GameState*) {
  const int32_t side = TheGameGlobals().playerSide;
  // The global is a plain integer, so its range is checked before the cast; a value outside TEast
  // to TAmbientLife reads as TSideUnknown.
  const bool known = side >= TEast && side <= TAmbientLife;
  return GameValueExt(known ? static_cast<TargetSide>(side) : TSideUnknown);
}

GameValue PlayerUIDOf(GameState*, const GameValue& unit) {
  const Person* const person = player_identity_commands::CommandingPerson(unit);
  if (person == nullptr || !person->HasPlayerId()) return GameValue(RString());
  // RemotePlayer is the player's dpnid, not the client id scripts use, hence FindIdentity and not
  // FindIdentityByClientId.
  const PlayerIdentity* const identity =
      NetworkManagerForwarding::Of(GetNetworkManager()).FindIdentity(person->RemotePlayer());
  return GameValue(identity != nullptr ? identity->id : RString());
}

GameValue ClientUID(GameState* state, const GameValue& clientId) {
  namespace here = player_identity_commands;
  if (!CheckServerRole(*state, "getClientUID")) return {};
  if (!CheckType(*state, clientId, GameScalar)) return {};
  int32_t client = 0;
  // The "no client" id -1 is turned away before the lookup, so it cannot match an identity that
  // happens to carry -1.
  if (!here::ClientIdOf(clientId, client) || client == here::kNoClient) return GameValue(RString());
  const PlayerIdentity* const identity = NetworkManagerForwarding::Of(GetNetworkManager()).FindIdentityByClientId(client);
  return GameValue(identity != nullptr ? identity->id : RString());
}

GameValue IsPlayerUnit(GameState*, const GameValue& unit) {
  const Person* const person = player_identity_commands::CommandingPerson(unit);
  // For a vehicle this asks about its commanding unit, so a player in another seat does not make
  // it true.
  return GameValue(person != nullptr && CurrentCrewBrains().IsAnyPlayer(*person));
}

GameValue IsLocalObject(GameState*, const GameValue& object) {
  const Object* const found = GameValueToWorldObject(object);
  return GameValue(found != nullptr && found->IsLocal());
}

GameValue NetIdOf(GameState*, const GameValue& object) {
  const Object* const found = GameValueToWorldObject(object);
  if (found == nullptr || player_identity_commands::IsSinglePlayer(GetNetworkManager())) return GameValue(RString());
  const NetworkId id = found->GetNetworkId();
  char text[64];
  // Creator 2 and id 15 give "2:15". The longest text is 11 characters, a colon, 20 characters and
  // the terminator, 33 bytes in all, so the buffer does not cut it. The cast makes the argument
  // match PRId64.
  std::snprintf(text, sizeof text, "%d:%" PRId64, id.creator, static_cast<int64_t>(id.id));
  return GameValue(RString(text));
}

GameValue ObjectFromNetId(GameState*, const GameValue& text) {
  namespace here = player_identity_commands;
  const RString& value = text.GetString();
  const char* const colon = std::strchr(value.CStr(), ':');
  if (colon == nullptr || here::IsSinglePlayer(GetNetworkManager())) return here::ObjectValue(nullptr);
  // Reads back what NetIdOf writes: "2:15" gives creator 2 and id 15. The first number stops at
  // the colon, text after the second is ignored, and a part without digits counts as 0.
  const int64_t creator = here::LeadingInteger(value.CStr());
  const int64_t id = here::LeadingInteger(colon + 1);
  // Without this check the narrowing cast could name a different object: 4294967298 would wrap to
  // creator 2.
  if (creator < INT32_MIN || creator > INT32_MAX) return here::ObjectValue(nullptr);
  return here::ObjectOfNetwork(NetworkId(static_cast<int32_t>(creator), id));
}

GameValue OwnerOf(GameState* state, const GameValue& object) {
  namespace here = player_identity_commands;
  if (!CheckServerRole(*state, "owner")) return {};
  Object* const found = GameValueToWorldObject(object);
  if (found == nullptr || found->GetNetworkId().creator == 0) return GameValue(0.0f);
  const NetworkManagerForwarding network = NetworkManagerForwarding::Of(GetNetworkManager());
  if (found->IsKindOf(NetworkObjectKind::Person)) {
    const auto& person = static_cast<const Person&>(*found);
    // A person's own player goes before the server's owner record, so a player's character answers
    // with that player's client id even if the record says otherwise. If no identity is found, the
    // record decides.
    if (person.HasPlayerId()) {
      if (const PlayerIdentity* const identity = network.FindIdentity(person.RemotePlayer())) {
        return GameValue(static_cast<float>(identity->playerid));
      }
    }
  }
  const int32_t recorded = network.GetRecordedOwner(found->GetNetworkId());
  if (recorded == 0) return GameValue(0.0f);
  // The record holds a dpnid, so it is translated to the playerid scripts know. The server's own
  // id needs no lookup and gives 1, as does a dpnid whose identity is gone; a player with playerid
  // 5 gives 5.
  const PlayerIdentity* const identity = recorded != kLocalPlayerId ? network.FindIdentity(recorded) : nullptr;
  return GameValue(identity != nullptr ? static_cast<float>(identity->playerid) : here::kOwnerWithoutPlayer);
}

GameValue SetOwner(GameState* state, const GameValue& object, const GameValue& clientId) {
  namespace here = player_identity_commands;
  if (!CheckServerRole(*state, "setOwner")) return {};
  Object* const found = GameValueToWorldObject(object);
  if (found == nullptr || found->GetNetworkId().creator == 0) return GameValue(false);
  // What the server simulates itself (vehicles and their turrets,
  // characters, weapons) takes no other owner: a client's updates of it
  // would override the server's own simulation.
  if (found->IsKindOf(NetworkObjectKind::EntityAIFull) || found->IsKindOf(NetworkObjectKind::Weapon)) {
    return GameValue(false);
  }
  const PlayerIdentity* const identity = here::IdentityOfClient(clientId);
  if (identity == nullptr) return GameValue(false);
  // The dpnid is stored, not the script's client id; OwnerOf relies on this when it maps the
  // record back.
  return GameValue(NetworkManagerForwarding::Of(GetNetworkManager()).RecordObjectOwner(found->GetNetworkId(),
                                                                                      identity->dpnid));
}
