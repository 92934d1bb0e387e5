#pragma once
// A network server on the in-process link simulator, on a manual clock,
// with the server's own local player: what the server benchmark and the
// server fuzz target both stand on. The session transport is the process's
// own, so one of these lives at a time.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "config/param_file.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_manager.h"
#include "network/server/economy_settings.h"
#include "network/server/network_server.h"
#include "network/transport/link_simulator.h"
#include "network/transport/net_clock.h"
#include "network/transport/net_pool.h"
#include "network/transport/net_random.h"
#include "network/transport/session_transport.h"
#include "tests/support/temp_dir.h"

namespace vorn::test {

class SimulatedServer {
 public:
  // `name` names the computer; `config` is the
  // server configuration (empty when null); `adjust` may change the
  // environment (the game's services) before the server is made.
  SimulatedServer(const std::string& name, int32_t maxPlayers,
                  const std::function<void(ServerEnvironment&)>& adjust = {})
      : SimulatedServer(name, maxPlayers, nullptr, adjust) {}
  // `game` gives the game layers the server's parts ask; stand-ins where
  // null.
  SimulatedServer(const std::string& name, int32_t maxPlayers, const ServerGameServices& game)
      : SimulatedServer(name, maxPlayers, nullptr,
                        [game](ServerEnvironment& environment) { environment.game = game; }) {}
  SimulatedServer(const std::string& name, int32_t maxPlayers, std::shared_ptr<const ParamFile> config,
                  const std::function<void(ServerEnvironment&)>& adjust = {})
      : link_(clock, LinkSettings{}, 3), random_(5) {
    TransportOptions options;
    options.bindAddress = "127.0.0.1";
    options.configuredPort = 2302;
    SetSessionTransportOptions(options);
    SetSessionFactoryMaker([this] {
      return Ref<PeerChannelFactory>(new PeerChannelFactoryUDP(
          [this] {
            std::unique_ptr<DatagramSocket> socket = link_.CreateSocket();
            socket->Open();
            return socket;
          },
          clock, false));
    });
    RegisterFormats();
    ServerEnvironment environment;
    environment.temporaryParent = folder_.Path().string();
    environment.computerName = [name] { return name; };
    environment.economy = &economy_;
    environment.session.clock = &clock;
    environment.session.random = &random_;
    environment.session.wait = [this](uint64_t microseconds) { clock.Advance(microseconds); };
    environment.clock = [this] { return clock.NowMicroseconds() / 1000; };
    if (adjust) adjust(environment);
    ServerHalfArguments arguments;
    arguments.port = 2302;
    arguments.maxPlayers = maxPlayers;
    arguments.config = config ? std::move(config) : std::make_shared<ParamFile>();
    server = std::make_unique<NetworkServer>(manager_, arguments, environment);
    server->ReadConfig();
    server->CreateLocalPlayer("__SERVER__", "127.0.0.1", 2302);
  }
  ~SimulatedServer() {
    server.reset();
    ShutdownSessionTransport();
    SetSessionFactoryMaker({});
    SetSessionTransportOptions({});
  }
  SimulatedServer(const SimulatedServer&) = delete;
  SimulatedServer& operator=(const SimulatedServer&) = delete;

  ManualNetClock clock{1000000};

 private:
  // Unique per fixture, so test runs of two checkouts at once never share
  // the server's temporary files.
  TempDir folder_;
  LinkSimulator link_;
  SeededNetRandom random_;
  EconomySettings economy_;
  NetworkManager manager_;

 public:
  std::unique_ptr<NetworkServer> server;
};

}  // namespace vorn::test
