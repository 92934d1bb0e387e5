// The sample's hens in the running server: a player comes in on the slope
// above the harbour, near the hens' two zones; the AI spawner fills them
// (its report line), the player sees the hens walk about inside their
// zones, then runs at one, which is alerted (the report line of its
// behaviour switch) and runs from the player without leaving its zone.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "game/characters/light_ai/light_ai_messages.h"
#include "tests/server/animal_process_support.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

constexpr auto kLimit = std::chrono::seconds(90);
constexpr float kStepSeconds = 1.0f / 60.0f;
// The hens' zones (terrain\ambient_territories.xml).
constexpr Vector3 kZones[] = {{380.0f, 0.0f, 185.0f}, {425.0f, 0.0f, 190.0f}};
constexpr float kZoneRadius = 12.0f;
// Calm targets are drawn in the square about the zone, flight is kept to
// its circle; a walk may end a step beyond its target.
const float kZoneReach = kZoneRadius * std::numbers::sqrt2_v<float> + 2.0f;
// A fleeing hen turns on a circle of its run speed (7 m/s) over its turn
// rate (the default half turn a second): a flight that turns back along the
// zone's edge sweeps up to that circle's width beyond its straight line.
const float kFlightReach = kZoneReach + 2.0f * 7.0f / std::numbers::pi_v<float>;

// The mission's pack of wolves, and the same event placing none.
constexpr const char* kWolfEvent =
    "<event name=\"AnimalWolf\">\n\t\t<nominal>1</nominal>\n\t\t<min>1</min>\n\t\t<max>1</max>";
constexpr const char* kNoWolfEvent =
    "<event name=\"AnimalWolf\">\n\t\t<nominal>0</nominal>\n\t\t<min>0</min>\n\t\t<max>0</max>";

uint16_t AmbientRunPort() { return static_cast<uint16_t>(52000 + (::getpid() % 500) * 24 + 18); }

float ZoneDistance(const Vector3& place) {
  return std::min(HorizontalDistance(place, kZones[0]), HorizontalDistance(place, kZones[1]));
}

using Hen = TrackedAnimal;
using Hens = TrackedAnimals;

Hens HenPlaces(const HeadlessClient& client) { return AnimalPlaces(client, "Hen_Sample"); }

class AmbientLifeProcess : public testing::Test {
 protected:
  void SetUp() override {
    RegisterLightAIMessageFormats();
    CopySample(dir_);
    const fs::path spawns = dir_.File("mpmissions") / "demo.SampleIsland" / "cfgPlayerSpawnPoints.xml";
    // New characters start in a 10 m square on the slope above the
    // harbour, about 50 m from both hens' zones.
    ReplaceInSampleFile(spawns, "<grid_width>30</grid_width>", "<grid_width>10</grid_width>");
    ReplaceInSampleFile(spawns, "<grid_height>30</grid_height>", "<grid_height>10</grid_height>");
    ReplaceInSampleFile(spawns, "<pos x=\"450\" z=\"380\"/>", "<pos x=\"400\" z=\"235\"/>");
    ReplaceInSampleFile(spawns, "<pos x=\"330\" z=\"250\"/>", "");
    // No pack roams east of the hens: a wolf's steps alarm them too, and
    // they would run from it rather than from the player.
    const fs::path events = dir_.File("mpmissions") / "demo.SampleIsland" / "db" / "events.xml";
    ReplaceInSampleFile(events, kWolfEvent, kNoWolfEvent);
    server_.emplace(dir_.Path(), SampleArgumentsOnPort(AmbientRunPort(), true));
    ASSERT_TRUE(server_->Started());
    port_ = WaitForSampleReady(*server_, dir_, std::chrono::seconds(240));
    ASSERT_TRUE(port_);
    UseOwnClientPort(static_cast<uint16_t>(AmbientRunPort() + 6));
    player_.emplace(ClientNamed("Walker", "76561190000000283"));
    ASSERT_TRUE(ConnectUntilPlaying(*player_, *port_, kLimit, Report()));
  }
  void TearDown() override {
    if (player_) player_->Disconnect();
    if (server_) StopClientsAndServer(*server_);
  }

  fs::path Report() const { return dir_.File("profile") / "vorn_server.RPT"; }
  std::string ReportText() const { return TempDir::Read(Report()); }
  void Pump() { player_->PumpFrame(kStepSeconds); }
  std::optional<Placement> Player() const { return PlayerPlace(*player_); }
  std::string Why() const {
    return Describe(HenPlaces(*player_)) + "player at " + (Player() ? Describe(Player()->position) : "none") + "\n" +
           ReportText();
  }

  TempDir dir_;
  std::optional<ServerProcess> server_;
  std::optional<uint16_t> port_;
  std::optional<HeadlessClient> player_;
};

TEST_F(AmbientLifeProcess, HensSpawnInTheirZonesNearAPlayerWanderThereAndRunFromAPlayerRunningAtThem) {
  // The spawner fills the zones near the player, one hen an update.
  int32_t frames = 0;
  const bool filled = WaitFor(
      [&] {
        Pump();
        if (++frames % 30 != 0) return false;
        return HenPlaces(*player_).size() >= 2 && ReportText().find("Ambient life: ") != std::string::npos;
      },
      kLimit);
  ASSERT_TRUE(filled) << Why();
  const std::string filledReport = ReportText();
  const size_t line = filledReport.find("Ambient life: ");
  ASSERT_NE(line, std::string::npos);
  EXPECT_EQ(filledReport.find("Ambient life: 0 "), std::string::npos) << filledReport.substr(line, 200);

  // Standing, the player sees the hens walk about, each inside its zone.
  const bool walked = WaitFor(
      [&] {
        Pump();
        for (const auto& [id, places] : HenPlaces(*player_)) {
          if (places.size() > 1 && HorizontalDistance(places.front(), places.back()) > 1.0f) return true;
        }
        return false;
      },
      std::chrono::seconds(40));
  ASSERT_TRUE(walked) << Why();
  for (const auto& [id, places] : HenPlaces(*player_)) {
    for (const Vector3& place : places) EXPECT_LE(ZoneDistance(place), kZoneReach) << Describe(place) << "\n" << Why();
  }

  // The player runs at the nearest hen until one is alerted.
  HeadlessInput& controls = player_->Controls();
  const bool alerted = WaitFor(
      [&] {
        Pump();
        const std::optional<Placement> player = Player();
        const auto hens = HenPlaces(*player_);
        if (!player || hens.empty()) return false;
        float nearest = 1.0e9f;
        Vector3 target;
        for (const auto& [id, places] : hens) {
          const float distance = HorizontalDistance(player->position, places.back());
          if (distance < nearest) {
            nearest = distance;
            target = places.back();
          }
        }
        SteerTowards(controls, *player, HeadingTowards(player->position, target), nearest > 3.0f ? 1.0f : 0.0f);
        if (++frames % 30 != 0) return false;
        return ReportText().find("behaviour \"Alerted\"") != std::string::npos;
      },
      kLimit);
  controls.Move(0.0f, 0.0f);
  controls.Turn(0.0f);
  ASSERT_TRUE(alerted) << Why();

  // Alerted, the hen runs: it gets more than 6 m away from where its alert
  // came, further from the player than it was, and stays within its zone.
  const std::string alertReport = ReportText();
  const size_t alertLine = alertReport.find("behaviour \"Alerted\"");
  const size_t lineStart = alertReport.rfind("Ambient animal at [", alertLine);
  ASSERT_NE(lineStart, std::string::npos) << alertReport;
  Vector3 alertedAt;
  ASSERT_EQ(std::sscanf(alertReport.c_str() + lineStart, "Ambient animal at [%f, %f]", &alertedAt.x, &alertedAt.z), 2);
  std::optional<NetworkId> alertedId;
  float nearestToAlert = 1.0e9f;
  for (const Hen& hen : HenPlaces(*player_)) {
    for (const Vector3& place : hen.places) {
      const float distance = HorizontalDistance(place, alertedAt);
      if (distance < nearestToAlert) nearestToAlert = distance, alertedId = hen.id;
    }
  }
  ASSERT_LT(nearestToAlert, 0.5f) << Describe(alertedAt) << "\n" << Why();
  const std::optional<Placement> runner = Player();
  ASSERT_TRUE(runner);
  float ran = 0.0f;
  Vector3 reached = alertedAt;
  const bool fled = WaitFor(
      [&] {
        Pump();
        if (++frames % 30 != 0) return false;
        const Hens hens = HenPlaces(*player_);
        const Hen* const alerted = FindAnimal(hens, alertedId);
        if (alerted == nullptr || alerted->places.empty()) return false;
        reached = alerted->places.back();
        ran = HorizontalDistance(reached, alertedAt);
        return ran > 6.0f;
      },
      std::chrono::seconds(30));
  EXPECT_TRUE(fled) << "ran " << ran << " to " << Describe(reached) << "\n" << Why();
  EXPECT_GT(HorizontalDistance(reached, runner->position), HorizontalDistance(alertedAt, runner->position))
      << "the hen ran away from the player\n" << Why();
  for (const Hen& hen : HenPlaces(*player_)) {
    for (const Vector3& place : hen.places) EXPECT_LE(ZoneDistance(place), kFlightReach) << Describe(place);
  }
  const std::string text = ReportText();
  EXPECT_EQ(text.find("Error loading AI Template"), std::string::npos) << text;
}

}  // namespace
