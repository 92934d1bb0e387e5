/*
 * Passes entity notifications on by two routes: deletions and the in-game question go to the
 * manager's own client directly, while state, hierarchy and creation messages go through
 * NetworkManagerForwarding. The client is looked up anew on each call and may be absent. The only
 * state kept here is the flag that limits one log line to a single appearance.
 */
#include "entities/entity_network_link.h"

#include "core/diagnostics.h"
#include "entities/entity.h"
#include "network/manager/client_objects.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_id.h"
#include "network/manager/network_component.h"

namespace entity_network_link {
namespace {

// Null when there is no client or it is of another class, so callers test the result first.
NetworkClient* ClientOf(const NetworkManager& manager) { return dynamic_cast<NetworkClient*>(manager.Client()); }

// The list code of a creation message for an entity no World list holds.
constexpr int32_t kInNoWorldList = 5;
// ... and for one the World's slow vehicles' list holds.
constexpr int32_t kInSlowVehiclesList = 6;

}  // namespace
}  // namespace entity_network_link

void ManagerEntityNetwork::ObjectDeleted(const NetworkId& id) {
  NetworkClient* const client = entity_network_link::ClientOf(manager_);
  if (client == nullptr || !client->HasLocalServer() || id.creator == 0) return;
  ClientObjects& objects = client->Objects();
  if (!objects.IsLocalObject(id)) return;
  objects.DeleteObject(id, true);
}

void ManagerEntityNetwork::UpdateObjectInfo(const NetworkId& root) {
  NetworkManagerForwarding::Of(manager_).UpdateObjectInfo(root);
}

void ManagerEntityNetwork::SendStepState(Entity& entity, int32_t player) {
  NetworkManagerForwarding::Of(manager_).SendObjectMessageNow(player, entity);
}

void ManagerEntityNetwork::SendObjectStateNow(Entity& entity) {
  NetworkManagerForwarding::Of(manager_).SendObjectState(entity, network_send_flag::kGuaranteed);
}

void ManagerEntityNetwork::AnnounceCreatedInInventory(Entity& entity) {
  // Code 5 also makes the receiver's CreateEntityWith skip the ground location, which would
  // contradict a place in an inventory.
  NetworkManagerForwarding::Of(manager_).SendObjectUpdate(&entity, entity_network_link::kInNoWorldList, "", -1);
}

void ManagerEntityNetwork::AnnounceCreatedOnGround(Entity& entity) {
  // Code 6 makes the receiver file the copy with the slow vehicles and, for an AI entity, set its
  // ground location from the message.
  NetworkManagerForwarding::Of(manager_).SendObjectUpdate(&entity, entity_network_link::kInSlowVehiclesList, "", -1);
}

void ManagerEntityNetwork::SendPlayerStepState(Entity&, int32_t) { ReportPlayerStepMessages(); }

bool ManagerEntityNetwork::IsClientInGame() const {
  const NetworkClient* const client = entity_network_link::ClientOf(manager_);
  return client != nullptr && !client->HasLocalServer() && client->IsInGame();
}

void ManagerEntityNetwork::ReportPlayerStepMessages() {
  // The atomic exchange lets one caller alone see false, even when several threads arrive
  // together.
  if (!reported_.exchange(true))
    LstF("%s", "The network client's player step messages: not present in this build");
}
