/*
 * Tells the natives which network role the process has and sends their few messages, all through
 * the process's NetworkManager. Storm values and recipes go out with Send over the ClientSenders,
 * an animation phase with Request over the ClientRequests. Callers reach this through
 * TheNativeNetwork, which prefers an installed object to the default.
 */
#include "bindings/scripting/native_network.h"

#include "network/manager/client_requests.h"
#include "network/manager/client_senders.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "objects/object.h"
#include "world/missing_step.h"

namespace game {

namespace native_network {
// Not owned; whoever installs a network keeps it alive until another, or null, takes its place.
NativeNetwork* installed = nullptr;
}  // namespace native_network

NetworkRole NativeNetwork::Role() {
  NetworkManager& manager = GetNetworkManager();
  // The server part is tested first, so a process with both parts counts as a server.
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

void NativeNetwork::SendAnimationPhase(const Object& object, const std::string& animation,
                                       float phase) {
  // The request takes a non-const object, while the natives hand over a const one.
  auto* const target = const_cast<Object*>(&object);
  NetworkManagerForwarding::Of(GetNetworkManager()).Request([&](ClientRequests& requests) {
    return requests.AskForAnimationPhase(target, animation, phase);
  });
}

void NativeNetwork::SendRecipe(const std::string& recipe, Object* owner, Object* item1,
                               Object* item2) {
  NetworkManagerForwarding::Of(GetNetworkManager()).Send([&](ClientSenders& senders) {
    return senders.ProcessRecipe(recipe, owner, item1, item2);
  });
}

PlayerCursor NativeNetwork::PlayerCursorOf(int32_t player) {
  NetworkManager& manager = GetNetworkManager();
  const NetworkManagerForwarding forwarding = NetworkManagerForwarding::Of(manager);
  PlayerCursor cursor;
  const NetworkId id = forwarding.GetPlayerCursorObject(player);
  // A null id, or one whose object is not an Object, leaves the object null; the component is
  // filled in either way.
  if (!id.IsNull()) cursor.object = dynamic_cast<Object*>(manager.GetObject(id));
  cursor.component = forwarding.GetPlayerCursorComponent(player);
  return cursor;
}

void NativeNetwork::SendAction(Object*, zrn::Instance*) {
  static MissingStepNotice notice("Game script actions sent to the server (not yet)");
  notice.Report();
}

NativeNetwork& TheNativeNetwork() {
  // Made on the first call and kept until the process ends, so references to the default stay
  // valid across installs.
  static NativeNetwork byManager;
  return native_network::installed != nullptr ? *native_network::installed : byManager;
}

NativeNetwork* InstallNativeNetwork(NativeNetwork* network) {
  NativeNetwork* const previous = native_network::installed;
  native_network::installed = network;
  return previous;
}

}  // namespace game
