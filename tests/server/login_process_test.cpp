// A headless test client logs in to the sample server through the whole
// login queue, as a player's game would: it reaches PLAYING, and the
// server's report shows its walk through the queue to the end.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/transport/session_transport.h"
#include "platform/thread.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

constexpr auto kLoginStartLimit = std::chrono::seconds(60);
constexpr auto kLoginLimit = std::chrono::seconds(60);

// A port range of this run's own, clear of the session test's.
uint16_t LoginRunPort() {
  return static_cast<uint16_t>(22000 + (::getpid() % 1500) * 24);
}

TEST(LoginProcess, AHeadlessClientLogsInToPlayingOnTheSampleServer) {
  TempDir dir;
  CopySample(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(LoginRunPort()));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForBannerPort(server, kLoginStartLimit);
  ASSERT_TRUE(port) << server.Output();
  ASSERT_TRUE(WaitForPlayerConnectEnabled(dir, kLoginStartLimit))
      << TempDir::Read(dir.File("profile") / "vorn_server.RPT");

  UseOwnClientPort(static_cast<uint16_t>(LoginRunPort() + 6));
  int32_t id = 0;
  {
    HeadlessClientOptions clientOptions;
    clientOptions.name = "Sample tester";
    clientOptions.idText = "76561190000000042";
    HeadlessClient client(clientOptions);
    ASSERT_EQ(client.Connect("127.0.0.1", *port), 0) << "no answer from 127.0.0.1:" << *port;
    id = client.Client()->OwnPlayerId();
    const bool playing = PumpUntilPlaying(client, kLoginLimit);
    EXPECT_TRUE(playing) << "client state " << client.Client()->ClientState();
    // A few more frames for the server's pass that lets the player in.
    for (int i = 0; i < 20; ++i) {
      client.PumpFrame();
      platform::SleepMs(5);
    }
    client.Disconnect();
  }
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value()) << "the server did not stop";

  const std::string report = TempDir::Read(dir.File("profile") / "vorn_server.RPT");
  const std::string player = "Player Sample tester (" + std::to_string(id) + ")";
  for (const std::string& line :
       {"LOGINQUEUE: Adding player Sample tester (" + std::to_string(id) +
            ") to login queue at position 1",
        "LOGINQUEUE: " + player + " GETCHARACTERINFO -> CREATENETOBJECTS",
        // Where the economy's spawn areas put the character (the player
        // spawn process test checks the place).
        "LOGINQUEUE: " + player + " preloading at: ",
        "LOGINQUEUE: " + player + " WAITFORPRELOADCAM -> FINISHED",
        // The mission's statement for a new character ran for the player.
        std::string("Demo mission: new character for Sample tester at ["),
        "LOGINQUEUE: " + player + " is in the game"}) {
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  }
  ShutdownSessionTransport();
  SetSessionTransportOptions({});
}

}  // namespace
