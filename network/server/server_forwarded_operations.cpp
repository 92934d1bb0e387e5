// The operations the network manager forwards to the server half beyond
// the player queries: person changes, immediate object updates, scripts
// for players, item use, the object updates of the frame, the character
// loads, the mission's end estimate and the world date.
#include <vector>

#include "app/app_links.h"
#include "core/diagnostics.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_registry.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_object.h"
#include "network/messages/object_message_items.h"
#include "network/messages/player_identity.h"
#include "network/server/message_items.h"
#include "network/server/mission_cycle.h"
#include "network/server/network_server.h"
#include "network/server/object_replication.h"
#include "network/server/player_connection.h"
#include "network/server/server_connection_host.h"
#include "network/server/server_login_queue.h"
#include "network/server/server_mission_cycle.h"
#include "network/server/server_records.h"
#include "network/server/server_replication.h"
#include "network/server/server_requests.h"
#include "network/server/server_services.h"
#include "network/server/spawn_for_player.h"
#include "network/server/tracking_observers.h"

namespace {

// The update class whose message an object sends straight after its step.
constexpr int32_t kUpdateBacktracking = 4;

// Sends a message of `type` whose only items are the given references.
int32_t SendRefs(NetworkServer& server, int32_t to, int32_t type,
                 const std::vector<std::pair<const char*, NetworkId>>& refs) {
  // A type without a creatable message ends here with -1, before SetMessageRef dereferences the
  // reference.
  NetworkMessageRef message = CreateNetworkMessage(type);
  if (message.IsNull()) return -1;
  for (const auto& [name, id] : refs) SetMessageRef(*message, type, name, id);
  return server.SendMessage(to, *message, type, network_send_flag::kGuaranteed);
}

}  // namespace

// Works like SendSelectPlayer but first has the replication send the person's state, and it sets
// neither the camera position nor the message's position and respawn fields, which keep the
// message's defaults. An unknown player is dropped silently, since there is no result to return.
void ServerRequests::SelectPlayer(int32_t player, const NetworkId& person) {
  NetworkPlayerInfo* const info = server_.FindPlayerInfo(player);
  if (info == nullptr) return;
  // The persons' states go first, so that the selection finds them current.
  if (ServerReplication* const replication = server_.Replication())
    replication->SelectPlayer(player, person);
  // The server's record changes here without waiting for an answer from the client, so later reads
  // of the player's info already see the new person.
  info->person = person;
  SelectPlayerMessage select;
  select.player = player;
  select.creator = person.creator;
  select.id = person.id;
  server_.SendMsg(player, &select, network_send_flag::kGuaranteed);
  server_.Environment().game.TrackingObservers().AddObserver(player);
}

// Selects a person at a known position: the position goes both into the player's record, as its
// camera position, and into the message. Unlike SelectPlayer it pushes no object state first, and
// it returns the send's result, or -1 for an unknown player.
int32_t ServerRequests::SendSelectPlayer(int32_t player, const NetworkId& person,
                                         const Vector3& position) {
  NetworkPlayerInfo* const info = server_.FindPlayerInfo(player);
  if (info == nullptr) return -1;
  info->person = person;
  info->cameraPosition = position;
  SelectPlayerMessage select;
  select.player = player;
  select.creator = person.creator;
  select.id = person.id;
  select.position = position;
  select.respawn = false;
  const int32_t sent = server_.SendMsg(player, &select, network_send_flag::kGuaranteed);
  server_.Environment().game.TrackingObservers().AddObserver(player);
  return sent;
}

// The lookup turns an unknown player number into -1 before anything reaches SendMessage.
int32_t ServerRequests::SendToPlayer(int32_t player, NetworkMessage& message, int32_t type, int32_t flags) {
  if (server_.FindPlayerInfo(player) == nullptr) return -1;
  return server_.SendMessage(player, message, type, flags);
}

std::string ServerRequests::ServerStateText(int32_t state) {
  return server_.ServerStateText(state);
}

// Builds one state message from the object and sends it to one player within this call. The steps
// depend on each other: the type decides the record, and the record must exist before it can be
// stamped and filled. A negative type or a null record ends the call with nothing sent and no
// report.
void ServerRequests::SendObjectMessageNow(int32_t player, NetworkObject& object) {
  const int32_t type = object.GetNMType(kUpdateBacktracking);
  if (type < 0) return;
  NetworkMessageRef record = CreateNetworkMessage(type);
  if (record.IsNull()) return;
  record->time = ToWireTime(CurrentNetworkGameClock().NowMs());
  // The direction makes TransferMsg write the object's state into the record; the opposite
  // direction would read the record into the object. The context points at the record without
  // owning it, so the record must outlive the fill.
  NetworkMessageContext context(record.Get(), &server_, kUpdateBacktracking,
                                NetworkTransferDirection::ObjectToRecord);
  context.SetGuaranteed(false);
  // A backtracking state is only ever the newest; a failed fill is sent as
  // it stands, like every other such update.
  object.TransferMsg(context);
  server_.DXSendMsg(player, *record, type, network_send_flag::kCounted);
}

// For the local player the code runs here in the process, with an empty variable list, and the
// script's success becomes 0 or -1. Other players get it as a message.
int32_t ServerRequests::SendSpawnForPlayer(int32_t player, const std::string& code,
                                           std::span<const uint8_t> value) {
  if (player == kLocalPlayerId) {
    return server_.Environment().playerServices.Scripts().RunCode(code, {}) ? 0 : -1;
  }
  // The leading :: picks the free function. Without it the name would resolve to this member,
  // which takes three arguments and not four.
  return ::SendSpawnForPlayer(server_, player, code, value);
}

// The message goes to the machine that owns the item, not to the owner of the target. When no
// owner lookup is set, or it knows no owner, the server's own player is taken as the owner. Only a
// null item is refused; a null target is passed on as it is.
int32_t ServerRequests::SendUseItem(const NetworkId& item, const NetworkId& target) {
  if (item.IsNull()) return -1;
  const int32_t owner = objectOwner_ ? objectOwner_(item).value_or(kLocalPlayerId) : kLocalPlayerId;
  return SendRefs(server_, owner, UseItemMessage::kType, {{"person", target}, {"item", item}});
}

// The owner is found as in SendUseItem, but here it is the person's owner, because the person is
// the one reference sent.
int32_t ServerRequests::SendStartPreciseGetOutAction(const NetworkId& person) {
  if (person.IsNull()) return -1;
  const int32_t owner =
      objectOwner_ ? objectOwner_(person).value_or(kLocalPlayerId) : kLocalPlayerId;
  return SendRefs(server_, owner, StartPreciseGetOutActionMessage::kType, {{"person", person}});
}

void ServerRequests::UpdateObjectInfo(const NetworkId& topmost) {
  AddToFrameList(topmost);
}

// Does nothing when the object has no server record or replication is not running, so callers need
// not check either beforehand.
void ServerRequests::AddToFrameList(const NetworkId& object) {
  NetworkObjectInfo* const info = server_.FindObjectInfo(object);
  ServerReplication* const replication = server_.Replication();
  if (info != nullptr && replication != nullptr) replication->Bubbles().AddToFrameList(*info);
}

// Runs the statement once for each player who is far enough into the session, with that player's
// values as script variables. The login queue is told first, so that players skipped by the loop
// below are still served later.
void ServerRequests::OnPlayerConnecting(const std::string& code) {
  // Players still loading meet the statement when their objects are made.
  if (ServerLoginQueue* const queue = server_.LoginQueue()) queue->SetConnectingStatements(true);
  IPlayerScripts& scripts = server_.Environment().playerServices.Scripts();
  // The loop walks a copy that holds references, so a script that adds or removes players can
  // neither invalidate the iteration nor free the record in use.
  const std::vector<Ref<NetworkPlayerInfo>> players = server_.Players();
  for (const Ref<NetworkPlayerInfo>& info : players) {
    const auto player = static_cast<int32_t>(info->player);
    // The local player is judged by the server kind alone and is skipped on a dedicated server.
    // Any other player is skipped up to and including the mission-received state.
    if (player == kLocalPlayerId ? server_.Dedicated()
                                 : info->clientState <= kClientStateMissionReceived)
      continue;
    const PlayerIdentity* const identity = server_.FindIdentity(player);
    if (identity == nullptr) continue;
    // The number is passed as a double and the two texts as strings. A null id text becomes an
    // empty string, since building a std::string from a null pointer is undefined.
    scripts.RunCode(code, {{"_id", static_cast<double>(identity->playerid)},
                           {"_uid", std::string(identity->id.CStr() ? identity->id.CStr() : "")},
                           {"_name", info->name}});
  }
}

// Without a connection host there is no disconnect to finish, and the answer is false.
bool ServerRequests::OnDisconnectFinished(const NetworkId& character, const std::string& uid) {
  ServerConnectionHost* const connections = server_.Connections();
  return connections != nullptr && connections->Connections().OnDisconnectFinished(character, uid);
}

void ServerRequests::RequestCharacterLoad(const std::string& path, const std::string& uid) {
  if (ServerLoginQueue* const queue = server_.LoginQueue()) queue->RequestCharacterLoad(path, uid);
}

void ServerRequests::SetEstimatedTimeLeft(int64_t endTimeMs) {
  server_.SetEstimatedTimeLeft(endTimeMs);
}

void ServerRequests::DestroyAllObjects() {
  server_.DestroyAllObjects();
}

void ServerRequests::LoadWorldDate(const std::string& text) {
  if (ServerMissionCycle* const cycle = server_.MissionCycle()) cycle->Cycle().LoadWorldDate(text);
}

// An empty string is the answer when no mission cycle exists; LoadWorldDate likewise drops its
// text in that case.
std::string ServerRequests::SaveWorldDate() {
  ServerMissionCycle* const cycle = server_.MissionCycle();
  return cycle != nullptr ? cycle->Cycle().SaveWorldDate() : std::string();
}

uint32_t ServerRequests::TransportQuery() {
  return server_.TransportQuery();
}

// The lookup keeps numbers without a player record from being reported.
void ServerRequests::ReportPlayerToAntiCheat(int32_t player) {
  if (server_.FindPlayerInfo(player) != nullptr) server_.AntiCheat().ReportPlayer(player);
}
