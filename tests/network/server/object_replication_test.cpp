// World replication on a server with its own client in the same process:
// objects player 2 creates reach the remote players by their bubbles, as
// creations, updates sent as differences and deletions; delayed messages
// are ranked by importance and distance; inventory commands create the
// moved item first. Remote players are records without a connection; what
// the server sends them is read from their queues.

#include "network/server/object_replication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/param_file.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/client_objects.h"
#include "network/manager/format_registry.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_bodies.h"
#include "network/messages/object_message_items.h"
#include "network/server/economy_settings.h"
#include "network/server/message_items.h"
#include "network/server/mission_host.h"
#include "network/server/network_server.h"
#include "network/server/player_interfaces.h"
#include "network/server/server_objects.h"
#include "network/server/server_records.h"
#include "network/server/server_replication.h"
#include "network/server/server_requests.h"
#include "network/server/storage_backend.h"
#include "network/server/world_weather.h"
#include "network/transport/session_transport.h"
#include "support/in_process_server.h"
#include "support/replicated_test_object.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace object_replication_test {

using vorn::test::ReplicatedTestObject;

constexpr int32_t kNear = 13;
constexpr int32_t kFar = 14;
constexpr int32_t kPositionType = 46;
constexpr int32_t kGeneralType = 43;
constexpr int32_t kCreateType = 42;
constexpr int32_t kCameraCreateType = 137;  // CreateClientCameraPosition
constexpr int32_t kCameraUpdateType = 138;  // UpdateClientCameraPosition

struct Sent {
  int32_t type = 0;
  NetworkMessageRef message;
};

class ObjectReplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto config = std::make_shared<ParamFile>();
    if (!configText_.empty()) {
      ASSERT_EQ(config->Parse(Dir().Write("server.cfg", configText_).c_str()), LSOK);
    }
    ASSERT_TRUE(process_.Create(config));
    ASSERT_NE(Server().Replication(), nullptr);
    Server().SetState(NetworkServerState::Playing);
    Client().OnClientStateChanged(client_state::kPlaying);
    Server().FindPlayerInfo(kLocalPlayerId)->clientState = client_state::kPlaying;
    Client().Objects().SetClock([this] { return tick_; });
    Bubbles().SetDelayedThresholds({0.001f, 0.01f});
  }

  NetworkPlayerInfo& AddRemote(int32_t player, Vector3 at, bool slot = true) {
    NetworkPlayerInfo* info = Server().AddPlayer(player, "remote" + std::to_string(player));
    EXPECT_NE(info, nullptr);
    info->clientState = client_state::kPlaying;
    info->inGame = true;
    info->cameraPosition = at;
    PlayerIdentity identity;
    identity.dpnid = player;
    identity.playerid = player + 100;
    Server().Identities().push_back(identity);
    if (slot) Server().GetPlayerSlot(player);
    return *info;
  }

  NetworkServer& Server() { return process_.Server(); }
  NetworkClient& Client() { return process_.Client(); }
  const vorn::test::TempDir& Dir() const { return process_.Dir(); }
  int64_t& GameTimeMs() { return process_.GameClock().now; }
  ObjectReplication& Bubbles() { return Server().Replication()->Bubbles(); }
  NetworkPlayerInfo& Player(int32_t player) { return *Server().FindPlayerInfo(player); }

  // An object of player 2 that no remote player is shown at its creation:
  // only the bubble passes bring it to them.
  Ref<ReplicatedTestObject> CreateQuietly(ReplicationKind kind, Vector3 at, float radius,
                                          bool tracked = true) {
    std::vector<std::pair<NetworkPlayerInfo*, int32_t>> states;
    for (const Ref<NetworkPlayerInfo>& player : Server().Players()) {
      states.emplace_back(player.Get(), player->clientState);
      if (player->player != kLocalPlayerId) player->clientState = client_state::kGameLoaded;
    }
    Ref<ReplicatedTestObject> object = Create(kind, at, radius, tracked);
    for (auto& [player, state] : states) player->clientState = state;
    return object;
  }

  Ref<ReplicatedTestObject> Create(ReplicationKind kind, Vector3 at, float radius,
                                   bool tracked = true) {
    Ref<ReplicatedTestObject> object(new ReplicatedTestObject(kind, at));
    object->radius = radius;
    object->tracked = tracked;
    EXPECT_TRUE(Client().Objects().CreateLocalObject(object.Get(), true));
    return object;
  }

  NetworkObjectInfo& Record(const ReplicatedTestObject& object) {
    return *Server().FindObjectInfo(object.GetNetworkId());
  }
  bool CreatedFor(const ReplicatedTestObject& object, int32_t player) {
    NetworkPlayerObjectInfo* record = Bubbles().RecordFor(Record(object), player);
    return record != nullptr && record->createdForPlayer;
  }

  // A carrier 20 m along x that players see from 100 m, and an entity it
  // carries that nobody sees on its own; `named` says whether the carried
  // one names the carrier as its parent (inventory items do, a vehicle's
  // turrets do not).
  struct Carrying {
    Ref<ReplicatedTestObject> carrier;
    Ref<ReplicatedTestObject> carried;
  };
  Carrying CreateCarrying(ReplicationKind carriedKind, bool named) {
    Carrying made{CreateQuietly(ReplicationKind::InventoryEntity, {20.0f, 0.0f, 0.0f}, 100.0f),
                  CreateQuietly(carriedKind, {20.0f, 0.0f, 0.0f}, 1.0f)};
    if (named) made.carried->parent = made.carrier.Get();
    made.carrier->children.push_back(made.carried);
    return made;
  }

  // Player 2's update of the object: its position and speed.
  void Update(ReplicatedTestObject& object, Vector3 position, Vector3 speed = {1.0f, 0.0f, 0.0f}) {
    object.MoveTo(position);
    const NetworkMessageRef message =
        vorn::test::PositionUpdateOf(object.GetNetworkId(), position, speed, ++updateTime_);
    Server().UpdateLocalObject(*message, kPositionType);
  }
  void UpdateGeneral(ReplicatedTestObject& object) {
    const NetworkMessageRef message =
        vorn::test::GeneralUpdateOf(object.GetNetworkId(), ++updateTime_);
    Server().UpdateLocalObject(*message, kGeneralType);
  }

  // One replication frame for every remote player, as the end of the
  // server frame runs it.
  void Frame() {
    for (const Ref<NetworkPlayerInfo>& player : Server().Players()) {
      if (player->player == kLocalPlayerId || player->clientState != client_state::kPlaying)
        continue;
      Server().Replication()->ReplicateTo(*player);
    }
    Server().Replication()->EndFrame();
  }

  // What the player was sent since the last call, leaving out the camera
  // object of the server's own client, which is replicated like any other
  // object but is not what these tests place.
  std::vector<Sent> Take(int32_t player) {
    NetworkPlayerInfo& info = Player(player);
    std::vector<Sent> sent;
    for (int i = 0; i < info.guaranteedQueue.Size(); ++i) {
      const int32_t type = info.guaranteedQueue[i].type;
      if (type == kCameraCreateType || type == kCameraUpdateType) continue;
      sent.push_back({type, info.guaranteedQueue[i].message});
    }
    info.guaranteedQueue.Clear();
    info.guaranteedBytes = 0;
    return sent;
  }
  static std::vector<int32_t> Types(const std::vector<Sent>& sent) {
    std::vector<int32_t> types;
    for (const Sent& one : sent) types.push_back(one.type);
    return types;
  }

  vorn::test::RecordingFrameFunctions log_;
  const ReportLinesWhileSilenced reportLines_;
  vorn::test::InProcessServer process_{"replication-machine"};
  uint64_t tick_ = 1000;
  int32_t updateTime_ = 0;
  // The server configuration's text; none when empty.
  std::string configText_;
};

// ---- bubbles ----

TEST_F(ObjectReplicationTest, AnObjectIsCreatedStrictlyInsideItsRadiusAndKeptUntilElevenTenths) {
  AddRemote(kNear, {99.9f, 0.0f, 0.0f});
  AddRemote(kFar, {100.0f, 0.0f, 0.0f});
  Ref<ReplicatedTestObject> object =
      CreateQuietly(ReplicationKind::Entity, {0.0f, 0.0f, 0.0f}, 100.0f);

  Frame();
  EXPECT_EQ(Types(Take(kNear)), std::vector<int32_t>{kCreateType});
  EXPECT_TRUE(Take(kFar).empty()) << "exactly at the radius is outside";
  EXPECT_TRUE(CreatedFor(*object, kNear));
  EXPECT_FALSE(CreatedFor(*object, kFar));

  // Between the radius and 1.1 times it the object stays and keeps its
  // updates coming.
  Player(kNear).cameraPosition = {109.0f, 0.0f, 0.0f};
  Update(*object, {0.0f, 0.0f, 0.0f});
  Frame();
  EXPECT_EQ(Types(Take(kNear)), std::vector<int32_t>{kPositionType});
  EXPECT_TRUE(Bubbles().InBubble(kNear, Record(*object)));

  // Beyond it a tracked object is deleted.
  Player(kNear).cameraPosition = {111.0f, 0.0f, 0.0f};
  Frame();
  const std::vector<Sent> sent = Take(kNear);
  ASSERT_EQ(Types(sent), std::vector<int32_t>{DeleteObjectMessage::kType});
  EXPECT_EQ(MessageIntegerItem(*sent[0].message, DeleteObjectMessage::kType, "creator"),
            object->GetNetworkId().creator);
  EXPECT_FALSE(CreatedFor(*object, kNear));
  EXPECT_FALSE(Bubbles().InBubble(kNear, Record(*object)));

  // Coming back creates it again, and its updates go whole once more.
  Player(kNear).cameraPosition = {50.0f, 0.0f, 0.0f};
  Frame();
  EXPECT_EQ(Types(Take(kNear)), std::vector<int32_t>{kCreateType});
  Frame();
  const std::vector<Sent> again = Take(kNear);
  ASSERT_EQ(Types(again), std::vector<int32_t>{kPositionType});
  EXPECT_FALSE(again[0].message->IsDiffed());
}

TEST_F(ObjectReplicationTest, AnUntrackedObjectThatLeavesStaysCreatedWithoutADeletion) {
  AddRemote(kNear, {10.0f, 0.0f, 0.0f});
  Ref<ReplicatedTestObject> object =
      CreateQuietly(ReplicationKind::Entity, {0.0f, 0.0f, 0.0f}, 50.0f, false);
  // Untracked objects are in no tree: they come with their owner's update.
  Update(*object, {0.0f, 0.0f, 0.0f});
  Frame();
  EXPECT_EQ(Types(Take(kNear)), std::vector<int32_t>{kCreateType});
  Player(kNear).cameraPosition = {500.0f, 0.0f, 0.0f};
  Frame();
  EXPECT_TRUE(Take(kNear).empty());
  EXPECT_TRUE(CreatedFor(*object, kNear));
  EXPECT_FALSE(Bubbles().InBubble(kNear, Record(*object)));
}

// A map object (untracked) that changed before the player came, and again
// while the player was away: it comes by the bubble, stays on the client,
// and what changed meanwhile follows when the player is back.
TEST_F(ObjectReplicationTest, AnUntrackedWorldObjectComesByTheBubbleAndCatchesUpOnReturn) {
  const Ref<ReplicatedTestObject> object =
      CreateQuietly(ReplicationKind::Object, {0.0f, 0.0f, 0.0f}, 50.0f, false);
  Update(*object, {0.0f, 0.0f, 0.0f});
  Server().Replication()->EndFrame();
  AddRemote(kNear, {10.0f, 0.0f, 0.0f});
  Frame();
  EXPECT_EQ(Types(Take(kNear)), std::vector<int32_t>{kCreateType});
  Frame();
  EXPECT_EQ(Types(Take(kNear)), std::vector<int32_t>{kPositionType});

  Player(kNear).cameraPosition = {500.0f, 0.0f, 0.0f};
  Frame();
  EXPECT_TRUE(Take(kNear).empty()) << "no deletion";
  Update(*object, {1.0f, 0.0f, 0.0f});
  Frame();
  EXPECT_TRUE(Take(kNear).empty()) << "out of reach";

  Player(kNear).cameraPosition = {10.0f, 0.0f, 0.0f};
  Frame();
  Frame();
  const std::vector<Sent> back = Take(kNear);
  ASSERT_EQ(Types(back), std::vector<int32_t>{kPositionType}) << "kept, so not created again";
  EXPECT_TRUE(CreatedFor(*object, kNear));
  EXPECT_TRUE(Bubbles().InBubble(kNear, Record(*object)));
}

TEST_F(ObjectReplicationTest, ItemAndObjectTreesAreAskedAgainOnlyAfterThreeMetresOrOneSecond) {
  AddRemote(kNear, {0.0f, 0.0f, 0.0f});
  Frame();  // the first pass asks every tree
  const Ref<ReplicatedTestObject> first =
      CreateQuietly(ReplicationKind::Object, {20.0f, 0.0f, 0.0f}, 100.0f);
  const Ref<ReplicatedTestObject> item =
      CreateQuietly(ReplicationKind::InventoryItem, {0.0f, 0.0f, 20.0f}, 100.0f);
  const Ref<ReplicatedTestObject> entity =
      CreateQuietly(ReplicationKind::Entity, {-20.0f, 0.0f, 0.0f}, 100.0f);

  // Entities are asked every frame; the others wait.
  Frame();
  EXPECT_TRUE(CreatedFor(*entity, kNear));
  EXPECT_FALSE(CreatedFor(*first, kNear));
  EXPECT_FALSE(CreatedFor(*item, kNear));
  Player(kNear).cameraPosition = {2.9f, 0.0f, 0.0f};
  GameTimeMs() += 999;
  Frame();
  EXPECT_FALSE(CreatedFor(*first, kNear));
  Player(kNear).cameraPosition = {3.0f, 0.0f, 0.0f};
  Frame();
  EXPECT_TRUE(CreatedFor(*first, kNear));
  EXPECT_TRUE(CreatedFor(*item, kNear));

  // Standing still, one second of game time brings the next query.
  const Ref<ReplicatedTestObject> second =
      CreateQuietly(ReplicationKind::Object, {0.0f, 0.0f, -20.0f}, 100.0f);
  GameTimeMs() += 999;
  Frame();
  EXPECT_FALSE(CreatedFor(*second, kNear));
  GameTimeMs() += 1;
  Frame();
  EXPECT_TRUE(CreatedFor(*second, kNear));
}

// Between the walks of the whole bubble (each second of game time, or
// after 3 m) a pass visits only what changed: still entities are not asked
// for their hierarchies frame after frame, the one that moved is, and the
// next second walks every one once.
TEST_F(ObjectReplicationTest, BetweenWalksAPassVisitsOnlyWhatChanged) {
  AddRemote(kNear, {0.0f, 0.0f, 0.0f});
  std::vector<Ref<ReplicatedTestObject>> still;
  for (int i = 0; i < 20; ++i) {
    still.push_back(
        CreateQuietly(ReplicationKind::Entity, {static_cast<float>(i), 0.0f, 5.0f}, 100.0f));
  }
  Frame();  // the creations
  Frame();  // their first processing
  Take(kNear);
  const auto visits = [&] {
    std::vector<int> counts;
    for (const Ref<ReplicatedTestObject>& object : still) counts.push_back(object->hierarchyVisits);
    return counts;
  };
  std::vector<int> expected = visits();
  for (int frame = 0; frame < 5; ++frame) Frame();
  EXPECT_EQ(visits(), expected) << "nothing changed";

  Update(*still[7], {7.0f, 0.0f, 6.0f});
  Frame();
  EXPECT_EQ(Types(Take(kNear)), std::vector<int32_t>{kPositionType});
  ++expected[7];
  EXPECT_EQ(visits(), expected);

  GameTimeMs() += ObjectReplication::kFullQueryIntervalMs;
  Frame();
  for (int& count : expected) ++count;
  EXPECT_EQ(visits(), expected);
}

// A player stepping away from a still object loses it in the frame it
// passes 1.1 times the object's radius, though the steps (0.3 m, 2.1 m in
// all) bring no walk of the whole bubble by themselves; an object its
// owner moves away goes in the frame of its update.
TEST_F(ObjectReplicationTest, SmallStepsOrAMoveDeleteAStillObjectInTheFrameItPassesItsReach) {
  AddRemote(kNear, {95.0f, 0.0f, 0.0f});
  AddRemote(kFar, {0.0f, 0.0f, 50.0f});
  const Ref<ReplicatedTestObject> object =
      CreateQuietly(ReplicationKind::Entity, {0.0f, 0.0f, 0.0f}, 100.0f);
  const Ref<ReplicatedTestObject> moving =
      CreateQuietly(ReplicationKind::Entity, {0.0f, 0.0f, 60.0f}, 100.0f);
  Frame();
  ASSERT_TRUE(CreatedFor(*object, kNear));
  ASSERT_FALSE(CreatedFor(*moving, kNear));
  ASSERT_TRUE(CreatedFor(*moving, kFar));
  Player(kNear).cameraPosition = {108.2f, 0.0f, 0.0f};
  Frame();
  Take(kNear);
  Take(kFar);

  const float steps[] = {108.5f, 108.8f, 109.1f, 109.4f, 109.7f, 110.0f};
  for (const float x : steps) {
    Player(kNear).cameraPosition = {x, 0.0f, 0.0f};
    Frame();
    EXPECT_TRUE(CreatedFor(*object, kNear)) << "at " << x;
  }
  Player(kNear).cameraPosition = {110.3f, 0.0f, 0.0f};
  Frame();
  EXPECT_FALSE(CreatedFor(*object, kNear));
  EXPECT_EQ(Types(Take(kNear)), std::vector<int32_t>{DeleteObjectMessage::kType});

  Update(*moving, {0.0f, 0.0f, 165.0f});
  Frame();
  EXPECT_FALSE(CreatedFor(*moving, kFar)) << "115 m away";
}

// Small steps towards a still entity bring it in the frame the entity tree
// would first find it, by its radius or by the edge of the tree's square,
// though they bring no full query of the trees by themselves.
TEST_F(ObjectReplicationTest, SmallStepsBringAStillEntityInTheFrameItComesIntoReach) {
  struct Case {
    const char* name;
    float entityX;
    float radius;
    std::vector<float> steps;  // the player's x, frame by frame; the last brings it
  };
  const Case cases[] = {
      {"its radius", 0.0f, 100.0f, {100.7f, 100.4f, 100.1f, 99.8f}},
      {"the square's edge", 1001.5f, 5000.0f, {0.5f, 1.0f, 1.5f}},
  };
  int32_t player = kNear;
  for (const Case& c : cases) {
    const float start = c.entityX == 0.0f ? 101.0f : 0.0f;
    AddRemote(player, {start, 0.0f, 0.0f});
    const Ref<ReplicatedTestObject> entity =
        CreateQuietly(ReplicationKind::Entity, {c.entityX, 0.0f, 0.0f}, c.radius);
    Frame();
    ASSERT_FALSE(CreatedFor(*entity, player)) << c.name;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      Player(player).cameraPosition = {c.steps[i], 0.0f, 0.0f};
      Frame();
      EXPECT_EQ(CreatedFor(*entity, player), i + 1 == c.steps.size())
          << c.name << " at " << c.steps[i];
    }
    Player(player).clientState = client_state::kGameLoaded;
    ++player;
  }
}

// A carried entity too small to reach the player by its own radius is
// processed with its carrier: its update goes out while the carrier stays
// as it was.
TEST_F(ObjectReplicationTest, ACarriedEntitysUpdateGoesOutThroughItsStillCarrier) {
  AddRemote(kNear, {0.0f, 0.0f, 0.0f});
  const auto [carrier, carried] = CreateCarrying(ReplicationKind::InventoryItem, true);
  Frame();
  ASSERT_TRUE(CreatedFor(*carried, kNear));
  Frame();
  Take(kNear);

  Update(*carried, {20.5f, 0.0f, 0.0f});
  Frame();
  const std::vector<Sent> sent = Take(kNear);
  ASSERT_EQ(Types(sent), std::vector<int32_t>{kPositionType});
  EXPECT_EQ(static_cast<const NetworkMessageNetworkObject&>(*sent[0].message).objectId,
            carried->GetNetworkId().id);
}

// A carrier that moves while nothing it carries changes sends only its own
// update; deleted at a player's client and created there again, it brings
// what it carries with their updates once more.
TEST_F(ObjectReplicationTest, ACarrierCreatedAgainSendsWhatItCarriesWholeOnceMore) {
  AddRemote(kNear, {0.0f, 0.0f, 0.0f});
  const auto [carrier, carried] = CreateCarrying(ReplicationKind::InventoryItem, true);
  Update(*carried, {20.5f, 0.0f, 0.0f});
  Frame();
  Frame();
  Take(kNear);

  Update(*carrier, {21.0f, 0.0f, 0.0f});
  Frame();
  std::vector<Sent> sent = Take(kNear);
  ASSERT_EQ(Types(sent), std::vector<int32_t>{kPositionType});
  EXPECT_EQ(static_cast<const NetworkMessageNetworkObject&>(*sent[0].message).objectId,
            carrier->GetNetworkId().id);

  Player(kNear).cameraPosition = {300.0f, 0.0f, 0.0f};
  Frame();
  Take(kNear);
  ASSERT_FALSE(CreatedFor(*carried, kNear));
  Player(kNear).cameraPosition = {0.0f, 0.0f, 0.0f};
  Frame();
  Frame();
  sent = Take(kNear);
  const auto carriedUpdate = std::find_if(sent.begin(), sent.end(), [&](const Sent& one) {
    return one.type == kPositionType &&
           static_cast<const NetworkMessageNetworkObject&>(*one.message).objectId ==
               carried->GetNetworkId().id;
  });
  ASSERT_NE(carriedUpdate, sent.end());
  EXPECT_FALSE(carriedUpdate->message->IsDiffed());
}

// A vehicle's turret is part of its hierarchy without naming the vehicle as
// its parent, so its changes never reach the vehicle's record: whenever the
// vehicle is processed, everything it carries is looked at.
TEST_F(ObjectReplicationTest, AMemberOutsideTheParentChainGoesOutWithItsMovingCarrier) {
  AddRemote(kNear, {0.0f, 0.0f, 0.0f});
  const auto [vehicle, turret] = CreateCarrying(ReplicationKind::Entity, false);
  Frame();
  ASSERT_TRUE(CreatedFor(*turret, kNear));
  Frame();
  Take(kNear);

  Update(*turret, {20.0f, 0.5f, 0.0f});
  Update(*vehicle, {21.0f, 0.0f, 0.0f});
  Frame();
  std::vector<int64_t> updated;
  for (const Sent& one : Take(kNear)) {
    if (one.type == kPositionType)
      updated.push_back(static_cast<const NetworkMessageNetworkObject&>(*one.message).objectId);
  }
  std::vector<int64_t> expected{vehicle->GetNetworkId().id, turret->GetNetworkId().id};
  std::sort(updated.begin(), updated.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(updated, expected);
}

// A moving carrier is looked at every frame, but what it carries is walked
// again only when something carried changed since the player was last
// queued all of it. After the carrier has moved alone for a while, one
// carried thing changes: its update goes out with the carrier's next move.
TEST_F(ObjectReplicationTest, ACarriedChangeGoesOutWithACarrierThatMovedAloneForFrames) {
  enum class Change { ItemNamingItsCarrier, TurretNotNamingIt, ItemUpdatedFarAwayThenCarried };
  const struct {
    const char* name;
    Change change;
  } cases[] = {{"an item naming its carrier is updated", Change::ItemNamingItsCarrier},
               {"a turret not naming its vehicle is updated", Change::TurretNotNamingIt},
               {"an item updated where the player never saw it is then carried",
                Change::ItemUpdatedFarAwayThenCarried}};
  AddRemote(kNear, {0.0f, 0.0f, 0.0f});
  float x = 21.0f;
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    const auto [carrier, carried] =
        CreateCarrying(ReplicationKind::InventoryItem, one.change != Change::TurretNotNamingIt);
    const Ref<ReplicatedTestObject> later =
        CreateQuietly(ReplicationKind::InventoryItem, {900.0f, 0.0f, 900.0f}, 1.0f);
    // Its version is older than the carried item's next one.
    Update(*later, {900.5f, 0.0f, 900.0f});
    Update(*carried, {20.5f, 0.0f, 0.0f});
    for (int frame = 0; frame < 4; ++frame) {
      Update(*carrier, {x += 0.1f, 0.0f, 0.0f});
      Frame();
    }
    Take(kNear);

    ReplicatedTestObject* changed = carried.Get();
    if (one.change == Change::ItemUpdatedFarAwayThenCarried) {
      later->MoveTo({x, 0.0f, 0.0f});
      later->parent = carrier.Get();
      carrier->children.push_back(later);
      changed = later.Get();
    } else {
      Update(*carried, {20.0f, 0.5f, 0.0f});
    }
    Update(*carrier, {x += 0.1f, 0.0f, 0.0f});
    Frame();
    std::vector<int64_t> updated;
    for (const Sent& sent : Take(kNear)) {
      if (sent.type == kPositionType)
        updated.push_back(static_cast<const NetworkMessageNetworkObject&>(*sent.message).objectId);
    }
    EXPECT_NE(std::find(updated.begin(), updated.end(), carrier->GetNetworkId().id), updated.end());
    EXPECT_NE(std::find(updated.begin(), updated.end(), changed->GetNetworkId().id), updated.end());
    // Nothing carried changed since: only the carrier's move goes out.
    Update(*carrier, {x += 0.1f, 0.0f, 0.0f});
    Frame();
    updated.clear();
    for (const Sent& sent : Take(kNear)) {
      if (sent.type == kPositionType)
        updated.push_back(static_cast<const NetworkMessageNetworkObject&>(*sent.message).objectId);
    }
    EXPECT_EQ(updated, std::vector<int64_t>{carrier->GetNetworkId().id});
  }
}

TEST_F(ObjectReplicationTest, AGlobalObjectReachesEveryPlayingPlayerWithASlot) {
  AddRemote(kNear, {0.0f, 0.0f, 0.0f});
  AddRemote(kFar, {5000.0f, 0.0f, 5000.0f});
  AddRemote(15, {0.0f, 0.0f, 0.0f}, /*slot=*/false);
  AddRemote(16, {0.0f, 0.0f, 0.0f}).clientState = client_state::kGameLoaded;
  const Ref<ReplicatedTestObject> global =
      Create(ReplicationKind::Object, {0.0f, 0.0f, 0.0f}, FLT_MAX);
  EXPECT_EQ(Types(Take(kNear)), std::vector<int32_t>{kCreateType});
  EXPECT_EQ(Types(Take(kFar)), std::vector<int32_t>{kCreateType});
  EXPECT_TRUE(Take(15).empty());
  EXPECT_TRUE(Take(16).empty());
  // Created once: the passes do not create it again.
  Frame();
  EXPECT_TRUE(Take(kFar).empty());
}

TEST_F(ObjectReplicationTest, APlayersOwnPersonNeverQueuesPositionUpdatesForIt) {
  NetworkPlayerInfo& owner = AddRemote(kNear, {0.0f, 0.0f, 0.0f});
  AddRemote(kFar, {5.0f, 0.0f, 0.0f});
  const Ref<ReplicatedTestObject> person =
      CreateQuietly(ReplicationKind::Entity, {1.0f, 0.0f, 0.0f}, 100.0f);
  owner.person = person->GetNetworkId();
  Frame();
  Take(kNear);
  Take(kFar);
  Update(*person, {2.0f, 0.0f, 0.0f});
  UpdateGeneral(*person);
  Frame();
  EXPECT_EQ(Types(Take(kNear)), std::vector<int32_t>{kGeneralType});
  EXPECT_EQ(Types(Take(kFar)), (std::vector<int32_t>{kGeneralType, kPositionType}));
  // The person's position is the centre of its player's bubble.
  EXPECT_FLOAT_EQ(owner.cameraPosition.x, 2.0f);
}

TEST_F(ObjectReplicationTest, AShotIsNeverCreatedForThePlayerWhosePersonFiredIt) {
  NetworkPlayerInfo& shooter = AddRemote(kNear, {0.0f, 0.0f, 0.0f});
  AddRemote(kFar, {5.0f, 0.0f, 0.0f});
  const Ref<ReplicatedTestObject> person =
      CreateQuietly(ReplicationKind::Entity, {1.0f, 0.0f, 0.0f}, 100.0f);
  shooter.person = person->GetNetworkId();
  const Ref<ReplicatedTestObject> shot =
      CreateQuietly(ReplicationKind::Entity, {2.0f, 0.0f, 0.0f}, 100.0f);
  Record(*shot).shooter = person->GetNetworkId();
  Frame();
  EXPECT_FALSE(CreatedFor(*shot, kNear)) << "the shooter's client shows its own copy";
  EXPECT_TRUE(CreatedFor(*shot, kFar));
  EXPECT_TRUE(CreatedFor(*person, kFar));

  // Neither its flight (the passes over the frame's updated objects) nor
  // the full walks bring it to the shooter later.
  Take(kNear);
  for (float x : {3.0f, 40.0f, 80.0f}) {
    Update(*shot, {x, 0.0f, 0.0f});
    shooter.cameraPosition = {x, 0.0f, 0.0f};
    GameTimeMs() += 2000;
    Frame();
  }
  for (const Sent& sent : Take(kNear)) {
    EXPECT_NE(ObjectMessageId(*sent.message), std::optional<NetworkId>(shot->GetNetworkId())) << sent.type;
  }
  EXPECT_FALSE(CreatedFor(*shot, kNear));

  // Once the player has another person, the shot is another's: it is sent.
  shooter.person = NetworkId(7, 7);
  Update(*shot, {81.0f, 0.0f, 0.0f});
  Frame();
  EXPECT_TRUE(CreatedFor(*shot, kNear));
}

TEST_F(ObjectReplicationTest, AClientPlayingByItsOwnReportButNotLetInReceivesNothing) {
  NetworkPlayerInfo& player = AddRemote(kNear, {0.0f, 0.0f, 0.0f});
  player.inGame = false;
  const Ref<ReplicatedTestObject> object =
      CreateQuietly(ReplicationKind::Entity, {1.0f, 0.0f, 0.0f}, 100.0f);
  Server().OnSimulateDone(0.0f);
  EXPECT_FALSE(CreatedFor(*object, kNear));
  player.inGame = true;
  Server().OnSimulateDone(0.0f);
  EXPECT_TRUE(CreatedFor(*object, kNear));
}

// ---- updates as differences ----

TEST_F(ObjectReplicationTest, UpdatesGoAsDifferencesThatCompleteToTheServersRecord) {
  AddRemote(kNear, {0.0f, 0.0f, 0.0f});
  const Ref<ReplicatedTestObject> object =
      CreateQuietly(ReplicationKind::Entity, {1.0f, 0.0f, 0.0f}, 100.0f);
  Frame();
  Take(kNear);

  Update(*object, {2.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
  Frame();
  std::vector<Sent> sent = Take(kNear);
  ASSERT_EQ(Types(sent), std::vector<int32_t>{kPositionType});
  EXPECT_FALSE(sent[0].message->IsDiffed()) << "the first update has nothing to differ from";
  // What the client holds: a copy of what it received.
  NetworkMessageRef held = sent[0].message->Clone();

  Update(*object, {3.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
  Frame();
  sent = Take(kNear);
  ASSERT_EQ(Types(sent), std::vector<int32_t>{kPositionType});
  NetworkMessage& difference = *sent[0].message;
  ASSERT_TRUE(difference.IsDiffed());
  NetworkDiffMask mask;
  difference.GetDiffMask(mask);
  EXPECT_EQ(std::popcount(mask.Bits()), 1) << "only the position changed";

  // The client completes it from the message it holds and ends with the
  // server's record.
  NetworkMessageRef completed = difference.Clone();
  ASSERT_EQ(completed->ApplyDiff(held.Get(), mask), NetworkApplyDiffResult::Applied);
  const NetworkMessage& current = *Record(*object).updates[NMCUpdatePosition].message;
  NetworkDiffMask left;
  NetworkMessageRef check = completed->Clone();
  check->CalculateDiff(current, left);
  EXPECT_EQ(left.Bits(), 0u);
  EXPECT_EQ(MessageVectorItem(*completed, kPositionType, "position")->x, 3.0f);
  EXPECT_EQ(MessageVectorItem(*completed, kPositionType, "speed")->x, 1.0f);

  // The same state again sends nothing.
  Update(*object, {3.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
  Frame();
  EXPECT_TRUE(Take(kNear).empty());
}

// A difference is made against what each player was sent last: a player
// that missed an update is not sent the difference made for the others.
TEST_F(ObjectReplicationTest, APlayerThatMissedAnUpdateGetsTheDifferenceAgainstWhatItHolds) {
  AddRemote(kNear, {0.0f, 0.0f, 0.0f});
  NetworkPlayerInfo& behind = AddRemote(kFar, {0.0f, 0.0f, 0.0f});
  const Ref<ReplicatedTestObject> object =
      CreateQuietly(ReplicationKind::Entity, {1.0f, 0.0f, 0.0f}, 100.0f);
  Frame();
  Update(*object, {2.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
  Frame();
  std::map<int32_t, NetworkMessageRef> held;
  for (const int32_t player : {kNear, kFar}) {
    const std::vector<Sent> sent = Take(player);
    ASSERT_FALSE(sent.empty());
    held[player] = sent.back().message->Clone();
  }
  // The speed changes while one player is not replicated to.
  behind.clientState = client_state::kGameLoaded;
  Update(*object, {3.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f});
  Frame();
  std::vector<Sent> sent = Take(kNear);
  ASSERT_EQ(Types(sent), std::vector<int32_t>{kPositionType});
  NetworkDiffMask first;
  sent[0].message->GetDiffMask(first);
  ASSERT_EQ(sent[0].message->ApplyDiff(held[kNear].Get(), first), NetworkApplyDiffResult::Applied);
  held[kNear] = sent[0].message->Clone();
  behind.clientState = client_state::kPlaying;

  Update(*object, {4.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f});
  Frame();
  const NetworkMessage& current = *Record(*object).updates[NMCUpdatePosition].message;
  for (const auto& [player, changed] : {std::pair{kNear, 1}, std::pair{kFar, 2}}) {
    SCOPED_TRACE(player);
    sent = Take(player);
    ASSERT_EQ(Types(sent), std::vector<int32_t>{kPositionType});
    ASSERT_TRUE(sent[0].message->IsDiffed());
    NetworkDiffMask mask;
    sent[0].message->GetDiffMask(mask);
    EXPECT_EQ(std::popcount(mask.Bits()), changed) << "the position, and the speed it missed";
    NetworkMessageRef completed = sent[0].message->Clone();
    ASSERT_EQ(completed->ApplyDiff(held[player].Get(), mask), NetworkApplyDiffResult::Applied);
    NetworkDiffMask left;
    completed->CalculateDiff(current, left);
    EXPECT_EQ(left.Bits(), 0u) << "the player ends with the server's record";
  }
}

TEST_F(ObjectReplicationTest,
       AnUpdateSendReportsMinusOneWhenNothingChangedAndWholeWhenNotGuaranteed) {
  AddRemote(kNear, {0.0f, 0.0f, 0.0f});
  const Ref<ReplicatedTestObject> object =
      CreateQuietly(ReplicationKind::Entity, {1.0f, 0.0f, 0.0f}, 100.0f);
  Update(*object, {2.0f, 0.0f, 0.0f});
  NetworkObjectInfo& record = Record(*object);
  EXPECT_GT(
      Bubbles().SendObjectUpdate(kNear, &record, NMCUpdatePosition, network_send_flag::kGuaranteed),
      0);
  const NetworkMessageRef lastSent = Bubbles().RecordFor(record, kNear)->updates[2].lastSent;
  EXPECT_EQ(
      Bubbles().SendObjectUpdate(kNear, &record, NMCUpdatePosition, network_send_flag::kGuaranteed),
      -1);
  EXPECT_EQ(Bubbles().RecordFor(record, kNear)->updates[2].lastSent, lastSent);
  // Without the guaranteed flag the update goes whole.
  EXPECT_GT(Bubbles().SendObjectUpdate(kNear, &record, NMCUpdatePosition, 0), 0);
  ASSERT_EQ(Player(kNear).nonGuaranteedQueue.Size(), 1);
  EXPECT_FALSE(Player(kNear).nonGuaranteedQueue[0].message->IsDiffed());
  // No message of that class, or no object: nothing.
  EXPECT_EQ(
      Bubbles().SendObjectUpdate(kNear, &record, NMCUpdateDamage, network_send_flag::kGuaranteed),
      -1);
  EXPECT_EQ(Bubbles().SendObjectUpdate(kNear, nullptr, 0, network_send_flag::kGuaranteed), -1);
}

// ---- delayed messages ----

NetworkMessageRef ExplosionEffects(NetworkServer& server, Vector3 at, const char* ammo = "") {
  ExplosionDamageEffectsMessage body;
  body.pos = at;
  body.type = ammo;
  NetworkMessageRef record = CreateNetworkMessage(ExplosionDamageEffectsMessage::kType);
  NetworkMessageContext context(record.Get(), &server, NMCCreate,
                                NetworkTransferDirection::ObjectToRecord);
  EXPECT_EQ(body.TransferMsg(context), kNetworkTransferOk);
  return record;
}

TEST_F(ObjectReplicationTest, DelayedMessagesAreSentByScoreOnceAndTheWeakLeave) {
  AddRemote(kNear, {0.0f, 0.0f, 0.0f});
  AddRemote(kFar, {0.0f, 0.0f, 0.0f});
  // From one client to the others: only the playing ones queue it.
  Server().OnMessage(kNear, *ExplosionEffects(Server(), {30.0f, 0.0f, 0.0f}),
                     ExplosionDamageEffectsMessage::kType);
  EXPECT_TRUE(Player(kNear).delayedMessages.empty());
  ASSERT_EQ(Player(kFar).delayedMessages.size(), 1u);
  Frame();
  EXPECT_EQ(Types(Take(kFar)), std::vector<int32_t>{ExplosionDamageEffectsMessage::kType});
  Frame();
  EXPECT_TRUE(Take(kFar).empty()) << "sent once";
  EXPECT_TRUE(Player(kFar).delayedMessages.empty());

  // Far away an effect is not worth sending and is forgotten.
  Server().OnMessage(kNear, *ExplosionEffects(Server(), {3000.0f, 0.0f, 0.0f}),
                     ExplosionDamageEffectsMessage::kType);
  Frame();
  EXPECT_TRUE(Take(kFar).empty());
  EXPECT_TRUE(Player(kFar).delayedMessages.empty());
}

// A world that knows one charge: explosive 1, range 5 (weight 50).
class ChargeAmmoWorld final : public DelayedMessageWorld {
 public:
  std::optional<Ammo> FindAmmo(const char* name) const override {
    if (std::string(name) == "charge") return Ammo{1.0f, 5.0f};
    return std::nullopt;
  }
};

class ObjectReplicationAmmoTest : public ObjectReplicationTest {
 protected:
  void SetUp() override {
    process_.Environment().game.delayedMessages = &ammo_;
    ObjectReplicationTest::SetUp();
  }
  ChargeAmmoWorld ammo_;
};

// 1 km away a plain effect scores 400 / 10^6 of its weight, below what is
// worth sending; the charge the server's world knows weighs 50 and goes.
TEST_F(ObjectReplicationAmmoTest, TheServersWorldWeighsAnEffectByItsAmmunition) {
  AddRemote(kNear, {0.0f, 0.0f, 0.0f});
  AddRemote(kFar, {0.0f, 0.0f, 0.0f});
  const auto relay = [&](const char* ammo) {
    Server().OnMessage(kNear, *ExplosionEffects(Server(), {1000.0f, 0.0f, 0.0f}, ammo),
                       ExplosionDamageEffectsMessage::kType);
    Frame();
    return Types(Take(kFar));
  };
  EXPECT_TRUE(relay("dud").empty());
  EXPECT_EQ(relay("charge"), std::vector<int32_t>{ExplosionDamageEffectsMessage::kType});
}

TEST_F(ObjectReplicationTest, AFullDelayedListDropsAndCountsForTheReceivingPlayer) {
  AddRemote(kNear, {0.0f, 0.0f, 0.0f});
  AddRemote(kFar, {0.0f, 0.0f, 0.0f});
  const NetworkMessageRef effects = ExplosionEffects(Server(), {0.0f, 0.0f, 0.0f});
  for (size_t i = 0; i < kMaxDelayedMessagesPerPlayer + 3; ++i) {
    Server().OnMessage(kNear, *effects, ExplosionDamageEffectsMessage::kType);
  }
  EXPECT_EQ(Player(kFar).delayedMessages.size(), kMaxDelayedMessagesPerPlayer);
  EXPECT_EQ(Server().Drops().For(DropSource::FromPlayer(kFar), replication_drop::kDelayedOverflow),
            3u);
}

TEST_F(ObjectReplicationTest, AFullFrameSendsObjectsFirstAndKeepsTheRestForTheNextFrame) {
  AddRemote(kNear, {0.0f, 0.0f, 0.0f});
  constexpr size_t kObjects = ObjectReplication::kMaxCandidatesPerFrame + 5;
  std::vector<Ref<ReplicatedTestObject>> objects;
  for (size_t i = 0; i < kObjects; ++i) {
    objects.push_back(
        CreateQuietly(ReplicationKind::Entity,
                      {static_cast<float>(i % 100), 0.0f, static_cast<float>(i / 100)}, 1000.0f));
  }
  Frame();
  ASSERT_EQ(Take(kNear).size(), kObjects);  // the creations
  for (const Ref<ReplicatedTestObject>& object : objects)
    Update(*object, object->ReplicationPosition());
  Server().OnMessage(kLocalPlayerId, *ExplosionEffects(Server(), {0.0f, 0.0f, 0.0f}),
                     ExplosionDamageEffectsMessage::kType);
  ASSERT_EQ(Player(kNear).delayedMessages.size(), 1u);

  Frame();
  std::vector<Sent> sent = Take(kNear);
  EXPECT_EQ(sent.size(), ObjectReplication::kMaxCandidatesPerFrame);
  for (const Sent& one : sent) ASSERT_EQ(one.type, kPositionType);
  EXPECT_EQ(Player(kNear).delayedMessages.size(), 1u) << "the delayed message waits";

  Frame();
  sent = Take(kNear);
  ASSERT_EQ(sent.size(), 6u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(sent[i].type, kPositionType);
  EXPECT_EQ(sent[5].type, ExplosionDamageEffectsMessage::kType);
}

// ---- sends by distance ----

TEST_F(ObjectReplicationTest, AnInventoryCommandCreatesTheItemFirstForPlayersNearItsDestination) {
  AddRemote(kNear, {30.0f, 0.0f, 0.0f});  // inside the container's 50 m
  AddRemote(kFar, {60.0f, 0.0f, 0.0f});   // outside
  AddRemote(15, {10.0f, 0.0f, 0.0f});     // has the item already
  const Ref<ReplicatedTestObject> container =
      CreateQuietly(ReplicationKind::InventoryEntity, {0.0f, 0.0f, 0.0f}, 50.0f);
  const Ref<ReplicatedTestObject> item =
      CreateQuietly(ReplicationKind::InventoryItem, {0.0f, 0.0f, 0.0f}, 20.0f);
  Bubbles().RecordFor(Record(*item), 15)->createdForPlayer = true;

  InventoryCommandMessage body;
  body.type = 3;
  body.item0_src.record = vorn::test::InventoryLocation(item->GetNetworkId(), {});
  body.item0_dst.record =
      vorn::test::InventoryLocation(item->GetNetworkId(), container->GetNetworkId());
  NetworkMessageRef command = CreateNetworkMessage(InventoryCommandMessage::kType);
  NetworkMessageContext context(command.Get(), &Server(), NMCCreate,
                                NetworkTransferDirection::ObjectToRecord);
  ASSERT_EQ(body.TransferMsg(context), kNetworkTransferOk);

  // Only the server's own client commands inventories.
  Server().OnMessage(kNear, *command, InventoryCommandMessage::kType);
  EXPECT_TRUE(Take(kNear).empty());
  EXPECT_EQ(Server().Drops().For(DropSource::FromPlayer(kNear), replication_drop::kNotFromServer),
            1u);

  Server().OnMessage(kLocalPlayerId, *command, InventoryCommandMessage::kType);
  EXPECT_EQ(Types(Take(kNear)),
            (std::vector<int32_t>{kCreateType, InventoryCommandMessage::kType}));
  EXPECT_TRUE(CreatedFor(*item, kNear));
  EXPECT_TRUE(Take(kFar).empty());
  EXPECT_EQ(Types(Take(15)), std::vector<int32_t>{InventoryCommandMessage::kType});
}

TEST_F(ObjectReplicationTest, ASynchronizedVariableReachesPlayersWithinItsEntitysRange) {
  AddRemote(kNear, {40.0f, 0.0f, 0.0f});
  AddRemote(kFar, {60.0f, 0.0f, 0.0f});
  const Ref<ReplicatedTestObject> vehicle =
      CreateQuietly(ReplicationKind::Entity, {0.0f, 0.0f, 0.0f}, 50.0f);
  NetworkMessageRef variable = CreateNetworkMessage(SynchronizeVariableMessage::kType);
  ASSERT_TRUE(
      SetMessageRef(*variable, SynchronizeVariableMessage::kType, "veh", vehicle->GetNetworkId()));
  Server().OnMessage(kLocalPlayerId, *variable, SynchronizeVariableMessage::kType);
  EXPECT_EQ(Types(Take(kNear)), std::vector<int32_t>{SynchronizeVariableMessage::kType});
  EXPECT_TRUE(Take(kFar).empty());
  Server().OnMessage(kNear, *variable, SynchronizeVariableMessage::kType);
  EXPECT_TRUE(Take(kNear).empty());
  EXPECT_TRUE(Take(kFar).empty());
}

TEST_F(ObjectReplicationTest, ThePlayersSelectedPersonIsCreatedForItAtOnce) {
  AddRemote(kNear, {500.0f, 0.0f, 0.0f});
  const Ref<ReplicatedTestObject> person =
      CreateQuietly(ReplicationKind::Entity, {0.0f, 0.0f, 0.0f}, 100.0f);
  Server().Replication()->SelectPlayer(kNear, person->GetNetworkId());
  EXPECT_EQ(Player(kNear).person, person->GetNetworkId());
  EXPECT_EQ(Types(Take(kNear)), std::vector<int32_t>{kCreateType});
  EXPECT_TRUE(CreatedFor(*person, kNear));
  // Its updates follow with the next pass, whatever the distance was.
  UpdateGeneral(*person);
  Frame();
  EXPECT_EQ(Types(Take(kNear)), std::vector<int32_t>{kGeneralType});
}

// The client names the items of its own person's inventory in its
// requests: it must hold them, however they came into that inventory.
TEST_F(ObjectReplicationTest, APlayersOwnPersonComesToItsClientWithEverythingItCarries) {
  NetworkPlayerInfo& owner = AddRemote(kNear, {500.0f, 0.0f, 0.0f});
  const Ref<ReplicatedTestObject> person =
      CreateQuietly(ReplicationKind::InventoryEntity, {0.0f, 0.0f, 0.0f}, 100.0f);
  const Ref<ReplicatedTestObject> backpack =
      CreateQuietly(ReplicationKind::InventoryItem, {0.0f, 0.0f, 0.0f}, 1.0f);
  const Ref<ReplicatedTestObject> hammer =
      CreateQuietly(ReplicationKind::InventoryItem, {0.0f, 0.0f, 0.0f}, 1.0f);
  backpack->parent = person.Get();
  person->children.push_back(backpack);
  hammer->parent = backpack.Get();
  backpack->children.push_back(hammer);

  // Selected while far from the player's camera: the whole hierarchy goes.
  Server().Replication()->SelectPlayer(kNear, person->GetNetworkId());
  EXPECT_EQ(Types(Take(kNear)), (std::vector<int32_t>{kCreateType, kCreateType, kCreateType}));
  EXPECT_TRUE(CreatedFor(*backpack, kNear));
  EXPECT_TRUE(CreatedFor(*hammer, kNear));

  // The camera on the own person has no position of its own; an item the
  // server then puts into the person reaches its client as it is made.
  owner.cameraPosition = Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
  const Ref<ReplicatedTestObject> beans(
      new ReplicatedTestObject(ReplicationKind::InventoryItem, {0.0f, 0.0f, 0.0f}));
  beans->radius = 1.0f;
  beans->parent = backpack.Get();
  backpack->children.push_back(beans);
  ASSERT_TRUE(Client().Objects().CreateLocalObject(beans.Get(), true));
  EXPECT_EQ(Types(Take(kNear)), std::vector<int32_t>{kCreateType});
  EXPECT_TRUE(CreatedFor(*beans, kNear));
  Frame();
  for (const Sent& sent : Take(kNear)) EXPECT_NE(sent.type, kCreateType) << "created once";
}

TEST_F(ObjectReplicationTest, ASelectionSendsTheNewAndTheOldPersonsStatesBeforeItself) {
  AddRemote(kNear, {50.0f, 0.0f, 0.0f});
  const Ref<ReplicatedTestObject> old =
      CreateQuietly(ReplicationKind::Entity, {0.0f, 0.0f, 0.0f}, 100.0f);
  const Ref<ReplicatedTestObject> fresh =
      CreateQuietly(ReplicationKind::Entity, {10.0f, 0.0f, 0.0f}, 100.0f);
  Server().Requests()->SelectPlayer(kNear, old->GetNetworkId());
  EXPECT_EQ(Types(Take(kNear)), (std::vector<int32_t>{kCreateType, SelectPlayerMessage::kType}));

  UpdateGeneral(*old);
  UpdateGeneral(*fresh);
  Update(*fresh, {10.0f, 0.0f, 0.0f});
  Take(kNear);
  Server().Requests()->SelectPlayer(kNear, fresh->GetNetworkId());
  const std::vector<Sent> sent = Take(kNear);
  ASSERT_EQ(Types(sent), (std::vector<int32_t>{kCreateType, kGeneralType, kPositionType,
                                               kGeneralType, SelectPlayerMessage::kType}));
  const auto objectOf = [](const Sent& one) {
    const auto& record = static_cast<const NetworkMessageNetworkObject&>(*one.message);
    return NetworkId{record.objectCreator, record.objectId};
  };
  EXPECT_EQ(objectOf(sent[1]), fresh->GetNetworkId());
  EXPECT_EQ(objectOf(sent[2]), fresh->GetNetworkId());
  EXPECT_EQ(objectOf(sent[3]), old->GetNetworkId());
  EXPECT_EQ(Player(kNear).person, fresh->GetNetworkId());
  Frame();
  EXPECT_TRUE(Take(kNear).empty()) << "the frame finds both states sent";

  // Nothing changed since: the selection goes alone, and selecting the
  // same person again sends no state of an "old" one.
  Server().Requests()->SelectPlayer(kNear, fresh->GetNetworkId());
  EXPECT_EQ(Types(Take(kNear)), std::vector<int32_t>{SelectPlayerMessage::kType});
  UpdateGeneral(*old);
  Server().Requests()->SelectPlayer(kNear, fresh->GetNetworkId());
  EXPECT_EQ(Types(Take(kNear)), std::vector<int32_t>{SelectPlayerMessage::kType})
      << "the person given up before is no longer the old one";
}

TEST_F(ObjectReplicationTest, ThePendingOwnerGetsTheObjectsCurrentUpdates) {
  AddRemote(kNear, {500.0f, 0.0f, 0.0f});
  const Ref<ReplicatedTestObject> vehicle =
      CreateQuietly(ReplicationKind::Entity, {0.0f, 0.0f, 0.0f}, 100.0f);
  Update(*vehicle, {1.0f, 0.0f, 0.0f});
  UpdateGeneral(*vehicle);
  NetworkObjectInfo& record = Record(*vehicle);
  record.pendingOwner = kNear;
  Server().Objects()->OnOwnerChanged(record, kLocalPlayerId, vehicle->GetNetworkId());
  EXPECT_EQ(Types(Take(kNear)), (std::vector<int32_t>{kGeneralType, kPositionType}));
  EXPECT_EQ(record.owner, kNear);
}

TEST_F(ObjectReplicationTest, AnItemMovedIntoAContainerIsCreatedForPlayersNearTheItem) {
  AddRemote(kNear, {30.0f, 0.0f, 0.0f});
  AddRemote(kFar, {80.0f, 0.0f, 0.0f});
  const Ref<ReplicatedTestObject> container =
      CreateQuietly(ReplicationKind::InventoryEntity, {200.0f, 0.0f, 0.0f}, 50.0f);
  const Ref<ReplicatedTestObject> item =
      CreateQuietly(ReplicationKind::InventoryItem, {0.0f, 0.0f, 0.0f}, 10.0f);
  InventoryMove move;
  move.source.item = item->GetNetworkId();
  move.destination.item = item->GetNetworkId();
  move.destination.parent = container->GetNetworkId();
  Server().Replication()->OnInventoryLocationChange(move, InventoryMove{});
  // Within the container's 50 m of the item's place; the source plays no part.
  EXPECT_EQ(Types(Take(kNear)), std::vector<int32_t>{kCreateType});
  EXPECT_TRUE(Take(kFar).empty());
  // Once created it is not created again.
  Server().Replication()->OnInventoryLocationChange(move, InventoryMove{});
  EXPECT_TRUE(Take(kNear).empty());
}

// ---- creations ----

TEST_F(ObjectReplicationTest, AnEntitysCreationCarriesItsListsAndHierarchyMode) {
  AddRemote(kNear, {0.0f, 0.0f, 0.0f});
  const struct {
    const char* name;
    ReplicationKind kind;
    EntityListState lists;
    int32_t list, lastList, moveOutState;
    bool disabled;
  } cases[] = {
      {"free", ReplicationKind::Entity, {1, 6, true, 0}, 6, 1, 0, true},
      {"hanging", ReplicationKind::InventoryItem, {0, 4, false, 1}, 5, 0, 2, false},
      // Not an entity: only its own transfer fills the creation.
      {"object", ReplicationKind::Object, {1, 6, true, 3}, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<ReplicatedTestObject> object(new ReplicatedTestObject(c.kind, {1.0f, 0.0f, 0.0f}));
    object->createType = 44;
    object->lists = c.lists;
    ASSERT_TRUE(Client().Objects().CreateLocalObject(object.Get(), true));
    NetworkObjectInfo& record = Record(*object);
    ASSERT_GE(Bubbles().SendCreateObject(kNear, record, *Bubbles().RecordFor(record, kNear)), 0);
    const std::vector<Sent> sent = Take(kNear);
    ASSERT_FALSE(sent.empty());
    const NetworkMessage& creation = *sent.back().message;
    ASSERT_EQ(sent.back().type, 44);
    EXPECT_EQ(MessageIntegerItem(creation, 44, "list"), c.list);
    EXPECT_EQ(MessageIntegerItem(creation, 44, "lastList"), c.lastList);
    EXPECT_EQ(MessageIntegerItem(creation, 44, "moveOutState"), c.moveOutState);
    const void* disabled = MessageItemField(const_cast<NetworkMessage&>(creation), 44,
                                            "simulationIsDisabled", NetworkDataType::Bool);
    ASSERT_NE(disabled, nullptr);
    EXPECT_EQ(*static_cast<const bool*>(disabled), c.disabled);
    EXPECT_EQ(MessageIntegerItem(creation, 44, "idVehicle"), -1);
    EXPECT_EQ(ObjectMessageId(creation), object->GetNetworkId());
  }
}

// ---- a player entering the game ----

// The built-in empty mission, kept in a bank file.
class BankedMission final : public IMissionHost {
 public:
  std::vector<MPMissionEntry> EnumerateMPMissions() override { return inner_.EnumerateMPMissions(); }
  MissionLocation Locate(const std::string& name, const std::string& world) override {
    return inner_.Locate(name, world);
  }
  bool LoadDescription(const std::string& world, const std::string& name,
                       const std::string& currentName) override {
    return inner_.LoadDescription(world, name, currentName);
  }
  const MissionDescription& Description() const override { return inner_.Description(); }
  std::string CurrentBankFile() const override { return bankFile; }
  bool LoadMainMission() override { return inner_.LoadMainMission(); }
  bool WorldLoadingDone() override { return true; }
  void SwitchWorld(const std::string& world) override { inner_.SwitchWorld(world); }
  void SetScriptParameters(float, float, const std::vector<float>&) override {}
  bool StartMission() override { return inner_.StartMission(); }
  void RunStartScripts() override {}
  bool MissionEnded() override { return false; }
  std::string TakeErrorText(int32_t& level) override { return inner_.TakeErrorText(level); }
  const std::vector<MissionDifficulty>& Difficulties() const override {
    return inner_.Difficulties();
  }
  int32_t CurrentDifficulty() const override { return 0; }
  void SetDate(const ServerStartTime& date) override { inner_.SetDate(date); }
  ServerStartTime Date() const override { return inner_.Date(); }

  std::string bankFile;

 private:
  BuiltInEmptyMissionHost inner_;
};

// The game layers a joining player meets; each marks the timeline with how
// much the player had been sent when it was asked.
struct JoinMark {
  std::string name;
  int queued = 0;
};

class MarkingScripts final : public IPlayerScripts {
 public:
  explicit MarkingScripts(std::function<void(const char*)> mark) : mark_(std::move(mark)) {}
  bool Run(std::string_view statement, const std::vector<PlayerScriptVariable>&) override {
    if (statement != "onPlayerConnecting") return false;
    mark_("connecting");
    return true;
  }

 private:
  std::function<void(const char*)> mark_;
};

class LoaderStorage final : public IStorageBackend {
 public:
  bool ConnectionsEnabled() override { return true; }
  bool IsPendingRequest() override { return false; }
  void RequestCharacter(const std::string&, const LoadStarter&) override {}
  std::unique_ptr<CharacterLoadRequest> StartLoad(const std::string&, const std::string&,
                                                  const std::string&) override {
    return nullptr;
  }
  int32_t PollCharacterInfo(CharacterLoadRequest&, const std::string&, CharacterAnswer&) override {
    return character_poll::kPending;
  }
  int32_t LoadCharacter(CharacterLoadRequest*, const std::string&, NetworkId&) override {
    return character_poll::kPending;
  }
  bool StoreDeadCharacter(const NetworkId&, const std::string&) override { return true; }
  bool StoreAliveCharacter(const NetworkId&, const std::string&) override { return true; }
  float QueueTimeSameServer() override { return 0.0f; }
  float JoinLoaderValue() override { return value; }
  float value = 0.0f;
};

class MarkingWeather final : public IWorldWeather {
 public:
  explicit MarkingWeather(std::function<void(const char*)> mark) : mark_(std::move(mark)) {}
  bool CurrentState(WeatherInitMessage& state) override {
    mark_("weather");
    state.fog = 0.5f;
    return true;
  }

 private:
  std::function<void(const char*)> mark_;
};

class JoiningPlayerTest : public ObjectReplicationTest {
 protected:
  JoiningPlayerTest() {
    missions_.bankFile = Dir().Write("mission.pbo", "mission bytes").string();
    storage_.value = 3.0f;
    ServerEnvironment& environment = process_.Environment();
    environment.game.missions = &missions_;
    environment.game.storage = &storage_;
    environment.game.weather = &weather_;
    environment.playerServices.scripts = &scripts_;
  }

  void Mark(const char* name) {
    const NetworkPlayerInfo* info = Server().FindPlayerInfo(kNear);
    marks_.push_back({name, info != nullptr ? info->guaranteedQueue.Size() : 0});
  }

  // What the player was sent, by type number, with the marks of the game
  // layers between; the camera object of the server's own client left out.
  std::vector<std::string> Timeline(int32_t player) {
    NetworkPlayerInfo& info = Player(player);
    std::vector<std::string> timeline;
    size_t mark = 0;
    for (int i = 0; i <= info.guaranteedQueue.Size(); ++i) {
      while (mark < marks_.size() && marks_[mark].queued == i) timeline.push_back(marks_[mark++].name);
      if (i == info.guaranteedQueue.Size()) break;
      const int32_t type = info.guaranteedQueue[i].type;
      if (type == kCameraCreateType || type == kCameraUpdateType) continue;
      timeline.push_back(std::to_string(type));
    }
    return timeline;
  }

  const std::function<void(const char*)> marker_ = [this](const char* name) { Mark(name); };
  BankedMission missions_;
  LoaderStorage storage_;
  MarkingScripts scripts_{marker_};
  MarkingWeather weather_{marker_};
  std::vector<JoinMark> marks_;
};

TEST_F(JoiningPlayerTest, ThePlayersFirstObjectsComeInTheirOrderWithTheGameLayersBetween) {
  NetworkPlayerInfo& player = AddRemote(kNear, {0.0f, 0.0f, 0.0f});
  player.clientState = client_state::kPlayerAssigned;
  const Ref<ReplicatedTestObject> object =
      CreateQuietly(ReplicationKind::Entity, {1.0f, 0.0f, 0.0f}, 100.0f);
  Take(kNear);
  Server().Replication()->CreateNetworkObjectsV3(kNear, [this](int32_t) { Mark("initial state"); });

  const std::vector<std::string> expected = {
      std::to_string(TransferFileMessage::kType), "connecting",
      std::to_string(SendServerStateMessage::kType), std::to_string(MissionStatsMessage::kType),
      std::to_string(kCreateType), "initial state", "weather",
      std::to_string(WeatherInitMessage::kType), std::to_string(ClientStateMessage::kType)};
  EXPECT_EQ(Timeline(kNear), expected);
  EXPECT_EQ(player.clientState, client_state::kGameLoaded);
  EXPECT_TRUE(CreatedFor(*object, kNear));
  for (int i = 0; i < player.guaranteedQueue.Size(); ++i) {
    const NetworkMessageQueueItem& item = player.guaranteedQueue[i];
    if (item.type == SendServerStateMessage::kType) {
      SendServerStateMessage state;
      ASSERT_LT(ReceiveNetworkBody(*item.message, &Server(), state), 2);
      EXPECT_EQ(state.priority, 4);
      EXPECT_EQ(state.timeout, 3.0f);
    }
    if (item.type == WeatherInitMessage::kType) {
      WeatherInitMessage weather;
      ASSERT_LT(ReceiveNetworkBody(*item.message, &Server(), weather), 2);
      EXPECT_EQ(weather.player, kNear);
      EXPECT_EQ(weather.fog, 0.5f);
    }
  }
}

TEST_F(JoiningPlayerTest, BeforeTheGameLoadsOnlyTheFileAndTheTimeGoAndTheRegistryEmpties) {
  NetworkPlayerInfo& player = AddRemote(kNear, {0.0f, 0.0f, 0.0f});
  const Ref<ReplicatedTestObject> object =
      CreateQuietly(ReplicationKind::Entity, {1.0f, 0.0f, 0.0f}, 100.0f);
  Take(kNear);
  Server().SetState(NetworkServerState::SendingMission);
  player.clientState = client_state::kPlayerAssigned;
  storage_.value = 0.0f;
  Server().Replication()->CreateNetworkObjectsV3(kNear, [this](int32_t) { Mark("initial state"); });
  EXPECT_EQ(Timeline(kNear), std::vector<std::string>{std::to_string(TransferFileMessage::kType)});
  EXPECT_EQ(player.clientState, client_state::kPlayerAssigned);
  EXPECT_EQ(Server().FindObjectInfo(object->GetNetworkId()), nullptr);
}

TEST_F(JoiningPlayerTest, APlayerPastItsAssignmentGetsNoMissionFileAndNoLoaderValueAtZero) {
  AddRemote(kNear, {0.0f, 0.0f, 0.0f}).clientState = client_state::kMissionReceived;
  storage_.value = 0.0f;
  Server().Replication()->CreateNetworkObjectsV3(kNear, {});
  const std::vector<std::string> timeline = Timeline(kNear);
  EXPECT_EQ(std::count(timeline.begin(), timeline.end(), std::to_string(TransferFileMessage::kType)),
            0);
  EXPECT_EQ(
      std::count(timeline.begin(), timeline.end(), std::to_string(SendServerStateMessage::kType)), 0);
  EXPECT_EQ(timeline.front(), "connecting");
}

// ---- the older update strategy ----

class OlderStrategyReplicationTest : public ObjectReplicationTest {
 protected:
  OlderStrategyReplicationTest() { configText_ = "updateStrategyVersion = 2;\n"; }
};

TEST_F(OlderStrategyReplicationTest, UpdatesAndSelectionsCreateAtOnceWithoutWaitingForAPass) {
  ASSERT_EQ(Server().Kept().updateStrategyVersion, 2);
  AddRemote(kNear, {10.0f, 0.0f, 0.0f});
  AddRemote(kFar, {500.0f, 0.0f, 0.0f});
  const Ref<ReplicatedTestObject> object =
      CreateQuietly(ReplicationKind::Entity, {0.0f, 0.0f, 0.0f}, 100.0f);
  // The owner's update is handed on at once: the near player gets the
  // creation before any pass, the far one nothing.
  Update(*object, {1.0f, 0.0f, 0.0f});
  EXPECT_EQ(Types(Take(kNear)), std::vector<int32_t>{kCreateType});
  EXPECT_TRUE(Take(kFar).empty());
  // A selected person comes with its updates at once, whatever the distance.
  Server().Replication()->SelectPlayer(kFar, object->GetNetworkId());
  EXPECT_EQ(Types(Take(kFar)), (std::vector<int32_t>{kCreateType, kPositionType}));
}

}  // namespace object_replication_test
