// The sample's infected in the running server with its agent: a player
// comes in north of the infected zone, where a calm infected, which faces
// north as it spawns, sees it; its alert passes from "Attracted" to
// "Alerted" (the report's lines of its behaviour switch), and the player
// sees it walk by its position updates.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/characters/light_ai/light_ai_messages.h"
#include "network/manager/network_client.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

constexpr auto kWanderLimit = std::chrono::seconds(90);

void ReplaceIn(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = TempDir::Read(file);
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

uint16_t WanderRunPort() { return static_cast<uint16_t>(52000 + (::getpid() % 500) * 24 + 14); }

// The sample infected's places as its position updates carried them (the
// mission's deer sends its own); none before the client has its creation.
std::vector<Vector3> InfectedPlaces(const HeadlessClient& client) {
  std::optional<std::pair<int32_t, int64_t>> infected;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != NetworkMessageCreateLightAI::kType) continue;
    const auto* const created = dynamic_cast<const NetworkMessageCreateLightAI*>(message.record.Get());
    if (created != nullptr && std::string(created->type.CStr()) == "ZombieM_Sample") {
      infected = std::make_pair(created->objectCreator, created->objectId);
    }
  }
  std::vector<Vector3> places;
  if (!infected) return places;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != NetworkMessageUpdatePositionLightAI::kType) continue;
    const auto* const update = dynamic_cast<const NetworkMessageUpdatePositionLightAI*>(message.record.Get());
    if (update != nullptr && std::make_pair(update->objectCreator, update->objectId) == *infected) {
      places.push_back(update->position);
    }
  }
  return places;
}

float HorizontalDistance(const Vector3& a, const Vector3& b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

std::string Describe(const std::vector<Vector3>& places) {
  std::string text;
  const size_t step = places.size() > 40 ? places.size() / 40 : 1;
  for (size_t i = 0; i < places.size(); i += step) {
    char line[64];
    std::snprintf(line, sizeof line, "[%.1f %.1f %.1f] ", static_cast<double>(places[i].x),
                  static_cast<double>(places[i].y), static_cast<double>(places[i].z));
    text += line;
  }
  return text + "\n";
}

TEST(InfectedWanderProcess, ThePlayerAheadOfTheSampleInfectedAlertsItAndSeesItWalk) {
  RegisterLightAIMessageFormats();
  TempDir dir;
  CopySample(dir);
  const fs::path mission = dir.File("mpmissions") / "demo.SampleIsland";
  // New characters start in a 10 m square north of the infected zone
  // (25 m about [560, 480]).
  const fs::path spawns = mission / "cfgPlayerSpawnPoints.xml";
  ReplaceIn(spawns, "<min_dist_zombie>30</min_dist_zombie>", "<min_dist_zombie>5</min_dist_zombie>");
  ReplaceIn(spawns, "<grid_width>30</grid_width>", "<grid_width>10</grid_width>");
  ReplaceIn(spawns, "<grid_height>30</grid_height>", "<grid_height>10</grid_height>");
  ReplaceIn(spawns, "<pos x=\"450\" z=\"380\"/>", "<pos x=\"555\" z=\"512\"/>");
  ReplaceIn(spawns, "<pos x=\"330\" z=\"250\"/>", "");
  std::vector<std::string> arguments = SampleArguments(true);
  arguments.push_back("-port=" + std::to_string(WanderRunPort()));
  ServerProcess server(dir.Path(), arguments);
  ASSERT_TRUE(server.Started());
  const fs::path report = dir.File("profile") / "vorn_server.RPT";
  const std::optional<uint16_t> port = WaitForSampleReady(server, dir, std::chrono::seconds(240));
  ASSERT_TRUE(port);

  UseOwnClientPort(static_cast<uint16_t>(WanderRunPort() + 6));
  HeadlessClient watcher(ClientNamed("Watcher", "76561190000000282"));
  ASSERT_TRUE(ConnectUntilPlaying(watcher, *port, kWanderLimit, report));
  const bool walked = WaitFor(
      [&] {
        watcher.PumpFrame(1.0f / 60.0f);
        const std::vector<Vector3> places = InfectedPlaces(watcher);
        return places.size() >= 2 && HorizontalDistance(places.front(), places.back()) > 1.0f &&
               TempDir::Read(report).find("behaviour \"Alerted\"") != std::string::npos;
      },
      kWanderLimit);
  const std::vector<Vector3> places = InfectedPlaces(watcher);
  const std::string text = TempDir::Read(report);
  EXPECT_TRUE(walked) << "infected at " << Describe(places) << text;
  const size_t attracted = text.find("behaviour \"Attracted\"");
  const size_t alerted = text.find("behaviour \"Alerted\"");
  ASSERT_NE(attracted, std::string::npos) << text;
  EXPECT_LT(attracted, alerted) << text;
  EXPECT_EQ(text.find("agents and controllers (they stand)"), std::string::npos) << text;
  watcher.Disconnect();
  StopClientsAndServer(server);
}

}  // namespace
