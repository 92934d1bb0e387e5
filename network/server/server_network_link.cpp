#include "network/server/server_network_link.h"

#include "app/app_links.h"
#include "app/console.h"
#include "app/startup_options.h"
#include "network/manager/network_manager.h"
#include "network/server/network_server.h"
#include "network/transport/net_pool.h"
#include "network/transport/session_transport.h"

namespace {

void CopyConsoleLineToNetworkLog(const char* line) {
  GetNetworkManager().Log().WriteLine(line);
}

NetworkServer* RunningServer() {
  return static_cast<NetworkServer*>(GetNetworkManager().Server());
}

class ServerNetworkLink final : public NetworkLink {
 public:
  bool HasServer() const override { return GetNetworkManager().Server() != nullptr; }
  bool HasClient() const override { return GetNetworkManager().Client() != nullptr; }

  bool CreateServer(const std::string& configFile) override {
    if (HasServer()) return true;
    return CreateDedicatedServer(TheLaunchSettings().configuredPort, configFile);
  }

  // Until the server's frame reads them, the players the session admitted
  // and lost are reported here once a frame.
  void ReceiveSystemMessages() override {
    if (NetworkServer* server = RunningServer()) server->ReportSessionPlayers();
  }

  void SimulateWithoutWorld(float deltaT) override {
    NetworkManager& manager = GetNetworkManager();
    if (!manager.Server()) return;
    manager.FastUpdate();
    manager.OnSimulate();
    manager.OnSimulateDone(deltaT);
    manager.FastUpdate();
  }

  void Close() override {
    NetworkManager& manager = GetNetworkManager();
    if (NetworkServer* server = RunningServer()) {
      StopSessions();
      server->ReportSessionPlayers();
    }
    manager.Close();
  }

  void CloseLog() override { GetNetworkManager().Log().Close(); }
  void CleanupSockets() override { ::CleanupSockets(); }
  void ClearPendingTable() override {}
};

}  // namespace

void InstallServerNetworkLink() {
  static ServerNetworkLink link;
  InstallNetworkServerFactory(GetNetworkManager());
  SetConsoleMirror(&CopyConsoleLineToNetworkLog);
  AppLinks links = Links();
  links.network = &link;
  InstallLinks(links);
}
