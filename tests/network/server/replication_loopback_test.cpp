// World replication to headless test clients over the loopback interface:
// the clients walk the login queue to PLAYING, the server's own client
// makes objects around them, and the clients receive the creations inside
// their radius, the updates as differences that they complete to the
// server's record, the deletions once far away, the delayed effects worth
// sending and the inventory moves with the moved item first.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "network/formats/network_message_registry.h"
#include "network/manager/client_objects.h"
#include "network/manager/network_client.h"
#include "network/messages/network_bodies.h"
#include "network/messages/network_object.h"
#include "network/messages/object_message_items.h"
#include "network/server/login_queue.h"
#include "network/server/mission_cycle.h"
#include "network/server/message_items.h"
#include "network/server/network_server.h"
#include "network/server/player_interfaces.h"
#include "network/server/server_login_queue.h"
#include "network/server/server_mission_cycle.h"
#include "network/server/server_replication.h"
#include "network/server/storage_backend.h"
#include "network/server/world_weather.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tests/network/server/support/replicated_test_object.h"
#include "tools/headless_client/headless_client.h"

namespace replication_loopback_test {

using vorn::test::ReplicatedTestObject;

// The tests use these numbers on both sides: kGeneralType and kPositionType go into
// UpdateLocalObject, and all three are matched against the type of each recorded message. Sending
// and looking up through one constant keeps the two sides from drifting apart.
constexpr int32_t kCreateType = 42;
constexpr int32_t kGeneralType = 43;
constexpr int32_t kPositionType = 46;

// The characters load as no object: these tests place their own.
vorn::test::LoopbackStorage CharacterlessStorage() {
  vorn::test::LoopbackStorage storage;
  storage.nextCharacter = NetworkId{};
  return storage;
}

// Keeps each call in order so that a test can look through them afterwards. The statement arrives
// as a view, which need not outlive the call, so it is copied into a string. Each run reports
// success.
class RecordingScripts final : public IPlayerScripts {
 public:
  struct Run_ {
    std::string statement;
    std::vector<PlayerScriptVariable> variables;
  };
  bool Run(std::string_view statement, const std::vector<PlayerScriptVariable>& variables) override {
    runs.push_back({std::string(statement), variables});
    return true;
  }
  std::vector<Run_> runs;
};

class FixedWeather final : public IWorldWeather {
 public:
  bool CurrentState(WeatherInitMessage& state) override {
    // With present at its default of false the state is left untouched and the caller is told
    // there is none. A test that wants weather has to set the flag before the player joins.
    if (!present) return false;
    state.overcast = 0.75f;
    state.fog = 0.25f;
    return true;
  }
  bool present = false;
};

// A game clock the test moves by hand, from the process clock's present
// value on; the process clock comes back when it goes.
class HandGameClock final : public NetworkGameClock {
 public:
  // The member is initialised before the constructor's body runs, so the present time is read from
  // the clock installed until then. Were this clock installed first, NowMs would return its own
  // member before that had a value.
  HandGameClock() : now(CurrentNetworkGameClock().NowMs()) { InstallNetworkGameClock(this); }
  ~HandGameClock() override { InstallNetworkGameClock(nullptr); }
  // A copy would uninstall the clock when it is destroyed, while the first one is still meant to
  // be running, so copying is ruled out.
  HandGameClock(const HandGameClock&) = delete;
  HandGameClock& operator=(const HandGameClock&) = delete;
  int64_t NowMs() const override { return now; }
  int64_t now;
};

class ReplicationLoopbackTest : public ::testing::Test {
 protected:
  // The server is up only once its state is Playing, so the constructor pumps until then. A fatal
  // assertion cannot end a test from a constructor; the outcome is kept in created_ instead, and
  // each test asserts it first.
  ReplicationLoopbackTest() {
    created_ = loop_.Create() && loop_.PumpUntil([this] {
      return Server().State() == static_cast<int32_t>(NetworkServerState::Playing);
    });
  }

  NetworkServer& Server() { return loop_.Server(); }
  // Gives the server's live record, not a copy: tests steer the server by writing cameraPosition
  // and person through it. The lookup result is dereferenced at once, so the client must already
  // be known to the server, as it is after Play has succeeded.
  NetworkPlayerInfo& Record(const HeadlessClient& client) {
    return *Server().FindPlayerInfo(client.Client()->OwnPlayerId());
  }

  // A client walked to PLAYING and let into the game.
  HeadlessClient* Play(const std::string& name, const std::string& uid) {
    HeadlessClient& client = loop_.Connect(name, uid);
    const int32_t id = client.Client()->OwnPlayerId();
    // Both ends must agree: the server's record says inGame and the client itself says so. The
    // record is looked up anew on each pass because it may not exist yet. If the wait runs out the
    // result is null, which callers assert against before using the client.
    const bool playing = loop_.PumpUntil([&] {
      const NetworkPlayerInfo* record = Server().FindPlayerInfo(id);
      return record != nullptr && record->inGame && client.Client()->IsInGame();
    });
    return playing ? &client : nullptr;
  }

  // Radius and tracking are set before the object is handed to CreateLocalObject, so it is
  // announced with its final values. The check is an EXPECT because a fatal assertion cannot be
  // used in a function that returns a value. Callers hold the returned Ref for as long as they
  // need the object.
  Ref<ReplicatedTestObject> Create(Vector3 at, float radius,
                                   ReplicationKind kind = ReplicationKind::Entity,
                                   bool tracked = true) {
    Ref<ReplicatedTestObject> object(new ReplicatedTestObject(kind, at));
    object->radius = radius;
    object->tracked = tracked;
    EXPECT_TRUE(loop_.LocalClient().Objects().CreateLocalObject(object.Get(), true));
    return object;
  }

  // Moves the object itself and then sends the same position, so the object and the server's
  // record agree. The counter is raised before each use and shared by all objects and both kinds
  // of update: the first carries 1, the next 2, and none repeats an earlier number.
  void Update(ReplicatedTestObject& object, Vector3 position, Vector3 speed = {1.0f, 0.0f, 0.0f}) {
    object.MoveTo(position);
    const NetworkMessageRef message =
        vorn::test::PositionUpdateOf(object.GetNetworkId(), position, speed, ++updateTime_);
    Server().UpdateLocalObject(*message, kPositionType);
  }
  // Leaves the object where it is, and draws its number from the same counter as Update.
  void UpdateGeneral(ReplicatedTestObject& object) {
    const NetworkMessageRef message =
        vorn::test::GeneralUpdateOf(object.GetNetworkId(), ++updateTime_);
    Server().UpdateLocalObject(*message, kGeneralType);
  }

  // The messages of a type about the object that the client received.
  static std::vector<const RecordedMessage*> Received(const HeadlessClient& client, int32_t type,
                                                      const NetworkId& object) {
    // The pointers refer to elements of the client's own list, which grows as messages come in.
    // Use them before pumping again and call this anew afterwards, as the tests do.
    std::vector<const RecordedMessage*> found;
    for (const RecordedMessage& message : client.Received()) {
      // The type is compared first, so an object id is asked only of messages of the wanted type.
      if (message.type == type && ObjectMessageId(*message.record) == object) {
        found.push_back(&message);
      }
    }
    return found;
  }
  // Where the first message of the type (about the object, when given)
  // lies among all the client received; -1 when none came.
  static int IndexOf(const HeadlessClient& client, int32_t type,
                     const std::optional<NetworkId>& object = std::nullopt) {
    // Indexes count over everything received, so two results can be compared to tell which message
    // came first. As -1 is smaller than any real index, a missing message would pass as the
    // earlier one; the tests therefore check that the earlier index is at least 0 before they
    // compare.
    const std::vector<RecordedMessage>& all = client.Received();
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i].type != type) continue;
      if (object && ObjectMessageId(*all[i].record) != *object) continue;
      return static_cast<int>(i);
    }
    return -1;
  }

  // Whether the client's last position message of the object completes to
  // the server's current one.
  bool ClientHoldsServersRecord(HeadlessClient& client, const ReplicatedTestObject& object) {
    const RemoteObjects::Entry* entry = client.RemoteObject(object.GetNetworkId());
    const NetworkObjectInfo* record = Server().FindObjectInfo(object.GetNetworkId());
    // Returns false while either side still has nothing, so the method can serve as the condition
    // of a pump loop from before the first update arrives.
    if (entry == nullptr || record == nullptr) return false;
    const NetworkMessage* held = RemoteObjects::LastMessage(*entry, NMCUpdatePosition);
    const NetworkMessageRef& current = record->updates[NMCUpdatePosition].message;
    if (held == nullptr || current.IsNull()) return false;
    // The difference is taken on a clone, which leaves the client's held message as it was
    // received. A mask with no bits set means that no item differs, so what the client completed
    // equals the server's record.
    NetworkMessageRef check = held->Clone();
    NetworkDiffMask mask;
    check->CalculateDiff(*current, mask);
    return mask.Bits() == 0;
  }

  // Fills only the position, leaves the other fields at their defaults, and transfers the body
  // into a fresh record. The returned reference owns that record; when a caller dereferences it
  // inside a call, the temporary lives until the call has returned.
  NetworkMessageRef ExplosionEffects(Vector3 at) {
    ExplosionDamageEffectsMessage body;
    body.pos = at;
    NetworkMessageRef record = CreateNetworkMessage(ExplosionDamageEffectsMessage::kType);
    NetworkMessageContext context(record.Get(), &Server(), NMCCreate,
                                  NetworkTransferDirection::ObjectToRecord);
    EXPECT_EQ(body.TransferMsg(context), kNetworkTransferOk);
    return record;
  }

  vorn::test::LoopbackServerOptions Options() {
    vorn::test::LoopbackServerOptions options =
        vorn::test::PersistentMissionOptions(storage_, &scripts_);
    // The earlier adjust function is copied out before the member is replaced, as the new one has
    // to call it. It runs first, so the weather set afterwards is not overwritten by it.
    const std::function<void(ServerEnvironment&)> persistent = options.adjust;
    options.adjust = [this, persistent](ServerEnvironment& environment) {
      persistent(environment);
      environment.game.weather = &weather_;
    };
    return options;
  }

  vorn::test::LoopbackStorage storage_ = CharacterlessStorage();
  RecordingScripts scripts_;
  FixedWeather weather_;
  // Has to stay below storage_, scripts_ and weather_. Members are built in order of declaration,
  // and Options() refers to those three; they are destroyed in reverse order, so the server goes
  // while the things it uses still exist.
  vorn::test::LoopbackServer loop_{Options()};
  bool created_ = false;
  int32_t updateTime_ = 0;
};

// ---- the bubble ----

TEST_F(ReplicationLoopbackTest, ObjectsComeStrictlyInsideTheirRadiusStayToElevenTenthsAndTrackedOnesGo) {
  ASSERT_TRUE(created_);
  HeadlessClient* const client = Play("Watcher", "76561190000000001");
  ASSERT_NE(client, nullptr) << "never in the game";
  NetworkPlayerInfo& player = Record(*client);
  // A copy, so it stays put while the test moves player.cameraPosition. All the distances below
  // are worked out from it.
  const Vector3 centre = player.cameraPosition;

  // One object on each side of the limit: 99 m is less than the radius of 100 m, while the next
  // object lies at exactly 100 m and so is not strictly inside. The untracked one, 10 m away, is
  // well within.
  const Ref<ReplicatedTestObject> inside = Create({centre.x + 99.0f, centre.y, centre.z}, 100.0f);
  const Ref<ReplicatedTestObject> atRadius =
      Create({centre.x, centre.y, centre.z + 100.0f}, 100.0f);
  const Ref<ReplicatedTestObject> untracked =
      Create({centre.x - 10.0f, centre.y, centre.z}, 100.0f, ReplicationKind::Entity, false);
  ASSERT_TRUE(loop_.PumpUntil([&] {
    return client->RemoteObject(inside->GetNetworkId()) &&
           client->RemoteObject(untracked->GetNetworkId());
  }));
  // An absence can be judged only after the server has had its chance to send. The two expected
  // objects have arrived, and three more frames follow before the third is looked for.
  loop_.RunFrames(3);
  EXPECT_EQ(client->RemoteObject(atRadius->GetNetworkId()), nullptr) << "at the radius is outside";

  // 105 m from the 100 m object: kept, and its updates still come.
  player.cameraPosition = {centre.x + 99.0f - 105.0f, centre.y, centre.z};
  // The camera now stands at -6 m and the object at 99 m, which makes 105 m: more than the radius
  // of 100 m but less than 1.1 times it, 110 m. The update keeps the object's place, so the
  // distance does not change under the test.
  Update(*inside, inside->ReplicationPosition(), {2.0f, 0.0f, 0.0f});
  ASSERT_NE(loop_.PumpUntilNext(*client, kPositionType,
                                [&](const RecordedMessage& message) {
                                  return ObjectMessageId(*message.record) == inside->GetNetworkId();
                                }),
            nullptr);
  EXPECT_NE(client->RemoteObject(inside->GetNetworkId()), nullptr);
  EXPECT_TRUE(Received(*client, DeleteObjectMessage::kType, inside->GetNetworkId()).empty());

  // Far beyond 1.1 radii the tracked object is deleted, the untracked one
  // stays.
  player.cameraPosition = {centre.x - 5000.0f, centre.y, centre.z};
  // Both objects are now thousands of metres away, far past their 110 m limit, so the tracked flag
  // alone decides which of them is deleted.
  ASSERT_TRUE(loop_.PumpUntil([&] { return !client->RemoteObject(inside->GetNetworkId()); }));
  loop_.RunFrames(3);
  EXPECT_NE(client->RemoteObject(untracked->GetNetworkId()), nullptr);
  EXPECT_TRUE(Received(*client, DeleteObjectMessage::kType, untracked->GetNetworkId()).empty());
}

TEST_F(ReplicationLoopbackTest, UpdatesArriveAsDifferencesTheClientCompletesAndNothingWhenUnchanged) {
  ASSERT_TRUE(created_);
  HeadlessClient* const client = Play("Watcher", "76561190000000001");
  ASSERT_NE(client, nullptr) << "never in the game";
  const Vector3 centre = Record(*client).cameraPosition;
  const Ref<ReplicatedTestObject> object = Create({centre.x + 5.0f, centre.y, centre.z}, 100.0f);
  ASSERT_TRUE(loop_.PumpUntil([&] { return client->RemoteObject(object->GetNetworkId()); }));
  // Searches the client's list again on each call, so the pointers it gives are fresh after every
  // pump.
  const auto positions = [&] { return Received(*client, kPositionType, object->GetNetworkId()); };

  // Whole first, then as differences the client completes.
  Update(*object, object->ReplicationPosition(), {1.0f, 0.0f, 0.0f});
  ASSERT_TRUE(loop_.PumpUntil([&] { return ClientHoldsServersRecord(*client, *object); }));
  ASSERT_EQ(positions().size(), 1u);
  EXPECT_FALSE(positions()[0]->difference) << "the first update has nothing to differ from";
  // Only y changes, by 2 m; the speed is sent again with the same value, so the difference should
  // leave it out.
  Vector3 moved = object->ReplicationPosition();
  moved.y += 2.0f;
  Update(*object, moved, {1.0f, 0.0f, 0.0f});
  ASSERT_TRUE(loop_.PumpUntil([&] { return positions().size() == 2; }));
  ASSERT_TRUE(loop_.PumpUntil([&] { return ClientHoldsServersRecord(*client, *object); }));
  const RemoteObjects::Entry* entry = client->RemoteObject(object->GetNetworkId());
  ASSERT_NE(entry, nullptr);
  const NetworkMessage& held = *RemoteObjects::LastMessage(*entry, NMCUpdatePosition);
  // The position must come from the second message and the speed from the first, since only the
  // position was on the wire the second time. Finding both in the held message shows that the
  // client filled in what the difference omitted.
  EXPECT_EQ(MessageVectorItem(held, kPositionType, "position")->y, moved.y);
  EXPECT_EQ(MessageVectorItem(held, kPositionType, "speed")->x, 1.0f);

  // On the wire the second was a difference whose mask holds the moved
  // position alone: exactly the items in which the two completed messages
  // differ.
  const RecordedMessage& second = *positions()[1];
  ASSERT_TRUE(second.difference);
  NetworkDiffMask changed;
  // Works out the expected mask independently, by comparing the two completed messages. The mask
  // that travelled must match it both in its bits and in its size.
  second.record->Clone()->CalculateDiff(*positions()[0]->record, changed);
  EXPECT_EQ(std::popcount(changed.Bits()), 1) << "only the position moved";
  EXPECT_EQ(second.wireMask.Bits(), changed.Bits());
  EXPECT_EQ(second.wireMask.Size(), changed.Size());

  // The same state again sends nothing.
  Update(*object, moved, {1.0f, 0.0f, 0.0f});
  // The repeated update still carries a higher number from updateTime_, so this also expects that
  // a new number alone is no reason to send.
  loop_.RunFrames(5);
  EXPECT_EQ(positions().size(), 2u);
  EXPECT_EQ(client->Client()->UpdatesWithoutBase(), 0u);
}

TEST_F(ReplicationLoopbackTest, ItemAndObjectTreesAreAskedAgainOnlyAfterThreeMetresOrOneSecond) {
  ASSERT_TRUE(created_);
  HeadlessClient* const client = Play("Watcher", "76561190000000001");
  ASSERT_NE(client, nullptr) << "never in the game";
  NetworkPlayerInfo& player = Record(*client);
  // Installed only after Play, so the login ran on the process clock. From here time stands still
  // unless the test moves it, and the one-second rule cannot trigger a query while the three-metre
  // rule is being tested. It is destroyed with the test's locals, before the fixture's server.
  HandGameClock clock;
  const Vector3 centre = player.cameraPosition;
  loop_.RunFrames(2);  // a full query at the hand clock's time

  // Just outside when made; 2.9 m of movement brings it inside, but only
  // 3 m brings the trees' query.
  const Ref<ReplicatedTestObject> house =
      Create({centre.x + 101.5f, centre.y, centre.z}, 100.0f, ReplicationKind::Object);
  const Ref<ReplicatedTestObject> knife =
      Create({centre.x + 21.5f, centre.y, centre.z}, 20.0f, ReplicationKind::InventoryItem);
  player.cameraPosition = {centre.x + 2.9f, centre.y, centre.z};
  // At 2.9 m the house is 98.6 m away with a radius of 100 m, and the knife 18.6 m away with a
  // radius of 20 m. Distance would admit both; they are missing only because the trees have not
  // been asked again.
  loop_.RunFrames(3);
  EXPECT_EQ(client->RemoteObject(house->GetNetworkId()), nullptr);
  EXPECT_EQ(client->RemoteObject(knife->GetNetworkId()), nullptr);
  player.cameraPosition = {centre.x + 3.0f, centre.y, centre.z};
  // Exactly 3.0 m is enough, so the limit itself counts as having moved.
  ASSERT_TRUE(loop_.PumpUntil([&] {
    return client->RemoteObject(house->GetNetworkId()) && client->RemoteObject(knife->GetNetworkId());
  }));

  // Standing nearly still, the next query waits for one second of game
  // time.
  const Vector3 here = player.cameraPosition;
  const Ref<ReplicatedTestObject> shed =
      Create({here.x, here.y, here.z + 100.5f}, 100.0f, ReplicationKind::Object);
  player.cameraPosition = {here.x, here.y, here.z + 1.0f};
  clock.now += 999;
  // The shed was made 100.5 m away, and the step of 1 m brings it to 99.5 m, inside its radius.
  // The step is short of 3 m and the clock has advanced 999 ms, so neither rule asks the trees
  // yet.
  loop_.RunFrames(3);
  EXPECT_EQ(client->RemoteObject(shed->GetNetworkId()), nullptr);
  // Completes 1000 ms with the camera unmoved, which leaves the time as the only cause of the
  // query.
  clock.now += 1;
  EXPECT_TRUE(loop_.PumpUntil([&] { return client->RemoteObject(shed->GetNetworkId()); }));
}

TEST_F(ReplicationLoopbackTest, GlobalObjectsReachEveryPlayerAndAPersonsOwnPlayerGetsNoPositions) {
  ASSERT_TRUE(created_);
  HeadlessClient* const rider = Play("Rider", "76561190000000001");
  ASSERT_NE(rider, nullptr) << "never in the game";
  HeadlessClient* const watcher = Play("Watcher", "76561190000000002");
  ASSERT_NE(watcher, nullptr) << "never in the game";
  const Vector3 centre = Record(*rider).cameraPosition;
  // With 20 km between the players, an object of ordinary radius at the centre would reach the
  // rider alone. Only the FLT_MAX radius below can bring it to both.
  Record(*watcher).cameraPosition = {centre.x + 20000.0f, centre.y, centre.z};

  const Ref<ReplicatedTestObject> global =
      Create({centre.x, centre.y, centre.z}, FLT_MAX, ReplicationKind::Object);
  ASSERT_TRUE(loop_.PumpUntil([&] {
    return rider->RemoteObject(global->GetNetworkId()) &&
           watcher->RemoteObject(global->GetNetworkId());
  }));

  // The rider's own person: its position updates go to the others only.
  Record(*watcher).cameraPosition = centre;
  // The watcher has been brought back to the centre, so the person is within 100 m of both players
  // and both receive its creation.
  const Ref<ReplicatedTestObject> person = Create({centre.x + 1.0f, centre.y, centre.z}, 100.0f);
  ASSERT_TRUE(loop_.PumpUntil([&] {
    return rider->RemoteObject(person->GetNetworkId()) &&
           watcher->RemoteObject(person->GetNetworkId());
  }));
  // Set only after both clients have the object and before its first update, so that the update is
  // handled as one of the rider's own person.
  Record(*rider).person = person->GetNetworkId();
  Update(*person, {centre.x + 2.0f, centre.y, centre.z});
  // Sent after the position update as a marker: once it reaches the rider, updates of this person
  // are known to get through, and the missing position message is not explained by the object
  // being unknown or out of range.
  UpdateGeneral(*person);
  ASSERT_NE(loop_.PumpUntilNext(*rider, kGeneralType), nullptr);
  ASSERT_TRUE(loop_.PumpUntil(
      [&] { return !Received(*watcher, kPositionType, person->GetNetworkId()).empty(); }));
  loop_.RunFrames(3);
  EXPECT_TRUE(Received(*rider, kPositionType, person->GetNetworkId()).empty());
  // The person's place is the centre of its player's bubble.
  EXPECT_FLOAT_EQ(Record(*rider).cameraPosition.x, centre.x + 2.0f);
}

TEST_F(ReplicationLoopbackTest, AClientPlayingByItsOwnReportButNotLetInReceivesNothing) {
  ASSERT_TRUE(created_);
  HeadlessClient& client = loop_.Connect("Eager", "76561190000000003");
  // Without this step the queue's entry stays in WaitForPreloadCam, so the player is held short of
  // being let into the game.
  client.Step(LauncherStep::PreloadCamDone).enabled = false;
  const int32_t id = client.Client()->OwnPlayerId();
  ASSERT_TRUE(loop_.PumpUntil([&] {
    const LoginQueueEntry* entry = Server().LoginQueue()->Queue().FindActive(id);
    return entry != nullptr && entry->state == LoginQueueState::WaitForPreloadCam;
  }));
  client.ReportState(client_state::kPlaying);
  // Waits until the server has taken the report. Otherwise the object could be made while the
  // record still held an earlier state, and the test would not show that the report alone is not
  // enough.
  ASSERT_TRUE(loop_.PumpUntil([&] {
    return Server().FindPlayerInfo(id)->clientState == client_state::kPlaying;
  }));
  const Vector3 centre = Server().FindPlayerInfo(id)->cameraPosition;
  const Ref<ReplicatedTestObject> object = Create({centre.x + 1.0f, centre.y, centre.z}, 100.0f);
  Update(*object, {centre.x + 2.0f, centre.y, centre.z});
  // The object is within 2 m and has a radius of 100 m, so distance cannot be why nothing arrives.
  loop_.RunFrames(5);
  EXPECT_EQ(client.RemoteObject(object->GetNetworkId()), nullptr);
  EXPECT_EQ(IndexOf(client, kCreateType, object->GetNetworkId()), -1);
  EXPECT_EQ(IndexOf(client, kPositionType, object->GetNetworkId()), -1);
}

// ---- delayed effects ----

TEST_F(ReplicationLoopbackTest, DelayedEffectsWorthSendingAllGoOnceAndTheWeakAreForgotten) {
  ASSERT_TRUE(created_);
  HeadlessClient* const client = Play("Watcher", "76561190000000001");
  ASSERT_NE(client, nullptr) << "never in the game";
  NetworkPlayerInfo& player = Record(*client);
  const Vector3 centre = player.cameraPosition;
  const auto effects = [&] {
    size_t count = 0;
    for (const RecordedMessage& message : client->Received()) {
      count += message.type == ExplosionDamageEffectsMessage::kType ? 1 : 0;
    }
    return count;
  };

  // 30 m away with priority 1: 400 / 900 clears the send threshold.
  const Vector3 near{centre.x + 30.0f, centre.y, centre.z};
  // Two equal messages are given in a row and counted before any frame runs: a size of 2 shows
  // that they wait in the list and are not merged. The 900 in the score is the distance squared,
  // 30 times 30.
  Server().OnMessage(kLocalPlayerId, *ExplosionEffects(near), ExplosionDamageEffectsMessage::kType);
  Server().OnMessage(kLocalPlayerId, *ExplosionEffects(near), ExplosionDamageEffectsMessage::kType);
  ASSERT_EQ(player.delayedMessages.size(), 2u);
  ASSERT_TRUE(loop_.PumpUntil([&] { return effects() == 2; }));
  loop_.RunFrames(3);
  EXPECT_EQ(effects(), 2u) << "each is sent once";
  EXPECT_TRUE(player.delayedMessages.empty());

  // 3 km away it scores too little and leaves the list unsent.
  Server().OnMessage(kLocalPlayerId, *ExplosionEffects({centre.x + 3000.0f, centre.y, centre.z}),
                     ExplosionDamageEffectsMessage::kType);
  ASSERT_EQ(player.delayedMessages.size(), 1u);
  // At 3000 m the same ratio is 400 / 9,000,000, about 0.00004. The list must become empty while
  // the count of received effects stays at 2, which tells a dropped effect from a sent one.
  loop_.RunFrames(3);
  EXPECT_TRUE(player.delayedMessages.empty());
  EXPECT_EQ(effects(), 2u);
}

// ---- inventory commands ----

TEST_F(ReplicationLoopbackTest, AnInventoryCommandBringsTheItemFirstThenTheCommandToPlayersNear) {
  ASSERT_TRUE(created_);
  HeadlessClient* const far = Play("Far", "76561190000000001");
  ASSERT_NE(far, nullptr) << "never in the game";
  HeadlessClient* const holder = Play("Holder", "76561190000000002");
  ASSERT_NE(holder, nullptr) << "never in the game";
  const Vector3 centre = Record(*far).cameraPosition;
  // Inside the container's 50 m, outside the item's 20 m: the far player
  // has the container but not the item; the holder has both.
  Record(*far).cameraPosition = {centre.x + 30.0f, centre.y, centre.z};
  Record(*holder).cameraPosition = {centre.x + 5.0f, centre.y, centre.z};
  const Ref<ReplicatedTestObject> container =
      Create(centre, 50.0f, ReplicationKind::InventoryEntity);
  // With the far player at 30 m and the holder at 5 m, the radii of 50 m and 20 m give the far
  // player the container only, and the holder both.
  const Ref<ReplicatedTestObject> item = Create(centre, 20.0f, ReplicationKind::InventoryItem);
  ASSERT_TRUE(loop_.PumpUntil([&] {
    return far->RemoteObject(container->GetNetworkId()) &&
           holder->RemoteObject(item->GetNetworkId());
  }));
  // Makes sure the bubble has not already brought the item to the far player. If it had, the
  // creation checked below would prove nothing about the command.
  loop_.RunFrames(2);
  ASSERT_EQ(far->RemoteObject(item->GetNetworkId()), nullptr);

  InventoryCommandMessage body;
  body.type = 0;
  // Both locations name the same item. The source has an empty second id and the destination has
  // the container's, so the command puts the item into the container.
  body.item0_src.record = vorn::test::InventoryLocation(item->GetNetworkId(), {});
  body.item0_dst.record =
      vorn::test::InventoryLocation(item->GetNetworkId(), container->GetNetworkId());
  NetworkMessageRef command = CreateNetworkMessage(InventoryCommandMessage::kType);
  NetworkMessageContext context(command.Get(), &Server(), NMCCreate,
                                NetworkTransferDirection::ObjectToRecord);
  ASSERT_EQ(body.TransferMsg(context), kNetworkTransferOk);
  Server().OnMessage(kLocalPlayerId, *command, InventoryCommandMessage::kType);

  ASSERT_NE(loop_.PumpUntilReceived(*far, InventoryCommandMessage::kType), nullptr);
  ASSERT_NE(loop_.PumpUntilReceived(*holder, InventoryCommandMessage::kType), nullptr);
  const int created = IndexOf(*far, kCreateType, item->GetNetworkId());
  ASSERT_GE(created, 0);
  EXPECT_LT(created, IndexOf(*far, InventoryCommandMessage::kType));
  EXPECT_NE(far->RemoteObject(item->GetNetworkId()), nullptr);
  // The holder had the item from the bubble, so the command must not bring a second creation.
  EXPECT_EQ(Received(*holder, kCreateType, item->GetNetworkId()).size(), 1u) << "not twice";
}

// ---- entering the game ----

TEST_F(ReplicationLoopbackTest, EnteringTheGameRunsTheConnectingStatementsAndSendsLoaderAndWeather) {
  ASSERT_TRUE(created_);
  // Both values are set before Play, because the loader and weather messages are sent as the
  // player enters.
  storage_.loaderValue = 2.5f;
  weather_.present = true;
  HeadlessClient* const client = Play("Joiner", "76561190000000005");
  ASSERT_NE(client, nullptr) << "never in the game";
  const int32_t id = client->Client()->OwnPlayerId();

  const auto connecting = std::find_if(scripts_.runs.begin(), scripts_.runs.end(),
                                       [](const RecordingScripts::Run_& run) {
                                         return run.statement == "onPlayerConnecting";
                                       });
  ASSERT_NE(connecting, scripts_.runs.end());
  // A fatal check, since the lines below index the list up to element 2.
  ASSERT_EQ(connecting->variables.size(), 3u);
  EXPECT_EQ(connecting->variables[0].name, "_id");
  EXPECT_EQ(std::get<std::string>(connecting->variables[1].value), "76561190000000005");
  EXPECT_EQ(std::get<std::string>(connecting->variables[2].value), Record(*client).name);

  // Weather is expected last of the three, so once it is in, the others should be too. Only the
  // loader's index is checked against 0: if the stats or the weather were missing, their -1 would
  // fail the comparisons that follow.
  ASSERT_NE(loop_.PumpUntilReceived(*client, WeatherInitMessage::kType), nullptr);
  const int loader = IndexOf(*client, SendServerStateMessage::kType);
  const int stats = IndexOf(*client, MissionStatsMessage::kType);
  const int weather = IndexOf(*client, WeatherInitMessage::kType);
  ASSERT_GE(loader, 0);
  EXPECT_LT(loader, stats);
  EXPECT_LT(stats, weather);
  SendServerStateMessage state;
  ASSERT_LT(ReceiveNetworkBody(*client->Received()[static_cast<size_t>(loader)].record,
                               client->Client(), state),
            2);
  EXPECT_EQ(state.priority, 4);
  EXPECT_EQ(state.timeout, 2.5f);
  WeatherInitMessage init;
  ASSERT_LT(ReceiveNetworkBody(*client->Received()[static_cast<size_t>(weather)].record,
                               client->Client(), init),
            2);
  EXPECT_EQ(init.player, id);
  EXPECT_EQ(init.overcast, 0.75f);
}

TEST_F(ReplicationLoopbackTest, WithConnectingStatementsAPlayerLoadsWhenAssignedWithItsBelongings) {
  ASSERT_TRUE(created_);
  // Has to be set before the client connects, so that its whole way through the queue follows this
  // setting.
  Server().LoginQueue()->SetConnectingStatements(true);
  // The player's character, far from everything, carries two things; the
  // rifle has an update the player is to be sent with it.
  const Vector3 far{5000.0f, 0.0f, 5000.0f};
  const Ref<ReplicatedTestObject> person = Create(far, 100.0f, ReplicationKind::InventoryEntity);
  const Ref<ReplicatedTestObject> rifle = Create(far, 20.0f, ReplicationKind::InventoryItem);
  const Ref<ReplicatedTestObject> hat = Create(far, 20.0f, ReplicationKind::InventoryItem);
  // The carrying is recorded in both directions, children on the person and parent on each thing.
  person->children = {rifle, hat};
  rifle->parent = person.Get();
  hat->parent = person.Get();
  // Sent before the player connects, so the server already holds an update for the rifle. The hat
  // gets none, so only the rifle has one to send along.
  UpdateGeneral(*rifle);

  // The queue lets the player straight through; the server moves it on
  // from PLAYER ASSIGNED itself, so the client's MISSION RECEIVED arrives
  // late, and it reports PLAYING only after the checks.
  HeadlessClient& client = loop_.Connect("Custom", "76561190000000007");
  // Holds the client at MISSION ASKED, which gives the test time to put the person into the
  // server's record before the step is enabled again. Playing is held back as well, and its after
  // condition is removed, so that enabling it later is all it needs.
  client.Step(LauncherStep::PlayerAssigned).enabled = false;
  client.Step(LauncherStep::Playing).enabled = false;
  client.Step(LauncherStep::Playing).after.reset();
  const int32_t id = client.Client()->OwnPlayerId();
  ASSERT_TRUE(loop_.PumpUntil(
      [&] { return client.Client()->ClientState() == client_state::kMissionAsked; }));
  Server().FindPlayerInfo(id)->person = person->GetNetworkId();
  client.Step(LauncherStep::PlayerAssigned).enabled = true;
  ASSERT_TRUE(loop_.PumpUntil([&] {
    return client.Client()->ClientState() == client_state::kGameLoaded &&
           client.RemoteObject(rifle->GetNetworkId()) && client.RemoteObject(hat->GetNetworkId());
  }));
  loop_.RunFrames(3);

  EXPECT_TRUE(loop_.ReportHas("LoginQueue: Player " + std::to_string(id) +
                              " loading custom mission"));
  EXPECT_FALSE(loop_.ReportHas("-> GETCHARACTER")) << "no character is asked for";
  EXPECT_FALSE(loop_.ReportHas("reported client state 8 from 9")) << "the late report is taken";
  EXPECT_TRUE(std::any_of(scripts_.runs.begin(), scripts_.runs.end(),
                          [](const RecordingScripts::Run_& run) {
                            return run.statement == "onPlayerConnecting";
                          }));
  EXPECT_GE(IndexOf(client, MissionStatsMessage::kType), 0);
  // The belongings, each once, the rifle with its update; not the
  // character itself.
  EXPECT_EQ(Received(client, kCreateType, rifle->GetNetworkId()).size(), 1u);
  EXPECT_EQ(Received(client, kCreateType, hat->GetNetworkId()).size(), 1u);
  EXPECT_EQ(client.RemoteObject(person->GetNetworkId()), nullptr);
  const int rifleUpdate = IndexOf(client, kGeneralType, rifle->GetNetworkId());
  // Rules out -1 before the order is compared: the rifle has to exist on the client before an
  // update for it can be applied.
  ASSERT_GE(rifleUpdate, 0);
  EXPECT_LT(IndexOf(client, kCreateType, rifle->GetNetworkId()), rifleUpdate);

  // PLAYING by its own report ends the queue's entry: the player is in.
  client.Step(LauncherStep::Playing).enabled = true;
  EXPECT_TRUE(loop_.PumpUntil([&] { return Record(client).inGame; }));
}

TEST_F(ReplicationLoopbackTest, WithoutLoaderOrWeatherAJoiningPlayerGetsNeither) {
  ASSERT_TRUE(created_);
  HeadlessClient* const client = Play("Joiner", "76561190000000005");
  ASSERT_NE(client, nullptr) << "never in the game";
  // The stats message shows that the entry messages were sent, so the two results of -1 mean left
  // out, not still to come. Here loaderValue and weather_.present keep their defaults.
  EXPECT_GE(IndexOf(*client, MissionStatsMessage::kType), 0);
  EXPECT_EQ(IndexOf(*client, SendServerStateMessage::kType), -1);
  EXPECT_EQ(IndexOf(*client, WeatherInitMessage::kType), -1);
}

}  // namespace replication_loopback_test
