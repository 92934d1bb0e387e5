#include "network/manager/client_camera_objects.h"

#include "network/manager/client_objects.h"
#include "network/manager/network_client.h"
#include "network/messages/client_camera_objects.h"

ClientCameraObjects::ClientCameraObjects(NetworkClient& client)
    : client_(client),
      info_(new ClientInfoObject()),
      camera_(new ClientCameraPositionObject(nullptr, nullptr)) {}

ClientCameraObjects::~ClientCameraObjects() = default;

void ClientCameraObjects::SetCameraSource(const ICameraSource* camera) {
  camera_->SetCameraSource(camera);
}

void ClientCameraObjects::ForgetStaleId(NetworkObject& object) {
  const NetworkId id = object.GetNetworkId();
  if (id.creator != 0 && !client_.Objects().IsLocalObject(id)) object.SetNetworkId(NetworkId{});
}

void ClientCameraObjects::EnterPlay() {
  // Before the server has accepted the client's identity it has no creator
  // id: an object made now would carry the id of no network object.
  if (client_.CreatorId() == 0) return;
  ClientObjects& objects = client_.Objects();
  ForgetStaleId(*info_);
  objects.AssignNetworkId(*info_, true);
  objects.SendObjectState(*info_, network_send_flag::kGuaranteed);

  ForgetStaleId(*camera_);
  camera_->dpnid = client_.OwnPlayerId();
  if (!objects.CreateLocalObject(camera_.Get(), true)) return;
  objects.SendObjectState(*camera_, network_send_flag::kGuaranteed);
}

void ClientCameraObjects::Step() {
  camera_->RefreshPosition();
  // The server's own client hands its updates over at the end of the frame.
  if (client_.HasLocalServer() || client_.ClientState() != client_state::kPlaying) return;
  const ClientObjects::LocalEntry* const entry =
      client_.Objects().FindLocal(camera_->GetNetworkId());
  if (entry == nullptr || entry->lastSent[NMCUpdateGeneric].IsNull()) return;
  // How far the camera moved since the last update: the process-wide
  // error would answer 0 in a process that has a client but no network
  // manager (a test client), where this client is still not the authority.
  if (camera_->CalculateKindError(*entry->lastSent[NMCUpdateGeneric], NMCUpdateGeneric) <
      kMinErrorToSend) {
    return;
  }
  client_.Objects().SendObjectMessage(*camera_, NMCUpdateGeneric, 0);
}
