// The action menu of the game's scripts in the running server, with a
// player playing over loopback: the sample game, gathering the menu and the
// cursor target every frame, gets an empty menu, no cursor object and no
// menu-changed event (the server has no unit of its own); the in-game UI is
// built from the sample's classes without a missing key, and the missing
// scene camera is reported at most once a minute.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/time_scale.h"
#include "tools/headless_client/headless_client.h"

namespace action_menu_process_test {
namespace {

using namespace server_process_test;

std::chrono::milliseconds MenuLimit() {
  return vorn::test::Scaled(std::chrono::seconds(60));
}

uint16_t MenuRunPort() {
  return static_cast<uint16_t>(57000 + (::getpid() % 250) * 24 + 10);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(ActionMenuProcess, TheServersScriptsGatherAnEmptyMenuEveryFrameWithAPlayerPlaying) {
  TempDir dir;
  CopySample(dir);
  const auto started = std::chrono::steady_clock::now();
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(MenuRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, MenuLimit());
  ASSERT_TRUE(port) << server.Output();
  UseOwnClientPort(static_cast<uint16_t>(MenuRunPort() + 2));
  {
    HeadlessClient player(ClientNamed("Pointer", "76561190000000581"));
    ASSERT_TRUE(ConnectUntilPlaying(player, *port, MenuLimit(), report));
    // Two reports after the player plays.
    const size_t before = Count(TempDir::Read(report), "Sample game: the action menu after");
    ASSERT_TRUE(WaitFor(
        [&] {
          player.PumpFrame();
          return Count(TempDir::Read(report), "Sample game: the action menu after") >= before + 2;
        },
        MenuLimit()))
        << TempDir::Read(report) << server.Errors();
    player.Disconnect();
  }
  StopClientsAndServer(server);
  if (::testing::Test::HasFailure()) ADD_FAILURE() << server.Errors();
  const auto ran = std::chrono::steady_clock::now() - started;
  const std::string log = TempDir::Read(report);
  const size_t reports = Count(log, "Sample game: the action menu after");
  EXPECT_GE(reports, 2u) << log;
  EXPECT_EQ(Count(log, " frames: 0 actions, cursor none, 0 changes"), reports) << log;
  // The in-game UI was built from the sample's classes without a gap.
  EXPECT_EQ(log.find("No entry"), std::string::npos) << log;
  EXPECT_EQ(log.find("Read the action types"), std::string::npos) << log;
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(ran).count();
  EXPECT_LE(Count(log, "No camera"), static_cast<size_t>(minutes + 1)) << "one a minute at most";
}

}  // namespace
}  // namespace action_menu_process_test
