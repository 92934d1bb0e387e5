// The sample's demo mission in the running server: the mission cycle plays
// it first, and its start scripts run in their order: the function
// library's init script with the World's mission start, then the
// mission's "init.sqf" and "init.c", whose line comes a second later.
// An "init.sqf" that starts the economy offline opens the server to players
// and does not wake the freeze watchdog. A headless client then plays the
// demo mission, with its header and parameters as the mission set them;
// packed into its bank, the same mission plays from there.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "network/transport/session_transport.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/bank_writer/bank_writer.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

// A port range of this run's own, clear of the other process tests'.
uint16_t DemoRunPort() {
  return static_cast<uint16_t>(26000 + (::getpid() % 1500) * 24);
}

// Adds script lines to the end of the copied demo mission's "init.sqf".
void AppendToDemoInit(const TempDir& dir, const std::string& lines) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  const std::string text = TempDir::Read(init) + "\n" + lines;
  std::ofstream out(init, std::ios::binary | std::ios::trunc);
  out << text;
}

TEST(MissionScriptsProcess, TheDemoMissionsStartScriptsRunInOrder) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60)))
      << server.Output();
  constexpr const char* kWaited = "Demo mission: init.c waited one second";
  constexpr const char* kLineScriptEnd = "Demo mission: init.sqs waited";
  constexpr const char* kWatchAlert = "Demo watch: patrol -> alert";
  ASSERT_TRUE(WaitForFileText(
      report,
      [&](const std::string& text) {
        return text.find(kWaited) != std::string::npos && text.find(kLineScriptEnd) != std::string::npos &&
               text.find(kWatchAlert) != std::string::npos;
      },
      std::chrono::seconds(90)))
      << TempDir::Read(report);
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(60));
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  const std::string text = TempDir::Read(report);
  const size_t library = text.find("Function library init script sample_mod/functions/init.sqf run");
  const size_t sqf = text.find("Mission script mpmissions/demo.SampleIsland/init.sqf started");
  const size_t c = text.find("Mission script mpmissions/demo.SampleIsland/init.c started");
  // The engine's resource manager serves the engine pack's effect, and at
  // shutdown, after the world and its entities, holds nothing more.
  EXPECT_NE(text.find("Demo mission: init.c got particles/smoke.ptc"), std::string::npos) << text;
  EXPECT_EQ(text.find("==== Resource leaks ===="), std::string::npos) << text;
  // The mission's line script starts beside them and its lines compile.
  EXPECT_NE(text.find("Mission script mpmissions/demo.SampleIsland/init.sqs started"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("Script init.sqs, line"), std::string::npos) << text;
  // Its lines run in order over the frames: the loop three times, then the
  // wait; "exit" ends it, and its exit section runs only for a script that
  // is terminated, which this one is not.
  size_t lineStep = 0;
  for (const char* step : {"Demo mission: init.sqs start", "Demo mission: init.sqs rounds 3", kLineScriptEnd}) {
    const size_t at = text.find(step, lineStep);
    EXPECT_NE(at, std::string::npos) << step << "\n" << text;
    if (at != std::string::npos) lineStep = at;
  }
  EXPECT_EQ(text.find("Demo mission: init.sqs rounds 1"), std::string::npos) << text;
  EXPECT_EQ(text.find("Demo mission: init.sqs never"), std::string::npos) << text;
  EXPECT_EQ(text.find("Demo mission: init.sqs exit section"), std::string::npos) << text;
  const size_t waited = text.find(kWaited);
  ASSERT_NE(library, std::string::npos) << text;
  ASSERT_NE(sqf, std::string::npos) << text;
  ASSERT_NE(c, std::string::npos) << text;
  ASSERT_NE(waited, std::string::npos) << text;
  EXPECT_LT(library, sqf);
  EXPECT_LT(sqf, c);
  // The Game module's mission is told before the mission's own scripts.
  const size_t missionInit = text.find("Sample mission: init");
  const size_t missionStart = text.find("Sample mission: start");
  ASSERT_NE(missionInit, std::string::npos) << text;
  ASSERT_NE(missionStart, std::string::npos) << text;
  EXPECT_LT(missionInit, missionStart);
  EXPECT_LT(missionStart, sqf);
  EXPECT_NE(text.find("Demo mission: missionValue 42, param1 6, paramsArray [3]"), std::string::npos) << text;
  EXPECT_LT(c, waited);
  const size_t offline = text.find("[mission][db] info :: offline enabled");
  ASSERT_NE(offline, std::string::npos) << text;
  EXPECT_LT(sqf, offline);
  EXPECT_LT(offline, text.find("[initseq][startup...]")) << text;
  EXPECT_NE(text.find("[initseq][player connect enabled...]"), std::string::npos) << text;
  EXPECT_EQ(text.find("freeze"), std::string::npos) << text;
  EXPECT_EQ(text.find("preprocessor error"), std::string::npos) << text;
  EXPECT_EQ(text.find("not started"), std::string::npos) << text;
  // The mission's state machine from its file patrols first, then takes
  // its one link once the mission time passes two seconds.
  EXPECT_NE(text.find("Demo mission: watch machine 1"), std::string::npos) << text;
  const size_t patrol = text.find("Demo watch: patrolling");
  EXPECT_NE(patrol, std::string::npos) << text;
  EXPECT_LT(patrol, text.find(kWatchAlert)) << text;
  EXPECT_EQ(text.find("patrol.fsm' cannot be loaded"), std::string::npos) << text;
  // The world's configured locations are found by the mission, and its own
  // camp once it made it.
  EXPECT_NE(text.find("Demo mission: nearest location Harbour"), std::string::npos) << text;
  const size_t before = text.find("Demo mission: 0 camps before");
  ASSERT_NE(before, std::string::npos) << text;
  EXPECT_LT(before, text.find("Demo mission: 1 camps after")) << text;
  // Without a person of the server's own the diary and task commands give
  // their empty results, and no error.
  EXPECT_NE(text.find("Demo mission: task "), std::string::npos) << text;
  EXPECT_NE(text.find(", state \"\""), std::string::npos) << text;
  EXPECT_EQ(text.find("Error in expression"), std::string::npos) << text;
}

TEST(MissionScriptsProcess, AHeadlessClientPlaysTheDemoMissionWithItsHeaderAndParameters) {
  TempDir dir;
  CopySample(dir);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(DemoRunPort()));
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(60));
  ASSERT_TRUE(port);
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60)))
      << server.Output();

  UseOwnClientPort(static_cast<uint16_t>(DemoRunPort() + 6));
  {
    HeadlessClientOptions clientOptions;
    clientOptions.name = "Demo player";
    clientOptions.idText = "76561190000000136";
    HeadlessClient client(clientOptions);
    ASSERT_EQ(client.Connect("127.0.0.1", *port), 0) << "no answer from 127.0.0.1:" << *port;
    const bool playing = PumpUntilPlaying(client, std::chrono::seconds(60));
    ASSERT_TRUE(playing) << "client state " << client.Client()->ClientState() << "\n"
                         << TempDir::Read(ReportLog(dir));
    const MissionHeaderMessage* const header = client.Client()->MissionHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_STREQ(header->gameType.CStr(), "Survive");
    EXPECT_STREQ(header->island.CStr(), "SampleIsland");
    // "defValueParam1" and the default of the one "Params" class.
    EXPECT_EQ(client.Client()->MissionParam(0), 6.0f);
    EXPECT_EQ(client.Client()->MissionParamsArray(), std::vector<float>{3.0f});
    client.Disconnect();
  }
  StopClientsAndServer(server);
  const std::string text = TempDir::Read(ReportLog(dir));
  const size_t started = text.find("Mission script mpmissions/demo.SampleIsland/init.sqf started");
  const size_t inGame = text.find("Player Demo player (");
  ASSERT_NE(started, std::string::npos) << text;
  ASSERT_NE(inGame, std::string::npos) << text;
  EXPECT_LT(started, inGame);
  // The demo mission was the one played: it never ended for another.
  EXPECT_EQ(text.find("The game is over."), std::string::npos) << text;
  EXPECT_EQ(text.find("Game restarted"), std::string::npos) << text;
}

// The copied demo mission packed into its bank "demo.SampleIsland.pbo". Its
// folder becomes the one the server plays the bank as, "__cur_mp", keeping
// only the economy's and the spawn points' files, which the server keeps on
// disk; the scripts can only come from the bank.
void PackDemoIntoItsBank(const TempDir& dir) {
  const fs::path folder = dir.File("mpmissions") / "demo.SampleIsland";
  bank_writer::Bank bank;
  bank.headerExtension = true;
  std::string error;
  ASSERT_TRUE(bank_writer::EntriesFromFolder(folder.string(), true, bank.entries, &error)) << error;
  ASSERT_TRUE(bank_writer::WriteBank((dir.File("mpmissions") / "demo.SampleIsland.pbo").string(),
                                     bank, &error))
      << error;
  const fs::path played = dir.File("mpmissions") / "__cur_mp.SampleIsland";
  fs::rename(folder, played);
  for (const char* file : {"description.ext", "stringtable.csv", "mission.sqf", "mission.c",
                           "init.sqf", "init.sqs", "init.c", "overview.html"}) {
    ASSERT_TRUE(fs::remove(played / file)) << file;
  }
}

size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Played from its bank, the demo mission is read once from the temporary
// copy "__cur_mp": its scripts run from there with the same results, and a
// client receives the bank and plays.
TEST(MissionScriptsProcess, TheDemoMissionPlaysFromItsBank) {
  TempDir dir;
  CopySample(dir);
  PackDemoIntoItsBank(dir);
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(DemoRunPort() + 12));
  ASSERT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForBannerPort(server, std::chrono::seconds(60));
  ASSERT_TRUE(port) << server.Output();
  ASSERT_TRUE(WaitForMissionRead(server, std::chrono::seconds(60))) << server.Output();
  ASSERT_TRUE(WaitForPlayerConnectEnabled(dir, std::chrono::seconds(60)))
      << TempDir::Read(ReportLog(dir));
  UseOwnClientPort(static_cast<uint16_t>(DemoRunPort() + 18));
  {
    HeadlessClientOptions clientOptions;
    clientOptions.name = "Bank player";
    clientOptions.idText = "76561190000000137";
    HeadlessClient client(clientOptions);
    ASSERT_EQ(client.Connect("127.0.0.1", *port), 0) << "no answer from 127.0.0.1:" << *port;
    const bool playing = PumpUntilPlaying(client, std::chrono::seconds(60));
    ASSERT_TRUE(playing) << "client state " << client.Client()->ClientState() << ", ended "
                         << (client.Ended() ? client.Ended()->text : std::string("no")) << "\n"
                         << TempDir::Read(ReportLog(dir));
    const MissionHeaderMessage* const header = client.Client()->MissionHeader();
    ASSERT_NE(header, nullptr);
    EXPECT_STREQ(header->gameType.CStr(), "Survive");
    // The client plays only once the whole bank came: its copy is the bank
    // itself, byte for byte.
    const std::optional<fs::path> copy = FindFile(client.DataFolder(), "__cur_mp.SampleIsland");
    ASSERT_TRUE(copy) << client.DataFolder();
    EXPECT_EQ(TempDir::Read(*copy), TempDir::Read(dir.File("mpmissions") / "demo.SampleIsland.pbo"));
    client.Disconnect();
  }
  StopClientsAndServer(server);
  const std::string output = server.Output();
  EXPECT_EQ(CountOf(output, "Reading the mission from its bank."), 1u) << output;
  const std::string text = TempDir::Read(ReportLog(dir));
  const size_t sqf = text.find("Mission script mpmissions/__cur_mp.SampleIsland/init.sqf started");
  const size_t c = text.find("Mission script mpmissions/__cur_mp.SampleIsland/init.c started");
  ASSERT_NE(sqf, std::string::npos) << text;
  ASSERT_NE(c, std::string::npos) << text;
  EXPECT_LT(sqf, c);
  EXPECT_NE(text.find("Demo mission: missionValue 42, param1 6, paramsArray [3]"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("preprocessor error"), std::string::npos) << text;
  EXPECT_EQ(text.find("Error in expression"), std::string::npos) << text;
}

// A mission script that asks the game to end stops the server, which ends
// normally.
TEST(MissionScriptsProcess, ExitGameEndsTheServerWithExitCodeZero) {
  TempDir dir;
  CopySample(dir);
  AppendToDemoInit(dir, "diag_log \"Demo mission: exitGame\";\nexitGame;\n");
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(90));
  ASSERT_TRUE(status.has_value()) << server.Output();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << server.Output();
  EXPECT_NE(TempDir::Read(ReportLog(dir)).find("Demo mission: exitGame"), std::string::npos);
}

// A mission script makes an item by its type name, moves it and reads back
// where it stands, in the running server's World.
TEST(MissionScriptsProcess, AScriptCreatesAnItemByTypeAndMovesIt) {
  TempDir dir;
  CopySample(dir);
  AppendToDemoInit(dir,
                   "demoItem = \"Hammer\" createVehicle [300, 200];\n"
                   "diag_log format [\"Demo mission: made %1 at %2\", typeOf demoItem, getPos demoItem];\n"
                   "demoItem setPos [310, 205];\n"
                   "diag_log format [\"Demo mission: moved %1 to %2\", typeOf demoItem, getPos demoItem];\n"
                   "exitGame;\n");
  ServerProcess server(dir.Path(), SampleArguments());
  ASSERT_TRUE(server.Started());
  const std::optional<int> status = server.WaitForExit(std::chrono::seconds(90));
  ASSERT_TRUE(status.has_value()) << server.Output();
  const std::string text = TempDir::Read(ReportLog(dir));
  // Each line's position over the surface: x, north and the height.
  const auto position = [&text](const std::string& prefix) {
    std::array<float, 3> at{-1.0f, -1.0f, -1.0f};
    const size_t found = text.find(prefix);
    if (found != std::string::npos)
      std::sscanf(text.c_str() + found + prefix.size(), "[%f,%f,%f]", &at[0], &at[1], &at[2]);
    return at;
  };
  // Made on the surface, moved there again: within a few centimetres.
  const std::array<float, 3> made = position("Demo mission: made Hammer at ");
  const std::array<float, 3> moved = position("Demo mission: moved Hammer to ");
  const std::array<float, 3> madeAt{300.0f, 200.0f, 0.0f};
  const std::array<float, 3> movedTo{310.0f, 205.0f, 0.0f};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(made[i], madeAt[i], 0.05f) << text;
    EXPECT_NEAR(moved[i], movedTo[i], 0.05f) << text;
  }
}

}  // namespace
