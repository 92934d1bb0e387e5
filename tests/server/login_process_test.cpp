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
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(LoginRunPort()));
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kLoginStartLimit);
  ASSERT_TRUE(port);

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

  const std::string report = TempDir::Read(ReportLog(dir));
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

// A player who left comes back at once with the same identity. The sample
// mission has no handler that ends a disconnect: the server ends it once
// the character is saved, so the new login does not wait on the old one.
TEST(LoginProcess, APlayerWhoLeftLogsInAgainWithTheSameIdentity) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(LoginRunPort() + 12));
  ASSERT_TRUE(server.Started());
  const fs::path reportLog = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, kLoginStartLimit);
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(LoginRunPort() + 18));
  HeadlessClientOptions clientOptions;
  clientOptions.name = "Returner";
  clientOptions.idText = "76561190000000043";
  for (int round = 0; round < 2; ++round) {
    HeadlessClient client(clientOptions);
    ASSERT_EQ(client.Connect("127.0.0.1", *port), 0) << "round " << round;
    EXPECT_TRUE(PumpUntilPlaying(client, kLoginLimit))
        << "round " << round << ": client state " << client.Client()->ClientState() << "\n"
        << TempDir::Read(reportLog);
    // The login queue let the player in: its character (new the first
    // time, the stored one the second) is in the world and is saved when
    // the player leaves.
    const std::string inGame = "LOGINQUEUE: Player Returner (" +
                               std::to_string(client.Client()->OwnPlayerId()) + ") is in the game";
    int pumps = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
          client.PumpFrame();
          return ++pumps % 50 == 0 && TempDir::Read(reportLog).find(inGame) != std::string::npos;
        },
        kLoginLimit))
        << "round " << round << "\n"
        << TempDir::Read(reportLog);
    client.Disconnect();
  }
  StopClientsAndServer(server);

  const std::string report = TempDir::Read(reportLog);
  const std::string connection = "_uid: " + clientOptions.idText + " _name: Returner";
  const size_t first = report.find(connection);
  const size_t finished = report.find("LOGINQUEUE: Player " + clientOptions.idText +
                                      " disconnect finished");
  const size_t second = report.find(connection, first + 1);
  ASSERT_NE(second, std::string::npos) << report;
  EXPECT_TRUE(first < finished && finished < second) << report;
  // The character saved when the player left is the one it gets back.
  EXPECT_NE(report.find("<LOAD EXISTING CHAR>", second), std::string::npos) << report;
  EXPECT_EQ(report.find("Warning: onPlayerDisconnected"), std::string::npos) << report;
}

}  // namespace
