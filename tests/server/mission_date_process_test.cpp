// The demo mission sets its date in "init.sqf": the script reads it back
// at once, and a headless client that joins takes the server's clocks
// with that date.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "network/manager/network_client.h"
#include "network/messages/game_clocks.h"
#include "network/transport/session_transport.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

// A port range of this run's own, beside the mission script tests' ports.
uint16_t DateRunPort() { return static_cast<uint16_t>(26000 + (::getpid() % 1500) * 24 + 12); }

// Day 183 of the leap year 2008 is 1 July.
constexpr int32_t kFirstOfJuly2008 = 182;

TEST(MissionDateProcess, TheMissionsDateReadsBackAndReachesAJoiningClient) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(DateRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(60));
  ASSERT_TRUE(port);
  EXPECT_TRUE(WaitForFileText(
      report,
      [](const std::string& text) { return text.find("Demo mission date [2008,7,1,12,0]") != std::string::npos; },
      std::chrono::seconds(60)))
      << TempDir::Read(report);

  UseOwnClientPort(static_cast<uint16_t>(DateRunPort() + 6));
  {
    HeadlessClientOptions clientOptions;
    clientOptions.name = "Date player";
    clientOptions.idText = "76561190000000174";
    HeadlessClient client(clientOptions);
    ASSERT_TRUE(ConnectUntilPlaying(client, *port, std::chrono::seconds(60), report));
    // The date clock, the second of the two.
    const auto dated = [&] {
      client.PumpFrame();
      return client.Client()->Clocks().dates[1].year == 2008;
    };
    ASSERT_TRUE(WaitFor(dated, std::chrono::seconds(30)));
    const GameClockRecord& clock = client.Client()->Clocks().dates[1];
    EXPECT_EQ(clock.timeInYear32 / kGameClockTicksPerDay, kFirstOfJuly2008);
    EXPECT_GE(clock.timeInYear32 % kGameClockTicksPerDay, 12 * kGameClockTicksPerHour);
    EXPECT_LT(clock.timeInYear32 % kGameClockTicksPerDay, 13 * kGameClockTicksPerHour);
    client.Disconnect();
  }
  StopClientsAndServer(server);
}

}  // namespace
