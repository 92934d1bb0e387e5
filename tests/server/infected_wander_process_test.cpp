// The sample's infected in the running server with its agent: a player
// comes in amid the infected zone and keeps near the calm infected,
// which turns where it wanders, until it sees the player; its alert passes
// from "Attracted" to "Alerted" (the report's lines of its behaviour
// switch), and the player sees it walk by its position updates.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "game/characters/light_ai/light_ai_messages.h"
#include "network/formats/network_data_type.h"
#include "network/manager/network_client.h"
#include "network/messages/object_message_items.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

constexpr int32_t kPlayerPositionType = 227;
constexpr int32_t kPlayerBacktrackingType = 228;
constexpr auto kWanderLimit = std::chrono::seconds(90);
constexpr float kStepSeconds = 1.0f / 60.0f;
// How near the player keeps to the calm infected to be seen.
constexpr float kNear = 8.0f;

void ReplaceIn(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = TempDir::Read(file);
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

uint16_t WanderRunPort() { return static_cast<uint16_t>(52000 + (::getpid() % 500) * 24 + 14); }

// Where a character stood and which way it faced (radians about the up
// axis, 0 along +z, growing towards +x).
struct Placement {
  Vector3 position;
  float heading = 0.0f;
};

// The sample infected the client was told of (the sample's deer is a light
// AI character too).
std::optional<NetworkId> InfectedId(const HeadlessClient& client) {
  for (const RecordedMessage& message : client.Received()) {
    if (!IsObjectCreationType(message.type) || message.record == nullptr) continue;
    const auto* const type =
        static_cast<const RString*>(MessageItemField(*message.record, message.type, "type", NetworkDataType::String));
    if (type != nullptr && std::string(type->CStr()) == "ZombieM_Sample") return ObjectMessageId(*message.record);
  }
  return std::nullopt;
}

// The infected's places as its position updates carried them.
std::vector<Placement> InfectedPlaces(const HeadlessClient& client) {
  std::vector<Placement> places;
  const std::optional<NetworkId> infected = InfectedId(client);
  if (!infected) return places;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != NetworkMessageUpdatePositionLightAI::kType || message.record == nullptr) continue;
    if (ObjectMessageId(*message.record) != infected) continue;
    if (const auto* const update = dynamic_cast<const NetworkMessageUpdatePositionLightAI*>(message.record.Get())) {
      places.push_back({update->position, update->orientation});
    }
  }
  return places;
}

// The player's last place as a client heard of it: its creation, then its
// position updates.
std::optional<Placement> PlayerPlace(const HeadlessClient& client, const std::optional<NetworkId>& person) {
  std::optional<Placement> place;
  if (!person) return place;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kPlayerPositionType && !IsObjectCreationType(message.type)) continue;
    if (message.record == nullptr || ObjectMessageId(*message.record) != person) continue;
    const std::optional<Vector3> position = MessageVectorItem(*message.record, message.type, "position");
    const std::optional<float> heading = MessageFloatItem(*message.record, message.type, "orientation");
    if (position) place = Placement{*position, heading.value_or(place ? place->heading : 0.0f)};
  }
  return place;
}

// The player's own last place, as the server answered its input steps.
std::optional<Placement> AnsweredPlace(const HeadlessClient& client) {
  std::optional<Placement> place;
  for (const RecordedMessage& message : client.Received()) {
    if (message.type != kPlayerBacktrackingType || message.record == nullptr) continue;
    const std::optional<Vector3> position = MessageVectorItem(*message.record, message.type, "position");
    const std::optional<float> heading = MessageFloatItem(*message.record, message.type, "orientation");
    if (position && heading) place = Placement{*position, *heading};
  }
  return place;
}

// The turn from one heading to another, in (-pi, pi].
float TurnBetween(float from, float to) {
  float turn = std::remainder(to - from, 2.0f * std::numbers::pi_v<float>);
  if (turn <= -std::numbers::pi_v<float>) turn += 2.0f * std::numbers::pi_v<float>;
  return turn;
}

float HeadingTowards(const Vector3& from, const Vector3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

// The controls that turn the player towards a heading, walking at `speed`
// once it roughly faces it.
void SteerTowards(HeadlessInput& controls, const Placement& player, float heading, float speed) {
  const float turn = TurnBetween(player.heading, heading);
  controls.Turn(std::clamp(2.0f * turn, -2.0f, 2.0f));
  controls.Move(std::fabs(turn) < 0.5f ? speed : 0.0f, 0.0f);
}

std::string Describe(const Vector3& place) {
  char text[64];
  std::snprintf(text, sizeof text, "[%.1f %.1f %.1f]", static_cast<double>(place.x), static_cast<double>(place.y),
                static_cast<double>(place.z));
  return text;
}

std::string Describe(const std::vector<Placement>& places) {
  std::string text;
  const size_t step = places.size() > 40 ? places.size() / 40 : 1;
  for (size_t i = 0; i < places.size(); i += step) text += Describe(places[i].position) + " ";
  return text + "\n";
}

class InfectedWanderProcess : public testing::Test {
 protected:
  void SetUp() override {
    RegisterLightAIMessageFormats();
    CopySample(dir_);
    const fs::path mission = dir_.File("mpmissions") / "demo.SampleIsland";
    // New characters start in a 10 m square amid the infected zone (25 m
    // about [560, 480]), at least 5 m from the infected.
    const fs::path spawns = mission / "cfgPlayerSpawnPoints.xml";
    ReplaceIn(spawns, "<min_dist_zombie>30</min_dist_zombie>", "<min_dist_zombie>5</min_dist_zombie>");
    ReplaceIn(spawns, "<grid_width>30</grid_width>", "<grid_width>10</grid_width>");
    ReplaceIn(spawns, "<grid_height>30</grid_height>", "<grid_height>10</grid_height>");
    ReplaceIn(spawns, "<pos x=\"450\" z=\"380\"/>", "<pos x=\"560\" z=\"480\"/>");
    ReplaceIn(spawns, "<pos x=\"330\" z=\"250\"/>", "");
    server_.emplace(dir_.Path(), SampleArgumentsOnPort(WanderRunPort(), true));
    ASSERT_TRUE(server_->Started());
    port_ = WaitForSampleReady(*server_, dir_, std::chrono::seconds(240));
    ASSERT_TRUE(port_);
    UseOwnClientPort(static_cast<uint16_t>(WanderRunPort() + 6));
    player_.emplace(ClientNamed("Watcher", "76561190000000282"));
    ASSERT_TRUE(ConnectUntilPlaying(*player_, *port_, kWanderLimit, Report()));
  }
  void TearDown() override {
    if (player_) player_->Disconnect();
    if (server_) StopClientsAndServer(*server_);
  }

  fs::path Report() const { return dir_.File("profile") / "vorn_server.RPT"; }
  void Pump() { player_->PumpFrame(kStepSeconds); }
  bool ReportHas(const std::string& text) const { return TempDir::Read(Report()).find(text) != std::string::npos; }
  // The player's own place as the server answered its steps, else where
  // it was made.
  std::optional<Placement> Player() const {
    if (std::optional<Placement> answered = AnsweredPlace(*player_)) return answered;
    return PlayerPlace(*player_, player_->OwnPerson());
  }

  TempDir dir_;
  std::optional<ServerProcess> server_;
  std::optional<uint16_t> port_;
  std::optional<HeadlessClient> player_;
};

TEST_F(InfectedWanderProcess, ThePlayerNearTheSampleInfectedAlertsItAndSeesItWalk) {
  HeadlessInput& controls = player_->Controls();
  // Near the calm infected, keeping near as it wanders, until its alert
  // says it saw the player (its view sweeps round as it turns) and it has
  // walked.
  int32_t frames = 0;
  const bool seenWalking = WaitFor(
      [&] {
        Pump();
        const std::vector<Placement> infected = InfectedPlaces(*player_);
        const std::optional<Placement> player = Player();
        if (infected.empty() || !player) return false;
        const Vector3& at = infected.back().position;
        const float towards = HeadingTowards(player->position, at);
        SteerTowards(controls, *player, towards, HorizontalDistance(player->position, at) > kNear ? 1.0f : 0.0f);
        // The report grows with the run: read it now and then.
        if (++frames % 30 != 0 || !ReportHas("behaviour \"Alerted\"")) return false;
        // The player sees it walk.
        return HorizontalDistance(infected.front().position, at) > 1.0f;
      },
      kWanderLimit);
  const std::string text = TempDir::Read(Report());
  ASSERT_TRUE(seenWalking) << "infected at " << Describe(InfectedPlaces(*player_)) << "player at "
                           << (Player() ? Describe(Player()->position) : std::string("none")) << ", input steps sent "
                           << player_->NextInputStep()
                           << (AnsweredPlace(*player_) ? ", answered" : ", none answered") << "\n"
                           << text;
  const size_t attracted = text.find("behaviour \"Attracted\"");
  ASSERT_NE(attracted, std::string::npos) << text;
  EXPECT_LT(attracted, text.find("behaviour \"Alerted\""));
  EXPECT_EQ(text.find("agents and controllers (they stand)"), std::string::npos) << text;
}

}  // namespace
