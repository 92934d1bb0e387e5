// A new character on the sample server starts at a point of the demo
// mission's spawn areas: the first one generates the mission's spawn cache
// from its configuration, and the next start of the server reuses it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/messages/script_value.h"
#include "network/transport/session_transport.h"
#include "platform/file.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/time_scale.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

uint16_t SpawnRunPort() {
  return static_cast<uint16_t>(44000 + (::getpid() % 800) * 24);
}

struct Preload {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  int newCharacter = -1;
};

// The position the login queue preloaded the named player at.
std::optional<Preload> PreloadOf(const std::string& report, const std::string& name) {
  const std::string prefix = "LOGINQUEUE: Player " + name + " (";
  const size_t at = report.find(prefix);
  if (at == std::string::npos) return std::nullopt;
  const size_t position = report.find("preloading at: ", at);
  const size_t fresh = report.find("new: ", at);
  if (position == std::string::npos || fresh == std::string::npos) return std::nullopt;
  Preload preload;
  if (std::sscanf(report.c_str() + position, "preloading at: %f %f %f", &preload.x, &preload.y,
                  &preload.z) != 3 ||
      std::sscanf(report.c_str() + fresh, "new: %d", &preload.newCharacter) != 1) {
    return std::nullopt;
  }
  return preload;
}

bool InBubble(const Preload& p, float x, float z) {
  return p.x >= x && p.x <= x + 30.0f && p.z >= z && p.z <= z + 30.0f;
}

// Each run takes 12 ports from its base.
// Starts the server on the copied sample with the storage offline, logs one
// new character in and stops the server; the report log's text. The
// mission greets each new character's client alone by a public variable:
// `welcome` is what the client received (empty when nothing came).
std::string SpawnOnce(const TempDir& dir, uint16_t basePort, const std::string& name,
                      const std::string& id, std::string* welcome = nullptr) {
  // Each server makes its own temporary folder in the run's.
  fs::remove_all(dir.File("tmp"));
  ServerProcess server(dir.Path(), SampleArgumentsOnPort(basePort));
  EXPECT_TRUE(server.Started());
  const std::optional<uint16_t> port = WaitForBannerPort(server, vorn::test::Scaled(std::chrono::seconds(60)));
  EXPECT_TRUE(port) << server.Output();
  const fs::path report = ReportLog(dir);
  EXPECT_TRUE(WaitForPlayerConnectEnabled(dir, vorn::test::Scaled(std::chrono::seconds(90)))) << TempDir::Read(report);
  if (port) {
    UseOwnClientPort(static_cast<uint16_t>(basePort + 6));
    HeadlessClientOptions clientOptions;
    clientOptions.name = name;
    clientOptions.idText = id;
    HeadlessClient client(clientOptions);
    EXPECT_EQ(client.Connect("127.0.0.1", *port), 0);
    EXPECT_TRUE(PumpUntilPlaying(client, vorn::test::Scaled(std::chrono::seconds(60))))
        << "client state " << client.Client()->ClientState();
    if (welcome != nullptr) {
      WaitFor(
          [&] {
            client.PumpFrame();
            return client.PublicVariable("demoWelcome") != nullptr;
          },
          vorn::test::Scaled(std::chrono::seconds(20)));
      const ScriptValue* const value = client.PublicVariable("demoWelcome");
      *welcome = value != nullptr ? value->text : "";
    }
    client.Disconnect();
    ShutdownSessionTransport();
    SetSessionTransportOptions({});
  }
  server.Signal(SIGTERM);
  const std::optional<int> status = server.WaitForExit(vorn::test::Scaled(std::chrono::seconds(60)));
  EXPECT_TRUE(status.has_value()) << "the server did not stop";
  return TempDir::Read(report);
}

TEST(PlayerSpawnProcess, ANewCharacterStartsInAGeneratedAreaAndTheCacheServesTheNextStart) {
  TempDir dir;
  CopySample(dir);
  const fs::path cache = dir.File("mpmissions") / "demo.SampleIsland" / "spawnpoints_players.bin";

  std::string welcome;
  const std::string first =
      SpawnOnce(dir, SpawnRunPort(), "Spawn tester", "76561190000000170", &welcome);
  EXPECT_NE(first.find("Player spawn areas generated from "), std::string::npos) << first;
  // The client id the mission's handler was given names this player.
  EXPECT_EQ(welcome, "Welcome, Spawn tester") << first;
  const std::optional<Preload> placed = PreloadOf(first, "Spawn tester");
  ASSERT_TRUE(placed) << first;
  EXPECT_EQ(placed->newCharacter, 1);
  EXPECT_TRUE(InBubble(*placed, 450.0f, 380.0f) || InBubble(*placed, 330.0f, 250.0f))
      << placed->x << " " << placed->z;
  // The height is the ground's there, above the sea.
  EXPECT_GT(placed->y, 0.0f);
  ASSERT_TRUE(fs::exists(cache));
  const std::optional<platform::FileIdentity> written = platform::DiskFileIdentity(cache.string());

  const std::string both =
      SpawnOnce(dir, static_cast<uint16_t>(SpawnRunPort() + 12), "Second tester", "76561190000000171");
  // The report log goes on from the first run's.
  const std::string second = both.starts_with(first) ? both.substr(first.size()) : both;
  EXPECT_NE(second.find("Player spawn areas loaded from "), std::string::npos) << second;
  EXPECT_EQ(second.find("Player spawn areas generated from "), std::string::npos) << second;
  const std::optional<Preload> again = PreloadOf(second, "Second tester");
  ASSERT_TRUE(again) << second;
  EXPECT_TRUE(InBubble(*again, 450.0f, 380.0f) || InBubble(*again, 330.0f, 250.0f))
      << again->x << " " << again->z;
  EXPECT_EQ(platform::DiskFileIdentity(cache.string()), written);
}

// The sample's spawn area made a 10 m square on the plateau (20 m high
// within 45 m of (560, 320)), west of the house and clear of its objects
// and of the plateau's edge.
void SpawnOnThePlateau(const TempDir& dir) {
  const fs::path file = dir.File("mpmissions") / "demo.SampleIsland" / "cfgPlayerSpawnPoints.xml";
  std::string text = TempDir::Read(file);
  const auto replace = [&text](const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  replace("<grid_width>30</grid_width>", "<grid_width>10</grid_width>");
  replace("<grid_height>30</grid_height>", "<grid_height>10</grid_height>");
  replace("<pos x=\"450\" z=\"380\"/>", "<pos x=\"527\" z=\"315\"/>");
  replace("<pos x=\"330\" z=\"250\"/>", "");
  std::ofstream(file, std::ios::trunc) << text;
}

TEST(PlayerSpawnProcess, ACharacterStartingOnThePlateauStandsAtThePlateausHeight) {
  TempDir dir;
  CopySample(dir);
  SpawnOnThePlateau(dir);
  const std::string report = SpawnOnce(dir, SpawnRunPort(), "Plateau tester", "76561190000000172");
  const std::optional<Preload> placed = PreloadOf(report, "Plateau tester");
  ASSERT_TRUE(placed) << report;
  EXPECT_EQ(placed->newCharacter, 1);
  EXPECT_TRUE(placed->x >= 527.0f && placed->x <= 537.0f && placed->z >= 315.0f && placed->z <= 325.0f)
      << placed->x << " " << placed->z;
  // The ground's height there, not the sea's or the origin's.
  EXPECT_NEAR(placed->y, 20.0f, 0.05f) << placed->x << " " << placed->z;
}

}  // namespace
