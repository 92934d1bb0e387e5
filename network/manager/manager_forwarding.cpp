#include "network/manager/manager_forwarding.h"

#include "core/diagnostics.h"
#include "network/manager/client_requests.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"

NetworkManagerForwarding NetworkManagerForwarding::Of(NetworkManager& manager) {
  NetworkServerHalf* const server = manager.Server();
  return NetworkManagerForwarding(dynamic_cast<NetworkClient*>(manager.Client()),
                                  server != nullptr ? server->PlayerQueries() : nullptr);
}

IServerPlayerQueries* NetworkManagerForwarding::ServerOnly() const {
  if (server_ == nullptr) ErrF("%s", kServerOnly);
  return server_;
}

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

int32_t NetworkManagerForwarding::Request(
    const std::function<int32_t(ClientRequests&)>& send) const {
  if (client_ == nullptr) return -1;
  ClientRequests requests(*client_);
  return send(requests);
}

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

bool NetworkManagerForwarding::IsPlayerPlaying(const NetworkId& person) const {
  return server_ != nullptr ? server_->IsPlayerPlaying(person) : true;
}

void NetworkManagerForwarding::FlagPlayerForResend(int32_t player) const {
  if (server_ != nullptr) server_->FlagPlayerForResend(player);
}

void NetworkManagerForwarding::SetPlayerPosition(int32_t player, const Vector3& position) const {
  if (server_ != nullptr) server_->SetPlayerPosition(player, position);
}
