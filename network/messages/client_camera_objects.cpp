/*
 * Carries a player's camera position through network records and hands received positions to the
 * voice output. The position object uses one record type to announce its id and another for
 * position updates, and measures how far the camera has moved since the last record sent. The info
 * object packs id and position into a single record, which OnReceived reads through a temporary
 * object. In both, one transfer method serves sending and receiving, with the context deciding the
 * direction.
 */
#include "network/messages/client_camera_objects.h"

#include <algorithm>
#include <cstdio>

#include "network/formats/system/connection_messages.h"
#include "network/messages/object_message_items.h"

namespace {
// Borrowed, not owned; null means no world is installed.
ICameraObjectWorld* cameraObjectWorld = nullptr;
}  // namespace

void InstallCameraObjectWorld(ICameraObjectWorld* world) { cameraObjectWorld = world; }
ICameraObjectWorld* InstalledCameraObjectWorld() { return cameraObjectWorld; }

void ClientCameraPositionObject::DestroyObject() {
  // The world does the removal; without one the call has no effect.
  if (cameraObjectWorld != nullptr) cameraObjectWorld->RemoveCameraObject(*this);
}

bool IsNoCameraPosition(const Vector3& position) {
  // All three axes must hold the marker value, compared exactly because it is stored as is and not
  // computed.
  return position.x == -FLT_MAX && position.y == -FLT_MAX && position.z == -FLT_MAX;
}

int32_t ClientCameraPositionObject::GetNMType(int32_t updateClass) const {
  if (updateClass == NMCCreate) return kCreateType;
  if (updateClass == NMCUpdateGeneric) return kUpdateType;
  return -1;
}

const char* ClientCameraPositionObject::GetDebugName() const {
  // Written into the object's own buffer, so the next call overwrites the text returned earlier.
  std::snprintf(debugName_, sizeof debugName_, "ClientCameraPositionObject: dpnid = %x",
                static_cast<unsigned>(dpnid));
  return debugName_;
}

Vector3 ClientCameraPositionObject::CurrentCameraPosition() const {
  Vector3 camera;
  // Having no camera and having a camera that cannot give a position both end in the marker value.
  if (camera_ != nullptr && camera_->CameraPosition(camera)) return camera;
  return kNoCameraPosition;
}

int32_t ClientCameraPositionObject::TransferMsg(NetworkMessageContext& context) {
  const int32_t base = TransferBase(context);
  // Result codes from kNetworkTransferBadRecord upwards end the transfer before the record is
  // touched.
  if (base >= kNetworkTransferBadRecord) return base;
  NetworkMessage& record = *context.Record();
  switch (context.MessageClass()) {
    case NMCCreate:
      if (context.IsSending()) {
        RefreshPosition();
        SetMessageIntegerItem(record, kCreateType, "dpnid", dpnid);
      } else if (const std::optional<int32_t> received =
                     MessageIntegerItem(record, kCreateType, "dpnid")) {
        dpnid = *received;
      }
      return kNetworkTransferOk;
    case NMCUpdateGeneric:
      if (context.IsSending()) {
        SetMessageVectorItem(record, kUpdateType, "position", position);
        return kNetworkTransferOk;
      }
      // A record without the item leaves the last known position in place.
      if (const std::optional<Vector3> received =
              MessageVectorItem(record, kUpdateType, "position")) {
        position = *received;
        // The marker is stored like any position but kept from the voice output, which would
        // otherwise be placed at -FLT_MAX.
        if (!IsNoCameraPosition(position) && voice_ != nullptr) {
          voice_->SetVoicePosition(dpnid, position, Vector3{0.0f, 0.0f, 0.0f});
        }
      }
      return kNetworkTransferOk;
    default:
      return base;
  }
}

float ClientCameraPositionObject::CalculateKindError(const NetworkMessage& lastSent,
                                                     int32_t updateClass) const {
  if (updateClass != NMCUpdateGeneric) return 0.0f;
  const std::optional<Vector3> sent = MessageVectorItem(lastSent, kUpdateType, "position");
  // Without an earlier position there is nothing to compare with, so no error is reported.
  if (!sent) return 0.0f;
  const Vector3 now = CurrentCameraPosition();
  // Doubles are needed because the marker may be on one side: the square of FLT_MAX overflows a
  // float but fits a double. The error is the squared distance, so a move of 3 along x and 4 along
  // z gives 25 before the cap.
  const double dx = static_cast<double>(now.x) - sent->x;
  const double dy = static_cast<double>(now.y) - sent->y;
  const double dz = static_cast<double>(now.z) - sent->z;
  const double squared = dx * dx + dy * dy + dz * dz;
  return static_cast<float>(std::min(squared, static_cast<double>(kMaxCameraError)));
}

int32_t ClientInfoObject::GetNMType(int32_t updateClass) const {
  return updateClass == NMCUpdatePosition ? kUpdateType : -1;
}

int32_t ClientInfoObject::TransferMsg(NetworkMessageContext& context) {
  // Answered before TransferBase, so a generic update reads and writes nothing here.
  if (context.MessageClass() == NMCUpdateGeneric) return kNetworkTransferOk;
  const int32_t base = TransferBase(context);
  // For message classes other than the position update, the base result is the whole answer.
  if (base >= kNetworkTransferBadRecord || context.MessageClass() != NMCUpdatePosition) return base;
  auto* record = dynamic_cast<NetworkMessageUpdateClientInfoDpid*>(context.Record());
  if (record == nullptr) return kNetworkTransferBadRecord;
  if (context.IsSending()) {
    record->cameraPosition = cameraPosition;
    record->dpnid = dpnid;
  } else {
    cameraPosition = record->cameraPosition;
    dpnid = record->dpnid;
  }
  return kNetworkTransferOk;
}

void ClientInfoObject::OnReceived(NetworkMessage& message, NetworkComponent* component,
                                  IVoicePositions* voice) {
  // A temporary is enough, since the id and the position are passed on at once. The transfer runs
  // first and its result decides whether the voice position is set.
  ClientInfoObject info;
  NetworkMessageContext context(&message, component, NMCUpdatePosition,
                                NetworkTransferDirection::RecordToObject);
  if (info.TransferMsg(context) != kNetworkTransferOk || voice == nullptr) return;
  voice->SetVoicePosition(info.dpnid, info.cameraPosition, Vector3{0.0f, 0.0f, 0.0f});
}
