// The agents' trails: an agent's ring of points, the part of a trail an
// observer sees, the server's syncs that tell each observer only the
// differences, and the client's records built from the messages.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/tracking_agent.h"
#include "effects/tracking_client.h"
#include "effects/tracking_server.h"
#include "effects/tracking_system.h"
#include "tests/effects/effects_test_support.h"

namespace tracking_test {
namespace {

// A minimal agent whose public position the tests set directly; the trail itself, its ids and its
// ring come from TrackingAgent.
class WalkingAgent final : public TrackingAgent {
 public:
  WalkingAgent(int64_t id, uint32_t capacity) : TrackingAgent("Walker", capacity), id_(id) {}
  Vector3 GetPosition() const override { return position; }
  uint16_t GetGroupSize() const override { return 2; }
  int64_t GetId() const override { return id_; }
  Vector3 position;

 private:
  int64_t id_;
};

// Points 1 to n at x = 10 id, z = 0.
void WalkAlongX(WalkingAgent& agent, int points) {
  // Counting from 1 makes the ids match the places: on a new agent point 3 lies at x = 30. Each
  // stride of 10 is well over the minimum of 1, so no step is skipped.
  for (int i = 1; i <= points; ++i) {
    agent.position = {10.0f * static_cast<float>(i), 0.0f, 0.0f};
    agent.AddPointIfMoved(1.0f);
  }
}

// Reduces points to their ids, so that a failed comparison prints short lists.
std::vector<uint16_t> Ids(const std::vector<TrackPoint>& points) {
  std::vector<uint16_t> ids;
  for (const TrackPoint& point : points) ids.push_back(point.id);
  return ids;
}

TEST(TrackingAgentTest, AnAgentMarksItsFirstPlaceAtOnceAndAnotherOnlyOnceItHasMovedFarEnough) {
  WalkingAgent agent(1, 8);
  EXPECT_TRUE(agent.AddPointIfMoved(1.0f));
  EXPECT_FALSE(agent.AddPointIfMoved(1.0f)) << "standing still";
  // On the ground this is about 0.71 from the first point, less than the 1 required. The height of
  // 30 would pass at once if it were counted.
  agent.position = {0.5f, 30.0f, 0.5f};
  EXPECT_FALSE(agent.AddPointIfMoved(1.0f)) << "height does not count";
  agent.position = {1.0f, 0.0f, 0.0f};
  // The limit is inclusive, so a move of exactly 1 marks a point. Ids start at 1, which gives the
  // second point, at index 1, the id 2.
  EXPECT_TRUE(agent.AddPointIfMoved(1.0f)) << "exactly the distance";
  EXPECT_EQ(agent.Count(), 2u);
  EXPECT_EQ(agent.Point(1).id, 2);
  EXPECT_EQ(agent.Point(1).groupSize, 2);
}

TEST(TrackingAgentTest, AFullRingDropsItsOldestPointAndSaysSo) {
  WalkingAgent agent(1, 4);
  std::vector<uint16_t> dropped;
  // The agent reports a point as it is overwritten, which lets a listener learn of the loss; here
  // the ids are collected in the order they go.
  agent.onPointRemoved = [&dropped](const TrackingAgent&, const TrackPoint& point) { dropped.push_back(point.id); };
  // Six points in a ring of four push out 1 and 2. Index 0 is then the oldest one left, id 3, and
  // index 3 the newest, id 6.
  WalkAlongX(agent, 6);
  EXPECT_EQ(agent.Count(), 4u);
  EXPECT_EQ(agent.Point(0).id, 3);
  EXPECT_EQ(agent.Point(3).id, 6);
  EXPECT_EQ(dropped, (std::vector<uint16_t>{1, 2}));
  // A capacity above the limit is cut down to kMaxTrackPoints instead of being refused.
  WalkingAgent huge(2, 100000);
  EXPECT_EQ(huge.Capacity(), kMaxTrackPoints);
}

TEST(TrackingAgentTest, AnObserverSeesEachRunWithinItsRadiusWithThePointsJustBeforeAndAfter) {
  WalkingAgent agent(1, 16);
  WalkAlongX(agent, 10);
  struct Case {
    Vector3 observer;
    float radius;
    std::vector<uint16_t> expected;
  };
  // In the first case x from 35 to 65 holds points 4, 5 and 6, and the neighbours 3 and 7 are
  // added so the trail runs on past the edge. At either end of the trail there is only one
  // neighbour to add. In the last case the observer stands between 50 and 60 with neither in
  // reach, so nothing is seen although the line passes through.
  const Case cases[] = {{{50, 0, 0}, 15.0f, {3, 4, 5, 6, 7}},
                        {{10, 0, 0}, 5.0f, {1, 2}},
                        {{100, 0, 0}, 5.0f, {9, 10}},
                        {{50, 0, 500}, 15.0f, {}},
                        {{55, 0, 0}, 1.0f, {}}};
  for (const Case& c : cases) {
    std::vector<TrackPoint> visible;
    agent.VisiblePoints(c.observer, c.radius, visible);
    EXPECT_EQ(Ids(visible), c.expected) << c.observer.x << " " << c.radius;
  }
}

class RecordingNetwork final : public TrackingNetwork {
 public:
  // False means the player has no place yet, and the position passed in is left untouched.
  bool PlayerPosition(int32_t player, Vector3& position) const override {
    const auto found = positions.find(player);
    if (found == positions.end()) return false;
    position = found->second;
    return true;
  }
  // Each message becomes a short text kept by player, so the tests can compare both content and
  // order. The word "agent" tells a new agent from a new point.
  void Send(int32_t player, const NetworkTrackingAddAgentRecord& message) override {
    sent[player].push_back("add agent " + std::to_string(message.agentId) + " " + message.agentType.CStr());
  }
  void Send(int32_t player, const NetworkTrackingAddAgentPointRecord& message) override {
    sent[player].push_back("add " + std::to_string(message.segmentId));
  }
  void Send(int32_t player, const NetworkTrackingRemoveAgentPointRecord& message) override {
    sent[player].push_back("remove " + std::to_string(message.segmentId));
  }
  std::map<int32_t, Vector3> positions;
  std::map<int32_t, std::vector<std::string>> sent;
};

// The points are added straight to the agent and Sync is called by hand, so no timing is involved.
// Players 2 and 3, one far off and one without a place, are still told of the agent but get no
// points.
TEST(TrackingServerTest, AnObserverIsToldOfAnAgentAndItsVisiblePointsThenOnlyOfTheDifferences) {
  RecordingNetwork network;
  TrackingServer server(network, 15.0f, 1.0f);
  WalkingAgent agent(7, 16);
  server.AddAgent(agent);
  server.AddObserver(1);
  server.AddObserver(2);
  server.AddObserver(3);
  network.positions[1] = {50, 0, 0};
  network.positions[2] = {5000, 0, 0};
  // Player 3 has no object yet.
  WalkAlongX(agent, 10);
  server.Sync();
  EXPECT_EQ(network.sent[1], (std::vector<std::string>{"add agent 7 Walker", "add 3", "add 4", "add 5", "add 6",
                                                       "add 7"}));
  EXPECT_EQ(network.sent[2], (std::vector<std::string>{"add agent 7 Walker"}));
  EXPECT_EQ(network.sent[3], (std::vector<std::string>{"add agent 7 Walker"}));

  network.sent.clear();
  // From x = 70 the points within 15 are 6, 7 and 8, so with the neighbours 5 to 9 are visible.
  // Against the 3 to 7 already sent, 8 and 9 are new and 3 and 4 are gone; the additions are sent
  // before the removals.
  network.positions[1] = {70, 0, 0};
  server.Sync();
  EXPECT_EQ(network.sent[1], (std::vector<std::string>{"add 8", "add 9", "remove 3", "remove 4"}));
  EXPECT_TRUE(network.sent[2].empty());
  network.sent.clear();
  server.Sync();
  EXPECT_TRUE(network.sent[1].empty()) << "nothing changed";

  server.RemoveObserver(1);
  EXPECT_EQ(server.Observers().size(), 2u);
}

TEST(TrackingServerTest, TheAgentsStepEveryFrameAndTheSyncComesEveryFiveSeconds) {
  RecordingNetwork network;
  TrackingServer server(network, 15.0f, 1.0f);
  WalkingAgent agent(7, 16);
  server.AddAgent(agent);
  server.AddObserver(1);
  network.positions[1] = {};
  // 49 steps of 0.1 s make 4.9 s, just short of a sync. The agent has already marked its first
  // point, so the server has a change to report but has sent nothing.
  for (int i = 0; i < 49; ++i) server.Update(0.1f);
  EXPECT_TRUE(server.Changed());
  EXPECT_TRUE(network.sent[1].empty());
  // 0.11 and not 0.1, so that the sum is clearly past 5 s whatever rounding the steps have
  // gathered.
  server.Update(0.11f);
  EXPECT_EQ(network.sent[1], (std::vector<std::string>{"add agent 7 Walker", "add 1"}));
}

// Three agents with 256 points each make 768, and the radius of 1e6 takes in all of them. The
// first sync stops at 512 and the second sends the remaining 256.
TEST(TrackingServerTest, OneSyncSendsAnObserverAtMost512PointsAndTheRestNextTime) {
  RecordingNetwork network;
  TrackingServer server(network, 1e6f, 1.0f);
  std::vector<std::unique_ptr<WalkingAgent>> agents;
  for (int a = 0; a < 3; ++a) {
    agents.push_back(std::make_unique<WalkingAgent>(a, 256));
    WalkAlongX(*agents.back(), 256);
    server.AddAgent(*agents.back());
  }
  server.AddObserver(1);
  network.positions[1] = {};
  // Counts only point messages: "add agent" also starts with "add " and has to be left out.
  const auto points = [&network] {
    return std::count_if(network.sent[1].begin(), network.sent[1].end(),
                         [](const std::string& text) { return text.rfind("add ", 0) == 0 && text.find("agent") == std::string::npos; });
  };
  server.Sync();
  EXPECT_EQ(points(), 512);
  network.sent.clear();
  server.Sync();
  EXPECT_EQ(points(), 256);
  // The points sent by the first sync must still count as known; had the limit made the server
  // forget any, removals would show up here.
  EXPECT_EQ(std::count_if(network.sent[1].begin(), network.sent[1].end(),
                          [](const std::string& text) { return text.rfind("remove", 0) == 0; }),
            0);
}

TEST(TrackingSystemTest, TheSystemStepsItsServerKeepsItsPhaseBelowOneAndAWorldChangeClearsIt) {
  RecordingNetwork network;
  TrackingSystem system;
  // Simulate must work before a server exists; the time goes into the phase alone.
  system.Simulate(0.75f);
  EXPECT_FLOAT_EQ(system.Phase(), 0.75f) << "without a server only the phase runs";
  TrackingServer& server = system.CreateServer(network);
  WalkingAgent agent(3, 8);
  server.AddAgent(agent);
  server.AddObserver(1);
  network.positions[1] = {};
  // The phase goes from 0.75 to 1.25 and wraps to 0.25. The agent's first point shows that the
  // server was stepped as well.
  system.Simulate(0.5f);
  EXPECT_FLOAT_EQ(system.Phase(), 0.25f);
  EXPECT_EQ(agent.Count(), 1u);
  // The server has now had 0.5 + 4.5 = 5 s, enough for a sync. The phase reaches 4.75, so taking
  // off 1 just once would leave it at 3.75; all whole turns have to go.
  system.Simulate(4.5f);
  EXPECT_EQ(network.sent[1], (std::vector<std::string>{"add agent 3 Walker", "add 1"}));
  EXPECT_LT(system.Phase(), 1.0f);
  // Clear drops the server, so the server reference taken above must not be used after this line.
  system.Clear();
  EXPECT_EQ(system.Server(), nullptr);
}

class TrackingClientTest : public effects_test::EffectsTest {};

TEST_F(TrackingClientTest, TheClientKeepsEachAgentsPointsInIdOrderAndItsVisualTypesFromItsClass) {
  // Walk sets no stride and Run no textures, which leaves defaults to be seen, and Doe has no
  // template of its own but inherits the one of Deer.
  UseGlobalConfig(
      "class CfgVehicles { class Deer { scope = 1; class TrackingAgentTemplate { name = \"hoof\";\n"
      "  class VisualTypes { class Walk { textures[] = {\"a.paa\", \"b.paa\"}; breadth = 0.3; };\n"
      "                      class Run { stride = 2; }; }; }; };\n"
      "  class Doe : Deer {}; };\n");
  TrackingClient client;
  NetworkMessageTrackingAddAgent add;
  add.agentId = 5;
  add.agentType = "Deer";
  // The number tells the client which kind of message it is given: 229 and 230 add and remove an
  // agent, 231 and 232 a point. It has to match the type of the object passed.
  client.OnMessage(229, add);
  EXPECT_TRUE(client.Changed());
  const ClientAgentRecord* deer = client.FindAgent(5);
  ASSERT_NE(deer, nullptr);
  ASSERT_EQ(deer->visualTypes.size(), 2u);
  EXPECT_EQ(deer->visualTypes[0]->textures, (std::vector<std::string>{"a.paa", "b.paa"}));
  EXPECT_FLOAT_EQ(deer->visualTypes[0]->breadth, 0.3f);
  // Walk gives no stride, so this is the default of 1; Run below reads its own 2.
  EXPECT_FLOAT_EQ(deer->visualTypes[0]->stride, 1.0f);
  EXPECT_FLOAT_EQ(deer->visualTypes[1]->stride, 2.0f);
  // Announced again, it keeps its types once.
  client.OnMessage(229, add);
  ASSERT_EQ(client.FindAgent(5)->visualTypes.size(), 2u);
  // The record is looked up again after a message instead of trusting that it stayed where it was.
  deer = client.FindAgent(5);
  // Another agent of the template shares its loaded types.
  const TrackVisualType* const walk = deer->visualTypes[0];
  client.AddAgent(6, "Doe");
  // Equal pointers, not just equal values: Doe reaches the same template through Deer, and its
  // types are not loaded a second time.
  EXPECT_EQ(client.FindAgent(6)->visualTypes[0], walk);

  // Sent out of order on purpose; the client has to sort each point in by its id.
  for (const int id : {3, 1, 2}) {
    NetworkMessageTrackingAddAgentPoint point;
    point.agentId = 5;
    point.segmentId = id;
    client.OnMessage(231, point);
  }
  NetworkMessageTrackingRemoveAgentPoint removal;
  removal.agentId = 5;
  removal.segmentId = 2;
  client.OnMessage(232, removal);
  // An id the agent does not have is ignored, so after both removals 1 and 3 remain.
  removal.segmentId = 40;
  client.OnMessage(232, removal);
  deer = client.FindAgent(5);
  ASSERT_EQ(deer->points.size(), 2u);
  EXPECT_EQ(deer->points[0].id, 1);
  EXPECT_EQ(deer->points[1].id, 3);

  NetworkMessageTrackingRemoveAgent gone;
  gone.agentId = 5;
  client.OnMessage(230, gone);
  EXPECT_EQ(client.FindAgent(5), nullptr);
  // Removing one agent leaves the other in place, even though both used the same visual types.
  EXPECT_NE(client.FindAgent(6), nullptr);
}

}  // namespace
}  // namespace tracking_test
