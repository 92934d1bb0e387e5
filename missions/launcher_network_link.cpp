/*
 * Answers the launcher's questions about the network session and passes its orders on to the
 * network manager and the world. Queries work in any process, while calls that change the session
 * or the world first ask IsGameClient and do nothing elsewhere. Nothing is cached: each call looks
 * the manager up again, so results follow the session as it changes.
 */
#include "missions/launcher_network_link.h"

#include <cmath>

#include "entities/entity.h"
#include "missions/mission_location.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_bodies.h"
#include "network/messages/player_identity.h"
#include "world/world.h"
#include "world/world_mission.h"
#include "world/world_script_host.h"

namespace launcher_network_link {

// Progress arrives as a fraction but is reported as whole numbers, so it is expressed in
// millionths.
constexpr int32_t kProgressScale = 1000000;

}  // namespace launcher_network_link

// A manager given to this object wins over the process-wide one.
NetworkManager& ManagerLauncherNetwork::Manager() const {
  return manager_ != nullptr ? *manager_ : GetNetworkManager();
}

bool ManagerLauncherNetwork::HasServer() {
  return Manager().Server() != nullptr;
}

int32_t ManagerLauncherNetwork::ClientState() {
  return NetworkManagerForwarding::Of(Manager()).GetClientState();
}

int32_t ManagerLauncherNetwork::ServerState() {
  // The server state as the client last heard it, also in a hosting one.
  return NetworkManagerForwarding::Of(Manager()).GetClientGameState();
}

// The launcher follows a game client's own session. On the dedicated server
// the client is the server's own and the session the server's: a launcher
// leaving there (the abort native's path) must neither move that client
// nor close the session under the frame that asked.
void ManagerLauncherNetwork::SetClientState(int32_t state) {
  if (!IsGameClient()) return;
  NetworkManagerForwarding::Of(Manager()).SetClientState(state);
}

void ManagerLauncherNetwork::SetServerState(int32_t state) {
  if (!IsGameClient()) return;
  NetworkManagerForwarding::Of(Manager()).SetServerState(state);
}

// On false both outputs keep the caller's values; a total of 0 or less counts as no file on its
// way.
bool ManagerLauncherNetwork::MissionFileProgress(int32_t& received, int32_t& total) {
  int32_t receivedBytes = 0;
  int32_t totalBytes = 0;
  NetworkManagerForwarding::Of(Manager()).GetIncomingFileSizes(receivedBytes, totalBytes);
  if (totalBytes <= 0) return false;
  received = receivedBytes;
  total = totalBytes;
  return true;
}

bool ManagerLauncherNetwork::PrepareProgress(int32_t& remaining, int32_t& total) {
  float done = 0.0f;
  // NaN has to be refused here, as it would slip through both comparisons of the clamp and reach
  // lround, whose result for it is unspecified.
  if (!NetworkManagerForwarding::Of(Manager()).GetTransferProgress(done) || !std::isfinite(done)) {
    return false;
  }
  const float clamped = done < 0.0f ? 0.0f : (done > 1.0f ? 1.0f : done);
  total = launcher_network_link::kProgressScale;
  // Counts down: a quarter done gives 750000 of 1000000 remaining, and a fraction above 1 gives 0.
  remaining = static_cast<int32_t>(std::lround((1.0f - clamped) * static_cast<float>(total)));
  return true;
}

void ManagerLauncherNetwork::Close() {
  if (IsGameClient()) Manager().Close();
}

void ManagerLauncherNetwork::DestroyAllObjects() {
  if (IsGameClient()) NetworkManagerForwarding::Of(Manager()).DestroyAllObjects();
}

std::string ManagerLauncherNetwork::ClientMissionName() {
  // A missing client and one of another type both end as null and give an empty name. The text is
  // copied, so the result does not depend on the header staying alive.
  const auto* const client = dynamic_cast<const NetworkClient*>(Manager().Client());
  const MissionHeaderMessage* const header = client != nullptr ? client->MissionHeader() : nullptr;
  return header != nullptr ? std::string(header->name.text.CStr()) : std::string();
}

void ManagerLauncherNetwork::SendClientState() {
  if (IsGameClient()) NetworkManagerForwarding::Of(Manager()).SendClientState();
}

void ManagerLauncherNetwork::SetClientLoadingStage(int32_t stage) {
  if (IsGameClient()) NetworkManagerForwarding::Of(Manager()).SetClientLoadingStage(stage);
}

void ManagerLauncherNetwork::NotifyClientMissionStart() {
  // The only effect of a mission start here is to empty the queue of public variables.
  if (IsGameClient()) NetworkManagerForwarding::Of(Manager()).ClearPublicVariableQueue();
}

// Sends one message per player in the identity list, leaving out the local one. Without a list
// nothing is sent.
void ManagerLauncherNetwork::PublicVariable(const char* name) {
  if (!IsGameClient() || name == nullptr) return;
  const NetworkManagerForwarding forwarding = NetworkManagerForwarding::Of(Manager());
  const std::vector<PlayerIdentity>* const identities = forwarding.GetIdentities();
  if (identities == nullptr) return;
  const int32_t own = forwarding.GetLocalPlayerId();
  // A copy of the ids: a send may reach the dispatch that edits the list.
  std::vector<int32_t> players;
  for (const PlayerIdentity& identity : *identities) {
    if (identity.dpnid != own) players.push_back(identity.dpnid);
  }
  for (const int32_t player : players) forwarding.PublicVariableTo(name, player);
}

std::vector<std::pair<float, float>> ManagerLauncherNetwork::ParamValuesWithFlags() {
  std::vector<std::pair<float, float>> values;
  for (const float value : NetworkManagerForwarding::Of(Manager()).GetMissionParamsArray()) {
    // Both halves of the pair hold the same number, so a parameter of 3 comes back as (3, 3).
    values.emplace_back(value, value);
  }
  return values;
}

bool ManagerLauncherNetwork::LocalPlayerPresent() {
  const World* const world = GetWorld();
  Entity* const player = world != nullptr ? world->GetPlayerOn() : nullptr;
  if (player == nullptr) return false;
  const NetworkId id = player->GetNetworkId();
  // Having a player entity is not enough: its network id must have a creator, and the manager must
  // know an object under that id.
  return id.creator != 0 && NetworkManagerForwarding::Of(Manager()).GetObject(id) != nullptr;
}

void ManagerLauncherNetwork::SwitchToMissionWorld() {
  if (!IsGameClient()) return;
  World* const world = GetWorld();
  const std::string& worldName = CurrentMissionLocation().worldName;
  // An empty world name keeps the present landscape.
  if (world != nullptr && !worldName.empty()) world->SwitchLandscape(worldName.c_str());
}

void ManagerLauncherNetwork::StartHostedMission() {
  if (!IsGameClient()) return;
  World* const world = GetWorld();
  if (world == nullptr) return;
  // The order matters: addons are requested for the mission's world first, then the mission sets
  // the network mode, and only then does the world start it.
  IMission& mission = CurrentMission();
  mission.PreloadAddons(RString(CurrentMissionLocation().worldName.c_str()));
  mission.SetMode(World::kModeNetware);
  world->StartMission(mission);
}

// The manager hands out both parameters together, so this and Param2 each fetch the pair and drop
// one half. The result is 0 if the call leaves them unset.
float ManagerLauncherNetwork::Param1() {
  float param1 = 0.0f;
  float param2 = 0.0f;
  NetworkManagerForwarding::Of(Manager()).GetMissionParams(param1, param2);
  return param1;
}

float ManagerLauncherNetwork::Param2() {
  float param1 = 0.0f;
  float param2 = 0.0f;
  NetworkManagerForwarding::Of(Manager()).GetMissionParams(param1, param2);
  return param2;
}

// Asked again on each call, so a change of role takes effect at once.
bool ManagerLauncherNetwork::IsGameClient() {
  return TheWorldScriptHost().IsGameClient();
}

void InstallLauncherNetworkLink() {
  // Static because the installed pointer outlives this function. A second call installs the same
  // object again.
  static ManagerLauncherNetwork network;
  InstallLauncherNetwork(&network);
}
