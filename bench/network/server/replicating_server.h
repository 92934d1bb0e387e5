#pragma once
// A playing network server with its own client, on a clock of the
// benchmark's, from whose objects the replication benchmarks replicate to
// their players; its logs are silenced while a QuietLogs lives.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/network/server/server_bench.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/server/economy_settings.h"
#include "network/server/network_server.h"
#include "network/transport/session_transport.h"

namespace replication_bench {

// The sends to players without a connection would log every frame.
struct QuietLogs {
  QuietLogs() { SetLogsSilenced(true); }
  ~QuietLogs() { SetLogsSilenced(false); }
};

class BenchGameClock final : public NetworkGameClock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 100000;
};

// A playing server with its own client: what both worlds replicate from.
class ReplicatingServer {
 public:
  explicit ReplicatingServer(std::string computerName) {
    RegisterFormats();
    InstallNetworkGameClock(&clock_);
    TransportOptions options;
    options.bindAddress = "127.0.0.1";
    options.configuredPort = 0;
    options.servesNetworkServer = true;
    SetSessionTransportOptions(options);
    manager_ = std::make_unique<NetworkManager>();
    environment_.economy = &economy_;
    environment_.temporaryParent = std::filesystem::temp_directory_path().string();
    environment_.computerName = [name = std::move(computerName)] { return name; };
    InstallNetworkServerFactory(*manager_, environment_);
    manager_->CreateServer("", "", kPlayers + 1, 0, true, std::make_shared<const ParamFile>());
    Server().SetState(NetworkServerState::Playing);
    Client().OnClientStateChanged(client_state::kPlaying);
    Server().FindPlayerInfo(kLocalPlayerId)->clientState = client_state::kPlaying;
  }
  ~ReplicatingServer() {
    manager_.reset();
    SetSessionTransportOptions({});
    InstallNetworkGameClock(nullptr);
  }
  ReplicatingServer(const ReplicatingServer&) = delete;
  ReplicatingServer& operator=(const ReplicatingServer&) = delete;

  NetworkServer& Server() { return *static_cast<NetworkServer*>(manager_->Server()); }
  NetworkClient& Client() { return *dynamic_cast<NetworkClient*>(manager_->Client()); }
  // Its clock a frame further: 30 frames a second unless given.
  void Tick(int64_t frameMs = 33) { clock_.now += frameMs; }

 private:
  BenchGameClock clock_;
  EconomySettings economy_;
  ServerEnvironment environment_;
  std::unique_ptr<NetworkManager> manager_;
};

}  // namespace replication_bench
