// The economy sees the players of the running server: with a headless
// client in the game, the tracker follows its character, the loot
// spawner's respawn keeps away from a player within 50 m of the small
// house, while one farther off does not hold it back, and the infected
// zone over the spawn areas counts the player inside it while it plays.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "network/manager/network_client.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

uint16_t PlayersRunPort() { return static_cast<uint16_t>(48000 + (::getpid() % 600) * 24 + 12); }

void ReplaceIn(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = TempDir::Read(file);
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

struct AvoidanceCase {
  const char* name;
  // Where new characters start: a 10 m square from this corner.
  float spawnX;
  float spawnZ;
  // The items in the house 20 s of game time after one was deleted.
  int itemsLater;
};

class EconomyPlayersProcess : public testing::TestWithParam<AvoidanceCase> {};

// The loot event restocks at once, and the new character's handler deletes
// an item of the house five seconds after the player took the character
// (the tracker has its position by then) and counts the house's items 20 s
// later.
TEST_P(EconomyPlayersProcess, TheRespawnKeepsAwayFromAPlayerNearTheHouseOnly) {
  const AvoidanceCase& c = GetParam();
  TempDir dir;
  CopySample(dir);
  const fs::path mission = dir.File("mpmissions") / "demo.SampleIsland";
  ReplaceIn(mission / "db" / "events.xml", "<restock>600</restock>", "<restock>0</restock>");
  const fs::path spawns = mission / "cfgPlayerSpawnPoints.xml";
  ReplaceIn(spawns, "<grid_width>30</grid_width>", "<grid_width>10</grid_width>");
  ReplaceIn(spawns, "<grid_height>30</grid_height>", "<grid_height>10</grid_height>");
  ReplaceIn(spawns, "<pos x=\"450\" z=\"380\"/>",
            "<pos x=\"" + std::to_string(static_cast<int>(c.spawnX)) + "\" z=\"" +
                std::to_string(static_cast<int>(c.spawnZ)) + "\"/>");
  ReplaceIn(spawns, "<pos x=\"330\" z=\"250\"/>", "");
  ReplaceIn(mission / "init.sqf", "\t_id selectPlayer _character;\n",
            "\t_id selectPlayer _character;\n"
            "\t[] spawn {\n"
            "\t\tsleep 5;\n"
            "\t\tdeleteVehicle ((nearestObjects [[560, 320], [\"Hammer\", \"CannedBeans\", "
            "\"Mag_Sample30\"], 30]) select 0);\n"
            "\t\tsleep 20;\n"
            "\t\tdiag_log format [\"Sample test: the house holds %1 items\", count (nearestObjects "
            "[[560, 320], "
            "[\"Hammer\", \"CannedBeans\", \"Mag_Sample30\"], 30])];\n"
            "\t};\n");

  ServerProcess server(dir.Path(), SampleArgumentsOnPort(PlayersRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path reportFile = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90));
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(PlayersRunPort() + 6));
  std::string report;
  {
    HeadlessClientOptions options;
    options.name = "Loot watcher";
    options.idText = "76561190000000217";
    HeadlessClient client(options);
    ASSERT_EQ(client.Connect("127.0.0.1", *port), 0);
    ASSERT_TRUE(PumpUntilPlaying(client, std::chrono::seconds(60)))
        << "client state " << client.Client()->ClientState() << "\n" << TempDir::Read(reportFile);
    // The client stays in the game (its frames answer the server) until the
    // count is in the report, read again whenever the file grew.
    uintmax_t readSize = 0;
    const bool counted = WaitFor(
        [&] {
          client.PumpFrame();
          std::error_code error;
          const uintmax_t size = fs::file_size(reportFile, error);
          if (error || size == readSize) return false;
          readSize = size;
          report = TempDir::Read(reportFile);
          return report.find("Sample test: the house holds ") != std::string::npos;
        },
        std::chrono::seconds(120));
    EXPECT_TRUE(counted) << report;
    client.Disconnect();
  }
  StopClientsAndServer(server);
  std::smatch held;
  ASSERT_TRUE(std::regex_search(report, held, std::regex(R"(Sample test: the house holds (\d+) items)"))) << report;
  EXPECT_EQ(std::stoi(held[1].str()), c.itemsLater) << report;
}

INSTANTIATE_TEST_SUITE_P(
    ByDistance, EconomyPlayersProcess,
    testing::Values(
        // About 25 m west of the house, on the plateau: the respawn waits.
        AvoidanceCase{"PlayerOnThePlateau", 527.0f, 315.0f, 3},
        // About 110 m off, by the first of the sample's spawn areas: the
        // house is filled again.
        AvoidanceCase{"PlayerInland", 450.0f, 380.0f, 4}),
    [](const testing::TestParamInfo<AvoidanceCase>& info) { return std::string(info.param.name); });

// The players the newest zone report of the economy's log folder gives
// for the sample's one infected zone; none before the first report.
std::optional<int> ZonePlayersReported(const fs::path& runFolder) {
  std::optional<int> players;
  int newest = -1;
  std::error_code error;
  for (fs::recursive_directory_iterator entry(runFolder, error), end; !error && entry != end;
       entry.increment(error)) {
    std::smatch numbered;
    const std::string name = entry->path().filename().string();
    if (!std::regex_match(name, numbered, std::regex(R"(infected_zone_(\d+)\.txt)"))) continue;
    const int number = std::stoi(numbered[1].str());
    if (number <= newest) continue;
    std::smatch counted;
    const std::string text = TempDir::Read(entry->path());
    if (!std::regex_search(text, counted, std::regex(R"(zone\[0\] .* players:(\d+) )"))) continue;
    newest = number;
    players = std::stoi(counted[1].str());
  }
  return players;
}

// The demo mission writes the zone report every second of game time. The
// zone counts nobody before the client's character comes, counts it once it
// plays, and nobody again after it left.
TEST(EconomyZonePlayersProcess, TheInfectedZoneCountsTheClientInsideWhileItPlays) {
  TempDir dir;
  CopySample(dir);
  const fs::path mission = dir.File("mpmissions") / "demo.SampleIsland";
  ReplaceIn(mission / "init.sqf", "demoInitDone = true;\n",
            "demoInitDone = true;\ndbAutoTest [\"log\", \"infected_zone\", 1];\n");

  ServerProcess server(dir.Path(), SampleArgumentsOnPort(PlayersRunPort()));
  ASSERT_TRUE(server.Started());
  const fs::path reportFile = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(90));
  ASSERT_TRUE(port);
  ASSERT_TRUE(WaitFor([&] { return ZonePlayersReported(dir.Path()).has_value(); },
                      std::chrono::seconds(60)))
      << TempDir::Read(reportFile);
  EXPECT_EQ(ZonePlayersReported(dir.Path()), 0);

  UseOwnClientPort(static_cast<uint16_t>(PlayersRunPort() + 6));
  {
    HeadlessClientOptions options;
    options.name = "Zone visitor";
    options.idText = "76561190000000218";
    HeadlessClient client(options);
    ASSERT_EQ(client.Connect("127.0.0.1", *port), 0);
    ASSERT_TRUE(PumpUntilPlaying(client, std::chrono::seconds(60)))
        << "client state " << client.Client()->ClientState() << "\n" << TempDir::Read(reportFile);
    const bool counted = WaitFor(
        [&] {
          client.PumpFrame();
          return ZonePlayersReported(dir.Path()) == 1;
        },
        std::chrono::seconds(120));
    EXPECT_TRUE(counted) << "reported " << ZonePlayersReported(dir.Path()).value_or(-1) << "\n"
                         << TempDir::Read(reportFile);
    client.Disconnect();
  }
  EXPECT_TRUE(WaitFor([&] { return ZonePlayersReported(dir.Path()) == 0; }, std::chrono::seconds(120)))
      << "reported " << ZonePlayersReported(dir.Path()).value_or(-1) << "\n" << TempDir::Read(reportFile);
  StopClientsAndServer(server);
}

}  // namespace
