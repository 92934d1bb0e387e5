// The built server runs without the game-server platform: its offline
// stand-in has no pipe, so the server says once that the platform is not
// present and runs on, and the platform's ticket checks fall back to the
// server's own rule: players are let in only while the configuration's
// allowUnauthenticatedPlayers is on.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "network/manager/network_client.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

// The process id picks one of 1500 blocks of 24 ports: id 1501 gives 21000 + 1 * 24 + 18 = 21042.
// The highest result, 56994, still fits in 16 bits. Repeated calls in one process agree, which the
// test relies on.
uint16_t PlatformRunPort() { return static_cast<uint16_t>(21000 + (::getpid() % 1500) * 24 + 18); }

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The name becomes the test's suffix, so it must be unique and hold only characters GoogleTest
// accepts.
struct PlatformRunCase {
  const char* name;
  bool allowUnauthenticated;
};

class PlatformTicketsProcess : public testing::TestWithParam<PlatformRunCase> {};

TEST_P(PlatformTicketsProcess, PlayersAreLetInOnlyWhileUnauthenticatedPlayersAreAllowed) {
  const PlatformRunCase& c = GetParam();
  TempDir dir;
  CopySample(dir);
  const fs::path config = dir.File("server.cfg");
  std::string text = TempDir::Read(config);
  const std::string allowed = "allowUnauthenticatedPlayers = 1;";
  const size_t at = text.find(allowed);
  // Must stop the test here, since replace() throws when given npos as its position.
  ASSERT_NE(at, std::string::npos) << "the sample lets unauthenticated players in";
  if (!c.allowUnauthenticated) text.replace(at, allowed.size(), "allowUnauthenticatedPlayers = 0;");
  // The temporary stream closes at the end of this statement, so the file is written out before
  // the server starts.
  std::ofstream(config, std::ios::binary | std::ios::trunc) << text;

  ServerProcess server(dir.Path(), SampleArgumentsOnPort(PlatformRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path reportFile = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90));
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(PlatformRunPort() + 3));
  {
    HeadlessClient client(ClientNamed("Ticket holder", "76561190000000288"));
    // Zero is expected in both cases: a refusal shows only later, through Ended(), while frames
    // are pumped.
    ASSERT_EQ(client.Connect("127.0.0.1", *port), 0);
    if (c.allowUnauthenticated) {
      EXPECT_TRUE(PumpUntilPlaying(client, std::chrono::seconds(60)))
          << "client state " << client.Client()->ClientState() << "\n" << TempDir::Read(reportFile);
    } else {
      EXPECT_TRUE(WaitFor(
          [&] {
            client.PumpFrame();
            return client.Ended().has_value();
          },
          std::chrono::seconds(60)))
          << TempDir::Read(reportFile);
    }
    client.Disconnect();
  }
  StopClientsAndServer(server);

  // Read after the server has stopped, so lines written during shutdown are included.
  const std::string report = TempDir::Read(reportFile);
  // An exact count fails both when the notice is absent and when it is repeated.
  EXPECT_EQ(Occurrences(report, "The game-server platform is not present"), 1u) << report;
  const bool refused = report.find("refused: no platform service can verify its ticket") !=
                       std::string::npos;
  // With the setting off, the refusal must appear and the admission below must not; with it on,
  // the reverse.
  EXPECT_EQ(refused, !c.allowUnauthenticated) << report;
  EXPECT_EQ(report.find("unauthenticated player 76561190000000288 admitted") != std::string::npos,
            c.allowUnauthenticated)
      << report;
}

INSTANTIATE_TEST_SUITE_P(
    ByConfiguration, PlatformTicketsProcess,
    testing::Values(PlatformRunCase{"Allowed", true}, PlatformRunCase{"NotAllowed", false}),
    [](const testing::TestParamInfo<PlatformRunCase>& info) { return std::string(info.param.name); });

}  // namespace
