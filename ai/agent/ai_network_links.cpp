#include "ai/agent/ai_network_links.h"

#include "banks/bank_registry.h"
#include "core/ref_count.h"
#include "network/formats/system/decal_sound_and_weather_messages.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_halves.h"
#include "network/manager/network_manager.h"

namespace zrn {

bool AINetworkPlayerFinder::IsPlayerNear(const Vector3& point, float radius) {
  NetworkManager& manager = GetNetworkManager();
  if (manager.Server() == nullptr) return false;
  const NetworkManagerForwarding network = NetworkManagerForwarding::Of(manager);
  std::vector<IServerPlayerQueries::PlayerEntry> players;
  network.FillPlayerList(players, true);
  const float squaredRadius = radius * radius;
  for (const IServerPlayerQueries::PlayerEntry& player : players) {
    if (player.person.IsNull()) continue;
    const Vector3 position = network.GetPlayerPosition(player.player);
    if ((position - point).SquaredSize() < squaredRadius) return true;
  }
  return false;
}

void AINetworkSoundOutput::SendToClients(const AISoundRequest& request) {
  NetworkServerHalf* const server = GetNetworkManager().Server();
  if (server == nullptr) return;
  Ref<NetworkMessagePlaySound> sound(new NetworkMessagePlaySound);
  sound->name = RString(request.name.c_str());
  sound->position = request.position;
  sound->speed = Vector3{};
  sound->volume = request.volume;
  sound->frequency = 1.0f;
  sound->distance = request.distance;
  sound->soundId = ++soundId_;
  server->OnLocalClientMessage(*sound, sound->GetNMType());
}

bool AINetworkSoundOutput::IsServer() const { return GetNetworkManager().Server() != nullptr; }

bool AINetworkSoundOutput::FileExists(const std::string& name) const { return ::FileExists(name.c_str()); }

}  // namespace zrn
