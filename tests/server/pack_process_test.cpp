// The sample's pack of wolves in the running server: the mission's animal
// event places one pack in the wolves' territory in the island's south; a
// player comes in south of it and walks towards the wolves: the pack takes
// the player for its prey (its report line names where the prey stood) and
// the wolves close in on the player; a wolf that reaches the player,
// standing, bites him and his health drops.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "game/characters/light_ai/light_ai_messages.h"
#include "tests/server/animal_process_support.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/server/vehicle_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

constexpr auto kLimit = std::chrono::seconds(90);
constexpr float kStepSeconds = 1.0f / 60.0f;
// The wolves' territory (terrain\wolf_territories.xml): its hunting
// ground; both zones lie within kTerritoryReach of it.
constexpr Vector3 kHuntingGround = {470.0f, 0.0f, 250.0f};
constexpr float kTerritoryReach = 60.0f;
constexpr const char* kHunting = ": hunts its prey at [";

uint16_t PackRunPort() { return static_cast<uint16_t>(52000 + (::getpid() % 500) * 24 + 22); }

class PackProcess : public testing::Test {
 protected:
  void SetUp() override {
    RegisterLightAIMessageFormats();
    CopySample(dir_);
    const fs::path spawns = dir_.File("mpmissions") / "demo.SampleIsland" / "cfgPlayerSpawnPoints.xml";
    // New characters start in a 10 m square south of the wolves' den,
    // about 50 m from it; a new character faces north, toward the pack.
    ReplaceInSampleFile(spawns, "<grid_width>30</grid_width>", "<grid_width>10</grid_width>");
    ReplaceInSampleFile(spawns, "<grid_height>30</grid_height>", "<grid_height>10</grid_height>");
    ReplaceInSampleFile(spawns, "<pos x=\"450\" z=\"380\"/>", "<pos x=\"500\" z=\"180\"/>");
    ReplaceInSampleFile(spawns, "<pos x=\"330\" z=\"250\"/>", "");
    server_.emplace(dir_.Path(), SampleArgumentsOnPort(PackRunPort(), true));
    ASSERT_TRUE(server_->Started());
    port_ = WaitForSampleReady(*server_, dir_, std::chrono::seconds(240));
    ASSERT_TRUE(port_);
    UseOwnClientPort(static_cast<uint16_t>(PackRunPort() + 6));
    player_.emplace(ClientNamed("Hunted", "76561190000000285"));
    ASSERT_TRUE(ConnectUntilPlaying(*player_, *port_, kLimit, Report()));
  }
  void TearDown() override {
    if (player_) player_->Disconnect();
    if (server_) StopClientsAndServer(*server_);
  }

  fs::path Report() const { return dir_.File("profile") / "vorn_server.RPT"; }
  std::string ReportText() const { return TempDir::Read(Report()); }
  void Pump() { player_->PumpFrame(kStepSeconds); }
  TrackedAnimals Pack() const {
    TrackedAnimals pack;
    for (TrackedAnimal& wolf : AnimalPlaces(*player_, "Wolf_Sample")) {
      if (!wolf.places.empty() && HorizontalDistance(wolf.places.front(), kHuntingGround) < kTerritoryReach)
        pack.push_back(std::move(wolf));
    }
    return pack;
  }
  // The distance from the player to the nearest wolf of the pack, as the
  // client last heard of them.
  std::optional<float> NearestWolf() const {
    const std::optional<Placement> player = PlayerPlace(*player_);
    if (!player) return std::nullopt;
    std::optional<float> nearest;
    for (const TrackedAnimal& wolf : Pack()) {
      const float distance = HorizontalDistance(player->position, wolf.places.back());
      if (!nearest || distance < *nearest) nearest = distance;
    }
    return nearest;
  }
  // The pack is placed at the start, three or four wolves in their
  // territory; the player walks towards the nearest wolf until the pack
  // hunts him, and stops.
  void WalkUntilHunted() {
    int32_t frames = 0;
    const bool placed = WaitFor(
        [&] {
          Pump();
          return ++frames % 30 == 0 && Pack().size() >= 3;
        },
        kLimit);
    ASSERT_TRUE(placed) << Why();
    EXPECT_LE(Pack().size(), 4u) << Why();
    HeadlessInput& controls = player_->Controls();
    const bool hunted = WaitFor(
        [&] {
          Pump();
          const std::optional<Placement> player = PlayerPlace(*player_);
          const TrackedAnimals pack = Pack();
          if (!player || pack.empty()) return false;
          float nearest = 1.0e9f;
          Vector3 target;
          for (const TrackedAnimal& wolf : pack) {
            const float distance = HorizontalDistance(player->position, wolf.places.back());
            if (distance < nearest) nearest = distance, target = wolf.places.back();
          }
          SteerTowards(controls, *player, HeadingTowards(player->position, target),
                       nearest > 25.0f ? 1.0f : 0.0f);
          if (++frames % 30 != 0) return false;
          trail_ += Describe(player->position) + " to " + Describe(target) + "\n";
          return ReportText().find(kHunting) != std::string::npos;
        },
        kLimit);
    controls.Move(0.0f, 0.0f);
    controls.Turn(0.0f);
    ASSERT_TRUE(hunted) << Why();
  }
  std::string Why() const {
    const std::optional<Placement> player = PlayerPlace(*player_);
    return Describe(Pack()) + "player at " + (player ? Describe(player->position) : "none") + "\n" + trail_ +
           ReportText();
  }

  TempDir dir_;
  std::optional<ServerProcess> server_;
  std::optional<uint16_t> port_;
  std::optional<HeadlessClient> player_;
  std::string trail_;
};

TEST_F(PackProcess, ThePackHuntsAPlayerWhoComesNearAndItsWolvesCloseIn) {
  ASSERT_NO_FATAL_FAILURE(WalkUntilHunted());

  // The prey the report names is the player.
  const std::string report = ReportText();
  const size_t line = report.find(kHunting);
  Vector3 prey;
  ASSERT_EQ(std::sscanf(report.c_str() + line, ": hunts its prey at [%f, %f]", &prey.x, &prey.z), 2)
      << report.substr(line, 100);
  const std::optional<Placement> player = PlayerPlace(*player_);
  ASSERT_TRUE(player);
  EXPECT_LT(HorizontalDistance(prey, player->position), 15.0f) << Why();

  // Standing, the player sees the wolves come within 15 m.
  int32_t frames = 0;
  const bool closed = WaitFor(
      [&] {
        Pump();
        if (++frames % 30 != 0) return false;
        const std::optional<Placement> standing = PlayerPlace(*player_);
        if (!standing) return false;
        for (const TrackedAnimal& wolf : Pack()) {
          if (HorizontalDistance(wolf.places.back(), standing->position) < 15.0f) return true;
        }
        return false;
      },
      std::chrono::seconds(60));
  EXPECT_TRUE(closed) << Why();
  EXPECT_EQ(ReportText().find("Error loading AI Template"), std::string::npos);
}

// Hunted, the player stands: the wolves come to him and the first that
// reaches him bites. His damage, nil while he walked up to the pack,
// rises, with a wolf close by when it does.
TEST_F(PackProcess, AWolfThatReachesTheStandingPlayerBitesHimAndHisHealthDrops) {
  ASSERT_NO_FATAL_FAILURE(WalkUntilHunted());
  const std::optional<NetworkId> person = player_->OwnPerson();
  ASSERT_TRUE(person);
  EXPECT_EQ(MostDamageOf(*player_, *person), 0.0f) << "unhurt before the hunt";
  std::optional<float> nearestWhenBitten;
  const bool bitten = WaitFor(
      [&] {
        Pump();
        if (MostDamageOf(*player_, *person) <= 0.0f) return false;
        nearestWhenBitten = NearestWolf();
        return true;
      },
      // The pack closes in at a trot and a wolf's bite lands once it stands
      // close enough; a loaded machine steps the server slower than the
      // wall clock.
      std::chrono::seconds(150));
  ASSERT_TRUE(bitten) << Why();
  ASSERT_TRUE(nearestWhenBitten);
  // The client hears of the wolves' places a little late.
  EXPECT_LT(*nearestWhenBitten, 8.0f) << Why();
}

}  // namespace
