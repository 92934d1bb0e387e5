/*
 * Passes the world frame's calls on to a network manager, either the one given at construction or
 * the process's own. Calls go straight to the manager, through its forwarding object, or to its
 * server half, and the queries that need a server answer false, none or nothing without one. The
 * installed pointer lets another WorldNetwork replace the default object for every caller of
 * TheWorldNetwork.
 */
#include "world/world_network.h"

#include "core/diagnostics.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "network/server/network_server.h"
#include "network/server/server_records.h"
#include "world/missing_step.h"

namespace {

WorldNetwork* installedNetwork = nullptr;

MissingStepNotice badBankNotice("Report a bank whose hash does not match to the network server");
MissingStepNotice playerChangedNotice("Tell the network manager that the local player changed");

}  // namespace

// Looked up again at each call, so a default-constructed object holds no manager pointer that
// could go stale.
NetworkManager& WorldNetwork::Manager() {
  return manager_ != nullptr ? *manager_ : GetNetworkManager();
}

bool WorldNetwork::IsServer() {
  return Manager().IsServer();
}

bool WorldNetwork::HasClient() {
  return Manager().Client() != nullptr;
}

bool WorldNetwork::HasServer() {
  return Manager().Server() != nullptr;
}

bool WorldNetwork::RestartRunningMission() {
  NetworkServerHalf* const server = Manager().Server();
  // The null test must come first; a process without a server answers false instead of calling
  // through null.
  return server != nullptr && server->RestartRunningMission();
}

int32_t WorldNetwork::GameState() {
  return NetworkManagerForwarding::Of(Manager()).GetClientGameState();
}

int32_t WorldNetwork::ClientState() {
  return NetworkManagerForwarding::Of(Manager()).GetClientState();
}

int32_t WorldNetwork::LocalPlayerId() {
  return NetworkManagerForwarding::Of(Manager()).GetLocalPlayerId();
}

std::optional<NetworkComponentSettings> WorldNetwork::GetComponentSettings() {
  // The cast gives null both when there is no server half and when the half is not a
  // NetworkServer, so one test covers the two cases.
  const auto* const server = dynamic_cast<const NetworkServer*>(Manager().Server());
  if (server == nullptr) return std::nullopt;
  const KeptConfig& kept = server->Kept();
  NetworkComponentSettings settings;
  settings.disable3rdPerson = kept.disable3rdPerson;
  settings.serverTimeAcceleration = kept.serverTimeAcceleration;
  settings.maxFps = kept.maxFps;
  return settings;
}

void WorldNetwork::FastUpdate() {
  Manager().FastUpdate();
}

void WorldNetwork::VoiceStep(float deltaT, bool paused, bool inputInactive) {
  NetworkManagerForwarding::Of(Manager()).VoicePlaybackStep(deltaT, paused ? 1 : 0, inputInactive ? 1 : 0);
}

void WorldNetwork::OnSimulate() {
  Manager().OnSimulate();
}

void WorldNetwork::OnSimulateDone(float deltaT) {
  Manager().OnSimulateDone(deltaT);
}

void WorldNetwork::BeginStorageFrame() {
  Manager().BeginStorageFrame();
}

void WorldNetwork::EndStorageFrame() {
  Manager().EndStorageFrame();
}

void WorldNetwork::ReportBadBank(const char* bankName) {
  // The server's answer to a player whose bank differs comes with the
  // server's signature checks; the mismatch is never silent meanwhile.
  LstF("Bank %s does not match its stored hash", bankName);
  badBankNotice.Report();
}

WorldNetwork& TheWorldNetwork() {
  static WorldNetwork processNetwork;
  return installedNetwork != nullptr ? *installedNetwork : processNetwork;
}

// Ownership stays with the caller. A temporary replacement is undone by installing the returned
// pointer again; null is a valid previous value and brings the default object back.
WorldNetwork* InstallWorldNetwork(WorldNetwork* network) {
  WorldNetwork* const previous = installedNetwork;
  installedNetwork = network;
  return previous;
}

void WorldNetwork::PlayerChanged() {
  // The manager's own answer comes with the local player's person; a
  // dedicated server plays none.
  playerChangedNotice.Report();
}

void WorldNetwork::MarkObjectDirty(NetworkObject& object, int32_t updateClass) {
  Manager().MarkObjectDirty(object, updateClass);
}

void WorldNetwork::CollectPlayerPersons(std::vector<NetworkObject*>& persons) {
  auto* const server = dynamic_cast<NetworkServer*>(Manager().Server());
  if (server == nullptr) return;
  // Reserves total capacity, counting what the caller's vector already holds; a longer result
  // still grows it.
  persons.reserve(150);
  for (const Ref<NetworkPlayerInfo>& player : server->Players()) {
    // A creator of 0 counts as no person. A person whose object is not found is skipped too, so an
    // index in the result does not match the player's index.
    if (player == nullptr || player->person.creator == 0) continue;
    if (NetworkObject* const person = server->GetObject(player->person)) persons.push_back(person);
  }
}

NetworkObject* WorldNetwork::FindObject(const NetworkId& id) { return Manager().GetObject(id); }
