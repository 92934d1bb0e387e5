/*
 * Sets up the process-wide formats, game clock and transport options, then makes a server through
 * a network manager the fixture owns. The constructor fills the environment, Create hands it to
 * the server factory, and the accessors look the server and its client up in the manager on each
 * call. Changes to the environment therefore belong before Create.
 */
#include "tests/network/server/support/in_process_server.h"

#include "config/param_file.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/transport/session_transport.h"
#include "tests/network/server/support/missing_server.h"

namespace vorn::test {

InProcessServer::InProcessServer(const std::string& computerName) {
  RegisterFormats();
  InstallNetworkGameClock(&gameClock_);
  TransportOptions options;
  options.bindAddress = "127.0.0.1";
  // Port 0 lets the system pick a free port.
  options.configuredPort = 0;
  options.servesNetworkServer = true;
  SetSessionTransportOptions(options);
  environment_.temporaryParent = dir_.Path().string();
  environment_.computerName = [computerName] { return computerName; };
  environment_.economy = &economy_;
  manager_ = std::make_unique<NetworkManager>();
}

InProcessServer::~InProcessServer() {
  // The manager goes first, while the clock and transport options it was set up with are still in
  // place. The clock pointer is cleared last, before gameClock_ itself is destroyed.
  manager_.reset();
  SetSessionTransportOptions({});
  InstallNetworkGameClock(nullptr);
}

bool InProcessServer::Create(std::shared_ptr<const ParamFile> config) {
  InstallNetworkServerFactory(*manager_, environment_);
  // A null configuration becomes an empty one.
  return manager_->CreateServer("", "", 8, 0, true,
                                config ? std::move(config) : std::make_shared<const ParamFile>());
}

NetworkServer& InProcessServer::Server() const {
  NetworkServerHalf* const server = manager_->Server();
  if (server == nullptr) throw MissingTestServer("the test asked for a server that was never made");
  return *static_cast<NetworkServer*>(server);
}

NetworkClient& InProcessServer::Client() const {
  auto* const client = dynamic_cast<NetworkClient*>(manager_->Client());
  if (client == nullptr) {
    throw MissingTestServer("the test asked for the local client of a server that was never made");
  }
  return *client;
}

}  // namespace vorn::test
