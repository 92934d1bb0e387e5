/*
 * Answers the scripts' questions about the session and its players, and passes on their respawn
 * requests. Single answers go into the result variable, while the list natives refill an array the
 * script hands in. Which players are listed depends on whether this process has a server: with
 * one, its player list is resolved to entities, otherwise the locally controlled entity stands
 * alone.
 */
#include "bindings/scripting/player_natives.h"

#include <vector>

#include "core/diagnostics.h"
#include "bindings/scripting/object_casts.h"
#include "bindings/scripting/player_identity_scripts.h"
#include "bindings/scripting/session_natives.h"
#include "network/manager/client_senders.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "src/script/classes/native_args.h"
#include "src/script/containers/container_instances.h"
#include "world/world.h"

namespace game {

namespace {

// The room the player list starts with; it grows beyond.
constexpr size_t kPlayerListRoom = 150;

zrn::BaseScriptedArray* ArrayArgument(void** arguments, int n) {
  zrn::Instance* const array = zrn::native_args::Object(arguments, n);
  // The kind tag has to match before the static cast, which does no check of its own.
  if (array == nullptr || array->NativeKindTag() != zrn::BaseScriptedArray::kKindTag) return nullptr;
  return static_cast<zrn::BaseScriptedArray*>(array);
}

void Append(zrn::BaseScriptedArray& array, zrn::Instance* instance) {
  // Insert takes the address of the element, and the element here is itself a pointer, hence the
  // address of the parameter.
  array.Insert(&instance);
}

zrn::Instance* ControlledEntity() {
  World* const world = GetWorld();
  // The cast turns the world's player object into its script instance and also lets a missing
  // player through as null.
  return world != nullptr ? dynamic_cast<zrn::Instance*>(world->GetPlayerOn()) : nullptr;
}

}  // namespace

void NativeIsClient(zrn::Instance*, void**, zrn::Variable* result) {
  // Client simply means not being the server here; whether a client object exists is not asked.
  zrn::native_args::ResultInt(result, GetNetworkManager().IsServer() ? 0 : 1);
}

void NativeIsMultiplayer(zrn::Instance*, void**, zrn::Variable* result) {
  zrn::native_args::ResultInt(result, GetNetworkManager().Client() != nullptr ? 1 : 0);
}

void NativeGetPlayer(zrn::Instance*, void**, zrn::Variable* result) {
  zrn::Instance* const entity = ControlledEntity();
  // The controlled entity is handed out only when it is of the Man kind; for anything else the
  // script receives null.
  zrn::native_args::ResultObject(
      result, CastToObjectKind(entity, NetworkObjectKind::Man) != nullptr ? entity : nullptr);
}

void NativeGetPlayers(zrn::Instance*, void** arguments, zrn::Variable*) {
  zrn::BaseScriptedArray* const players = ArrayArgument(arguments, 0);
  if (players == nullptr) return;
  // Whatever the script had in the array is discarded, so the result never mixes with an earlier
  // call.
  players->Clear();
  NetworkManager& manager = GetNetworkManager();
  if (manager.Server() == nullptr) {
    Append(*players, ControlledEntity());
    return;
  }
  std::vector<IServerPlayerQueries::PlayerEntry> list;
  list.reserve(kPlayerListRoom);
  NetworkManagerForwarding::Of(manager).FillPlayerList(list, false);
  for (const IServerPlayerQueries::PlayerEntry& entry : list) {
    // Entries without a person are passed over, as are ids that resolve to no scripted object
    // below. The array can thus be shorter than the list: of 4 entries, one with a null id and one
    // unresolved, 2 are added.
    if (entry.person.IsNull()) continue;
    auto* const person = dynamic_cast<zrn::Instance*>(manager.GetObject(entry.person));
    if (person != nullptr) Append(*players, person);
  }
}

void NativeGetPlayerIdentities(zrn::Instance*, void** arguments, zrn::Variable*) {
  zrn::BaseScriptedArray* const identities = ArrayArgument(arguments, 0);
  if (identities == nullptr) return;
  identities->Clear();
  // All also releases the instances of departed players, so asking for the list is what tidies the
  // cache.
  for (zrn::Instance* const identity : ThePlayerIdentityScripts().All()) Append(*identities, identity);
}

void NativeRespawnPlayer(zrn::Instance*, void**, zrn::Variable*) {
  // A refusal is only logged. The native sets no result, so the script cannot tell it from a
  // request that was sent.
  if (!CanRespawnPlayer()) {
    LstF("Unable to respawn player.");
    return;
  }
  const NetworkManagerForwarding network = NetworkManagerForwarding::Of(GetNetworkManager());
  network.Send([](ClientSenders& senders) { return senders.RequestRespawn(); });
  network.PublicVariableTo("respawn", 2);
  // A game client would now let its World forget the mission objects it
  // made for the dead player. The server's World keeps only the lists every
  // player's entities live in, and a respawn asked by a script must not
  // empty those, so nothing further is cleared here.
}

}  // namespace game
