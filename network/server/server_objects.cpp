/*
 * Keeps the server's records of networked objects: who owns them, their latest update in each
 * class and which players lack it. Messages enter through the row functions near the end, which
 * pass them to the ServerObjects handlers; these check the sender, change the record and hand the
 * result to replication. The records live in the server's object registry, with per-player entries
 * in the order of the player slots. A deleted id is remembered with its last owner, so that late
 * messages about it can be told from messages about an id never known.
 */
#include "network/server/server_objects.h"

#include <algorithm>
#include <cinttypes>
#include <iterator>

#include "core/diagnostics.h"
#include "network/formats/network_message_codec.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/network_component.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_object.h"
#include "network/messages/object_message_items.h"
#include "network/messages/replication_view.h"
#include "network/server/network_server.h"
#include "network/server/person_positions.h"
#include "network/server/server_message_table.h"
#include "network/server/server_replication.h"
#include "network/server/server_state.h"

namespace {

constexpr int32_t kCreateClientCameraPosition = 137;
constexpr int32_t kCreateShot = 49;
constexpr int32_t kUpdateMan = 61;
constexpr int32_t kUpdatePositionTurret = 113;
constexpr int32_t kHeadingPositionType = 224;
// How far a person may stand from a vehicle it asks about, on each side of
// the two bounding boxes.
constexpr float kVehicleReachMargin = 2.0f;

// Vehicles, craters, sound sources, light AI and players' characters: their
// records take the object's position as soon as they exist.
constexpr int32_t kPlacedAtCreationTypes[] = {44, 51, 52, 53, 55, 58, 85, 98, 99, 222, 225};
// This list and the two after it decide the update class a dispatched message is stored under; a
// type in none of them gets no update row.
constexpr int32_t kGeneralUpdateTypes[] = {
    43, 45, 48, 50, 56, 57,  59,  60,  61,  64,  65,  67,  68,  70,  72,  74,  75,
    77, 80, 87, 88, 91, 138, 152, 156, 157, 171, 183, 184, 185, 186, 187, 223, 226};
// Names the same types as kLocalPositionTypes, so an update lands in one class whether it comes
// through a dispatcher row or through UpdateLocalObject. A type added to just one of the lists
// would be stored in different classes on the two paths.
constexpr int32_t kPositionUpdateTypes[] = {46, 62, 66, 69, 71, 73, 76, 78, 81, 153, 227, 224, 113};
constexpr int32_t kDamageUpdateTypes[] = {83, 84, 124};
// The backtracking states: the server sends them to the player stepping an
// entity, and no player speaks for one.
constexpr int32_t kBacktrackingStateTypes[] = {47, 63, 228};
// What the server's own client sends in class 2 and 1; everything else is 0.
// The player character's position update is class 2 like every other: in
// class 0 it would take the place of the character's general update, which
// then never reached anyone while the player moved.
constexpr int32_t kLocalPositionTypes[] = {46, 62, 66, 69, 71, 73, 76, 78, 81, 113, 153, 224, 227};
constexpr int32_t kLocalDamageTypes[] = {83, 84, 124};

template <size_t N>
bool IsOneOf(const int32_t (&types)[N], int32_t type) {
  return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

// Whether the 32-bit network time `a` is later than `b`, across a wrap.
bool IsLater(int32_t a, int32_t b) {
  // The unsigned difference wraps: 0x80000005 minus 0x7FFFFFF0 is 21, so the first is later
  // although it is negative as a signed number. Equal times give 0 and are not later.
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)) > 0;
}

// Falls back to the id as text when the object is absent or has an empty debug name, so the
// anti-cheat calls still get something that identifies it.
std::string ObjectName(const NetworkObjectInfo& record) {
  const NetworkObject* const object = record.Object();
  if (object != nullptr && object->GetDebugName()[0] != 0) return object->GetDebugName();
  return record.id.ToString();
}

// One report line per creation type that has no message class to copy into.
void ReportMissingClass(int32_t type) {
  static bool reported[kNetworkMessageTypeCount] = {};
  // The range test must come before the array is indexed. The flags last as long as the process,
  // so repeated creations of one type add a single line to the log.
  if (type < 0 || type >= kNetworkMessageTypeCount || reported[type]) return;
  reported[type] = true;
  LstF("Server: creation of %s dropped: no message class", GetNetworkMessageTypeName(type));
}

}  // namespace

ServerObjects::ServerObjects(NetworkServer& server) : server_(server) {}

ServerObjects::~ServerObjects() = default;

void ServerObjects::InstallHooks() {
  // Both callbacks capture this, so they may run only while this part exists.
  server_.Hooks().playerRemoved.push_back([this](int32_t player) { OnPlayerRemoved(player); });
  server_.UnknownObjectReport() = [this](const NetworkId& id) { ReportUnknownObject(id); };
}

void ServerObjects::OnPlayerRemoved(int32_t player) {
  // Just the note of which camera the player holds goes; the object's record stays in the
  // registry. With the note kept, a later player under the same number would be refused a camera
  // for as long as the old record existed.
  cameraObjects_.erase(player);
}

int32_t ServerObjects::GameTimeMs() const {
  return ToWireTime(CurrentNetworkGameClock().NowMs());
}

// Supplies the class for updates that don't come through a dispatcher row, where the UpdateRow
// template argument gives it. A type in neither list counts as general.
int32_t ServerObjects::LocalUpdateClass(int32_t type) {
  if (IsOneOf(kLocalPositionTypes, type)) return NMCUpdatePosition;
  if (IsOneOf(kLocalDamageTypes, type)) return NMCUpdateDamage;
  return NMCUpdateGeneric;
}

// The null result lets a caller log, count and leave in one return statement.
NetworkObjectInfo* ServerObjects::RefuseCreation(int32_t sender, const NetworkId& id) {
  LstF("Object %d:%" PRId64 " create requested from client %d", id.creator, id.id, sender);
  server_.CountDrop(sender, object_drop::kCreateRefused);
  return nullptr;
}

// Returns the registered record, or null when nothing was created. A message that comes before the
// game is loading is dropped without being counted; the other refusals are counted against the
// sender.
NetworkObjectInfo* ServerObjects::CreateObjectFromClient(int32_t sender, NetworkMessage& message,
                                                         int32_t type) {
  if (server_.State() < server_state::kLoadingGame) return nullptr;
  const std::optional<NetworkId> id = ObjectMessageId(message);
  if (!id || id->IsNull()) {
    server_.CountDrop(sender, object_drop::kNotAnObjectMessage);
    return nullptr;
  }
  if (sender != kLocalPlayerId) {
    // A remote client creates nothing but its own camera object, once,
    // under its own creator id and a new id.
    if (type != kCreateClientCameraPosition) return RefuseCreation(sender, *id);
    const PlayerIdentity* const identity = server_.FindIdentity(sender);
    if (identity == nullptr || identity->playerid != id->creator) {
      return RefuseCreation(sender, *id);
    }
    if (server_.FindObjectInfo(*id) != nullptr) return RefuseCreation(sender, *id);
    // The noted camera blocks a new one only while its record is still registered, so a client
    // whose camera was deleted may create another.
    const auto held = cameraObjects_.find(sender);
    if (held != cameraObjects_.end() && server_.FindObjectInfo(held->second) != nullptr) {
      return RefuseCreation(sender, *id);
    }
  }
  const NetworkMessageFormat* const format = GetNetworkMessageFormat(type);
  NetworkMessageRef copy = format != nullptr ? CreateNetworkMessage(type) : NetworkMessageRef();
  // A null format leaves copy null as well, so the first test keeps *format from being reached
  // through a null pointer.
  if (copy.IsNull() || !CopyMessage(*copy, message, *format)) {
    ReportMissingClass(type);
    server_.CountDrop(sender, object_drop::kCreateRefused);
    return nullptr;
  }
  // A camera object belongs to the player whose channel created it, never
  // to the one its message names: the record every client receives says so.
  if (sender != kLocalPlayerId && type == kCreateClientCameraPosition) {
    SetMessageIntegerItem(*copy, type, "dpnid", sender);
  }
  NetworkObjectInfo& record = RegisterObjectInfo(*id, sender, *copy, type);
  if (sender != kLocalPlayerId) cameraObjects_[sender] = *id;
  if (IsOneOf(kPlacedAtCreationTypes, type)) RefreshObjectInfo(record);
  return &record;
}

NetworkObjectInfo& ServerObjects::RegisterObjectInfo(const NetworkId& id, int32_t player,
                                                     NetworkMessage& message, int32_t type) {
  NetworkObjectRegistry& registry = server_.ObjectRegistry();
  // A known id gets no second record: its owner, pending owner and stored creation message stay,
  // and just the last creator and the type change. Remote clients are refused earlier for a known
  // id, so from CreateObjectFromClient this happens for the server's own client.
  if (NetworkObjectInfo* existing = registry.Find(id)) {
    existing->lastCreator = player;
    existing->creationType = type;
    return *existing;
  }
  Ref<NetworkObjectInfo> record(new NetworkObjectInfo);
  record->id = id;
  record->owner = player;
  record->lastCreator = player;
  record->creationType = type;
  record->pendingOwner = 0;
  record->creation = NetworkMessageRef(&message);
  if (type == kCreateShot) record->shooter = MessageRefItem(message, type, "parent").value_or(NetworkId());
  const std::vector<int32_t>& slots = server_.PlayerSlots();
  // One entry for each slot, in slot order. OwnClientRecord and OnOwnerChanged find a player's
  // entry by its slot index, so the two lists have to stay aligned.
  for (size_t i = 0; i < slots.size(); ++i) {
    record->players.emplace_back(new NetworkPlayerObjectInfo);
  }

  // A client-made object reaches the server's world through its own client.
  const NetworkPlayerInfo* const local = server_.FindPlayerInfo(kLocalPlayerId);
  // Nothing is sent for the local player's own person, or when updateStrategyVersion is above 3.
  // The createdForPlayer mark set below is also what later lets ForwardUpdateToOwnClient pass
  // updates on.
  if (local != nullptr && player != kLocalPlayerId && local->person != id &&
      server_.Kept().updateStrategyVersion <= 3) {
    NetworkPlayerObjectInfo* const localRecord = OwnClientRecord(*record);
    if (localRecord != nullptr && !localRecord->createdForPlayer) {
      server_.SendMessage(kLocalPlayerId, message, type, network_send_flag::kGuaranteed,
                          localRecord);
      localRecord->createdForPlayer = true;
    }
  }

  record->SetObject(server_.Manager().GetObject(id));
  if (const IReplicationView* view = record->View()) {
    record->position = view->ReplicationPosition();
    record->bubbleRadius = view->BubbleRadius();
    record->flag = view->Tracked();
  }
  // The values read from the view are set before the record is added. Changing them on a
  // registered record calls for a Move from the old placement to the new one, as RefreshObjectInfo
  // does.
  registry.Add(record);
  NoteChanged(*record);
  // Registration runs through the same path as a handover, confirmed by the server's own client.
  // An object of that client has pending owner 0; if no player has that number, the own client is
  // put there, ownership is confirmed and the pending owner returns to 0.
  OnOwnerChanged(*record, kLocalPlayerId, id, OwnerConfirmation::kRegistration);
  return *record;
}

// Gives null while the server's own client is absent, hasn't received the mission or has no slot,
// and also when its slot index lies beyond the record's entries. Callers take null as nothing to
// send.
NetworkPlayerObjectInfo* ServerObjects::OwnClientRecord(NetworkObjectInfo& record) {
  const NetworkPlayerInfo* const local = server_.FindPlayerInfo(kLocalPlayerId);
  if (local == nullptr || local->clientState < kClientStateMissionReceived) return nullptr;
  const std::vector<int32_t>& slots = server_.PlayerSlots();
  const auto localSlot = std::find(slots.begin(), slots.end(), kLocalPlayerId);
  if (localSlot == slots.end()) return nullptr;
  const auto index = static_cast<size_t>(localSlot - slots.begin());
  return index < record.players.size() ? record.players[index].Get() : nullptr;
}

void ServerObjects::ForwardUpdateToOwnClient(NetworkObjectInfo& record, int32_t sender,
                                             NetworkMessage& message, int32_t type) {
  // The own client's updates must not be sent back to it.
  if (sender == kLocalPlayerId) return;
  NetworkPlayerObjectInfo* const localRecord = OwnClientRecord(record);
  // Without the copy the update would name an object the client lacks.
  if (localRecord == nullptr || !localRecord->createdForPlayer) return;
  server_.SendMessage(kLocalPlayerId, message, type, network_send_flag::kGuaranteed, localRecord);
}

// Settles who the pending owner is, then moves ownership if the current owner is the one
// confirming. With owner 5, pending owner 7 and confirming player 5, the owner becomes 7 and the
// pending owner 0. If player 9 confirms instead, the owner stays 5, but the times of the stored
// updates have been reset all the same.
void ServerObjects::OnOwnerChanged(NetworkObjectInfo& record, int32_t confirming,
                                   const NetworkId& id, OwnerConfirmation confirmation) {
  const std::vector<int32_t>& slots = server_.PlayerSlots();
  // A pending owner the server doesn't know, such as one who has left, is replaced by the server's
  // own client. One who is known but holds no slot ends the call here with both owner fields
  // unchanged.
  if (server_.FindPlayerInfo(record.pendingOwner) == nullptr) {
    record.pendingOwner = kLocalPlayerId;
  } else if (std::find(slots.begin(), slots.end(), record.pendingOwner) == slots.end()) {
    return;
  } else if (server_.Replication() != nullptr) {
    server_.Replication()->Bubbles().SendToPendingOwner(record, record.pendingOwner);
  }
  // A stored time of 0 lets the order test in UpdateObjectFromClient accept a new update with any
  // time from 0 up. If 9000 were kept, an update from the same sender stamped 8500 would be
  // dropped as old.
  for (int updateClass = 0; updateClass <= NMCUpdateDamage; ++updateClass) {
    if (record.updates[updateClass].message) record.updates[updateClass].message->time = 0;
  }
  if (record.owner != confirming) {
    // A client's object registers as confirmed by the server's own client,
    // and keeps the client as its owner: no fault of anyone's.
    if (confirmation != OwnerConfirmation::kRegistration) {
      LstF("Server: OwnerChanged of %d:%" PRId64 " arrived from non owner %d", id.creator, id.id,
           confirming);
    }
    return;
  }
  // Marks the state as outdated for both the old and the new owner. This has to come before
  // record.owner is overwritten, since afterwards the old owner's entry could no longer be picked
  // out.
  for (size_t i = 0; i < slots.size() && i < record.players.size(); ++i) {
    if (slots[i] != record.owner && slots[i] != record.pendingOwner) continue;
    for (NetworkPlayerObjectInfo::UpdateClassState& state : record.players[i]->updates) {
      state.upToDate = false;
    }
  }
  record.owner = record.pendingOwner;
  record.pendingOwner = 0;
  NoteChanged(record);
  if (NetworkObject* object = record.Object()) {
    server_.Manager().MarkObjectDirty(*object, NMCUpdateGeneric);
    if (const IReplicationView* view = ReplicationViewOf(object)) {
      if (NetworkObject* parent = view->HierarchyParent()) {
        server_.Manager().MarkObjectDirty(*parent, NMCUpdateGeneric);
      }
    }
  }
}

// Stores the message as the current update of its class and marks that class outdated for the
// record's players. Null means that nothing was stored, and the callers then forward and replicate
// nothing.
NetworkObjectInfo* ServerObjects::UpdateObjectFromClient(const NetworkId& id, int32_t sender,
                                                         NetworkMessage& message, int32_t type,
                                                         int32_t updateClass) {
  NetworkObjectInfo* const record = server_.FindObjectInfo(id);
  if (record == nullptr) {
    // The last owner may have sent this update before hearing of the deletion, so it isn't
    // reported. From another sender the deletion is logged. The drop is counted in both cases.
    const std::optional<DeletedObjectMap::Deletion> deletion = deleted_.Find(id);
    if (deletion && deletion->owner != sender) ReportUnknownObject(id);
    server_.CountDrop(sender, object_drop::kUnknownObject);
    return nullptr;
  }
  // The server's own client may update objects it doesn't own.
  if (sender != record->owner && sender != kLocalPlayerId) {
    LstF("Server: Update of object %d:%" PRId64 " arrived from nonowner", id.creator, id.id);
    server_.CountDrop(sender, object_drop::kNonOwnerUpdate);
    return nullptr;
  }
  if (GetNetworkMessageFormat(type) == nullptr || updateClass < 0 || updateClass > 2) {
    LstF("Server: Bad message %d(%s) format", type, GetNetworkMessageTypeName(type));
    return nullptr;
  }
  NetworkObjectInfo::CurrentUpdate& current = record->updates[updateClass];
  // Times are compared only between messages of one sender. With 5000 stored, an update stamped
  // 4990 is dropped without being counted, while another one stamped 5000 replaces it.
  if (current.message && current.from == sender && IsLater(current.message->time, message.time)) {
    return nullptr;
  }
  current.type = type;
  current.from = sender;
  current.message = NetworkMessageRef(&message);
  // One counter serves all records and classes, so of two versions the higher belongs to the
  // update stored later.
  record->updateVersions[updateClass] = ++updateVersion_;
  RefreshObjectInfo(*record);
  for (const Ref<NetworkPlayerObjectInfo>& player : record->players) {
    player->updates[updateClass].upToDate = false;
  }
  NoteChanged(*record);
  return record;
}

// Takes updates that don't pass through the dispatcher rows. It needs the playing state exactly,
// where OnUpdateMessage works from loading onwards, and it runs neither the object's own check nor
// the anti-cheat one.
void ServerObjects::UpdateLocalObject(int32_t player, int32_t type, NetworkMessage& message) {
  if (server_.State() != server_state::kPlaying) return;
  const std::optional<NetworkId> id = ObjectMessageId(message);
  if (!id) return;
  NetworkObjectInfo* const record =
      UpdateObjectFromClient(*id, player, message, type, LocalUpdateClass(type));
  if (record != nullptr && server_.Replication() != nullptr) {
    server_.Replication()->OnObjectUpdated(*record, player, message, type);
  }
}

void ServerObjects::RefreshObjectInfo(NetworkObjectInfo& record) {
  const IReplicationView* const view = record.View();
  // Must be taken before the fields below change, because Move needs the placement the record had
  // until now as well as the new one.
  const RegistryPlacement old = RegistryPlacement::Of(record);
  if (view != nullptr) {
    record.position = view->ReplicationPosition();
    record.bubbleRadius = view->BubbleRadius();
    record.flag = view->Tracked();
  }
  const RegistryPlacement now = RegistryPlacement::Of(record);
  server_.ObjectRegistry().Move(record, old, now);
  if (!(now == old)) NoteChanged(record);
}

void ServerObjects::NoteChanged(NetworkObjectInfo& record) {
  if (ServerReplication* const replication = server_.Replication()) {
    replication->Bubbles().NoteChanged(record);
  }
}

// Returns the last owner, or 0 if the id has no record.
int32_t ServerObjects::ForgetObject(const NetworkId& id) {
  NetworkObjectRegistry& registry = server_.ObjectRegistry();
  // This reference keeps the record alive after the registry lets go of it; its owner and bubbles
  // are still needed below.
  const Ref<NetworkObjectInfo> record(registry.Find(id));
  if (record.IsNull()) return 0;
  deleted_.Insert(id, GameTimeMs(), record->owner);
  registry.Remove(id, RegistryPlacement::Of(*record));
  // Its records leave the bubbles at the players' next passes.
  NoteChanged(*record);
  // The map is keyed by player, so finding the object means walking through it. Erasing gives the
  // next position, which keeps the loop valid.
  for (auto held = cameraObjects_.begin(); held != cameraObjects_.end();) {
    held = held->second == id ? cameraObjects_.erase(held) : std::next(held);
  }
  return record->owner;
}

// The message goes out even if the server had no record of the id. The excluded player is the one
// who asked for the deletion and needs no notice.
void ServerObjects::DeleteObjectAndNotify(const NetworkId& id, int32_t excludedPlayer) {
  ForgetObject(id);
  DeleteObjectMessage body;
  body.creator = id.creator;
  body.id = id.id;
  // A copy of the list, so the loop stays valid even if a send changes the server's players.
  const std::vector<Ref<NetworkPlayerInfo>> players = server_.Players();
  for (const Ref<NetworkPlayerInfo>& player : players) {
    const auto playerId = static_cast<int32_t>(player->player);
    if (playerId == excludedPlayer || player->clientState < kClientStateMissionReceived) continue;
    server_.SendMsg(playerId, &body, network_send_flag::kGuaranteed);
  }
}

// Adds the deletion's details to a report about an id without a record. It writes nothing outside
// loading and playing, or when the id isn't among the remembered deletions. A time of 12345 ms
// prints as 12.345.
void ServerObjects::ReportUnknownObject(const NetworkId& id) {
  const int32_t state = server_.State();
  if (state != server_state::kLoadingGame && state != server_state::kPlaying) return;
  const std::optional<DeletedObjectMap::Deletion> deletion = deleted_.Find(id);
  if (!deletion) return;
  LstF("\t - object was deleted, owner %d, time %.3f", deletion->owner,
       static_cast<double>(deletion->timeMs) * 0.001);
}

bool ServerObjects::AntiCheatDrops(int32_t from, const NetworkObjectInfo& record,
                                   NetworkMessage& message, int32_t type, int32_t updateClass) {
  if (!server_.AntiCheatRunning()) return false;
  IAntiCheat& antiCheat = server_.AntiCheat();
  if (updateClass == NMCUpdateDamage) {
    // A message without a readable damage value is judged as damage 0.
    const float damage = MessageFloatItem(message, type, "damage").value_or(0.0f);
    return antiCheat.RejectsDamageUpdate(from, ObjectName(record), damage);
  }
  if (type == kUpdatePositionTurret) return false;
  // Without a position in the message, the record's last known one is judged.
  const Vector3 position = MessageVectorItem(message, type, "position").value_or(record.position);
  Matrix3 orientation = MessageMatrixItem(message, type, "orientation").value_or(Matrix3());
  // This type carries its orientation as a single angle, so the matrix read above is replaced by a
  // rotation about the Y axis.
  if (type == kHeadingPositionType) {
    orientation = Matrix3();
    orientation.SetRotationY(MessageFloatItem(message, type, "orientation").value_or(0.0f));
  }
  return antiCheat.RejectsPositionUpdate(from, ObjectName(record), position, orientation);
}

void ServerObjects::OnCreationMessage(int32_t from, NetworkMessage& message, int32_t type) {
  NetworkObjectInfo* const record = CreateObjectFromClient(from, message, type);
  if (record != nullptr && server_.Replication() != nullptr) {
    server_.Replication()->OnObjectCreated(*record, from, message, type);
  }
}

// The refusals come before the update is stored, because storing replaces the previous update and
// a later refusal couldn't bring it back. Ownership is tested inside UpdateObjectFromClient, so
// the checks ahead of it also run on messages from players who don't own the object.
void ServerObjects::OnUpdateMessage(int32_t from, NetworkMessage& message, int32_t type,
                                    int32_t updateClass) {
  if (server_.State() < server_state::kLoadingGame) return;
  const std::optional<NetworkId> id = ObjectMessageId(message);
  if (!id) {
    server_.CountDrop(from, object_drop::kNotAnObjectMessage);
    return;
  }
  if (from != kLocalPlayerId) {
    message.ClearDiffMask();
    // The object decides what a remote owner may change before anything
    // of the update is stored or relayed.
    const NetworkObjectInfo* const known = server_.FindObjectInfo(*id);
    // An id without a record or an object passes this check; UpdateObjectFromClient then drops and
    // counts the update if there is no record.
    NetworkObject* const object = known != nullptr ? known->Object() : nullptr;
    if (object != nullptr && !object->AcceptsRemoteUpdate(message, type, updateClass)) {
      server_.CountDrop(from, object_drop::kOutOfBounds);
      return;
    }
  }
  // General updates must stay out of this check: AntiCheatDrops treats whatever isn't damage as a
  // position.
  if (updateClass != NMCUpdateGeneric) {
    const NetworkObjectInfo* const record = server_.FindObjectInfo(*id);
    if (record != nullptr && AntiCheatDrops(from, *record, message, type, updateClass)) {
      server_.CountDrop(from, object_drop::kAntiCheat);
      return;
    }
  }
  NetworkObjectInfo* const record = UpdateObjectFromClient(*id, from, message, type, updateClass);
  if (record == nullptr) return;
  ForwardUpdateToOwnClient(*record, from, message, type);
  if (server_.Replication() != nullptr) {
    server_.Replication()->OnObjectUpdated(*record, from, message, type);
  }
  if (type != kUpdateMan) return;
  // The camera position of the player who plays this person follows the record's position, as
  // RefreshObjectInfo last read it.
  for (const Ref<NetworkPlayerInfo>& player : server_.Players()) {
    if (player->person == *id) player->cameraPosition = record->position;
  }
}

void ServerObjects::OnDeleteObject(int32_t from, NetworkMessage& message) {
  if (server_.State() < server_state::kLoadingGame) return;
  DeleteObjectMessage body;
  if (!ReadNetworkBody(message, &server_, body)) return;
  const NetworkId id(body.creator, body.id);
  if (from != kLocalPlayerId) {
    LstF("Object %d:%" PRId64 " delete requested from client %d", id.creator, id.id, from);
    server_.CountDrop(from, object_drop::kDeleteRefused);
    return;
  }
  // The request came from the server's own client, so it is the one left out of the notice.
  DeleteObjectAndNotify(id, kLocalPlayerId);
}

void ServerObjects::OnDeletedObject(int32_t from, NetworkMessage& message) {
  if (server_.State() < server_state::kLoadingGame) return;
  DeletedObjectMessage body;
  if (!ReadNetworkBody(message, &server_, body)) return;
  const NetworkId id(body.creator, body.id);
  const std::optional<DeletedObjectMap::Deletion> deletion = deleted_.Find(id);
  if (!deletion) return;
  // Only the last owner may end the server's memory of the deletion.
  if (deletion->owner != from) {
    server_.CountDrop(from, object_drop::kDeletedRefused);
    return;
  }
  // From here on, a message about this id finds no deletion, so ReportUnknownObject stays silent
  // about it.
  deleted_.Remove(id);
}

void ServerObjects::OnForceDeleteObject(int32_t from, NetworkMessage& message, int32_t type) {
  if (from != kLocalPlayerId && from != server_.Administrator()) {
    server_.CountDrop(from, object_drop::kForceDeleteRefused);
    return;
  }
  const std::optional<NetworkId> id = MessageRefItem(message, type, "object");
  if (!id) return;
  // An id without a record changes nothing here, and the message is still relayed.
  ForgetObject(*id);
  server_.Relay(from, message, type, kClientStateMissionReceived);
}

void ServerObjects::OnDeleteRemotedShot(int32_t from, NetworkMessage& message) {
  if (server_.State() < server_state::kLoadingGame) return;
  DeleteRemotedShotMessage body;
  if (!ReadNetworkBody(message, &server_, body)) return;
  const NetworkId id(body.creator, body.id);
  const NetworkObjectInfo* const record = server_.FindObjectInfo(id);
  // Only shots can be deleted this way. Another kind of object, or an unknown id, is passed over
  // without being counted.
  if (record == nullptr || record->creationType != kCreateShot) return;
  const PlayerIdentity* const identity = server_.FindIdentity(from);
  // The shot's id must carry the sender's own player id as its creator, so a player can't remove
  // another player's shot.
  if (identity == nullptr || identity->playerid != body.creator) {
    server_.CountDrop(from, object_drop::kDeleteRefused);
    return;
  }
  DeleteObjectAndNotify(id, from);
}

void ServerObjects::OnVehicleRequest(int32_t from, NetworkMessage& message, int32_t type) {
  const std::optional<NetworkId> vehicle = MessageRefItem(message, type, "vehicle");
  if (!vehicle) return;
  if (from != kLocalPlayerId) {
    const std::optional<bool> reach =
        server_.Environment().game.PersonPositions().CanReach(from, *vehicle, kVehicleReachMargin);
    // No answer, as when reach can't be worked out, counts as out of reach. The server's own
    // client isn't asked.
    if (!reach.value_or(false)) {
      server_.CountDrop(from, object_drop::kOutOfReach);
      return;
    }
  }
  server_.SendToObjectOwner(*vehicle, message, type);
}

namespace {

// The table holds plain function pointers, which can't point at member functions, so these small
// functions find the ServerObjects part first. While the server has none, the message is dropped
// without being counted.
void CreationRow(NetworkServer& server, int32_t from, NetworkMessage& message, int32_t type) {
  if (ServerObjects* objects = server.Objects()) objects->OnCreationMessage(from, message, type);
}

// The handler signature has no place for an update class, so it is built into the function: each
// instantiation is a separate pointer for the table.
template <int32_t kClass>
void UpdateRow(NetworkServer& server, int32_t from, NetworkMessage& message, int32_t type) {
  if (ServerObjects* objects = server.Objects()) {
    objects->OnUpdateMessage(from, message, type, kClass);
  }
}

void DeleteObjectRow(NetworkServer& server, int32_t from, NetworkMessage& message, int32_t) {
  if (ServerObjects* objects = server.Objects()) objects->OnDeleteObject(from, message);
}

void DeletedObjectRow(NetworkServer& server, int32_t from, NetworkMessage& message, int32_t) {
  if (ServerObjects* objects = server.Objects()) objects->OnDeletedObject(from, message);
}

void ForceDeleteRow(NetworkServer& server, int32_t from, NetworkMessage& message, int32_t type) {
  if (ServerObjects* objects = server.Objects()) objects->OnForceDeleteObject(from, message, type);
}

void DeleteRemotedShotRow(NetworkServer& server, int32_t from, NetworkMessage& message, int32_t) {
  if (ServerObjects* objects = server.Objects()) objects->OnDeleteRemotedShot(from, message);
}

void VehicleRequestRow(NetworkServer& server, int32_t from, NetworkMessage& message, int32_t type) {
  if (ServerObjects* objects = server.Objects()) objects->OnVehicleRequest(from, message, type);
}

// Drops the message as well when it comes from the server's own client, but counts nothing then.
void BacktrackingStateRow(NetworkServer& server, int32_t from, NetworkMessage&, int32_t) {
  if (from != kLocalPlayerId) server.CountDrop(from, object_drop::kBacktrackingFromPlayer);
}

void ClientInfoRow(NetworkServer&, int32_t, NetworkMessage&, int32_t) {
  ErrF("Unexpected on server");
}

}  // namespace

void AddObjectsServerMessageRows(ServerMessageTable& table) {
  // Set replaces an earlier row, so a type named in two of these lists would take the row of the
  // later one.
  for (int32_t type : ObjectCreationTypes()) table.Set(type, CreationRow);
  for (int32_t type : kGeneralUpdateTypes) table.Set(type, UpdateRow<NMCUpdateGeneric>);
  for (int32_t type : kPositionUpdateTypes) table.Set(type, UpdateRow<NMCUpdatePosition>);
  for (int32_t type : kDamageUpdateTypes) table.Set(type, UpdateRow<NMCUpdateDamage>);
  for (int32_t type : kBacktrackingStateTypes) table.Set(type, BacktrackingStateRow);
  table.Set(31, DeleteRemotedShotRow);
  table.Set(40, DeleteObjectRow);
  table.Set(41, DeletedObjectRow);
  table.Set(90, ForceDeleteRow);
  table.Set(kUpdateClientInfoDpid, ClientInfoRow);
  // Both types share one handler, which reads just their "vehicle" item and passes the type on
  // unchanged to the vehicle's owner.
  table.Set(136, VehicleRequestRow);
  table.Set(141, VehicleRequestRow);
}
