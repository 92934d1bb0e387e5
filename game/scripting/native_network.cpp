/*
 * Answers the natives' network questions from the process's network manager, unless another
 * implementation has been installed in the shared pointer.
 */
#include "game/scripting/native_network.h"

#include "network/manager/client_senders.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"

namespace game {

namespace native_network {
NativeNetwork* installed = nullptr;
}  // namespace native_network

NetworkRole NativeNetwork::Role() {
  NetworkManager& manager = GetNetworkManager();
  // The server part is tested first, so a process with both parts counts as the server.
  if (manager.Server() != nullptr) return NetworkRole::kServer;
  if (manager.Client() != nullptr) return NetworkRole::kClient;
  return NetworkRole::kNone;
}

bool NativeNetwork::IsServer() {
  return GetNetworkManager().IsServer();
}

void NativeNetwork::SendWeatherStorm(float threshold, float timeout) {
  WeatherValues storm;
  storm.stormThreshold = threshold;
  storm.lightningTimeout = timeout;
  NetworkManagerForwarding::Of(GetNetworkManager()).Send([&storm](ClientSenders& senders) {
    return senders.WeatherStorm(storm);
  });
}

NativeNetwork& TheNativeNetwork() {
  // Built on the first call and kept for the life of the process; it answers whenever nothing is
  // installed.
  static NativeNetwork byManager;
  return native_network::installed != nullptr ? *native_network::installed : byManager;
}

// The pointer is not owned: the caller keeps the object alive while installed, and can pass the
// returned one back to restore it.
NativeNetwork* InstallNativeNetwork(NativeNetwork* network) {
  NativeNetwork* const previous = native_network::installed;
  native_network::installed = network;
  return previous;
}

}  // namespace game
