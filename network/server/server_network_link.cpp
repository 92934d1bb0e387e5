#include "network/server/server_network_link.h"

#include "app/app_links.h"
#include "app/console.h"
#include "app/startup_options.h"
#include "network/manager/network_manager.h"
#include "network/server/network_server.h"
#include "network/transport/net_pool.h"
#include "network/transport/session_transport.h"
#include "platform/clock.h"

void CopyConsoleLineToNetworkLog(const char* line) {
  GetNetworkManager().Log().WriteLine(line);
}

namespace {

NetworkServer* RunningServer() {
  return static_cast<NetworkServer*>(GetNetworkManager().Server());
}

class ServerNetworkLink final : public NetworkLink {
 public:
  // Made after the process's network manager, so ended before it: a thread
  // that still logs at the process's end no longer reaches its log.
  ~ServerNetworkLink() override { SetConsoleMirror(nullptr); }

  bool HasServer() const override { return GetNetworkManager().Server() != nullptr; }
  bool HasClient() const override { return GetNetworkManager().Client() != nullptr; }

  bool CreateServer(const std::string& configFile) override {
    if (HasServer()) return true;
    return CreateDedicatedServer(TheLaunchSettings().configuredPort, configFile);
  }

  // The world's frame runs the network's steps. Until a world exists the
  // link runs them once a pass of the server loop, so that players log in
  // and the mission cycle turns; with a world, the players the session
  // admitted and lost are reported here between its frames.
  void ReceiveSystemMessages() override {
    NetworkServer* server = RunningServer();
    if (server == nullptr) return;
    if (Links().world->Exists()) {
      server->ReportSessionPlayers();
      return;
    }
    const uint64_t now = platform::TickCount64();
    const float deltaT = lastFrameMs_ == 0 ? 0.0f : static_cast<float>(now - lastFrameMs_) * 0.001f;
    lastFrameMs_ = now;
    NetworkManager& manager = GetNetworkManager();
    manager.FastUpdate();
    manager.OnSimulate();
    manager.OnSimulateDone(deltaT);
    manager.FastUpdate();
  }

  void Close() override {
    NetworkManager& manager = GetNetworkManager();
    if (NetworkServer* server = RunningServer()) {
      // The players' characters are stored while they are still in.
      manager.FinishStorage();
      StopSessions();
      server->ReportSessionPlayers();
    }
    manager.Close();
  }

  void CloseLog() override { GetNetworkManager().Log().Close(); }
  void CleanupSockets() override { ::CleanupSockets(); }
  void ClearPendingTable() override {}

 private:
  uint64_t lastFrameMs_ = 0;
};

}  // namespace

void InstallServerNetworkLink(const PlayerServices& players, const ServerGameServices& game,
                              const ServerServices& services) {
  NetworkManager& manager = GetNetworkManager();
  static ServerNetworkLink link;
  ServerEnvironment environment;
  environment.playerServices = players;
  environment.game = game;
  environment.services = services;
  InstallNetworkServerFactory(manager, std::move(environment));
  SetConsoleMirror(&CopyConsoleLineToNetworkLog);
  AppLinks links = Links();
  links.network = &link;
  InstallLinks(links);
}
