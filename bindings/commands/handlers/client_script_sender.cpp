/*
 * Carries script code from the server to one client and translates between client ids and session
 * ids. An argument first becomes a tree of ScriptValue nodes, which is written to bytes when it
 * stays within the bounds; sending then maps the client id to a connected player and hands code
 * and bytes to the network manager. Callers reach the sender through one shared slot, so an
 * installed replacement serves them all.
 */
#include "bindings/commands/handlers/client_script_sender.h"

#include "core/diagnostics.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/game_value_types.h"
#include "bindings/commands/values/seam_slot.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_id.h"
#include "network/messages/script_value.h"
#include "network/server/network_server.h"
#include "world/world_network.h"

namespace {

SeamSlot<ClientScriptSender>& Slot() {
  static SeamSlot<ClientScriptSender> slot;
  return slot;
}

// Builds the network's model of the value; false past the bounds the
// receiving client reads.
class ArgumentModel {
 public:
  // Walks the value depth first, counting arrays as well as their items. For [1, [2, 3]] the count
  // ends at 5 and the deepest call has depth 3. A false result leaves the model partly filled, so
  // it must not be written.
  bool Build(const GameValue& value, ScriptValue& model, int depth) {
    if (depth > kScriptValueMaxDepth || ++elements_ > kScriptValueMaxElements) return false;
    const GameType& type = value.GetType();
    // Tested before the type chain, so that a typed value holding nil goes out as Nil and its
    // getter isn't called.
    if (value.IsNilOrEmpty()) {
      model.kind = ScriptValueKind::Nil;
    } else if (type == GameScalar) {
      model.kind = ScriptValueKind::Scalar;
      model.scalar = value.GetScalar();
    } else if (type == GameBool) {
      model.kind = ScriptValueKind::Bool;
      model.flag = value.GetBool();
    } else if (type == GameString) {
      model.kind = ScriptValueKind::String;
      model.text = value.GetString().CStr();
    } else if (type == GameNothing) {
      model.kind = ScriptValueKind::Nothing;
    } else if (type == GameObject) {
      model.kind = ScriptValueKind::Object;
      const ScriptObject* const object = static_cast<GameDataObject*>(value.GetData())->GetObject();
      // A null object keeps the kind Object, with the id left at its default.
      if (object != nullptr) {
        const ScriptNetworkId id = object->GetNetworkId();
        model.object = NetworkId(id.creator, id.id);
      }
    } else if (type == GameArray) {
      model.kind = ScriptValueKind::Array;
      const GameArrayType& array = value.GetArray();
      // Sized once before the recursion, since each nested call holds a reference into this
      // vector.
      model.elements.resize(static_cast<size_t>(array.Size()));
      for (int i = 0; i < array.Size(); ++i) {
        if (!Build(array[i], model.elements[static_cast<size_t>(i)], depth + 1)) return false;
      }
    } else {
      model.kind = ScriptValueKind::Nil;
    }
    return true;
  }

 private:
  int elements_ = 0;
};

}  // namespace

bool ClientScriptSender::HasServer() {
  return TheWorldNetwork().HasServer();
}

int32_t ClientScriptSender::ObjectOwner(const ScriptNetworkId& object) {
  const int32_t owner = NetworkManagerForwarding::Of(GetNetworkManager())
                            .GetObjectOwner(NetworkId(object.creator, object.id));
  // Owner 0 stays 0 here; passed on to ClientIdOfPlayer it would come back as 1.
  return owner != 0 ? ClientIdOfPlayer(owner) : 0;
}

int32_t ClientScriptSender::Send(int32_t client, const std::string& code,
                                 std::span<const uint8_t> argument) {
  const int32_t player = PlayerOfClientId(client);
  if (player == 0) return -1;
  return NetworkManagerForwarding::Of(GetNetworkManager())
      .SendSpawnForPlayer(player, code, argument);
}

int32_t PlayerOfClientId(int32_t client) {
  return PlayerOfClientId(client, GetNetworkManager());
}

int32_t PlayerOfClientId(int32_t client, NetworkManager& manager) {
  // A null server and one of another type both end as 0, the "no player" answer.
  auto* const server = dynamic_cast<NetworkServer*>(manager.Server());
  if (server == nullptr) return 0;
  int32_t player = 0;
  if (client == kLocalPlayerId) {
    player = kLocalPlayerId;
  } else if (const PlayerIdentity* const identity = server->FindIdentityByClientId(client)) {
    player = identity->dpnid;
  }
  // An identity alone isn't enough: the session must also have a player record, or the result is
  // 0.
  return player != 0 && server->FindPlayerInfo(player) != nullptr ? player : 0;
}

int32_t ClientIdOfPlayer(int32_t player) {
  if (player == kLocalPlayerId) return kLocalPlayerId;
  auto* const server = dynamic_cast<NetworkServer*>(GetNetworkManager().Server());
  const PlayerIdentity* const identity = server != nullptr ? server->FindIdentity(player) : nullptr;
  return identity != nullptr ? identity->playerid : 1;
}

ClientScriptSender& TheClientScriptSender() {
  return Slot().Get();
}

ClientScriptSender* InstallClientScriptSender(ClientScriptSender* sender) {
  return Slot().Install(sender);
}

bool EncodeClientScriptArgument(const GameValue& argument, std::vector<uint8_t>& bytes) {
  // Cleared first, so an empty argument and one over the bounds both leave no bytes; only the
  // return value tells them apart.
  bytes.clear();
  if (argument.IsNilOrEmpty()) return true;
  ScriptValue model;
  // A fresh builder for each argument, because the element count runs on for the builder's life.
  if (!ArgumentModel().Build(argument, model, 1)) {
    LstF("A script's argument is nested deeper than %d or holds more than %d values: not sent",
         kScriptValueMaxDepth, kScriptValueMaxElements);
    return false;
  }
  return WriteScriptValue(model, bytes);
}
