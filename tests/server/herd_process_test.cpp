// The sample's herd of deer in the running server: the mission's animal
// event places one herd in the deer's territory in the meadow west of the
// ridge; a player comes in south of it, sees the deer graze there
// (the herd's report line, deer moving about their grazing zone), then
// runs at them: the herd takes flight (its report line, which names the
// threat) and runs, together, away from it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <cstdio>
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
// The herd walks to random points of its zone and has arrived only when its
// leader stands inside it: most runs see it graze within a minute, a few
// wander for more than 90 s before the leader steps in.
constexpr auto kArrivalLimit = std::chrono::seconds(240);
constexpr float kStepSeconds = 1.0f / 60.0f;
// The deer's territory (terrain\deer_territories.xml): its grazing zone;
// every zone lies within kTerritoryReach of it.
constexpr Vector3 kGrazeZone = {295.0f, 0.0f, 240.0f};
constexpr float kTerritoryReach = 70.0f;
constexpr const char* kGrazing = ": grazes in its zone at [295.0, 240.0]";
constexpr const char* kFleeing = ": flees from [";

uint16_t HerdRunPort() { return static_cast<uint16_t>(52000 + (::getpid() % 500) * 24 + 20); }

class HerdProcess : public testing::Test {
 protected:
  void SetUp() override {
    RegisterLightAIMessageFormats();
    CopySample(dir_);
    const fs::path spawns = dir_.File("mpmissions") / "demo.SampleIsland" / "cfgPlayerSpawnPoints.xml";
    // New characters start in a 10 m square south of the deer's
    // territory, about 75 m from the grazing zone's middle, out of the
    // deer's sight; a new character faces north, toward the herd.
    ReplaceInSampleFile(spawns, "<grid_width>30</grid_width>", "<grid_width>10</grid_width>");
    ReplaceInSampleFile(spawns, "<grid_height>30</grid_height>", "<grid_height>10</grid_height>");
    ReplaceInSampleFile(spawns, "<pos x=\"450\" z=\"380\"/>", "<pos x=\"298\" z=\"165\"/>");
    ReplaceInSampleFile(spawns, "<pos x=\"330\" z=\"250\"/>", "");
    server_.emplace(dir_.Path(), SampleArgumentsOnPort(HerdRunPort(), true));
    ASSERT_TRUE(server_->Started());
    port_ = WaitForSampleReady(*server_, dir_, std::chrono::seconds(240));
    ASSERT_TRUE(port_);
    UseOwnClientPort(static_cast<uint16_t>(HerdRunPort() + 6));
    player_.emplace(ClientNamed("Stalker", "76561190000000284"));
    ASSERT_TRUE(ConnectUntilPlaying(*player_, *port_, kLimit, Report()));
  }
  void TearDown() override {
    if (player_) player_->Disconnect();
    if (server_) StopClientsAndServer(*server_);
  }

  fs::path Report() const { return dir_.File("profile") / "vorn_server.RPT"; }
  std::string ReportText() const { return TempDir::Read(Report()); }
  void Pump() { player_->PumpFrame(kStepSeconds); }
  // The herd's deer: those first seen in the deer's territory (the
  // mission's own deer stands far inland).
  TrackedAnimals Herd() const {
    TrackedAnimals herd;
    for (TrackedAnimal& deer : AnimalPlaces(*player_, "Deer_Sample")) {
      if (!deer.places.empty() && HorizontalDistance(deer.places.front(), kGrazeZone) < kTerritoryReach)
        herd.push_back(std::move(deer));
    }
    return herd;
  }
  std::string Why() const {
    const std::optional<Placement> player = PlayerPlace(*player_);
    return Describe(Herd()) + "player at " + (player ? Describe(player->position) : "none") + "\n" + trail_ +
           ReportText();
  }

  TempDir dir_;
  std::optional<ServerProcess> server_;
  std::optional<uint16_t> port_;
  std::optional<HeadlessClient> player_;
  // Where the player ran, for a failure's message.
  std::string trail_;
};

TEST_F(HerdProcess, TheHerdGrazesInItsTerritoryAndFleesTogetherFromAPlayerRunningAtIt) {
  // The herd is placed at the start: three or four deer on the mesh of
  // the grazing zone, which the herd reports it grazes in.
  int32_t frames = 0;
  const bool grazing = WaitFor(
      [&] {
        Pump();
        if (++frames % 30 != 0) return false;
        return Herd().size() >= 3 && ReportText().find(kGrazing) != std::string::npos;
      },
      kArrivalLimit);
  ASSERT_TRUE(grazing) << Why();
  EXPECT_LE(Herd().size(), 4u) << Why();

  // Standing, the player sees the deer graze: they walk about in the
  // territory.
  const bool walked = WaitFor(
      [&] {
        Pump();
        for (const TrackedAnimal& deer : Herd()) {
          if (deer.places.size() > 1 && HorizontalDistance(deer.places.front(), deer.places.back()) > 1.0f) return true;
        }
        return false;
      },
      std::chrono::seconds(60));
  ASSERT_TRUE(walked) << Why();
  for (const TrackedAnimal& deer : Herd()) {
    for (const Vector3& place : deer.places)
      EXPECT_LT(HorizontalDistance(place, kGrazeZone), kTerritoryReach) << Describe(place);
  }

  // The player runs at the nearest deer until the herd takes flight.
  HeadlessInput& controls = player_->Controls();
  const bool fled = WaitFor(
      [&] {
        Pump();
        const std::optional<Placement> player = PlayerPlace(*player_);
        const TrackedAnimals herd = Herd();
        if (!player || herd.empty()) return false;
        float nearest = 1.0e9f;
        Vector3 target;
        for (const TrackedAnimal& deer : herd) {
          const float distance = HorizontalDistance(player->position, deer.places.back());
          if (distance < nearest) nearest = distance, target = deer.places.back();
        }
        SteerTowards(controls, *player, HeadingTowards(player->position, target), nearest > 3.0f ? 1.0f : 0.0f);
        if (++frames % 30 != 0) return false;
        trail_ += Describe(player->position) + " " + std::to_string(player->heading) + " to " + Describe(target) + "\n";
        return ReportText().find(kFleeing) != std::string::npos;
      },
      kLimit);
  controls.Move(0.0f, 0.0f);
  controls.Turn(0.0f);
  ASSERT_TRUE(fled) << Why();

  // The herd runs from the threat its report line names: every deer more
  // than 8 m from where it stood when the flight began, the herd's middle
  // further from the threat than it was, and the deer together (within
  // 40 m of each other).
  const std::string fleeReport = ReportText();
  const size_t fleeLine = fleeReport.find(kFleeing);
  ASSERT_NE(fleeLine, std::string::npos);
  Vector3 danger;
  ASSERT_EQ(std::sscanf(fleeReport.c_str() + fleeLine, ": flees from [%f, %f]", &danger.x, &danger.z), 2)
      << fleeReport.substr(fleeLine, 100);
  const auto middle = [](const std::vector<Vector3>& places) {
    Vector3 sum(0.0f, 0.0f, 0.0f);
    for (const Vector3& place : places) sum = sum + place;
    return sum * (1.0f / static_cast<float>(std::max<size_t>(places.size(), 1)));
  };
  std::vector<Vector3> startedAt;
  for (const TrackedAnimal& deer : Herd()) startedAt.push_back(deer.places.back());
  const float startDistance = HorizontalDistance(middle(startedAt), danger);
  std::vector<Vector3> reached = startedAt;
  // The way to the zone may first lead aside: the herd is watched until
  // it is clear of the threat.
  const bool ran = WaitFor(
      [&] {
        Pump();
        if (++frames % 30 != 0) return false;
        const TrackedAnimals herd = Herd();
        if (herd.size() != startedAt.size()) return false;
        bool all = true;
        for (size_t i = 0; i < herd.size(); ++i) {
          reached[i] = herd[i].places.back();
          all = all && HorizontalDistance(reached[i], startedAt[i]) > 8.0f;
        }
        return all && HorizontalDistance(middle(reached), danger) > startDistance + 4.0f;
      },
      std::chrono::seconds(45));
  std::string ways = "from " + Describe(danger) + "\n";
  for (size_t i = 0; i < startedAt.size(); ++i) ways += Describe(startedAt[i]) + " -> " + Describe(reached[i]) + "\n";
  EXPECT_TRUE(ran) << "every deer ran and the herd got away from the threat\n" << ways << Why();
  for (size_t i = 0; i < reached.size(); ++i) {
    for (size_t j = i + 1; j < reached.size(); ++j)
      EXPECT_LT(HorizontalDistance(reached[i], reached[j]), 40.0f) << "deer " << i << " and " << j << "\n" << ways;
  }
  const std::string text = ReportText();
  EXPECT_EQ(text.find("Error loading AI Template"), std::string::npos) << text;
}

}  // namespace
