// The World's trails on a server: the light AI characters become agents
// of the tracking server once the process serves, players observe them
// from their unit's selection to their leaving, and a world switch takes
// the server part and its observers while the characters keep their
// trails.

#include "persistence/ai_gameplay/world_tracking.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "entities/entity.h"
#include "network/formats/system/script_and_action_messages.h"
#include "network/manager/client_input.h"
#include "network/manager/manager_forwarding.h"
#include "objects/object_visual_state.h"

namespace world_tracking_test {
namespace {

// Only its address matters: the tracking keys the characters by agent.
class StillAgent final : public ILightAIAgent {
 public:
  void Simulate(float) override {}
  void OnAnimEvent(uint32_t) override {}
  void OnHit(float, Entity*) override {}
  void OnAttackSucceeded() override {}
  void OnDeath() override {}
  void OnTransformChanged(const Matrix4&) override {}
  bool IsRelated(const ILightAIAgent&) const override { return false; }
  int32_t Faction() const override { return 0; }
  int32_t AttackOriginBone() const override { return -1; }
  bool LeavesCharacterAlone() const override { return false; }
  std::optional<Vector3> PathAgentPosition() const override { return std::nullopt; }
  float PathAgentHeading() const override { return 0.0f; }
  void UpdatePathAgent(float) override {}
  Vector3 PathAgentVelocity() const override { return {}; }
  float PathAgentDesiredHeading() const override { return 0.0f; }
  void TurnPathAgent(float) override {}
  void MovePathAgent(const Vector3&) override {}
};

// Players stand where the test puts them; what each is sent is counted.
class RecordingNetwork final : public TrackingNetwork {
 public:
  // A player with no entry in places has no position: the call returns false and leaves the
  // argument as it was.
  bool PlayerPosition(int32_t player, Vector3& position) const override {
    const auto found = places.find(player);
    if (found == places.end()) return false;
    position = found->second;
    return true;
  }
  // The ids are kept as a list, not a set, so an agent announced twice to one player shows as a
  // size of 2.
  void Send(int32_t player, const NetworkTrackingAddAgentRecord& message) override {
    agentsTold[player].push_back(message.agentId);
  }
  void Send(int32_t player, const NetworkTrackingAddAgentPointRecord&) override { ++pointsTold[player]; }
  void Send(int32_t, const NetworkTrackingRemoveAgentPointRecord&) override {}
  void ForgetPlayer(int32_t player) override { forgotten.push_back(player); }

  std::map<int32_t, Vector3> places;
  std::map<int32_t, std::vector<int64_t>> agentsTold;
  std::map<int32_t, int> pointsTold;
  std::vector<int32_t> forgotten;
};

// Only the translation differs from the identity frame, so the character is unrotated. The
// returned Ref has to be held by the test for as long as it wants the character alive.
Ref<Entity> CharacterAt(const Vector3& position) {
  Ref<Entity> character(new Entity(nullptr, nullptr, CreationRecord{}));
  Matrix4 frame = kIdentityMatrix4;
  frame.position = position;
  character->SetTransform(frame);
  return character;
}

class WorldTrackingTest : public testing::Test {
 protected:
  // The raw pointer is taken before the move empties recording. From then on the network belongs
  // to tracking_, and network_ may be used only while tracking_ holds its value.
  WorldTrackingTest() {
    auto recording = std::make_unique<RecordingNetwork>();
    network_ = recording.get();
    tracking_.emplace(std::move(recording));
  }
  // Steps of the serving process over that many seconds.
  void Serve(float seconds) {
    // Half seconds add up exactly in a float, so the number of steps is certain: Serve(5.0f) makes
    // ten, each with the serving flag set.
    for (float t = 0.0f; t < seconds; t += 0.5f) tracking_->Simulate(0.5f, true);
  }

  RecordingNetwork* network_ = nullptr;
  std::optional<WorldTracking> tracking_;
};

TEST_F(WorldTrackingTest, TheCharactersMadeBeforeTheProcessServesBecomeAgentsOfItsServerPart) {
  const Ref<Entity> first = CharacterAt(Vector3(10.0f, 0.0f, 10.0f));
  const Ref<Entity> second = CharacterAt(Vector3(20.0f, 0.0f, 10.0f));
  StillAgent firstAgent;
  StillAgent secondAgent;
  // Reported before Start, when there is no server part to take it. The tracking has to remember
  // the character until a serving step makes one.
  tracking_->OnAgentMade(firstAgent, *first);
  tracking_->Start();
  tracking_->Simulate(0.1f, false);
  ASSERT_NE(tracking_->System(), nullptr);
  EXPECT_EQ(tracking_->System()->Server(), nullptr) << "no server part where the process does not serve";

  // The first serving step creates the server part and hands it the character reported earlier,
  // hence a count of 1 without another OnAgentMade.
  tracking_->Simulate(0.1f, true);
  ASSERT_NE(tracking_->System()->Server(), nullptr);
  EXPECT_EQ(tracking_->System()->Server()->AgentCount(), 1u);
  tracking_->OnAgentMade(secondAgent, *second);
  // The same agent reported again changes nothing: the count goes from 1 to 2, not to 3.
  tracking_->OnAgentMade(secondAgent, *second);
  EXPECT_EQ(tracking_->System()->Server()->AgentCount(), 2u) << "a character is one agent";
  // A character that goes is taken out of both places, the server part's agents and the tracking's
  // own list. If it stayed in the latter, the next world's server part would get it back.
  tracking_->OnAgentGone(firstAgent);
  EXPECT_EQ(tracking_->System()->Server()->AgentCount(), 1u);
  EXPECT_EQ(tracking_->AgentCount(), 1u);
}

TEST_F(WorldTrackingTest, APlayerObservesFromHisSelectionToHisLeavingAndAWorldSwitchForgetsHim) {
  const Ref<Entity> character = CharacterAt(Vector3(10.0f, 0.0f, 10.0f));
  StillAgent agent;
  tracking_->OnAgentMade(agent, *character);
  tracking_->AddObserver(3);
  EXPECT_EQ(tracking_->System(), nullptr) << "no system, no observer";

  tracking_->Start();
  // Player 3 is added again because the call before Start had no system to register him with.
  tracking_->AddObserver(3);
  tracking_->AddObserver(4);
  // The character stands at x = 10, so player 3 is 15 - 10 = 5 m away and player 4 is 300 - 10 =
  // 290 m away. Both places are set before the first serving step asks for them.
  network_->places[3] = Vector3(15.0f, 0.0f, 10.0f);
  network_->places[4] = Vector3(300.0f, 0.0f, 10.0f);
  Serve(5.0f);
  EXPECT_EQ(network_->agentsTold[3].size(), 1u);
  EXPECT_EQ(network_->pointsTold[3], 1) << "the character's first point, 5 m away";
  EXPECT_EQ(network_->agentsTold[4].size(), 1u) << "the far player is told of the agent";
  // Player 4 was never counted, and operator[] creates his entry with 0, so the comparison also
  // works for a player who was sent nothing.
  EXPECT_EQ(network_->pointsTold[4], 0) << "but of none of its points";

  // Leaving does two things: the network is told to forget the player, and the server part's
  // observers drop from two to one, leaving player 3.
  tracking_->RemoveObserver(4);
  EXPECT_EQ(network_->forgotten.back(), 4);
  EXPECT_EQ(tracking_->System()->Server()->Observers().size(), 1u);

  // The next world: the observers went with the server part; the
  // character is an agent of the new one.
  tracking_->Stop();
  // Neither the observer nor the character is reported again after this restart. Player 3 still
  // has a place in the network, so only the loss of his registration keeps his count of announced
  // agents at 1.
  tracking_->Start();
  Serve(5.0f);
  EXPECT_TRUE(tracking_->System()->Server()->Observers().empty());
  EXPECT_EQ(tracking_->System()->Server()->AgentCount(), 1u);
  EXPECT_EQ(network_->agentsTold[3].size(), 1u) << "nobody was told again";
}

TEST_F(WorldTrackingTest, ACharactersTrailEndsWhereItStoodWhenItDied) {
  Ref<Entity> character = CharacterAt(Vector3(10.0f, 0.0f, 10.0f));
  CharacterTrackingAgent agent(*character, 7);
  EXPECT_EQ(agent.GetId(), 7);
  EXPECT_EQ(agent.GetGroupSize(), 1);
  Matrix4 frame = kIdentityMatrix4;
  frame.position = Vector3(12.0f, 0.0f, 14.0f);
  // The character moves after the agent was made, so the next check passes only if the agent
  // follows the character and does not keep its starting place (10, 0, 10).
  character->SetTransform(frame);
  EXPECT_EQ(agent.GetPosition(), Vector3(12.0f, 0.0f, 14.0f));
  character.Free();
  EXPECT_EQ(agent.GetPosition(), Vector3(12.0f, 0.0f, 14.0f));
  // The first call adds a point although the character is gone. The second finds the position
  // unchanged since that point and adds none.
  EXPECT_TRUE(agent.AddPointIfMoved(1.0f));
  EXPECT_FALSE(agent.AddPointIfMoved(1.0f));
}

// The server's answers about its players: each one's person, and what
// was sent to whom.
class PlayerPersons final : public IServerPlayerQueries {
 public:
  Vector3 PlayerPosition(int32_t) override { return {}; }
  // An unknown player gets a default NetworkId, which the tracking network has to read as "no
  // person".
  NetworkId PlayerPersonId(int32_t player) override {
    const auto found = persons.find(player);
    return found != persons.end() ? found->second : NetworkId{};
  }
  NetworkId PlayerCursorObject(int32_t) override { return {}; }
  int32_t PlayerCursorComponent(int32_t) override { return -1; }
  std::vector<PlayerEntry> PlayerList(bool) override { return {}; }
  int32_t ObjectOwner(const NetworkId&) override { return 0; }
  int32_t MaxPlayers() override { return 0; }
  bool IsPlayerPlaying(const NetworkId&) override { return false; }
  void FlagPlayerForResend(int32_t) override {}
  void SetPlayerPosition(int32_t, const Vector3&) override {}
  InputInterface& PlayerInput(int32_t) override { return NoInputSystem(); }
  bool ForceSameBuild() override { return false; }
  void SendServerState(int32_t, int32_t, float, const std::string&) override {}
  bool SendStatusChat(int32_t, const std::string&, const std::string&) override { return false; }
  // Only the addressee, type and flags are recorded; the message's content is not looked at.
  int32_t SendToPlayer(int32_t player, NetworkMessage&, int32_t type, int32_t flags) override {
    sent.push_back({player, type, flags});
    return 0;
  }
  struct Sent {
    int32_t player;
    int32_t type;
    int32_t flags;
  };
  std::map<int32_t, NetworkId> persons;
  std::vector<Sent> sent;
};

TEST(ServerTrackingNetworkTest, APlayersPlaceIsHisPersonsUntilItDiesOrHeTakesAnother) {
  PlayerPersons server;
  std::map<int64_t, Ref<Entity>> objects;
  int32_t lookups = 0;
  // Both callbacks capture by reference, so server, objects and lookups are declared before the
  // network and outlive it.
  ServerTrackingNetwork network([&] { return static_cast<IServerPlayerQueries*>(&server); },
                                [&](const NetworkId& id) -> NetworkObject* {
                                  ++lookups;
                                  // Objects are found by the id part alone: NetworkId{3, 17} leads
                                  // to objects[17].
                                  const auto found = objects.find(id.id);
                                  return found != objects.end() ? found->second.Get() : nullptr;
                                });
  Vector3 place;
  EXPECT_FALSE(network.PlayerPosition(3, place)) << "a player without a person";
  objects[17] = CharacterAt(Vector3(5.0f, 0.0f, 6.0f));
  objects[18] = CharacterAt(Vector3(50.0f, 0.0f, 60.0f));
  server.persons[3] = NetworkId{3, 17};
  ASSERT_TRUE(network.PlayerPosition(3, place));
  EXPECT_EQ(place, Vector3(5.0f, 0.0f, 6.0f));
  ASSERT_TRUE(network.PlayerPosition(3, place));
  // One lookup for three calls: the player without a person caused none, the first success caused
  // one, and the repeat used the kept person.
  EXPECT_EQ(lookups, 1) << "the person is kept";

  // Nothing tells the network of the change. It has to compare the person's id at each call, or it
  // would go on answering with (5, 0, 6).
  server.persons[3] = NetworkId{3, 18};
  ASSERT_TRUE(network.PlayerPosition(3, place));
  EXPECT_EQ(place, Vector3(50.0f, 0.0f, 60.0f)) << "his new person";

  // The server still names 18 as the person; only the map's reference goes. A counted reference
  // held by the network would keep the character alive here and the call would still succeed.
  objects.erase(18);
  EXPECT_FALSE(network.PlayerPosition(3, place)) << "his person died: no place, nothing read from what is gone";

  NetworkMessageTrackingAddAgentPoint point;
  point.agentId = 4;
  network.Send(3, point);
  // The position queries above sent nothing, so this is the one message recorded.
  ASSERT_EQ(server.sent.size(), 1u);
  EXPECT_EQ(server.sent[0].player, 3);
  EXPECT_EQ(server.sent[0].type, 231);
  EXPECT_EQ(server.sent[0].flags, 1) << "guaranteed";
}

}  // namespace
}  // namespace world_tracking_test
