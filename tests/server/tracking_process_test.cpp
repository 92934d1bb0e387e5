// The trails of the sample's creatures over loopback: a player who starts
// beside the sample infected is told of it as a tracked agent and of the
// points of its trail near him, each point once until it is taken back; a
// player far off is told of the agent but of none of its points.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/math/vector3.h"
#include "game/characters/light_ai/light_ai_messages.h"
#include "network/formats/system/script_and_action_messages.h"
#include "tests/server/process_client_support.h"
#include "tests/server/server_process_support.h"
#include "tests/support/temp_dir.h"
#include "tools/headless_client/headless_client.h"

namespace {

using namespace server_process_test;

constexpr auto kConnectLimit = std::chrono::seconds(90);
// Two syncs of the trails, 5 s apart, and room for a loaded machine.
constexpr auto kTrailLimit = std::chrono::seconds(60);
constexpr float kStepSeconds = 1.0f / 60.0f;
constexpr const char* kNearName = "Tracker A";
constexpr const char* kFarName = "Faraway B";
// The near player starts this far east of the infected; the far one far
// west of its zone (the zone is 25 m about [560, 480]).
constexpr int kNearDistance = 6;
constexpr int kFarX = 340;
constexpr int kFarZ = 440;
// The radius within which trail points are shown, with a point's step
// beyond it: the point just outside a visible run is sent too.
constexpr float kShownWithin = 30.0f + 5.0f;

uint16_t TrackingRunPort() { return static_cast<uint16_t>(52000 + (::getpid() % 500) * 24 + 20); }

void PlaceThePlayers(const TempDir& dir) {
  const fs::path init = dir.File("mpmissions") / "demo.SampleIsland" / "init.sqf";
  std::string text = TempDir::Read(init);
  const std::string positioned = "_position = [_position select 0, _position select 1, 0];";
  const size_t at = text.find(positioned);
  ASSERT_NE(at, std::string::npos);
  text.insert(at + positioned.size(),
              std::string("\n\tif (_name == \"") + kNearName +
                  "\") then {"
                  "\n\t\t_infected = nearestObjects [[560, 480], [\"ZombieM_Sample\"], 80];"
                  "\n\t\tif (count _infected > 0) then {"
                  "\n\t\t\t_at = getPos (_infected select 0);"
                  "\n\t\t\t_position = [(_at select 0) + " +
                  std::to_string(kNearDistance) +
                  ", _at select 1, 0];"
                  "\n\t\t};"
                  "\n\t};"
                  "\n\tif (_name == \"" +
                  kFarName + "\") then { _position = [" + std::to_string(kFarX) + ", " + std::to_string(kFarZ) +
                  ", 0]; };");
  std::ofstream(init, std::ios::trunc) << text;
}

// What one client was told of the trails, in arrival order.
struct TrailsHeard {
  // Agent id to its type, from TrackingAddAgent.
  std::map<int64_t, std::string> agents;
  // Agents told of more than once.
  int32_t repeatedAgents = 0;
  // Points told before their agent.
  int32_t pointsBeforeAgent = 0;
  // Points told again while the client still held them.
  int32_t repeatedPoints = 0;
  // (agent, point id) to the point's place, while held.
  std::map<std::pair<int64_t, int32_t>, Vector3> held;
  std::vector<Vector3> added;
  int32_t removed = 0;
};

TrailsHeard Hear(const HeadlessClient& client, const std::string& agentType) {
  TrailsHeard heard;
  for (const RecordedMessage& message : client.Received()) {
    if (message.record == nullptr) continue;
    if (const auto* const add = dynamic_cast<const NetworkTrackingAddAgentRecord*>(message.record.Get())) {
      if (heard.agents.count(add->agentId) != 0) ++heard.repeatedAgents;
      heard.agents[add->agentId] = add->agentType.CStr() != nullptr ? add->agentType.CStr() : "";
    } else if (const auto* const point =
                   dynamic_cast<const NetworkTrackingAddAgentPointRecord*>(message.record.Get())) {
      const auto agent = heard.agents.find(point->agentId);
      if (agent == heard.agents.end()) {
        ++heard.pointsBeforeAgent;
        continue;
      }
      if (agent->second != agentType) continue;
      if (!heard.held.emplace(std::make_pair(point->agentId, point->segmentId), point->position).second) {
        ++heard.repeatedPoints;
      }
      heard.added.push_back(point->position);
    } else if (const auto* const gone =
                   dynamic_cast<const NetworkTrackingRemoveAgentPointRecord*>(message.record.Get())) {
      heard.removed += static_cast<int32_t>(heard.held.erase(std::make_pair(gone->agentId, gone->segmentId)));
    }
  }
  return heard;
}

bool HeardAgentOfType(const TrailsHeard& heard, const std::string& type) {
  for (const auto& [id, agentType] : heard.agents) {
    if (agentType == type) return true;
  }
  return false;
}

class TrackingProcess : public testing::Test {
 protected:
  void SetUp() override {
    RegisterLightAIMessageFormats();
    CopySample(dir_);
    PlaceThePlayers(dir_);
    server_.emplace(dir_.Path(), SampleArgumentsOnPort(TrackingRunPort(), true));
    ASSERT_TRUE(server_->Started());
    port_ = WaitForSampleReady(*server_, dir_, std::chrono::seconds(240));
    ASSERT_TRUE(port_);
    UseOwnClientPort(static_cast<uint16_t>(TrackingRunPort() + 3));
    near_.emplace(ClientNamed(kNearName, "76561190000000293"));
    far_.emplace(ClientNamed(kFarName, "76561190000000294"));
    ASSERT_EQ(near_->Connect("127.0.0.1", *port_), 0);
    ASSERT_EQ(far_->Connect("127.0.0.1", *port_), 0);
    ASSERT_TRUE(PumpBothUntilPlaying(*near_, *far_, kConnectLimit)) << TempDir::Read(Report());
  }
  void TearDown() override {
    if (far_) far_->Disconnect();
    if (near_) near_->Disconnect();
    if (server_) StopClientsAndServer(*server_);
  }

  fs::path Report() const { return dir_.File("profile") / "vorn_server.RPT"; }

  TempDir dir_;
  std::optional<ServerProcess> server_;
  std::optional<uint16_t> port_;
  std::optional<HeadlessClient> near_;
  std::optional<HeadlessClient> far_;
};

TEST_F(TrackingProcess, ThePlayerBesideTheInfectedIsToldOfItsTrailAndThePlayerFarOffOfNoneOfIt) {
  const std::string infected = "ZombieM_Sample";
  // Until the near player holds points of the infected's trail from two
  // syncs and the far one was told of the infected too. A later sync tells
  // only of a changed trail, and an infected that has reached the player
  // stands: the player walks back and forth, 2 s each way, so that it
  // follows him and its trail goes on.
  size_t firstSyncPoints = 0;
  HeadlessInput& pacing = near_->Controls();
  const auto started = std::chrono::steady_clock::now();
  const bool told = PumpClientsUntil(
      {&*near_, &*far_}, kTrailLimit,
      [&] {
        const auto elapsed = std::chrono::steady_clock::now() - started;
        pacing.Move((elapsed / std::chrono::seconds(2)) % 2 == 0 ? 1.0f : -1.0f, 0.0f);
        const TrailsHeard nearHeard = Hear(*near_, infected);
        if (firstSyncPoints == 0) firstSyncPoints = nearHeard.added.size();
        return firstSyncPoints > 0 && nearHeard.added.size() + nearHeard.removed > firstSyncPoints &&
               HeardAgentOfType(Hear(*far_, infected), infected);
      },
      kStepSeconds);
  const TrailsHeard nearHeard = Hear(*near_, infected);
  const TrailsHeard farHeard = Hear(*far_, infected);
  ASSERT_TRUE(told) << "near: " << nearHeard.agents.size() << " agents, " << nearHeard.added.size()
                    << " points; far: " << farHeard.agents.size() << " agents\n"
                    << TempDir::Read(Report());

  EXPECT_EQ(nearHeard.pointsBeforeAgent, 0) << "an agent is told of before its points";
  EXPECT_EQ(nearHeard.repeatedAgents, 0);
  EXPECT_EQ(nearHeard.repeatedPoints, 0) << "a later sync sends only what changed";
  // Every point told lies near where the near player started: 6 m from
  // where the infected stood, and the infected keeps near its zone.
  const Vector3 first = nearHeard.added.front();
  for (const Vector3& point : nearHeard.added) {
    EXPECT_LT(HorizontalDistance(point, first), 2.0f * kShownWithin);
    EXPECT_LT(HorizontalDistance(point, Vector3(560.0f, 0.0f, 480.0f)), 25.0f + kShownWithin);
  }

  EXPECT_EQ(farHeard.pointsBeforeAgent, 0);
  EXPECT_TRUE(farHeard.added.empty()) << "the far player is " << HorizontalDistance(first, Vector3(kFarX, 0.0f, kFarZ))
                                      << " m from the trail, yet told " << farHeard.added.size() << " of its points";
}

}  // namespace
