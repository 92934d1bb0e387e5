#pragma once
// A test's own headless client against a server process: its transport on a
// port of the test's own, and the wait until it plays.

#include <chrono>
#include <cstdint>

#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/transport/session_transport.h"
#include "tests/server/server_process_support.h"
#include "tools/headless_client/headless_client.h"

namespace server_process_test {

// Clients of this test process bind the loopback on a port of their own, so
// that process tests run side by side never answer each other's servers.
inline void UseOwnClientPort(uint16_t port) {
  TransportOptions options;
  options.bindAddress = "127.0.0.1";
  options.configuredPort = port;
  SetSessionTransportOptions(options);
  RegisterFormats();
}

inline bool PumpUntilPlaying(HeadlessClient& client, std::chrono::milliseconds limit) {
  return WaitFor(
      [&] {
        client.PumpFrame();
        return client.Client()->ClientState() == client_state::kPlaying;
      },
      limit);
}

}  // namespace server_process_test
