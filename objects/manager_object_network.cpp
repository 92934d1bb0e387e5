/*
 * Forwards server checks and local object registration to the process's network manager, keeping
 * no state of its own.
 */
#include "objects/manager_object_network.h"

#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"

bool ManagerObjectNetwork::IsServer() const { return GetNetworkManager().IsServer(); }

void ManagerObjectNetwork::CreateLocalObject(NetworkObject& object) {
  NetworkManagerForwarding::Of(GetNetworkManager()).CreateLocalObject(&object);
}
