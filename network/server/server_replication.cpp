/*
 * Decides which players receive world objects, item moves and messages that are bound to a
 * distance, and leaves the bookkeeping for each object to one ObjectReplication member. Except for
 * the plain delayed relay, the dispatcher rows look the ServerReplication up when a message
 * arrives and do nothing without one. The handlers of server-only messages refuse a client, take a
 * point and a range from the object's replication view, and send to the cameras inside it.
 * CreateNetworkObjectsV3 takes a joining player through a fixed order: records, counts, first
 * objects, join state, weather, and the raised client state last.
 */
#include "network/server/server_replication.h"

#include <algorithm>
#include <cfloat>

#include "core/diagnostics.h"
#include "network/manager/network_component.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_object.h"
#include "network/messages/object_message_items.h"
#include "network/messages/replication_view.h"
#include "network/server/game_services.h"
#include "network/server/mission_cycle.h"
#include "network/server/network_server.h"
#include "network/server/player_interfaces.h"
#include "network/server/server_config.h"
#include "network/server/server_connection_host.h"
#include "network/server/server_message_table.h"
#include "network/server/server_mission_cycle.h"
#include "network/server/server_objects.h"
#include "network/server/server_state.h"
#include "network/server/storage_backend.h"
#include "network/server/world_weather.h"

namespace {

// The status kind under which a joining player is told the storage
// loader's value.
constexpr int32_t kServerStateLoaderKind = 4;
// The format under which PlaceItem reads "item" and "parent". A place arrives nested in another
// message or as a bare pointer, so no type is handed in with it.
constexpr int32_t kInventoryLocationType = 91;

// How far the root of the object's hierarchy is seen; 0 without an object.
float RootDistance(NetworkObject* object) {
  // The 0 for a missing object lets callers fold the result into std::max without a test of their
  // own: an item range of 60 against a missing parent stays 60.
  return object != nullptr ? ReplicationRange(ReplicationRoot(object)) : 0.0f;
}

// An absent place and a place without the named item both come out as a null id, so callers have
// one case to test for.
NetworkId PlaceItem(const NetworkMessage* place, const char* name) {
  if (place == nullptr) return {};
  return MessageRefItem(*place, kInventoryLocationType, name).value_or(NetworkId{});
}

InventoryMoveEnd PlaceOf(const NetworkMessage* place) {
  return {PlaceItem(place, "item"), PlaceItem(place, "parent")};
}

// The reference may hold no message, as for the second item of a plain move; Get() is then null
// and both ids come out null.
InventoryMoveEnd PlaceOf(const NetworkMessageRef& place) {
  return PlaceOf(place.Get());
}

}  // namespace

// The first call for a player registers it. With slots {7, 9}, asking for 9 gives 1, and asking
// for 12 appends it and gives 2. Nothing is removed here, so a later call for the same player
// finds the same slot.
int32_t NetworkServer::GetPlayerSlot(int32_t player) {
  const auto found = std::find(playerSlots_.begin(), playerSlots_.end(), player);
  if (found != playerSlots_.end()) return static_cast<int32_t>(found - playerSlots_.begin());
  playerSlots_.push_back(player);
  return static_cast<int32_t>(playerSlots_.size() - 1);
}

// Turns four optional place messages into two moves. A plain move may leave the item1 pair null;
// the second move then has null ids, which the replication side skips.
void NetworkServer::OnInventoryLocationChange(const NetworkMessage* item0Source,
                                              const NetworkMessage* item0Destination,
                                              const NetworkMessage* item1Source,
                                              const NetworkMessage* item1Destination) {
  if (ServerReplication* replication = Replication()) {
    replication->OnInventoryLocationChange({PlaceOf(item0Source), PlaceOf(item0Destination)},
                                           {PlaceOf(item1Source), PlaceOf(item1Destination)});
  }
}

ServerReplication::ServerReplication(NetworkServer& server) : server_(server), bubbles_(server) {}

ServerReplication::~ServerReplication() = default;

// The callback holds this object's address and is not taken back here, so the object must live as
// long as the hooks can run. A second call would register the callback twice.
void ServerReplication::InstallHooks() {
  server_.Hooks().playerRemoved.push_back([this](int32_t player) { OnPlayerRemoved(player); });
}

void ServerReplication::OnPlayerRemoved(int32_t player) {
  bubbles_.RemovePlayer(player);
}

void ServerReplication::ReplicateTo(NetworkPlayerInfo& player) {
  bubbles_.ReplicateTo(player);
}

void ServerReplication::EndFrame() {
  bubbles_.EndFrame();
}

// A creation goes through the bubbles at once under every update strategy; only updates may wait
// in the frame list.
void ServerReplication::OnObjectCreated(NetworkObjectInfo& object, int32_t from,
                                        NetworkMessage& message, int32_t type) {
  bubbles_.OnObjectUpdated(object, from, message, type);
}

void ServerReplication::OnObjectUpdated(NetworkObjectInfo& object, int32_t from,
                                        NetworkMessage& message, int32_t type) {
  // The frame list is given only the object, so this message, its sender and its type go no
  // further on this path. Several updates of one object in a frame therefore need no message kept
  // for each.
  if (server_.Kept().updateStrategyVersion >= kFrameListUpdateStrategy) {
    bubbles_.AddToFrameList(object);
    return;
  }
  // The older strategies hand every update on at once.
  bubbles_.OnObjectUpdated(object, from, message, type);
}

void ServerReplication::CreateNetworkObjectsV3(
    int32_t player, const std::function<void(int32_t)>& sendInitialState) {
  NetworkPlayerInfo* const info = server_.FindPlayerInfo(player);
  if (info == nullptr) return;
  // The mission file goes only to a player that is still in the assigned state; one that has moved
  // on is not sent it again.
  if (server_.State() >= server_state::kSendingMission &&
      info->clientState == client_state::kPlayerAssigned) {
    if (ServerMissionCycle* cycle = server_.MissionCycle()) cycle->Cycle().SendMissionFile(player);
  }
  server_.SendServerTime(player, true);
  // The slot itself is not used here: the call is made so that the player is registered in the
  // slot list.
  server_.GetPlayerSlot(player);
  // Before the game loads there are no objects to hand over. The return also skips the connecting
  // statements, the weather and the change of client state, so the player must come through here
  // again once loading has begun.
  if (server_.State() < server_state::kLoadingGame) {
    // Nothing of an earlier mission may reach the new one.
    server_.ObjectRegistry().Clear();
    if (ServerObjects* objects = server_.Objects()) objects->Deleted().Clear();
    return;
  }
  RunConnectingStatements(*info);
  const ServerGameServices& game = server_.Environment().game;
  const float loaded = game.Storage().JoinLoaderValue();
  // Zero or a negative value means there is nothing to tell the player. A positive one travels in
  // the timeout field, and the kind in the priority field tells the client how to read it.
  if (loaded > 0.0f) {
    SendServerStateMessage state;
    state.priority = kServerStateLoaderKind;
    state.timeout = loaded;
    server_.SendMsg(player, &state, network_send_flag::kGuaranteed);
  }
  const NetworkObjectRegistry& registry = server_.ObjectRegistry();
  int32_t cursor = 0;
  Ref<NetworkObjectInfo> object;
  while (registry.Map().Next(cursor, object)) bubbles_.RecordFor(*object, player);
  MissionStatsMessage stats;
  // Both counts are the size of the whole registry, not the number of objects near the player:
  // with 5000 objects registered, the client is told 5000 and 5000 even if InitialFill sends far
  // fewer.
  stats.toCreate = static_cast<int32_t>(registry.Size());
  stats.toUpdate = stats.toCreate;
  server_.SendMsg(player, &stats, network_send_flag::kGuaranteed);
  // Comes after the loop over the registry, which has made this player's record of each object,
  // and after the counts, so the client knows the totals before the first object.
  bubbles_.InitialFill(*info);
  // The time is sent a second time because the first one was sent before the records and the first
  // objects were worked through.
  server_.SendServerTime(player, true);
  if (sendInitialState) sendInitialState(player);
  WeatherInitMessage weather;
  if (game.Weather().CurrentState(weather)) {
    weather.player = player;
    server_.SendMsg(player, &weather, network_send_flag::kGuaranteed);
  }
  // Comes last, so that the player counts as loaded only after all of the above has been handed to
  // the network.
  if (ServerConnectionHost* connections = server_.Connections()) {
    connections->Connections().SetPlayerClientState(player, client_state::kGameLoaded);
  }
}

void ServerReplication::RunConnectingStatements(const NetworkPlayerInfo& player) {
  // A player without an identity is passed over.
  const PlayerIdentity* const identity = server_.FindIdentity(static_cast<int32_t>(player.player));
  if (identity == nullptr) return;
  // The two ids come from the identity, the name from the player record.
  server_.Environment().playerServices.Scripts().Run(
      "onPlayerConnecting", {{"_id", static_cast<double>(identity->playerid)},
                             {"_uid", std::string(identity->id.CStr())},
                             {"_name", player.name}});
}

void ServerReplication::SelectPlayer(int32_t player, const NetworkId& person) {
  const NetworkPlayerInfo* const info = server_.FindPlayerInfo(player);
  if (info == nullptr) return;
  // Copied before the bubbles store the new person in the same record; read afterwards, it would
  // name the new person and the old one would get no state.
  const NetworkId previous = info->person;
  bubbles_.SelectPlayer(player, person);
  // The client switches on the selection message, which follows: both
  // persons must be current there by then.
  SendPersonState(player, person);
  if (!previous.IsNull() && previous != person) SendPersonState(player, previous);
}

void ServerReplication::SendPersonState(int32_t player, const NetworkId& person) {
  NetworkObjectInfo* const object = server_.FindObjectInfo(person);
  // The owner's client is where the state comes from.
  if (object == nullptr || object->owner == player) return;
  bubbles_.SendCurrentState(*object, player);
}

void ServerReplication::SendNear(int32_t excluded, NetworkMessage& message, int32_t type,
                                 const Vector3& point, float radius) {
  const float reach = radius * radius;
  // A list held here keeps the loop and its players valid even if a send ends one of them.
  const std::vector<Ref<NetworkPlayerInfo>> players = server_.Players();
  for (const Ref<NetworkPlayerInfo>& player : players) {
    const auto id = static_cast<int32_t>(player->player);
    if (id == excluded || player->clientState < kClientStateMissionReceived) continue;
    // Squares are compared to spare the root: for a radius of 50 the limit is 2500, so a camera 40
    // away (1600) gets the message and one 60 away (3600) does not. A camera exactly at the radius
    // is inside.
    if ((player->cameraPosition - point).SquaredSize() > reach) continue;
    server_.SendMessage(id, message, type, network_send_flag::kGuaranteed);
  }
}

void ServerReplication::OnInventoryLocationChange(const InventoryMove& first,
                                                  const InventoryMove& second) {
  if (!server_.Manager().IsServer()) return;
  // The first item alone is tested for its kind, and its position serves for both moves of a swap.
  const NetworkObjectInfo* const item = server_.FindObjectInfo(first.source.item);
  NetworkObject* const thing = item != nullptr ? item->Object() : nullptr;
  const IReplicationView* const view = ReplicationViewOf(thing);
  if (view == nullptr || view->Kind() != ReplicationKind::InventoryItem) return;
  const Vector3 point = view->ReplicationPosition();
  for (const InventoryMove* move : {&first, &second}) {
    // A source without an item falls back on the destination's, so a move that names its item only
    // at the new place still counts.
    const NetworkId moved = move->source.item.IsNull() ? move->destination.item : move->source.item;
    if (moved.IsNull() || server_.GetObject(moved) == nullptr) continue;
    const NetworkObjectInfo* const parent = server_.FindObjectInfo(move->destination.parent);
    // An item that goes to no known parent, such as one set on the ground, is not created here.
    if (parent == nullptr) continue;
    bubbles_.CreateForPlayersNear(moved, point, RootDistance(parent->Object()));
  }
}

void ServerReplication::RefuseFromClient(int32_t from) {
  server_.CountDrop(from, replication_drop::kNotFromServer);
}

void ServerReplication::OnInventoryCommand(int32_t from, NetworkMessage& message, int32_t type) {
  if (from != kLocalPlayerId) return RefuseFromClient(from);
  InventoryCommandMessage body;
  // A result of 2 or more ends the handling with nothing sent; 0 and 1 go on.
  if (ReceiveNetworkBody(message, &server_, body) >= 2) return;
  const InventoryMove moves[2] = {{PlaceOf(body.item0_src.record), PlaceOf(body.item0_dst.record)},
                                  {PlaceOf(body.item1_src.record), PlaceOf(body.item1_dst.record)}};
  const NetworkObjectInfo* const first = server_.FindObjectInfo(moves[0].source.item);
  NetworkObject* const firstThing = first != nullptr ? first->Object() : nullptr;
  const IReplicationView* const view = ReplicationViewOf(firstThing);
  if (view == nullptr || view->Kind() != ReplicationKind::InventoryItem) return;
  const Vector3 point = view->ReplicationPosition();
  float radius = RootDistance(firstThing);
  // The command must reach whoever sees the item, its old place or its new one, so the widest
  // range wins. With ranges of 30 for the item, 50 for the source and 20 for the destination, the
  // item is created within 20 and the command goes out to 50.
  for (const InventoryMove& move : moves) {
    if (move.source.item.IsNull()) continue;
    radius = std::max(radius, RootDistance(server_.GetObject(move.source.parent)));
    if (move.destination.parent.IsNull()) continue;
    const float reach = RootDistance(server_.GetObject(move.destination.parent));
    radius = std::max(radius, reach);
    // The item's creation goes before the command that moves it.
    bubbles_.CreateForPlayersNear(move.source.item, point, reach);
  }
  SendNear(kLocalPlayerId, message, type, point, radius);
}

void ServerReplication::OnSynchronizeVariable(int32_t from, NetworkMessage& message, int32_t type) {
  if (from != kLocalPlayerId) return RefuseFromClient(from);
  const std::optional<NetworkId> vehicle = MessageRefItem(message, type, "veh");
  if (!vehicle) return;
  const NetworkObjectInfo* const record = server_.FindObjectInfo(*vehicle);
  NetworkObject* const thing = record != nullptr ? record->Object() : nullptr;
  const IReplicationView* const view = ReplicationViewOf(thing);
  if (view == nullptr) return;
  const ReplicationKind kind = view->Kind();
  // Plain objects and those without a kind are left out, so their variables are not sent.
  if (kind == ReplicationKind::None || kind == ReplicationKind::Object) return;
  SendNear(kLocalPlayerId, message, type, view->ReplicationPosition(), RootDistance(thing));
}

void ServerReplication::OnDecalMessage(int32_t from, NetworkMessage& message, int32_t type) {
  // The server's own decals wait in every playing player's list; a
  // client's go to the server's game first.
  if (from == kLocalPlayerId) {
    server_.DelayedRelay(from, message, type);
    return;
  }
  server_.SendMessage(kLocalPlayerId, message, type, network_send_flag::kGuaranteed);
}

namespace {

void DelayedRelayRow(NetworkServer& server, int32_t from, NetworkMessage& message, int32_t type) {
  server.DelayedRelay(from, message, type);
}

void DecalRow(NetworkServer& server, int32_t from, NetworkMessage& message, int32_t type) {
  if (ServerReplication* replication = server.Replication()) {
    replication->OnDecalMessage(from, message, type);
  }
}

void SynchronizeVariableRow(NetworkServer& server, int32_t from, NetworkMessage& message,
                            int32_t type) {
  if (ServerReplication* replication = server.Replication()) {
    replication->OnSynchronizeVariable(from, message, type);
  }
}

void InventoryCommandRow(NetworkServer& server, int32_t from, NetworkMessage& message,
                         int32_t type) {
  if (ServerReplication* replication = server.Replication()) {
    replication->OnInventoryCommand(from, message, type);
  }
}

}  // namespace

// The rows ask the server for its replication at each message, so the table may be filled before
// the ServerReplication exists.
void AddReplicationServerMessageRows(ServerMessageTable& table) {
  table.Set(ExplosionDamageEffectsMessage::kType, DelayedRelayRow);
  table.Set(BowStateMessage::kType, DelayedRelayRow);
  table.Set(ProjectileDecalMessage::kType, DecalRow);
  table.Set(RemoveProjectileDecalsMessage::kType, DecalRow);
  table.Set(SynchronizeVariableMessage::kType, SynchronizeVariableRow);
  table.Set(InventoryCommandMessage::kType, InventoryCommandRow);
}
