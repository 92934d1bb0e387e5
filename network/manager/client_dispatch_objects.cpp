// The client's object rows: creation, updates (completed from the last
// message of their class when they come as differences), backtracking
// states, deletion and the diagnostics question about an object.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "core/diagnostics.h"
#include "network/formats/network_message_catalogue.h"
#include "network/formats/network_message_drops.h"
#include "network/formats/network_message_registry.h"
#include "network/messages/network_bodies.h"
#include "network/messages/object_message_items.h"
#include "network/manager/client_input.h"
#include "network/manager/client_objects.h"
#include "network/manager/network_client.h"

namespace {

constexpr int32_t kCreationTypes[] = {42, 44, 49, 51,  52,  53,  54,  55, 58,
                                      85, 98, 99, 100, 103, 137, 222, 225};
constexpr int32_t kCreateShotType = 49;
constexpr int32_t kMapObjectCreator = 1;
constexpr int32_t kBacktrackingTypes[] = {47, 63, 228};

bool Contains(std::span<const int32_t> types, int32_t type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// The generic (0), damage (1) and position (2) updates of objects; the
// catalogue gives each its class.
constexpr int32_t kUpdateTypes[] = {43,  45,  48,  50,  56,  57,  59,  60,  61, 64,  65,  67,  68,
                                    70,  72,  74,  75,  77,  80,  87,  88,  91, 138, 152, 156, 157,
                                    171, 183, 184, 185, 186, 187, 223, 226, 46, 62,  66,  69,  71,
                                    73,  76,  78,  81,  113, 153, 224, 227, 83, 84,  124};

bool IsObjectUpdateType(int32_t type) {
  return Contains(kUpdateTypes, type);
}

// A message whose mask leaves out items: a whole message travels with
// every bit of its mask set.
bool IsDifference(const NetworkMessage& message) {
  if (!message.IsDiffed()) return false;
  NetworkDiffMask mask;
  message.GetDiffMask(mask);
  for (int bit = 0; bit < mask.Size(); ++bit) {
    if (!mask.Get(bit)) return true;
  }
  return false;
}

const NetworkMessageNetworkObject* ObjectRecord(const NetworkMessage& message) {
  return dynamic_cast<const NetworkMessageNetworkObject*>(&message);
}

}  // namespace

bool NetworkClient::DispatchObjects(NetworkMessage& message, int32_t type) {
  if (Contains(kCreationTypes, type)) {
    OnCreateObject(message, type);
    return true;
  }
  if (Contains(kBacktrackingTypes, type)) {
    OnBacktrackingState(message, type);
    return true;
  }
  if (IsObjectUpdateType(type)) {
    OnObjectUpdate(message, type);
    return true;
  }
  switch (type) {
    case DeleteObjectMessage::kType:
      OnDeleteObject(message);
      return true;
    case ForceDeleteObjectMessage::kType:
      OnForceDeleteObject(message);
      return true;
    case CleanupPlayerMessage::kType:
      OnCleanupPlayer(message);
      return true;
    case 12:  // UpdateServerCursorOutput
      ToGame(ClientGamePart::Input, message, type);
      return true;
    case DiagObjectInfoAskMessage::kType:
      OnDiagObjectInfoAsk(message);
      return true;
    default:
      return false;
  }
}

void NetworkClient::OnCreateObject(NetworkMessage& message, int32_t type) {
  // The kinds the client keeps itself (the players' camera objects).
  if (clientObjects_->Creates(type)) {
    clientObjects_->CreateObject(message, type);
    return;
  }
  if (!IsInGame()) return;
  const NetworkMessageNetworkObject* const record = ObjectRecord(message);
  if (record == nullptr) return;
  const NetworkId id(record->objectCreator, record->objectId);
  // The client's own shots exist already: it fired them.
  if (type == kCreateShotType && id.creator == creatorId_) return;
  Ref<NetworkObject> object = objectFactory_->Create(type, message);
  if (!object) {
    NoReaction(type, message);
    return;
  }
  // A map object the factory found has its id from the map already, and
  // refuses to be given one.
  if (object->GetNetworkId() != id) object->SetNetworkId(id);
  objects_.Add(id, std::move(object), false);
}

void NetworkClient::OnObjectUpdate(NetworkMessage& message, int32_t type) {
  const NetworkMessageNetworkObject* const record = ObjectRecord(message);
  if (record == nullptr) return;
  const NetworkId id(record->objectCreator, record->objectId);
  const int32_t updateClass = NetworkMessageCatalogue(type).updateClass;
  if (clientState_ < client_state::kMissionReceived || !IsInGame()) return;
  if (clientState_ == client_state::kMissionReceived && updateClass == 0 &&
      missionStats_.size() > 3) {
    --missionStats_[3];
  }
  RemoteObjects::Entry* const entry = objects_.Find(id);
  if (!HasLocalServer() && IsDifference(message)) {
    // A difference carries only the changed items: without the message it
    // was taken against, the rest would be read as defaults.
    NetworkMessage* const base =
        entry != nullptr ? RemoteObjects::LastMessage(*entry, updateClass) : nullptr;
    NetworkDiffMask mask;
    message.GetDiffMask(mask);
    if (base == nullptr || message.ApplyDiff(base, mask) != NetworkApplyDiffResult::Applied) {
      ++updatesWithoutBase_;
      CountDrop(kServerPlayerId,
                NetworkMessageDropReasonText(NetworkMessageDropReason::MissingBase));
      return;
    }
    message.ClearDiffMask();
  }
  if (entry != nullptr) RemoteObjects::StoreMessage(*entry, updateClass, message);
  NetworkObject* const object = GetObject(id);
  if (object == nullptr) {
    LstF("Client: Object %d:%lld (type %s) not found.", id.creator, static_cast<long long>(id.id),
         GetNetworkMessageTypeName(type));
    return;
  }
  if (object->IsLocal() && HasLocalServer()) {
    LstF("Client: Object (id %d:%lld, type %s) is local - update is ignored.", id.creator,
         static_cast<long long>(id.id), GetNetworkMessageTypeName(type));
    return;
  }
  NetworkMessageContext context(&message, this, updateClass,
                                NetworkTransferDirection::RecordToObject);
  object->TransferMsg(context);
}

void NetworkClient::OnBacktrackingState(NetworkMessage& message, int32_t type) {
  if (!IsInGame()) return;
  const NetworkMessageNetworkObject* const record = ObjectRecord(message);
  if (record == nullptr) return;
  NetworkObject* const object = GetObject(NetworkId(record->objectCreator, record->objectId));
  if (object == nullptr) return;
  // The server sends an entity's backtracking state only to the player who
  // steps it: its input step confirms the records replayed so far, which are
  // then sent no more (unconfirmed, the oldest would fill every message and
  // newer input never go out).
  if (const std::optional<int32_t> replayed = MessageIntegerItem(message, type, "inputTimestamp"))
    input_->Local().Acknowledge(*replayed);
  NetworkMessageContext context(&message, this, 4, NetworkTransferDirection::RecordToObject);
  if (object->TransferMsg(context) >= 2) return;
  ToGame(ClientGamePart::Input, message, type);
}

void NetworkClient::OnDeleteObject(NetworkMessage& message) {
  DeleteObjectMessage body;
  if (!ReadNetworkBody(message, this, body) || !IsInGame()) return;
  RemoteObjects::Entry removed;
  if (!objects_.Remove(NetworkId(body.creator, body.id), &removed)) return;
  // A map object stays: the client holds it from its own world file.
  if (removed.object && body.creator != kMapObjectCreator) removed.object->DestroyObject();
  if (!removed.local) return;
  DeletedObjectMessage answer;
  answer.creator = body.creator;
  answer.id = body.id;
  SendMsgToServer(&answer, network_send_flag::kGuaranteed);
}

void NetworkClient::OnForceDeleteObject(NetworkMessage& message) {
  ForceDeleteObjectMessage body;
  if (!ReadNetworkBody(message, this, body)) return;
  NetworkObject* const object = body.object.Get();
  if (object == nullptr) return;
  const Ref<NetworkObject> keep(object);
  objects_.Remove(object->GetNetworkId());
  object->DestroyObject();
}

void NetworkClient::OnCleanupPlayer(NetworkMessage& message) {
  CleanupPlayerMessage body;
  if (!ReadNetworkBody(message, this, body)) return;
  clientObjects_->CleanupPlayer(body.dpnid, NetworkId(body.creator, body.id));
  objects_.RemoveCreatedBy(body.dpnid, [](RemoteObjects::Entry& entry) {
    if (entry.object) entry.object->DestroyObject();
  });
}

void NetworkClient::OnDiagObjectInfoAsk(NetworkMessage& message) {
  DiagObjectInfoAskMessage body;
  if (!ReadNetworkBody(message, this, body)) return;
  char text[512];
  if (NetworkObject* const object = GetObject(NetworkId(body.creator, body.id))) {
    const Vector3 position = object->GetNetworkPosition();
    std::snprintf(text, sizeof text, "(%d:%lld) %s [%.1f,%.1f,%.1f]", body.creator,
                  static_cast<long long>(body.id), object->GetDebugName(), position.x, position.y,
                  position.z);
  } else {
    std::snprintf(text, sizeof text, "(%d:%lld) not found", body.creator,
                  static_cast<long long>(body.id));
  }
  ClientDiagToServerMessage answer;
  answer.response = text;
  SendMsgToServer(&answer, network_send_flag::kGuaranteed);
}
