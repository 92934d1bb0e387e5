// The server's event scripts from its configuration run in the server's own
// interpreter: a headless client connects to the sample server, whose
// configuration gives OnUserConnected a script over the server commands,
// and the script's answer is in the report. That interpreter has none of
// the game's commands: the game's `player` is an undefined variable there.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/transport/session_transport.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

constexpr auto kEventsStartLimit = std::chrono::seconds(60);
constexpr auto kEventsRanLimit = std::chrono::seconds(60);

// A port range of this run's own, clear of the login test's ports.
uint16_t EventsRunPort() {
  return static_cast<uint16_t>(22000 + (::getpid() % 1500) * 24 + 12);
}

TEST(ServerEventsProcess, AConnectingUserRunsTheConfiguredScriptInTheServersInterpreter) {
  TempDir dir;
  CopySample(dir);
  {
    std::ofstream config(dir.File("server.cfg"), std::ios::app);
    config << "\nonUserConnected = \"'connected ' + str [count users, numberOfFiles (_this "
              "select 0), isNil 'player', typeName (_this select 0)]\";\n";
  }
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(EventsRunPort()));
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kEventsStartLimit);
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(EventsRunPort() + 6));
  const fs::path report = ReportLog(dir);
  const std::string answer = "Server event OnUserConnected: connected [1,0,true,\"SCALAR\"]";
  {
    HeadlessClientOptions clientOptions;
    clientOptions.name = "Event tester";
    clientOptions.idText = "76561190000000043";
    HeadlessClient client(clientOptions);
    ASSERT_EQ(client.Connect("127.0.0.1", *port), 0) << "no answer from 127.0.0.1:" << *port;
    const bool ran = WaitFor(
        [&] {
          client.PumpFrame();
          return TempDir::Read(report).find(answer) != std::string::npos;
        },
        kEventsRanLimit);
    EXPECT_TRUE(ran) << TempDir::Read(report);
    client.Disconnect();
  }
  server.Signal(SIGTERM);
  EXPECT_TRUE(server.WaitForExit(std::chrono::seconds(60)).has_value()) << "the server did not stop";
  ShutdownSessionTransport();
  SetSessionTransportOptions({});
}

}  // namespace
