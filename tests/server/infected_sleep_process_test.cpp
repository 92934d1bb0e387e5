// The level-of-detail pass in the running server, read through its
// profiler link: with no player in the world the sample's infected sleeps
// ("alive Z" 0, "sleeping Z" counts it); once a headless client plays, its
// character stands within the sleeping distance of the infected zone (the
// whole island is), and the infected wakes; when the client leaves, it
// sleeps again. In a sea wide enough for it, an infected the mission puts
// 1,200 m from the client's character sleeps while the client plays, and
// wakes once the character is moved within 1,000 m of it. The pass counts
// the characters by the step periods it left them with: with no client
// all at the nearest ones, asleep; with one, by their distance to it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/profiler/profiler_wire.h"
#include "game/characters/light_ai/light_ai_simulation_lod.h"
#include "network/manager/network_client.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/wide_sample_world.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"
#include "tools/profiler_viewer/viewer_client.h"

namespace {

using namespace server_process_test;

constexpr auto kPassLimit = std::chrono::seconds(90);
// The light AI characters of the sample: the zone's infected and the
// mission's deer.
constexpr float kSampleLightAI = 2.0f;
// The server's profiler listens on its base port plus one.
constexpr uint16_t kProfilerPort = 36522;

uint16_t SleepRunPort() { return static_cast<uint16_t>(52000 + (::getpid() % 500) * 24 + 2); }

// A loopback address of this run's own, so that runs side by side do not
// take each other's profiler port.
std::string ProfilerAddress() {
  const int pid = ::getpid();
  return "127." + std::to_string(pid % 250 + 1) + "." + std::to_string((pid / 250) % 250 + 1) + ".1";
}

// The level-of-detail pass's two counts, as the last frame that carried
// them said.
struct LevelOfDetailCounts {
  std::optional<float> alive;
  std::optional<float> sleeping;
  // Characters at each band's periods, nearest first.
  std::array<std::optional<float>, kLightAIStepBands> bands;
  std::optional<float> otherPeriods;
};

void TakeCounters(const std::vector<profiler_viewer::Counter>& counters, LevelOfDetailCounts& counts) {
  for (const profiler_viewer::Counter& counter : counters) {
    if (counter.name == "alive Z") counts.alive = counter.value;
    if (counter.name == "sleeping Z") counts.sleeping = counter.value;
    for (size_t band = 0; band < kLightAIStepBands; ++band) {
      if (counter.name == LightAIPeriodTally::kBandCounters[band]) counts.bands[band] = counter.value;
    }
    if (counter.name == LightAIPeriodTally::kOtherCounter) counts.otherPeriods = counter.value;
    TakeCounters(counter.children, counts);
  }
}

// Reads what the link has ready, waiting a little for the rest of a frame
// (a wait of under a millisecond reads nothing).
void DrainFrames(profiler_viewer::ViewerClient& viewer, LevelOfDetailCounts& counts) {
  profiler_viewer::Message message;
  for (int read = 0; read < 200; ++read) {
    if (viewer.Next(message, 20) != profiler_viewer::ViewerClient::Read::kMessage) return;
    if (message.kind == profiler_viewer::Message::Kind::kFrame) TakeCounters(message.frame.counters, counts);
  }
}

std::string Described(const std::optional<float>& value) {
  return value ? std::to_string(*value) : std::string("never sent");
}

std::string Describe(const LevelOfDetailCounts& counts) {
  std::string text = "alive Z " + Described(counts.alive) + ", sleeping Z " + Described(counts.sleeping);
  for (size_t band = 0; band < kLightAIStepBands; ++band) {
    text += std::string(", ") + LightAIPeriodTally::kBandCounters[band] + " " + Described(counts.bands[band]);
  }
  return text + ", other periods " + Described(counts.otherPeriods);
}

TEST(InfectedSleepProcess, TheSampleInfectedSleepsWithNoPlayerAndWakesWhileAPlayerIsNear) {
  TempDir dir;
  CopySample(dir);
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(SleepRunPort()));
  arguments.push_back("-profiler");
  arguments.push_back("-profilerAddress=" + ProfilerAddress());
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(240));
  ASSERT_TRUE(port);

  profiler_viewer::ViewerClient viewer;
  const bool linked = WaitFor([&] { return viewer.Connect(ProfilerAddress(), kProfilerPort, 200); }, kPassLimit);
  ASSERT_TRUE(linked) << viewer.LastError() << "\n" << TempDir::Read(report);

  // Recording is the viewer's to switch: ask for frames.
  ASSERT_TRUE(viewer.SendMode(profiler_wire::kModeRecordingOn));

  // No player: the zone's infected and the mission's deer are asleep, and
  // nothing is awake.
  LevelOfDetailCounts counts;
  const bool slept = WaitFor(
      [&] {
        DrainFrames(viewer, counts);
        return counts.sleeping && *counts.sleeping >= kSampleLightAI && counts.alive && *counts.alive == 0.0f;
      },
      kPassLimit);
  ASSERT_TRUE(slept) << Describe(counts) << "\n" << TempDir::Read(report);
  const float infected = *counts.sleeping;

  UseOwnClientPort(static_cast<uint16_t>(SleepRunPort() + 6));
  HeadlessClient player(ClientNamed("Near player", "76561190000000270"));
  ASSERT_TRUE(ConnectUntilPlaying(player, *port, kPassLimit, report));
  counts = {};
  const bool woke = WaitFor(
      [&] {
        player.PumpFrame(1.0f / 60.0f);
        DrainFrames(viewer, counts);
        return counts.alive && *counts.alive >= 1.0f;
      },
      kPassLimit);
  EXPECT_TRUE(woke) << Describe(counts) << "\n" << TempDir::Read(report);
  // Every infected is counted once, awake or asleep.
  EXPECT_EQ(counts.alive.value_or(0.0f) + counts.sleeping.value_or(0.0f), infected) << Describe(counts);
  player.Disconnect();
  // The last player gone, the next passes put it back to sleep.
  counts = {};
  const bool sleptAgain = WaitFor(
      [&] {
        DrainFrames(viewer, counts);
        return counts.alive && *counts.alive == 0.0f && counts.sleeping && *counts.sleeping >= 1.0f;
      },
      kPassLimit);
  EXPECT_TRUE(sleptAgain) << Describe(counts) << "\n" << TempDir::Read(report);
  viewer.Close();
  StopClientsAndServer(server);
}

// The far infected stands on an islet 1,200 m north-east of where the
// mission puts the client's character; the character is moved within
// 1,000 m of it half a minute later. The island's own infected and deer are
// within 1,000 m of both places, so the far one is the only sleeper while
// the client plays.
constexpr float kCharacterStart[2] = {260.0f, 290.0f};
constexpr float kFarInfected[2] = {1108.5f, 1138.5f};
constexpr float kCharacterMovedTo[2] = {540.0f, 530.0f};
constexpr const char* kFarStartLine = "Far infected test: the character stands ";
constexpr const char* kFarMovedLine = "Far infected test: the character moved, ";
constexpr const char* kIsletLine = "Far infected test: the islet's ground at ";
constexpr float kIsletHeight = 6.0f;

std::string Point(const float (&point)[2]) {
  return "[" + std::to_string(point[0]) + ", " + std::to_string(point[1]) + ", 0]";
}

void PlaceTheFarInfected(const TempDir& dir) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string selected = "_id selectPlayer _character;";
  const size_t at = text.find(selected);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at + selected.size(),
              "\n\t_character setPos " + Point(kCharacterStart) + "; farTestCharacter = _character;"
              "\n\tdiag_log format [\"" + std::string(kFarStartLine) + "%1 m from it\", _character distance farTestInfected];");
  text += "\nfarTestInfected = createVehicle [\"ZombieM_Sample\", " + Point(kFarInfected) + ", [], 0, \"NONE\"];"
          "\ndiag_log format [\"" + std::string(kIsletLine) + "%1 m\", getTerrainHeightASL (getPos farTestInfected)];"
          "\n[] spawn {"
          "\n  waitUntil { !isNil \"farTestCharacter\" };"
          "\n  sleep 30;"
          "\n  farTestCharacter setPos " + Point(kCharacterMovedTo) + ";"
          "\n  diag_log format [\"" + std::string(kFarMovedLine) + "%1 m from it\", farTestCharacter distance farTestInfected];"
          "\n};\n";
  std::ofstream(init, std::ios::trunc) << text;
}

// The number a report line gave after its text, when it came.
std::optional<float> LoggedNumber(const std::string& report, const char* line) {
  const size_t at = report.find(line);
  if (at == std::string::npos) return std::nullopt;
  return std::strtof(report.c_str() + at + std::string(line).size(), nullptr);
}

TEST(InfectedSleepProcess, AnInfected1200MetresFromTheOnlyPlayerSleepsAndWakesWhenThePlayerComesWithin1000) {
  TempDir dir;
  CopySample(dir);
  wide_sample_world::ReplaceSampleWorld(dir, wide_sample_world::WideDescription(kFarInfected[0], kFarInfected[1],
                                                                                40.0f, kIsletHeight));
  if (HasFatalFailure()) return;
  PlaceTheFarInfected(dir);
  if (HasFatalFailure()) return;
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(SleepRunPort() + 12));
  arguments.push_back("-profiler");
  arguments.push_back("-profilerAddress=" + ProfilerAddress());
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(240));
  ASSERT_TRUE(port);

  profiler_viewer::ViewerClient viewer;
  const bool linked = WaitFor([&] { return viewer.Connect(ProfilerAddress(), kProfilerPort, 200); }, kPassLimit);
  ASSERT_TRUE(linked) << viewer.LastError() << "\n" << TempDir::Read(report);
  ASSERT_TRUE(viewer.SendMode(profiler_wire::kModeRecordingOn));

  UseOwnClientPort(static_cast<uint16_t>(SleepRunPort() + 18));
  HeadlessClient player(ClientNamed("Far player", "76561190000000271"));
  ASSERT_TRUE(ConnectUntilPlaying(player, *port, kPassLimit, report));
  const bool placed = WaitFor(
      [&] {
        player.PumpFrame(1.0f / 60.0f);
        return LoggedNumber(TempDir::Read(report), kFarStartLine).has_value();
      },
      kPassLimit);
  ASSERT_TRUE(placed) << TempDir::Read(report);
  EXPECT_NEAR(*LoggedNumber(TempDir::Read(report), kFarStartLine), 1200.0f, 1.0f);
  // It stands on the wider world's islet, not beyond the sample's edge.
  EXPECT_NEAR(LoggedNumber(TempDir::Read(report), kIsletLine).value_or(-100.0f), kIsletHeight, 0.5f);

  // While the character stands 1,200 m away, the far infected is the one
  // character asleep, the island's awake.
  LevelOfDetailCounts counts;
  const bool farAsleep = WaitFor(
      [&] {
        player.PumpFrame(1.0f / 60.0f);
        DrainFrames(viewer, counts);
        return counts.sleeping && *counts.sleeping == 1.0f && counts.alive && *counts.alive >= 1.0f;
      },
      kPassLimit);
  ASSERT_TRUE(farAsleep) << Describe(counts) << "\n" << TempDir::Read(report);
  ASSERT_FALSE(LoggedNumber(TempDir::Read(report), kFarMovedLine).has_value())
      << "the pass that saw the far infected asleep came after the move";
  const float aliveWhileFar = *counts.alive;

  const bool moved = WaitFor(
      [&] {
        player.PumpFrame(1.0f / 60.0f);
        return LoggedNumber(TempDir::Read(report), kFarMovedLine).has_value();
      },
      kPassLimit);
  ASSERT_TRUE(moved) << TempDir::Read(report);
  EXPECT_LT(*LoggedNumber(TempDir::Read(report), kFarMovedLine), 1000.0f);
  // The next passes wake it: nothing sleeps, and one more is awake.
  counts = {};
  const bool woke = WaitFor(
      [&] {
        player.PumpFrame(1.0f / 60.0f);
        DrainFrames(viewer, counts);
        return counts.sleeping && *counts.sleeping == 0.0f && counts.alive && *counts.alive >= aliveWhileFar + 1.0f;
      },
      kPassLimit);
  EXPECT_TRUE(woke) << Describe(counts) << ", " << aliveWhileFar << " awake before\n" << TempDir::Read(report);
  player.Disconnect();
  viewer.Close();
  StopClientsAndServer(server);
}

// The periods' case: the character at the island's middle, one infected
// 30 m from it (periods 0.1/0.2 s), one 140 m (0.2/0.5 s), one on an islet
// 400 m away (0.5/1 s) and one on an islet 800 m away (1/2 s). The
// island's own infected and deer are nearer than 600 m wherever they are.
constexpr float kPeriodsCharacter[2] = {400.0f, 400.0f};
constexpr float kPeriodsInfected[4][2] = {{430.0f, 400.0f}, {400.0f, 540.0f}, {800.0f, 400.0f}, {1200.0f, 400.0f}};
constexpr const char* kPeriodsPlacedLine = "Periods test: the character stands ";

uint16_t PeriodsRunPort() { return static_cast<uint16_t>(53000 + (::getpid() % 500) * 24 + 6); }

// The wider world with a second islet, added before the first height
// term the wide description leaves in front of the house's plateau.
std::string WithSecondIslet(std::string text, float x, float z, float radius, float height) {
  const std::string house = "{\"kind\": \"plateau\", \"center\": [560";
  const size_t at = text.find(house);
  if (text.empty() || at == std::string::npos) return {};
  text.insert(at, "{\"kind\": \"plateau\", \"center\": [" + std::to_string(x) + ", " + std::to_string(z) +
                      "], \"radius\": " + std::to_string(radius) + ", \"height\": " + std::to_string(height) +
                      "},\n    ");
  return text;
}

void PlaceThePeriodsInfected(const TempDir& dir) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string selected = "_id selectPlayer _character;";
  const size_t at = text.find(selected);
  ASSERT_NE(at, std::string::npos) << text;
  text.insert(at + selected.size(), "\n\t_character setPos " + Point(kPeriodsCharacter) + ";" +
                                        "\n\tdiag_log format [\"" + std::string(kPeriodsPlacedLine) +
                                        "%1 m from the farthest\", _character distance periodsFarthest];");
  for (size_t i = 0; i < 4; ++i) {
    text += std::string("\n") + (i == 3 ? "periodsFarthest = " : "") + "createVehicle [\"ZombieM_Sample\", " +
            Point(kPeriodsInfected[i]) + ", [], 0, \"NONE\"];";
  }
  text += "\n";
  std::ofstream(init, std::ios::trunc) << text;
}

TEST(InfectedSleepProcess, ACharactersPeriodsAreTheNearestAsleepWithNoClientAndFollowItsDistanceToThePlayer) {
  TempDir dir;
  CopySample(dir);
  wide_sample_world::ReplaceSampleWorld(
      dir, WithSecondIslet(wide_sample_world::WideDescription(kPeriodsInfected[3][0], kPeriodsInfected[3][1], 40.0f,
                                                              kIsletHeight),
                           kPeriodsInfected[2][0], kPeriodsInfected[2][1], 40.0f, kIsletHeight));
  if (HasFatalFailure()) return;
  PlaceThePeriodsInfected(dir);
  if (HasFatalFailure()) return;
  std::vector<std::string> arguments = SampleArguments();
  arguments.push_back("-port=" + std::to_string(PeriodsRunPort()));
  arguments.push_back("-profiler");
  arguments.push_back("-profilerAddress=" + ProfilerAddress());
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const fs::path report = ReportLog(dir);
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(240));
  ASSERT_TRUE(port);

  profiler_viewer::ViewerClient viewer;
  const bool linked = WaitFor([&] { return viewer.Connect(ProfilerAddress(), kProfilerPort, 200); }, kPassLimit);
  ASSERT_TRUE(linked) << viewer.LastError() << "\n" << TempDir::Read(report);
  ASSERT_TRUE(viewer.SendMode(profiler_wire::kModeRecordingOn));

  // No client: every character asleep, each at the nearest periods.
  LevelOfDetailCounts counts;
  const auto asleepAtTheNearest = [&counts] {
    return counts.sleeping && *counts.sleeping >= kSampleLightAI + 4.0f && counts.alive && *counts.alive == 0.0f &&
           counts.bands[0] == counts.sleeping && counts.bands[1] == 0.0f && counts.bands[2] == 0.0f &&
           counts.bands[3] == 0.0f && counts.otherPeriods == 0.0f;
  };
  const bool slept = WaitFor(
      [&] {
        DrainFrames(viewer, counts);
        return asleepAtTheNearest();
      },
      kPassLimit);
  ASSERT_TRUE(slept) << Describe(counts) << "\n" << TempDir::Read(report);
  const float characters = *counts.sleeping;

  UseOwnClientPort(static_cast<uint16_t>(PeriodsRunPort() + 6));
  HeadlessClient player(ClientNamed("Periods player", "76561190000000272"));
  ASSERT_TRUE(ConnectUntilPlaying(player, *port, kPassLimit, report));
  const bool placed = WaitFor(
      [&] {
        player.PumpFrame(1.0f / 60.0f);
        return LoggedNumber(TempDir::Read(report), kPeriodsPlacedLine).has_value();
      },
      kPassLimit);
  ASSERT_TRUE(placed) << TempDir::Read(report);
  EXPECT_NEAR(*LoggedNumber(TempDir::Read(report), kPeriodsPlacedLine), 800.0f, 2.0f);

  // With the client's character among them, every character is awake at
  // the periods of its distance; only the one 800 m away steps once a
  // second. (Ambient animals the client's presence spawns join the pass.)
  counts = {};
  const auto byDistance = [&counts, characters] {
    if (!counts.sleeping || *counts.sleeping != 0.0f || !counts.alive || *counts.alive < characters) return false;
    float counted = counts.otherPeriods.value_or(-1.0f);
    for (const std::optional<float>& band : counts.bands) {
      if (!band || *band < 1.0f) return false;
      counted += *band;
    }
    return counted == *counts.alive && counts.bands[3] == 1.0f;
  };
  const bool spread = WaitFor(
      [&] {
        player.PumpFrame(1.0f / 60.0f);
        DrainFrames(viewer, counts);
        return byDistance();
      },
      kPassLimit);
  EXPECT_TRUE(spread) << Describe(counts) << "\n" << TempDir::Read(report);
  player.Disconnect();
  viewer.Close();
  StopClientsAndServer(server);
}

}  // namespace
