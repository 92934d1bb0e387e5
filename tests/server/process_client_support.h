#pragma once
// A test's own headless client against a server process: its transport on a
// port of the test's own, and the wait until it plays.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>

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

// A client that logs in under `name` with the identity text `idText`.
inline HeadlessClientOptions ClientNamed(const char* name, const char* idText) {
  HeadlessClientOptions options;
  options.name = name;
  options.idText = idText;
  return options;
}

// Whether the client plays; a client that never connected has no network
// client and does not.
inline bool IsPlaying(HeadlessClient& client) {
  return client.Client() != nullptr && client.Client()->ClientState() == client_state::kPlaying;
}

// Two clients of one test, pumped together until both play.
inline bool PumpBothUntilPlaying(HeadlessClient& first, HeadlessClient& second,
                                 std::chrono::milliseconds limit) {
  return WaitFor(
      [&] {
        first.PumpFrame();
        second.PumpFrame();
        return IsPlaying(first) && IsPlaying(second);
      },
      limit);
}

// Pumps the clients a frame of `deltaT` seconds each, in turn, until
// `done` answers true; false when the limit passes first.
inline bool PumpClientsUntil(std::initializer_list<HeadlessClient*> clients, std::chrono::milliseconds limit,
                             const std::function<bool()>& done, float deltaT = 0.05f) {
  return WaitFor(
      [&] {
        for (HeadlessClient* const client : clients) client->PumpFrame(deltaT);
        return done();
      },
      limit);
}

inline bool PumpUntilPlaying(HeadlessClient& client, std::chrono::milliseconds limit) {
  return WaitFor(
      [&] {
        client.PumpFrame();
        return IsPlaying(client);
      },
      limit);
}

// Connects the client to the server on loopback and pumps it until it
// plays; false, with the test failed naming the client's state and the
// report log, otherwise.
inline bool ConnectUntilPlaying(HeadlessClient& client, uint16_t port, std::chrono::milliseconds limit,
                                const std::filesystem::path& report) {
  if (client.Connect("127.0.0.1", port) != 0) {
    ADD_FAILURE() << "no answer from 127.0.0.1:" << port;
    return false;
  }
  if (!PumpUntilPlaying(client, limit)) {
    ADD_FAILURE() << "client state " << (client.Client() != nullptr ? client.Client()->ClientState() : -1) << "\n"
                  << TempDir::Read(report);
    return false;
  }
  return true;
}

// Ends the test's own client transport, then the server by SIGTERM; a
// server that does not stop within a minute, or stops with another exit
// code than 0, fails the test.
inline void StopClientsAndServer(ServerProcess& server) {
  ShutdownSessionTransport();
  SetSessionTransportOptions({});
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value()) << "the server did not stop";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "exit status " << *status;
}

}  // namespace server_process_test
