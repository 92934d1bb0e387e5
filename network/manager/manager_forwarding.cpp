#include "network/manager/manager_forwarding.h"

#include "core/diagnostics.h"
#include "network/manager/client_input.h"
#include "network/manager/client_public_variables.h"
#include "network/manager/client_requests.h"
#include "network/manager/client_senders.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/manager/server_commands.h"

NetworkManagerForwarding::NetworkManagerForwarding(NetworkClient* client,
                                                   IServerPlayerQueries* server,
                                                   InputInterface* processInput)
    : client_(client),
      server_(server),
      processInput_(processInput != nullptr ? processInput : &NoInputSystem()) {}

NetworkManagerForwarding NetworkManagerForwarding::Of(NetworkManager& manager) {
  NetworkServerHalf* const server = manager.Server();
  return NetworkManagerForwarding(dynamic_cast<NetworkClient*>(manager.Client()),
                                  server != nullptr ? server->PlayerQueries() : nullptr);
}

IServerPlayerQueries* NetworkManagerForwarding::ServerOnly() const {
  if (server_ == nullptr) ErrF("%s", kServerOnly);
  return server_;
}

// ---- the client half ----

int32_t NetworkManagerForwarding::GetClientState() const {
  return client_ != nullptr ? client_->ClientState() : 0;
}

int32_t NetworkManagerForwarding::GetLocalPlayerId() const {
  return client_ != nullptr ? client_->OwnPlayerId() : 0;
}

int32_t NetworkManagerForwarding::GetServerTime() const {
  return client_ != nullptr ? client_->ServerTimeMs() : 0;
}

int32_t NetworkManagerForwarding::GetEstimatedEndServerTime() const {
  return client_ != nullptr ? client_->ServerEndTime() : 0;
}

bool NetworkManagerForwarding::GetClientStatusFlag() const {
  return client_ != nullptr && client_->IsAdmin();
}

int32_t NetworkManagerForwarding::GetClientGameState() const {
  return client_ != nullptr ? client_->ServerState() : 0;
}

NetworkObject* NetworkManagerForwarding::GetObject(const NetworkId& id) const {
  return client_ != nullptr ? client_->GetObject(id) : nullptr;
}

PlayerIdentity* NetworkManagerForwarding::FindIdentity(int32_t player) const {
  return client_ != nullptr ? client_->FindIdentity(player) : nullptr;
}

PlayerIdentity* NetworkManagerForwarding::FindIdentityByClientId(int32_t clientId) const {
  return client_ != nullptr ? client_->FindIdentityByClientId(clientId) : nullptr;
}

std::vector<PlayerIdentity>* NetworkManagerForwarding::GetIdentities() const {
  return client_ != nullptr ? &client_->Identities() : nullptr;
}

std::string NetworkManagerForwarding::GetServerVersion() const {
  return client_ != nullptr ? client_->ServerVersion() : std::string(kNoServerVersion);
}

void NetworkManagerForwarding::GetMissionParams(float& param1, float& param2) const {
  if (client_ == nullptr) return;
  param1 = client_->MissionParam(0);
  param2 = client_->MissionParam(1);
}

std::vector<float> NetworkManagerForwarding::GetMissionParamsArray() const {
  return client_ != nullptr ? client_->MissionParamsArray() : std::vector<float>{};
}

std::optional<float> TransferProgress(const std::vector<int32_t>& counts) {
  // Objects to create, still to create, updates expected, still expected.
  if (counts.size() < 4 || counts[0] < 0 || counts[2] < 0) return std::nullopt;
  const double expected = static_cast<double>(counts[0]) + counts[2];
  if (expected == 0.0) return 1.0f;
  const double remaining = static_cast<double>(counts[1]) + counts[3];
  return static_cast<float>(1.0 - remaining / expected);
}

bool NetworkManagerForwarding::GetTransferProgress(float& fraction) const {
  if (client_ == nullptr) return false;
  const std::optional<float> progress = TransferProgress(client_->MissionStatsCounts());
  if (!progress) return false;
  fraction = *progress;
  return true;
}

int32_t NetworkManagerForwarding::Request(
    const std::function<int32_t(ClientRequests&)>& send) const {
  if (client_ == nullptr) return -1;
  ClientRequests requests(*client_);
  return send(requests);
}

int32_t NetworkManagerForwarding::Send(const std::function<int32_t(ClientSenders&)>& send) const {
  if (client_ == nullptr) return -1;
  ClientSenders senders(*client_);
  return send(senders);
}

int32_t NetworkManagerForwarding::SendLocalInput(int32_t step) const {
  return client_ != nullptr ? client_->Input().SendLocalInput(step) : -1;
}

void NetworkManagerForwarding::ResetLocalInput() const {
  if (client_ != nullptr) client_->Input().ResetLocalInput();
}

void NetworkManagerForwarding::ClearCurrentInput() const {
  if (client_ != nullptr) client_->Input().ClearCurrentInput();
}

void NetworkManagerForwarding::PerformAction(const InputAction& action) const {
  if (client_ != nullptr) client_->Input().PerformAction(action);
}

int32_t NetworkManagerForwarding::PublicVariableTo(const std::string& name, int32_t player) const {
  if (client_ == nullptr) return -1;
  return client_->PublicVariables().PublicVariableTo(name, player);
}

void NetworkManagerForwarding::ResendPublicVariables() const {
  if (client_ != nullptr) client_->PublicVariables().ResendPublicVariables();
}

void NetworkManagerForwarding::ClearPublicVariableQueue() const {
  if (client_ != nullptr) client_->PublicVariables().ClearPublicVariableQueue();
}

void NetworkManagerForwarding::AddPublicVariableEventHandler(const std::string& name,
                                                             const std::string& code) const {
  if (client_ != nullptr) client_->PublicVariables().AddPublicVariableEventHandler(name, code);
}

bool NetworkManagerForwarding::ServerCommand(const std::string& text) const {
  return client_ != nullptr && ClientServerCommands(*client_).Send(text);
}

bool NetworkManagerForwarding::IsServerCommandAvailable(const std::string& text) const {
  return client_ != nullptr && ClientServerCommands(*client_).IsAvailable(text);
}

InputInterface& NetworkManagerForwarding::GetPlayerInput(int32_t player) const {
  if (player == kLocalPlayerId) return *processInput_;
  if (server_ != nullptr) return server_->PlayerInput(player);
  if (client_ != nullptr) return client_->Input().Local();
  return *processInput_;
}

// ---- the server half ----

Vector3 NetworkManagerForwarding::GetPlayerPosition(int32_t player) const {
  IServerPlayerQueries* const server = ServerOnly();
  return server != nullptr ? server->PlayerPosition(player) : Vector3{0.0f, 0.0f, 0.0f};
}

NetworkId NetworkManagerForwarding::GetPlayerPersonId(int32_t player) const {
  IServerPlayerQueries* const server = ServerOnly();
  return server != nullptr ? server->PlayerPersonId(player) : NetworkId{};
}

NetworkId NetworkManagerForwarding::GetPlayerCursorObject(int32_t player) const {
  IServerPlayerQueries* const server = ServerOnly();
  return server != nullptr ? server->PlayerCursorObject(player) : NetworkId{};
}

int32_t NetworkManagerForwarding::GetPlayerCursorComponent(int32_t player) const {
  IServerPlayerQueries* const server = ServerOnly();
  return server != nullptr ? server->PlayerCursorComponent(player) : -1;
}

void NetworkManagerForwarding::FillPlayerList(std::vector<IServerPlayerQueries::PlayerEntry>& list,
                                              bool onlyPlaying) const {
  list.clear();
  if (server_ != nullptr) list = server_->PlayerList(onlyPlaying);
}

int32_t NetworkManagerForwarding::GetObjectOwner(const NetworkId& object) const {
  return server_ != nullptr ? server_->ObjectOwner(object) : 0;
}

int32_t NetworkManagerForwarding::GetServerMaxPlayers() const {
  return server_ != nullptr ? server_->MaxPlayers() : 0;
}

bool NetworkManagerForwarding::GetForceSameBuild() const {
  return server_ != nullptr && server_->ForceSameBuild();
}

bool NetworkManagerForwarding::IsPlayerPlaying(const NetworkId& person) const {
  return server_ != nullptr ? server_->IsPlayerPlaying(person) : true;
}

void NetworkManagerForwarding::FlagPlayerForResend(int32_t player) const {
  if (server_ != nullptr) server_->FlagPlayerForResend(player);
}

void NetworkManagerForwarding::SetPlayerPosition(int32_t player, const Vector3& position) const {
  if (server_ != nullptr) server_->SetPlayerPosition(player, position);
}

void NetworkManagerForwarding::SendServerState(int32_t player, int32_t priority, float timeout,
                                               const std::string& text) const {
  if (server_ != nullptr) server_->SendServerState(player, priority, timeout, text);
}

bool NetworkManagerForwarding::SendStatusChat(int32_t player, const std::string& text,
                                              const std::string& color) const {
  return server_ != nullptr && server_->SendStatusChat(player, text, color);
}
