#include "entities/entity_network_link.h"

#include "core/diagnostics.h"
#include "network/manager/client_objects.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_id.h"

namespace entity_network_link {
namespace {

NetworkClient* ClientOf(const NetworkManager& manager) { return dynamic_cast<NetworkClient*>(manager.Client()); }

}  // namespace
}  // namespace entity_network_link

void ManagerEntityNetwork::ObjectDeleted(const NetworkId& id) {
  NetworkClient* const client = entity_network_link::ClientOf(manager_);
  if (client == nullptr || !client->HasLocalServer() || id.creator == 0) return;
  ClientObjects& objects = client->Objects();
  if (!objects.IsLocalObject(id)) return;
  objects.DeleteObject(id, true);
}

void ManagerEntityNetwork::UpdateObjectInfo(const NetworkId&) { ReportStepMessages(); }

void ManagerEntityNetwork::SendStepState(Entity&, int32_t) { ReportStepMessages(); }

void ManagerEntityNetwork::SendPlayerStepState(Entity&, int32_t) { ReportStepMessages(); }

bool ManagerEntityNetwork::IsClientInGame() const {
  const NetworkClient* const client = entity_network_link::ClientOf(manager_);
  return client != nullptr && !client->HasLocalServer() && client->IsInGame();
}

void ManagerEntityNetwork::ReportStepMessages() {
  if (!reported_.exchange(true))
    LstF("%s", "The network layer's entity step messages and hierarchy re-filing: not present in this build");
}
