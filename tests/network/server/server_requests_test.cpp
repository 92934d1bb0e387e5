// The server's handling of players' requests, damage reports and input:
// what passes its checks reaches the server's own client (player 2), what
// fails is dropped and counted under its reason.
#include "network/server/server_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "network/formats/network_message.h"
#include "network/formats/network_message_registry.h"
#include "network/manager/action_request_text.h"
#include "network/manager/local_client_link.h"
#include "network/manager/network_input.h"
#include "network/messages/network_bodies.h"
#include "network/messages/replication_view.h"
#include "network/server/message_items.h"
#include "network/server/player_action_requests.h"
#include "network/server/recipes.h"
#include "network/server/server_objects.h"
#include "network/server/server_records.h"
#include "network/server/server_replication.h"
#include "network/server/shot_authority.h"
#include "network/server/storage_backend.h"
#include "tests/network/server/request_inventory_fake.h"
#include "tests/network/server/support/replicated_test_object.h"
#include "tests/network/server/support/simulated_server.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/temp_dir.h"

namespace server_requests_test {

using vorn::test::RequestInventoryWorld;
using Kind = RequestInventoryWorld::Kind;

// Both ids differ from kLocalPlayerId, the sender the tests use for the server's own client. That
// client passes several checks a remote player fails, so a test of a refusal has to send as one of
// these two.
constexpr int32_t kRequester = 3;
constexpr int32_t kNeighbour = 4;

// Keeps a reference to the message itself and not just its type, so a test can read fields back
// after OnMessage has returned. DirectActionsAndMeleeHitsTakeTheSendersPerson relies on this to
// see which person the server wrote into the message.
class RequestRecordingInbox final : public LocalClientInbox {
 public:
  void DeliverFromServer(NetworkMessage& message, int32_t type) override {
    received.emplace_back(type, NetworkMessageRef(&message));
  }
  std::vector<std::pair<int32_t, NetworkMessageRef>> received;
};

// The entity actions the server was asked to perform, with a set answer.
class RecordingPlayerActions final : public IPlayerActionRequests {
 public:
  // The call is recorded before the answer is given, so a refused action also adds to `calls`. An
  // unchanged `calls` therefore means that the server stopped the request before it asked the
  // game.
  bool Perform(int32_t player, const NetworkId& person, const InputAction& action) override {
    calls.push_back({player, person, action});
    return answer;
  }
  struct Call {
    int32_t player;
    NetworkId person;
    InputAction action;
  };
  std::vector<Call> calls;
  bool answer = true;
};

// The recipes the server was asked to run, with a set answer (false: the
// recipe's condition failed).
class RecordingRecipes final : public IRecipes {
 public:
  std::vector<std::string> Collect(const NetworkId&, const NetworkId&, const NetworkId&) override { return {}; }
  // Keeps the recipe's name and ignores the person and items. Whether those were acceptable shows
  // in whether Run was reached at all, so the access checks must happen before this call.
  bool Run(const std::string& recipe, const NetworkId& person, const NetworkId& item1,
           const NetworkId& item2) override {
    runs.push_back(recipe);
    return answer;
  }
  std::vector<std::string> runs;
  bool answer = true;
};

// The shots the game was asked to judge, each answered as set.
class RecordingShots final : public IShotAuthority {
 public:
  // Records each question, including the repeated one for a shot answered kHeld earlier. One shot
  // message can thus leave two entries, and tests clear `asked` before they count.
  ShotAnswer CheckAndFire(const ShotRequest& request, float) override {
    asked.push_back(request);
    return answer;
  }
  std::vector<ShotRequest> asked;
  // Shots are granted unless a test sets another answer. The answer stays in force until it is
  // replaced, so a test that sets kRefused or kHeld must put kFired back before it expects a shot
  // to be made.
  ShotAnswer answer{ShotVerdict::kFired, "", 0.0f};
};

// The returned struct holds plain pointers to the arguments and owns none of them. The fakes must
// outlive the server built from it, which the fixture ensures by declaring them above sim_.
ServerGameServices RequestGame(RequestInventoryWorld& world,
                               vorn::test::RequestSteppedEntity& stepped,
                               RecordingPlayerActions& actions, RecordingRecipes& recipes,
                               RecordingShots& shots) {
  ServerGameServices game;
  game.shots = &shots;
  game.inventory = &world;
  game.inputSteppable = &stepped;
  game.playerActions = &actions;
  game.recipes = &recipes;
  return game;
}

class ServerRequestsTest : public ::testing::Test {
 protected:
  // sim_ takes pointers to fakes that are already built, because they are declared before it. The
  // body runs after every member exists, so it may use `me` and `neighbour`, which refer into
  // scene_. The counter of 100 is the step from which the input tests count: a first batch for
  // step 101 is one step ahead.
  ServerRequestsTest() : sim_("vorn-requests-test", 8, RequestGame(world_, stepped_, actions_, recipes_, shots_)) {
    stepped_.counter = 100;
    Server().SetLocalClientInbox(&inbox_);
    Server().AddPlayer(kRequester, "Requester")->person = me;
    Server().AddPlayer(kNeighbour, "Neighbour")->person = neighbour;
  }
  // inbox_ is declared after sim_ and so is destroyed before it. Unhooking it here, while both
  // still exist, keeps the server from holding a pointer to a dead inbox during its own teardown.
  ~ServerRequestsTest() override { Server().SetLocalClientInbox(nullptr); }

  NetworkServer& Server() { return *sim_.server; }

  struct Item {
    const char* name;
    NetworkId id;
  };
  struct Number {
    const char* name;
    int32_t value;
  };
  // Builds a request by field name. A name the message type does not have fails the test at once,
  // since otherwise the field would stay unset and a refusal could be mistaken for the one under
  // test. Fields not listed keep what CreateNetworkMessage gave them.
  static NetworkMessageRef Make(int32_t type, std::initializer_list<Item> refs,
                                std::initializer_list<Number> numbers = {}) {
    NetworkMessageRef message = CreateNetworkMessage(type);
    for (const Item& ref : refs)
      EXPECT_TRUE(SetMessageRef(*message, type, ref.name, ref.id)) << ref.name;
    for (const Number& number : numbers) {
      // A null result means the type has no integer field of this name. EXPECT_NE reports it but
      // lets the function go on, so the write below needs its own check.
      auto* value = MessageItemAs<int32_t>(*message, type, number.name, NetworkDataType::Integer);
      EXPECT_NE(value, nullptr) << number.name;
      if (value != nullptr) *value = number.value;
    }
    return message;
  }
  // Sends the message as `from`; true when it reached the server's client.
  bool Forwarded(int32_t from, int32_t type, NetworkMessageRef message) {
    // Only messages delivered by this one call count. Earlier deliveries stay in the inbox, so a
    // search from index 0 would report an old message of the same type as a success.
    const size_t before = inbox_.received.size();
    Server().OnMessage(from, *message, type);
    // Looks through all the new entries and not just the last one, so the answer holds even if the
    // call delivers more than one message. Deliveries of another type do not make the result true.
    for (size_t i = before; i < inbox_.received.size(); ++i) {
      if (inbox_.received[i].first == type) return true;
    }
    return false;
  }
  // The counter is per player and per reason and grows through the whole test. Where a test has
  // already caused drops of the same reason, it must compare the count before and after instead of
  // the total.
  uint64_t Dropped(int32_t player, const char* reason) const {
    return sim_.server->Drops().For(DropSource::FromPlayer(static_cast<uint32_t>(player)), reason);
  }
  // The clock counts microseconds, so 40 ms becomes 40000. This moves time and nothing else: a
  // held shot that falls due or a queued input batch waits until the test calls the replay hook or
  // ReplayInput.
  void Advance(uint64_t ms) { sim_.clock.Advance(ms * 1000); }

  // The order of these members matters. The fakes come before sim_, which keeps pointers to them,
  // and scene_ comes after world_, which it is built from. Destruction runs in reverse, so the
  // server goes before the fakes it points to.
  vorn::test::RecordingFrameFunctions log_;
  const ReportLinesWhileSilenced reportLines_;
  RequestInventoryWorld world_;
  vorn::test::RequestSteppedEntity stepped_;
  RecordingPlayerActions actions_;
  RecordingRecipes recipes_;
  RecordingShots shots_;
  vorn::test::SimulatedServer sim_;
  RequestRecordingInbox inbox_;
  const vorn::test::RequestScene scene_{world_};
  // Short names for the ids in scene_; they are references, so they stay valid exactly as long as
  // scene_ does. The log tests show some of the values: `me` is 1000:1, `neighbour` 1000:10 and
  // `farItem` 1000:31.
  const NetworkId &me = scene_.me, &myItem = scene_.myItem, &neighbour = scene_.neighbour,
                  &neighbourItem = scene_.neighbourItem, &box = scene_.box,
                  &boxItem = scene_.boxItem, &farItem = scene_.farItem;
};

// The target is the sender's own person in all three requests, so the item alone decides. An item
// out of reach and an item on another player count under the same reason, which is why the total
// is 2; the refusal's log line is what tells them apart.
TEST_F(ServerRequestsTest, AnItemRequestInReachReachesTheServersClientOthersAreCounted) {
  EXPECT_TRUE(Forwarded(kRequester, 159, Make(159, {{"target", me}, {"item", boxItem}})));
  EXPECT_FALSE(Forwarded(kRequester, 159, Make(159, {{"target", me}, {"item", farItem}})));
  EXPECT_FALSE(Forwarded(kRequester, 159, Make(159, {{"target", me}, {"item", neighbourItem}})));
  EXPECT_EQ(Dropped(kRequester, request_drop::kRefused), 2u);
}

TEST_F(ServerRequestsTest, RequestsThatWereForwardedUncheckedNowPassTheAccessCheck) {
  // A pair of messages of one type, differing in as little as possible: `near` must be forwarded
  // and `far` must not. Having both guards against a check that refuses everything as well as one
  // that is missing.
  struct Case {
    int32_t type;
    std::vector<Item> near;
    std::vector<Item> far;
  };
  // The first four rows spoil the item or entity, and the last two the person. In the row for 169
  // the parent is the same reachable box in both messages, so a server that checked just the
  // parent would let the far item through.
  const Case cases[] = {
      {166, {{"person", me}, {"item", myItem}}, {{"person", me}, {"item", farItem}}},
      {167, {{"person", me}, {"item", myItem}}, {{"person", me}, {"item", neighbourItem}}},
      {168, {{"entity", box}}, {{"entity", farItem}}},
      {169, {{"parent", box}, {"item", myItem}}, {{"parent", box}, {"item", farItem}}},
      {174, {{"person", me}, {"item", myItem}}, {{"person", neighbour}, {"item", neighbourItem}}},
      {172, {{"person", me}}, {{"person", neighbour}}},
  };
  for (const Case& c : cases) {
    NetworkMessageRef near = CreateNetworkMessage(c.type);
    for (const Item& item : c.near) SetMessageRef(*near, c.type, item.name, item.id);
    NetworkMessageRef far = CreateNetworkMessage(c.type);
    for (const Item& item : c.far) SetMessageRef(*far, c.type, item.name, item.id);
    EXPECT_TRUE(Forwarded(kRequester, c.type, near)) << c.type;
    EXPECT_FALSE(Forwarded(kRequester, c.type, far)) << c.type;
  }
}

// A reload names the person who reloads: magazine and weapon in reach are
// not enough when the person is someone else's.
TEST_F(ServerRequestsTest, AClientReloadsOnlyAsItsOwnPerson) {
  // Weapon and magazine are the same in all three calls, and the first call shows that they pass.
  // The two refusals can therefore come only from the person: somebody else's, or an empty id,
  // which must not count as a missing and so harmless field.
  const auto reload = [&](const NetworkId& person) {
    return Forwarded(kRequester, 160,
                     Make(160, {{"person", person}, {"weapon", myItem}, {"magazine", boxItem}}));
  };
  EXPECT_TRUE(reload(me));
  EXPECT_FALSE(reload(neighbour));
  EXPECT_FALSE(reload(NetworkId{}));
}

// Hands belong to their person: a neighbour who lets others into the
// inventory (restrained, say) still has hands only its own client fills,
// empties or locks, while its inventory stays open to the requester.
TEST_F(ServerRequestsTest, AClientWorksOnlyTheHandsOfItsOwnPerson) {
  // Opens the neighbour's inventory to others. Without this the refusals below could come from the
  // ordinary inventory check and would say nothing about hands; the last two expectations confirm
  // that the inventory really is open.
  world_.brains[neighbour.id] = {true, false};
  for (const int32_t type : {165, 166, 167, 170}) {
    SCOPED_TRACE(type);
    EXPECT_TRUE(Forwarded(kRequester, type, Make(type, {{"person", me}, {"item", myItem}})));
    // The neighbour's hands are refused twice, once with the neighbour's item and once with the
    // requester's own. The second shows that owning the item does not give access to someone
    // else's hands.
    EXPECT_FALSE(
        Forwarded(kRequester, type, Make(type, {{"person", neighbour}, {"item", neighbourItem}})));
    EXPECT_FALSE(Forwarded(kRequester, type, Make(type, {{"person", neighbour}, {"item", myItem}})));
  }
  // The `type` number is what tells a move into the hands (4) from a move into cargo (3) in the
  // same message. The check must read it, because for the same neighbour and item the first is
  // refused and the second allowed.
  const auto intoHands = [&](const NetworkId& person) {
    return Make(169, {{"parent", person}, {"item", myItem}}, {{"type", 4}});
  };
  EXPECT_TRUE(Forwarded(kRequester, 169, intoHands(me)));
  EXPECT_FALSE(Forwarded(kRequester, 169, intoHands(neighbour))) << "a move into the hands";
  EXPECT_TRUE(
      Forwarded(kRequester, 169, Make(169, {{"parent", neighbour}, {"item", myItem}}, {{"type", 3}})))
      << "into the neighbour's cargo: the inventory is open";
  EXPECT_TRUE(
      Forwarded(kRequester, 159, Make(159, {{"target", me}, {"item", neighbourItem}})))
      << "the neighbour's inventory is open";
}

// A move to the ground names its place: the place, like the item, must be
// within the sender's reach, so that a client cannot set an item down
// across the map.
TEST_F(ServerRequestsTest, AnItemIsSetOnTheGroundOnlyNearTheSendersPerson) {
  struct Case {
    Vector3 at;
    bool forwarded;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The rows at 9.9 and 10.1 put the limit between those distances, measured on the ground plane:
  // with its height of 40 the 9.9 row would be far outside a limit in three dimensions. The last
  // two rows need a check of their own. Comparisons with NaN are false, so a plain "too far" test
  // would let it pass, and an infinite height would slip by because height does not count towards
  // reach.
  const Case cases[] = {
      {{1.0f, 0.0f, 1.0f}, true},
      {{9.9f, 40.0f, 0.0f}, true},  // height is the ground's, not the reach's
      {{10.1f, 0.0f, 0.0f}, false},
      {{3000.0f, 0.0f, -2500.0f}, false},
      {{nan, 0.0f, 0.0f}, false},
      {{0.0f, std::numeric_limits<float>::infinity(), 0.0f}, false},
  };
  for (const Case& c : cases) {
    // No parent is set, which is what makes this a move to the ground. The item is the sender's
    // own and passes, so the position alone decides the outcome.
    NetworkMessageRef message = Make(169, {{"item", myItem}});
    auto* const at = MessageItemAs<Vector3>(*message, 169, "pos", NetworkDataType::Vector);
    ASSERT_NE(at, nullptr);
    *at = c.at;
    EXPECT_EQ(Forwarded(kRequester, 169, message), c.forwarded)
        << c.at.x << " " << c.at.y << " " << c.at.z;
  }
}

// Every explosion is made on the server: a client's report of one is
// refused whatever it cites. The server's own client's explosion of a
// person cites a shot the server made, and that shot only once.
TEST_F(ServerRequestsTest,
       AClientsExplosionIsRefusedAndAShotStampIsRecordedOnlyForAShotMadeAndUsedOnce) {
  const NetworkId weapon{1000, 77};
  // The shooter goes into the "vehicle" field even when it is a person on foot. The direction has
  // to be a unit vector, because a zero one is dropped as kShotDirection before the game is asked
  // and no stamp would be recorded.
  const auto shotMessage = [&](NetworkId shooter, int32_t stamp) {
    NetworkMessageRef message =
        Make(32, {{"vehicle", shooter}, {"weapon", weapon}}, {{"muzzle", 0}, {"mode", 0}, {"shotTimestamp", stamp}});
    if (auto* const dir = MessageItemAs<Vector3>(*message, 32, "dir", NetworkDataType::Vector)) *dir = {0, 0, 1};
    return message;
  };
  // The server judges a shot itself: the request goes to no one.
  const auto fire = [&](int32_t from, int32_t stamp) {
    // The result says only that the message was not relayed. It is true for a refused or held shot
    // as well, so what became of the shot must be read from the stamp count.
    Advance(40);  // within the request rate
    return !Forwarded(from, 32, shotMessage(me, stamp));
  };
  const auto explode = [&](int32_t from, NetworkId owner, int32_t stamp) {
    return Forwarded(from, 197, Make(197, {{"owner", owner}}, {{"shotTimestamp", stamp}}));
  };

  // A remote explosion: refused, counted and told, whatever it cites.
  ASSERT_TRUE(fire(kRequester, 5));
  // The shot did leave a stamp for the remote player. That makes the first row below meaningful:
  // the explosion is refused although the stamp it cites is real.
  EXPECT_EQ(Server().Requests()->Stamps().CountOf(kRequester), 1u);
  struct Remote {
    const char* what;
    NetworkId owner;
    int32_t stamp;
  };
  // Were stamps consulted for a remote player, the first row would pass and the second fail as a
  // repeat. The same refusal for real, repeated, unknown and zero stamps, and for another owner,
  // shows that none of this matters.
  const Remote remotes[] = {
      {"a stamp of a shot made", me, 5},    {"the same again", me, 5},
      {"a stamp never announced", me, 500}, {"stamp 0", me, 0},
      {"another owner", neighbour, 5},
  };
  for (const Remote& r : remotes) {
    SCOPED_TRACE(r.what);
    // Taken anew for each row because the counter keeps growing. A difference of exactly 1 also
    // rules out one report being counted twice.
    const uint64_t before = Dropped(kRequester, request_drop::kClientExplosionReport);
    EXPECT_FALSE(explode(kRequester, r.owner, r.stamp));
    EXPECT_EQ(Dropped(kRequester, request_drop::kClientExplosionReport) - before, 1u);
  }

  // The stamp of a shot the game refused, or holds for its muzzle, is not
  // recorded; the held shot's is once it is made.
  shots_.answer = {ShotVerdict::kRefused, shot_drop::kNotReady, 0.0f};
  ASSERT_TRUE(fire(kLocalPlayerId, 11));
  shots_.answer = {ShotVerdict::kHeld, "", 0.02f};
  ASSERT_TRUE(fire(kLocalPlayerId, 12));
  // Stamp 11 was refused and stamp 12 is waiting, so neither may be in the list yet. Recording a
  // stamp on arrival would let an explosion cite a shot that was never made.
  EXPECT_EQ(Server().Requests()->Stamps().CountOf(kLocalPlayerId), 0u);
  EXPECT_FALSE(explode(kLocalPlayerId, me, 11)) << "a refused shot";
  EXPECT_FALSE(explode(kLocalPlayerId, me, 12)) << "a shot still held";
  shots_.answer = {ShotVerdict::kFired, "", 0.0f};
  // Stamp 12 was held for 0.02 s, that is 20 ms, so 30 ms takes it past its time. The answer was
  // set to kFired first, because the replay hook below asks the game again and records the stamp
  // only if the shot is then made.
  Advance(30);
  Server().Hooks().inputReplay();
  EXPECT_EQ(Server().Requests()->Stamps().CountOf(kLocalPlayerId), 1u);
  EXPECT_TRUE(explode(kLocalPlayerId, me, 12)) << "the held shot, made";
  // The explosion before this one used up the stamp, so the same stamp now finds nothing and the
  // list is empty. One shot thus pays for one explosion of a person.
  EXPECT_FALSE(explode(kLocalPlayerId, me, 12)) << "the same stamp again";
  EXPECT_EQ(Server().Requests()->Stamps().CountOf(kLocalPlayerId), 0u);

  // The list keeps its newest: a full one loses its oldest 64.
  for (int32_t stamp = 1; stamp <= 129; ++stamp) ASSERT_TRUE(fire(kLocalPlayerId, stamp));
  // 129 stamps were added to an empty list. Up to 128 they all fit; the 129th finds it full,
  // stamps 1 to 64 are removed, and 65 to 128 plus the new one remain: 64 + 1 = 65.
  EXPECT_EQ(Server().Requests()->Stamps().CountOf(kLocalPlayerId), 65u);
  // 64 and 65 lie on either side of the cut, so an error of one in the removal shows here.
  EXPECT_FALSE(explode(kLocalPlayerId, me, 64)) << "removed with the oldest 64";
  EXPECT_TRUE(explode(kLocalPlayerId, me, 65));
  EXPECT_FALSE(explode(kLocalPlayerId, me, 500)) << "never announced";
  EXPECT_TRUE(explode(kLocalPlayerId, boxItem, 500)) << "an explosion of no person cites no shot";

  // A shot through somebody else's person is not announced.
  EXPECT_FALSE(Forwarded(kNeighbour, 32, shotMessage(me, 900)));
  // Neither relaying nor a missing relay would prove the refusal, since accepted shots are not
  // relayed either. The empty stamp list does.
  EXPECT_EQ(Server().Requests()->Stamps().CountOf(kNeighbour), 0u);
}

TEST_F(ServerRequestsTest, AShotIsBoundedBeforeItIsJudgedAndACharacterSteppedFromInputFiresOnlyFromIt) {
  const NetworkId weapon{1000, 77};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Both vehicles are near the requester, but only the second is driven by the requester's person,
  // as set in world_.drives below. The cases use the pair to tell the rule for a driver from the
  // rule for anyone else.
  const NetworkId tank = world_.Add(40, vorn::test::RequestInventoryWorld::Kind::Vehicle, {3, 0, 0});
  const NetworkId driven = world_.Add(41, vorn::test::RequestInventoryWorld::Kind::Vehicle, {4, 0, 0});
  world_.drives[me.id] = driven;
  // Sets every field the bounds look at, so that each case can spoil a single one. The gunner
  // defaults to an empty id, which is what a shot by a person on foot carries.
  const auto shot = [&](NetworkId shooter, Vector3 pos, Vector3 dir, size_t nameLength, NetworkId gunner = {}) {
    NetworkMessageRef message =
        Make(32, {{"vehicle", shooter}, {"gunner", gunner}, {"weapon", weapon}}, {{"muzzle", 0}, {"mode", 0}});
    *MessageItemAs<Vector3>(*message, 32, "pos", NetworkDataType::Vector) = pos;
    *MessageItemAs<Vector3>(*message, 32, "dir", NetworkDataType::Vector) = dir;
    *MessageItemAs<RString>(*message, 32, "ammoType", NetworkDataType::String) =
        RString(std::string(nameLength, 'a').c_str());
    return message;
  };
  struct Case {
    const char* what;
    NetworkId shooter;
    NetworkId gunner;
    Vector3 pos;
    Vector3 dir;
    size_t nameLength;
    const char* reason;  // null: judged by the game
  };
  // Each refused row departs from a valid shot in one respect, so its reason names the check that
  // caught it. The direction {0, 0, 2} has length 2 and is refused like the zero vector. In the
  // vehicle rows a gunner other than the sender gives kRefused for the tank but
  // kShotForAnotherGunner for the driven vehicle: driving gives access to the vehicle, not the
  // right to fire its weapon for somebody else or for nobody.
  const Case cases[] = {
      {"a bounded shot of the own person", me, {}, {0, 1, 0}, {0, 0, 1}, 8, nullptr},
      {"a position that is no number", me, {}, {nan, 1, 0}, {0, 0, 1}, 8, request_drop::kUnreadable},
      {"a direction that is no number", me, {}, {0, 1, 0}, {0, nan, 1}, 8, request_drop::kUnreadable},
      {"a zero direction", me, {}, {0, 1, 0}, {0, 0, 0}, 8, request_drop::kShotDirection},
      {"a direction twice too long", me, {}, {0, 1, 0}, {0, 0, 2}, 8, request_drop::kShotDirection},
      {"an ammunition name of 65", me, {}, {0, 1, 0}, {0, 0, 1}, 65, request_drop::kNameTooLong},
      {"another player's person", neighbour, {}, {0, 1, 0}, {0, 0, 1}, 8, request_drop::kRefused},
      {"another player's person, naming the own as gunner", neighbour, me, {0, 1, 0}, {0, 0, 1}, 8,
       request_drop::kRefused},
      // The game judges whether the named gunner holds the weapon's seat.
      {"a vehicle's weapon, the own person its gunner", tank, me, {0, 1, 0}, {0, 0, 1}, 8, nullptr},
      {"a vehicle's weapon in another person's name", tank, neighbour, {0, 1, 0}, {0, 0, 1}, 8,
       request_drop::kRefused},
      {"the driven vehicle's weapon in another person's name", driven, neighbour, {0, 1, 0}, {0, 0, 1}, 8,
       request_drop::kShotForAnotherGunner},
      {"the driven vehicle's weapon with no gunner named", driven, {}, {0, 1, 0}, {0, 0, 1}, 8,
       request_drop::kShotForAnotherGunner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Keeps the cases apart in time so that a rate limit does not drop one of them under a reason
    // the row does not expect.
    Advance(100);
    shots_.asked.clear();
    // A null reason marks a shot the game should judge; there is no counter to read for it, and
    // its proof is the entry in shots_.asked.
    const uint64_t before = c.reason != nullptr ? Dropped(kRequester, c.reason) : 0;
    EXPECT_FALSE(Forwarded(kRequester, 32, shot(c.shooter, c.pos, c.dir, c.nameLength, c.gunner)))
        << "relayed to no one";
    // This tells an accepted shot from a refused one, as neither is relayed. It also fixes the
    // order: a shot that breaks a bound must be dropped before the game is asked, not after.
    EXPECT_EQ(shots_.asked.size(), c.reason == nullptr ? 1u : 0u);
    if (c.reason != nullptr) {
      EXPECT_EQ(Dropped(kRequester, c.reason) - before, 1u);
    }
  }
  // The game's refusal is counted under its reason.
  shots_.answer = ShotAnswer{ShotVerdict::kRefused, shot_drop::kWrongAmmo, 0.0f};
  Advance(100);
  // Sent without Forwarded because the result would be false either way. The bounds all pass here,
  // so the drop counted next carries the reason the game gave.
  Server().OnMessage(kRequester, *shot(me, {0, 1, 0}, {0, 0, 1}, 8), 32);
  EXPECT_EQ(Dropped(kRequester, shot_drop::kWrongAmmo), 1u);

  // Held: asked again once the wait is over; a second one meanwhile is refused.
  shots_.answer = ShotAnswer{ShotVerdict::kHeld, "", 0.02f};
  // The checks below use fixed places in this list, so it must start empty: entry 0 is the first
  // shot, entry 1 the second one sent 5 ms later, and entry 2 the first shot asked again.
  shots_.asked.clear();
  Advance(100);
  Server().OnMessage(kRequester, *shot(me, {0, 1, 0}, {0, 0, 1}, 8), 32);
  Advance(5);
  Server().OnMessage(kRequester, *shot(me, {0, 1, 0}, {0, 0, 1}, 8), 32);
  // The second shot did reach the game, which answered kHeld as well, but one player can have just
  // one shot waiting. It is dropped and the first keeps its place.
  EXPECT_EQ(Dropped(kRequester, request_drop::kShotAlreadyHeld), 1u);
  shots_.answer = ShotAnswer{ShotVerdict::kFired, "", 0.0f};
  Server().Hooks().inputReplay();
  // Only 5 ms of the 20 ms wait have passed, so the replay must leave the held shot alone. The two
  // entries are the two messages, not a repeat.
  EXPECT_EQ(shots_.asked.size(), 2u) << "not yet due";
  // Now 5 + 20 = 25 ms have passed since the first shot, which is beyond its wait of 20 ms.
  Advance(20);
  Server().Hooks().inputReplay();
  EXPECT_EQ(shots_.asked.size(), 3u) << "asked again once due";
  // Its hits are judged where the sender saw the world: a round trip and
  // the interpolation delay back, and for a held shot from its arrival.
  EXPECT_GE(shots_.asked[0].viewLagMs, ServerRequests::kViewInterpolationDelayMs);
  // The held shot was asked about again 5 + 20 = 25 ms after it arrived, and its view lag has
  // grown by just that. The lag is counted back from the moment of judging, so without the growth
  // the hits would be judged against a world 25 ms newer than the one the sender aimed at.
  EXPECT_EQ(shots_.asked[2].viewLagMs - shots_.asked[0].viewLagMs, 25);
  // A further replay must not ask again. A shot left in the held slot after firing would be fired
  // once more in each frame and would block the player's next held shot.
  Server().Hooks().inputReplay();
  EXPECT_EQ(shots_.asked.size(), 3u) << "fired: no longer held";

  // Once the requester's input is replayed, its person fires from it alone.
  Server().OnMessage(kRequester, *CreateNetworkMessage(10), 10);
  // Three entries are left from the held shot, so the list must be emptied before its emptiness
  // can mean anything. The input message sent just above carried no records and was not replayed
  // yet; receiving it is enough to switch the player over.
  shots_.asked.clear();
  Advance(100);
  Server().OnMessage(kRequester, *shot(me, {0, 1, 0}, {0, 0, 1}, 8), 32);
  EXPECT_TRUE(shots_.asked.empty());
  EXPECT_EQ(Dropped(kRequester, request_drop::kShotOfReplayedCharacter), 1u);
}

// These two types are corrected, not refused. The message names the neighbour, is forwarded all
// the same, and arrives with the sender's own person in that field, so the server's client can act
// on it without knowing who sent it.
TEST_F(ServerRequestsTest, DirectActionsAndMeleeHitsTakeTheSendersPerson) {
  for (const auto& [type, item] : {std::pair<int32_t, const char*>{34, "person"}, {192, "source"}}) {
    // Only the wrong person is ever sent. If the server passed the field on unchanged, the
    // comparison with `me` below would fail.
    NetworkMessageRef message = Make(type, {{item, neighbour}});
    ASSERT_TRUE(Forwarded(kRequester, type, message)) << type;
    EXPECT_EQ(MessageRef(*inbox_.received.back().second, type, item), me) << type;
  }
}

// Even a report whose source is the sender's own person is refused, unlike the explosion hits and
// impulses of types 194 and 198, which pass for the own person. The same message from
// kLocalPlayerId goes through, so the rule depends on the sender and not on the content.
TEST_F(ServerRequestsTest, AClientsReportOfItsBulletsHitIsRefusedAndCounted) {
  EXPECT_FALSE(Forwarded(kRequester, 193, Make(193, {{"source", me}})));
  EXPECT_FALSE(Forwarded(kRequester, 193, Make(193, {{"source", neighbour}})));
  EXPECT_EQ(Dropped(kRequester, request_drop::kClientHitReport), 2u);
  EXPECT_TRUE(Forwarded(kLocalPlayerId, 193, Make(193, {{"source", me}}))) << "the server's own client";
}

// In the logged text the sender's own person comes first and the one it named second: 1000:1 is
// `me`, 1000:10 the neighbour. Both play request types, 205 and 206, have the check and write
// their own message name.
TEST_F(ServerRequestsTest, APlayerActionForAnotherPersonLogsTheMismatch) {
  EXPECT_FALSE(Forwarded(kRequester, 205, Make(205, {{"person", neighbour}})));
  EXPECT_TRUE(
      log_.Contains(vorn::test::Slot::LstF,
                    "AskForPlayerAction ignored for player 3, person different 1000:1!=1000:10"));
  EXPECT_FALSE(Forwarded(kRequester, 206, Make(206, {{"person", neighbour}})));
  EXPECT_TRUE(log_.Contains(vorn::test::Slot::LstF,
                            "AskForPlayerActionSpecificContext ignored for player 3"));
  // The sender's own person: played on the server's character, never
  // relayed (the scene has no object for it).
  NetworkMessageRef own = Make(205, {{"person", me}});
  *MessageItemAs<RString>(*own, 205, "action", NetworkDataType::String) = RString("Salute");
  // Not being relayed is the expected course even for a valid request, so the drop reason is what
  // shows how far it came: past the person check, and stopped only where a character was needed.
  EXPECT_FALSE(Forwarded(kRequester, 205, own));
  EXPECT_EQ(Dropped(kRequester, request_drop::kPlayNoCharacter), 1u);
}

TEST_F(ServerRequestsTest, PlayRequestsOfRefusedKindsNamesOrRatesAreCountedWithOneLineEach) {
  // The person is the sender's own in each call, so the function number, the name and the rate are
  // what remains to refuse on.
  const auto ask = [&](const char* name, int32_t function) {
    NetworkMessageRef message = Make(206, {{"person", me}}, {{"contextFunction", function}});
    *MessageItemAs<RString>(*message, 206, "action", NetworkDataType::String) = RString(name);
    return Forwarded(kRequester, 206, message);
  };
  // Functions 12 and 13 are refused for their kind, whatever the name. The empty name is sent with
  // function 0, which gets past that check and fails on the name instead.
  EXPECT_FALSE(ask("Salute", 12));
  EXPECT_FALSE(ask("Salute", 13));
  EXPECT_EQ(Dropped(kRequester, request_drop::kPlayFunction), 2u);
  EXPECT_FALSE(ask("", 0));
  EXPECT_EQ(Dropped(kRequester, request_drop::kPlayUnknownAction), 1u);
  for (int i = 0; i < 12; ++i) ask("Salute", 10);
  // The clock does not move during the twelve requests, so the allowance cannot refill between
  // them. The check asks for at least one drop and leaves the exact size of the allowance open.
  EXPECT_GE(Dropped(kRequester, request_drop::kPlayRate), 1u);
  // Two requests of a refused kind were counted above, but one line is expected for them. A client
  // that repeats a bad request must not be able to fill the log, while the counter still shows the
  // full number.
  int lines = 0;
  for (const std::string& text : log_.Texts(vorn::test::Slot::LstF)) {
    // The comparison gives 0 or 1, so the sum is the number of lines containing the text.
    lines += text.find("Play request of player 3 refused: play request of refused kind") != std::string::npos;
  }
  EXPECT_EQ(lines, 1);
}

// A player action whose text names an entity's action is the server's to
// judge: performed for the sender's own person, never relayed.
class EntityActionRequestTest : public ServerRequestsTest {
 protected:
  // Entity actions and scripted play requests share message 205 and its "action" field; the text
  // alone decides which way the server goes. A text like "@59:1000:..." is read as an entity
  // action, a bare name such as "ActionOpenDoors" as a play request.
  bool Ask(const std::string& text, const NetworkId& person) {
    NetworkMessageRef message = Make(205, {{"person", person}});
    *MessageItemAs<RString>(*message, 205, "action", NetworkDataType::String) = RString(text.c_str());
    return Forwarded(kRequester, 205, message);
  }
  // Uses the same writer as the sending side instead of a literal string, so the first test also
  // covers the round trip: type, target and the four parameter bytes must come out of the server's
  // reader as they went in.
  std::string Open() const {
    InputAction open;
    open.type = 59;
    open.target = box;
    open.params = {1, 0, 0, 0};
    return WriteActionRequestText(open);
  }
};

TEST_F(EntityActionRequestTest, IsPerformedForTheSendersOwnPersonAndRefusalsAreCounted) {
  EXPECT_FALSE(Ask(Open(), me));
  ASSERT_EQ(actions_.calls.size(), 1u);
  EXPECT_EQ(actions_.calls[0].player, kRequester);
  EXPECT_EQ(actions_.calls[0].person, me);
  EXPECT_EQ(actions_.calls[0].action.type, 59);
  EXPECT_EQ(actions_.calls[0].action.target, box);
  EXPECT_EQ(actions_.calls[0].action.params, (std::vector<uint8_t>{1, 0, 0, 0}));

  // From here the game declines. The request passes the server's own checks and is still handed
  // over, which makes the second entry in `calls`; the refusal is then counted as kActionRefused
  // and not as kRefused.
  actions_.answer = false;
  EXPECT_FALSE(Ask(Open(), me));
  EXPECT_EQ(Dropped(kRequester, request_drop::kActionRefused), 1u);

  struct Case {
    const char* what;
    std::string text;
    NetworkId person;
    const char* reason;
  };
  // None of these may reach the game. The second row has a letter where the object's number
  // belongs. The third has the parameters "123", three digits, which cannot be split into bytes of
  // two digits each.
  const Case refused[] = {
      {"another player's person", Open(), neighbour, request_drop::kRefused},
      {"a request that does not read", "@59:1000:x:", me, request_drop::kUnreadable},
      {"odd parameter digits", "@59:1000:5:123", me, request_drop::kUnreadable},
  };
  for (const Case& c : refused) {
    // Compared before and after because two calls are already recorded. A row that changed the
    // count would mean the action was performed before the person or the text had been checked.
    const size_t calls = actions_.calls.size();
    const uint64_t before = Dropped(kRequester, c.reason);
    EXPECT_FALSE(Ask(c.text, c.person)) << c.what;
    EXPECT_EQ(actions_.calls.size(), calls) << c.what;
    EXPECT_EQ(Dropped(kRequester, c.reason), before + 1) << c.what;
  }
  // A scripted action's name is a play request the server's character
  // plays (the scene has none), never relayed.
  EXPECT_FALSE(Ask("ActionOpenDoors", me));
  // Still the two calls from the start of the test: a scripted name must not be handed to
  // playerActions. The drop below shows that it went down the play path.
  EXPECT_EQ(actions_.calls.size(), 2u);
  EXPECT_EQ(Dropped(kRequester, request_drop::kPlayNoCharacter), 1u);
}

// Each refused request writes a line naming the player, the request, its
// object and why; a player's lines are limited, the ones not written are
// counted into the next.
TEST_F(EntityActionRequestTest,
       ARefusedRequestWritesALineWithThePlayerTheRequestTheObjectAndTheReason) {
  // Clears the log first, so that the line returned was written by `send`. An empty string means
  // that no line was written, which the limit check further down uses to tell written refusals
  // from silent ones.
  const auto lineOf = [&](const std::function<void()>& send) {
    log_.Clear();
    send();
    const std::vector<std::string> lines = log_.Texts(vorn::test::Slot::LstF);
    return lines.empty() ? std::string() : lines.back();
  };
  struct Case {
    const char* what;
    std::function<void()> send;
    const char* line;
  };
  // The first two rows count under the same reason, kRefused, so the line is the only place where
  // "out of reach" and "not the owner" can be told apart. In the hands row the object named is the
  // item, 1000:2, and not the person whose hands were meant.
  const Case cases[] = {
      {"an item out of reach",
       [&] {
         Forwarded(kRequester, 159, Make(159, {{"target", me}, {"item", farItem}}));
       },
       "Refused request of player 3 \"Requester\": AskForTakeItemAsOwned on 1000:31, out of reach"},
      {"another player's item",
       [&] {
         Forwarded(kRequester, 159, Make(159, {{"target", me}, {"item", neighbourItem}}));
       },
       "Refused request of player 3 \"Requester\": AskForTakeItemAsOwned on 1000:11, not the "
       "owner"},
      {"another player's hands",
       [&] {
         Forwarded(kRequester, 165, Make(165, {{"person", neighbour}, {"item", myItem}}));
       },
       "Refused request of player 3 \"Requester\": AskForTakeItemToHands on 1000:2, not the owner"},
      {"an action not offered",
       [&] {
         // Declines for this one request and then restores the answer, so the row leaves nothing
         // behind for the ones after it.
         actions_.answer = false;
         Ask(Open(), me);
         actions_.answer = true;
       },
       "Refused request of player 3 \"Requester\": AskForPlayerAction on 1000:20, not offered now"},
      {"an explosion",
       [&] {
         Forwarded(kRequester, 197, Make(197, {{"owner", me}}, {{"shotTimestamp", 5}}));
       },
       "Refused request of player 3 \"Requester\": ExplosionDamage on 1000:1, explosions are made "
       "on the server"},
  };
  for (const Case& c : cases) {
    Advance(1000);  // a line a second
    EXPECT_EQ(lineOf(c.send), c.line) << c.what;
  }
  // Ten lines at once, then none until the limit refills; the next line
  // tells how many went unwritten.
  Advance(20000);
  const uint64_t refused = Dropped(kRequester, request_drop::kRefused);
  // The clock stands still during the loop, so just the stored allowance can be spent: of 15
  // refusals 10 write a line and 5 do not.
  int written = 0;
  for (int i = 0; i < 15; ++i) {
    written += !lineOf([&] {
                  Forwarded(kRequester, 159, Make(159, {{"target", me}, {"item", farItem}}));
                }).empty();
  }
  EXPECT_EQ(written, 10);
  // Limiting applies to the log alone. The counter must rise by 15, or the drop statistics would
  // understate the refusals exactly when a client sends many.
  EXPECT_EQ(Dropped(kRequester, request_drop::kRefused) - refused, 15u)
      << "every refusal is counted";
  // One second earns one line. That line has to account for the 15 - 10 = 5 refusals that went
  // unwritten.
  Advance(1000);
  EXPECT_NE(lineOf([&] {
              Forwarded(kRequester, 159, Make(159, {{"target", me}, {"item", farItem}}));
            }).find("(5 more refused since the last line)"),
            std::string::npos);
}

// The eleventh request in the same instant finds the allowance empty. At ten per second 100 ms
// give back exactly one, which the next request uses.
TEST_F(EntityActionRequestTest, TenPerSecondArePerformedTheRestDropped) {
  for (int i = 0; i < 10; ++i) Ask(Open(), me);
  EXPECT_EQ(actions_.calls.size(), 10u);
  Ask(Open(), me);
  EXPECT_EQ(actions_.calls.size(), 10u);
  EXPECT_EQ(Dropped(kRequester, request_drop::kActionRate), 1u);
  Advance(100);
  Ask(Open(), me);
  EXPECT_EQ(actions_.calls.size(), 11u);
  // Play requests are not held to it.
  Ask("ActionOpenDoors", me);
  // The entity action allowance is empty at this point, so a play request that drew on it would
  // raise this count to 2. It stays at 1.
  EXPECT_EQ(Dropped(kRequester, request_drop::kActionRate), 1u);
  EXPECT_EQ(Dropped(kRequester, request_drop::kPlayRate), 0u);
}

// Naming the neighbour as `unit` must fail although looking changes nothing: the contents of an
// inventory are themselves what is being kept from the sender. The count of 0 beforehand ties the
// drop to this message.
TEST_F(ServerRequestsTest, TheInventoryMenuShowsOnlyTheSendersOwnInventory) {
  EXPECT_EQ(Dropped(kRequester, request_drop::kRefused), 0u);
  Server().OnMessage(kRequester, *Make(179, {{"unit", neighbour}, {"item1", neighbour}}), 179);
  EXPECT_EQ(Dropped(kRequester, request_drop::kRefused), 1u);
}

// Damage reports and weapon changes from a remote player act only through
// its own person (or what it may reach); the administrator's diagnostics
// go to the server's client, and only the server's client chooses who
// gets a diagnostics answer or a chamber change relayed.
TEST_F(ServerRequestsTest, DamageAndWeaponRequestsActOnlyThroughTheSender) {
  // Puts the neighbour in the same client state that the server state test uses for a player past
  // CREATED, so that a message relayed to it can appear in its queue.
  Server().FindPlayerInfo(kNeighbour)->clientState = 10;
  // Counts without taking anything out of the queue. Messages from earlier rows stay there, so the
  // loop compares the count before and after each row.
  const auto queuedForNeighbour = [&](int32_t type) {
    const NetworkPlayerInfo* const record = Server().FindPlayerInfo(kNeighbour);
    int count = 0;
    for (int i = 0; i < record->guaranteedQueue.Size(); ++i)
      count += record->guaranteedQueue[i].type == type ? 1 : 0;
    return count;
  };
  struct Case {
    const char* name;
    int32_t from;
    int32_t type;
    std::vector<Item> refs;
    std::vector<Number> numbers;
    bool forwarded;
    bool neighbourTold;
  };
  // The two results are independent: `forwarded` means it reached the server's own client,
  // `neighbourTold` that it was queued for player 4. No row has both. A chamber state (202) of the
  // sender's own weapon goes to the server's client and no further, while the same message from
  // the server's client goes out to the neighbour. Likewise the diagnostics answer (196) is routed
  // to the player it names only when the server's client sends it.
  const Case cases[] = {
      {"explosion hit from own person", kRequester, 194, {{"source", me}}, {}, true, false},
      {"explosion hit from another person", kRequester, 194, {{"source", neighbour}}, {}, false,
       false},
      {"impulse caused by own person", kRequester, 198, {{"responsible", me}}, {}, true, false},
      {"impulse caused by another person", kRequester, 198, {{"responsible", neighbour}}, {},
       false, false},
      {"diagnostics asked by a player", kRequester, 195, {}, {}, false, false},
      {"diagnostics answer routed by a player", kRequester, 196, {}, {{"playerDpnid", kNeighbour}},
       false, false},
      {"diagnostics answer routed by the server's client", kLocalPlayerId, 196, {},
       {{"playerDpnid", kNeighbour}}, false, true},
      {"own magazine's list", kRequester, 200, {{"magazine", myItem}}, {}, false, false},
      {"magazine of another player", kRequester, 200, {{"magazine", neighbourItem}}, {}, false,
       false},
      {"chamber of a far weapon", kRequester, 201, {{"weapon", farItem}}, {}, false, false},
      {"chamber state of own weapon", kRequester, 202, {{"weapon", myItem}}, {}, true, false},
      {"chamber state of another player's weapon", kRequester, 202, {{"weapon", neighbourItem}},
       {}, false, false},
      {"chamber state from the server's client", kLocalPlayerId, 202, {{"weapon", myItem}}, {},
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NetworkMessageRef message = CreateNetworkMessage(c.type);
    for (const Item& ref : c.refs) ASSERT_TRUE(SetMessageRef(*message, c.type, ref.name, ref.id));
    for (const Number& number : c.numbers) {
      *MessageItemAs<int32_t>(*message, c.type, number.name, NetworkDataType::Integer) =
          number.value;
    }
    const int before = queuedForNeighbour(c.type);
    EXPECT_EQ(Forwarded(c.from, c.type, message), c.forwarded);
    EXPECT_EQ(queuedForNeighbour(c.type) > before, c.neighbourTold);
  }

  // The administrator's diagnostics go to the server's client.
  Server().SetAdministrator(kRequester);
  EXPECT_TRUE(Forwarded(kRequester, 195, CreateNetworkMessage(195)));
  EXPECT_TRUE(Forwarded(kRequester, 196, Make(196, {}, {{"playerDpnid", kNeighbour}})));
  // The single entry comes from the kLocalPlayerId row in the table. The administrator's own 196
  // named the neighbour too, but went to the server's client, so being administrator does not let
  // a player choose the recipient.
  EXPECT_EQ(queuedForNeighbour(196), 1) << "only the server's client's answer reached it";
}

// Having access to the item does not help here; it only changes the reason. The access check comes
// first and gives kRefused, and what passes it is stopped as kClientCartridges, so the counters
// still separate a request for another's item from one for the own.
TEST_F(ServerRequestsTest, AClientsMagazineOrChamberListIsNeverCarriedOut) {
  struct Case {
    const char* name;
    int32_t type;
    const char* subject;
    NetworkId item;
    const char* reason;
  };
  const Case cases[] = {
      {"own magazine", 200, "magazine", myItem, request_drop::kClientCartridges},
      {"another player's magazine", 200, "magazine", neighbourItem, request_drop::kRefused},
      {"a magazine out of reach", 200, "magazine", farItem, request_drop::kRefused},
      {"own weapon's chamber", 201, "weapon", myItem, request_drop::kClientCartridges},
      {"another player's chamber", 201, "weapon", neighbourItem, request_drop::kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t before = Dropped(kRequester, c.reason);
    EXPECT_FALSE(Forwarded(kRequester, c.type, Make(c.type, {{c.subject, c.item}}, {})));
    EXPECT_EQ(Dropped(kRequester, c.reason) - before, 1u);
  }
}

// The person and both items are checked before the recipe is tried. An empty second item is
// allowed, since a recipe may take just one, while an item given must be held or in reach even if
// the other one is fine.
TEST_F(ServerRequestsTest, ARecipeRunsOnlyForTheOwnPersonWithItemsHeldOrWithinReach) {
  struct Case {
    const char* what;
    NetworkId person;
    NetworkId item1;
    NetworkId item2;
    bool conditionHolds;
    const char* reason;  // null: run, nothing dropped
  };
  const Case cases[] = {
      {"an own item and one within reach", me, myItem, boxItem, true, nullptr},
      {"one own item", me, myItem, NetworkId{}, true, nullptr},
      {"another player's person", neighbour, myItem, NetworkId{}, true, request_drop::kRefused},
      {"an item out of reach", me, myItem, farItem, true, request_drop::kRefused},
      {"an item of another player", me, neighbourItem, NetworkId{}, true, request_drop::kRefused},
      {"a failing condition", me, myItem, boxItem, false, request_drop::kRecipeNotRun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recipes_.runs.clear();
    recipes_.answer = c.conditionHolds;
    NetworkMessageRef message = Make(182, {{"person", c.person}, {"item1", c.item1}, {"item2", c.item2}});
    *MessageItemAs<RString>(*message, 182, "recipe", NetworkDataType::String) = RString("Recipe_OpenCan");
    const uint64_t refused = Dropped(kRequester, request_drop::kRefused);
    const uint64_t notRun = Dropped(kRequester, request_drop::kRecipeNotRun);
    Server().OnMessage(kRequester, *message, 182);
    // A failing condition is found out by running the recipe, so that case counts as having
    // reached the game although nothing came of it. The kRefused cases must leave `runs` empty.
    const bool reachedTheGame = c.reason == nullptr || c.reason == request_drop::kRecipeNotRun;
    EXPECT_EQ(recipes_.runs.size(), reachedTheGame ? 1u : 0u);
    // Both counters are checked in each case, so a drop under the wrong reason fails just as a
    // missing one does.
    const uint64_t refusedNow = Dropped(kRequester, request_drop::kRefused) - refused;
    const uint64_t notRunNow = Dropped(kRequester, request_drop::kRecipeNotRun) - notRun;
    EXPECT_EQ(refusedNow, c.reason == request_drop::kRefused ? 1u : 0u);
    EXPECT_EQ(notRunNow, c.reason == request_drop::kRecipeNotRun ? 1u : 0u);
  }
}

TEST_F(ServerRequestsTest, RecipeActionAndAmmunitionNamesLongerThan64AreRefused) {
  struct Case {
    int32_t type;
    const char* text;
    // Selects how the text is stored: the cartridge lists (200 and 201) hold an array of names,
    // the others a single string. One overlong entry is enough to have the whole list refused.
    bool list;
    std::vector<Item> refs;
  };
  const Case cases[] = {
      {182, "recipe", false, {{"person", me}}},
      {205, "action", false, {{"person", me}}},
      {206, "action", false, {{"person", me}}},
      {200, "types", true, {{"magazine", myItem}}},
      {201, "types", true, {{"weapon", myItem}}},
  };
  for (const Case& c : cases) {
    // The limit itself must pass and one more must not, which catches a comparison that is off by
    // one.
    for (const size_t length : {size_t{64}, size_t{65}}) {
      SCOPED_TRACE(testing::Message() << c.type << " with " << length << " characters");
      NetworkMessageRef message = CreateNetworkMessage(c.type);
      for (const Item& ref : c.refs) SetMessageRef(*message, c.type, ref.name, ref.id);
      const RString name(std::string(length, 'r').c_str());
      if (c.list) {
        MessageItemAs<NetworkStringArray>(*message, c.type, c.text, NetworkDataType::StringArray)
            ->Add(name);
      } else {
        *MessageItemAs<RString>(*message, c.type, c.text, NetworkDataType::String) = name;
      }
      const uint64_t before = Dropped(kRequester, request_drop::kNameTooLong);
      Server().OnMessage(kRequester, *message, c.type);
      // Looks at the name check alone. A message with 64 characters may still be dropped for
      // something else, as the client's lists of types 200 and 201 are, and that is not a failure
      // here.
      EXPECT_EQ(Dropped(kRequester, request_drop::kNameTooLong) - before, length > 64 ? 1u : 0u);
    }
  }
}

// The request is valid in every way, so each refusal comes from the rate. The last loop sends a
// hundred requests as the server's own client without moving the clock, and for an item out of the
// requester's reach: neither the rate nor the reach check applies to that sender.
TEST_F(ServerRequestsTest, RequestsBeyondTheBurstAreDroppedUntilTheBucketRefills) {
  const auto ask = [&] {
    return Forwarded(kRequester, 159, Make(159, {{"target", me}, {"item", boxItem}}));
  };
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(ask()) << i;
  EXPECT_FALSE(ask());
  EXPECT_EQ(Dropped(kRequester, request_drop::kRate), 1u);
  // The bucket is empty, so 100 ms at 30 per second give exactly 3 requests, and the fourth one
  // below fails again.
  Advance(100);  // three more at 30 per second
  EXPECT_TRUE(ask());
  EXPECT_TRUE(ask());
  EXPECT_TRUE(ask());
  EXPECT_FALSE(ask());
  // The server's own client is never limited.
  for (int i = 0; i < 100; ++i)
    ASSERT_TRUE(Forwarded(kLocalPlayerId, 166, Make(166, {{"person", me}, {"item", farItem}})));
}

// Builds a client's input message for `step`. The records run from oldest to newest, with ages
// counting down to 1: three records get the ages 3, 2 and 1. Button 1 alternates between 0 and 1,
// so neighbouring records are not the same input.
NetworkMessageRef InputMessage(int32_t step, size_t records) {
  InputBatch batch;
  batch.step = step;
  for (size_t i = 0; i < records; ++i) {
    InputRecord record;
    record.time = static_cast<int32_t>(records - i);
    record.digital[1] = static_cast<uint8_t>(i % 2);
    batch.records.push_back(record);
  }
  NetworkMessageRef message = CreateNetworkMessage(10);
  *MessageItemAs<NetworkInputMessageData>(*message, 10, "inputData",
                                          NetworkDataType::NetworkInputMessageData) =
      EncodeInputBatch(batch);
  return message;
}

// A batch of more records than a client sends, or one naming a step far
// beyond the server's clock, is refused whole at receipt: nothing of it is
// queued or replayed, and the next valid batch is taken as if it never came.
TEST_F(ServerRequestsTest, AnInputBatchOverItsCapOrFarAheadIsRefusedWholeAndTheNextIsTaken) {
  // The first batch starts the clock at the entity's step 100.
  Server().OnMessage(kRequester, *InputMessage(101, 1), 10);
  // OnMessage only checks and queues a batch; the entity moves when ReplayInput runs. Each check
  // of the counter therefore has to follow a replay.
  Server().Requests()->ReplayInput();
  ASSERT_EQ(stepped_.counter, 101);
  const NetworkInputRemote& input = *Server().Requests()->InputOf(kRequester);
  // A copy, while `input` stays a reference to the live state. Comparing the two after each
  // refused batch shows whether any part of it got through.
  const InputRecord before = input.Current();
  // One second is 100 steps of the entity's 10 ms.
  struct Case {
    const char* what;
    int32_t step;
    size_t records;
    int32_t newestAge;
    const char* reason;
  };
  // With 100 steps to the second and the entity at 101, step 1101 is 1000 steps or 10 s ahead, and
  // 351 is 250 steps or 2.5 s. The 600 records are for steps the batch itself accounts for, 102 to
  // 701, so they are refused for their number. In the last row the batch's step is harmless, and
  // the offence is in the record: an age of -1000 places it 1000 steps after the batch.
  const Case cases[] = {
      {"61 records", 102, 61, 1, request_drop::kTooManyRecords},
      {"600 records for the next 600 steps", 702, 600, 1, request_drop::kTooManyRecords},
      {"a step 10 s ahead", 1101, 1, 1, request_drop::kFarAhead},
      {"a step 2.5 s ahead, beyond the client's own pace", 351, 1, 1, request_drop::kFarAhead},
      {"a record 10 s after its batch's step", 102, 1, -1000, request_drop::kFarAhead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t dropped = Dropped(kRequester, c.reason);
    const int64_t simulated = stepped_.simulated;
    NetworkMessageRef message = InputMessage(c.step, c.records);
    auto* const data = MessageItemAs<NetworkInputMessageData>(
        *message, 10, "inputData", NetworkDataType::NetworkInputMessageData);
    // Overwrites the age of the newest record, which is the last entry. A negative age wraps when
    // stored as unsigned, which is how -1000 would travel in a real message. The other rows write
    // 1, the age InputMessage gives that record anyway.
    data->entries[static_cast<int>(c.records) - 1].id = static_cast<uint32_t>(c.newestAge);
    Server().OnMessage(kRequester, *message, 10);
    // Refusal is checked at receipt, before the replay, and the replay then shows that nothing was
    // left in the queue. Counter, simulated steps and current input must all be as they were.
    EXPECT_EQ(Dropped(kRequester, c.reason) - dropped, 1u);
    Server().Requests()->ReplayInput();
    EXPECT_EQ(stepped_.counter, 101) << "nothing replayed";
    EXPECT_EQ(stepped_.simulated, simulated);
    EXPECT_TRUE(input.Current().SameInput(before));
  }
  // The next valid batch is replayed from where the player's input was.
  Server().OnMessage(kRequester, *InputMessage(103, 2), 10);
  Server().Requests()->ReplayInput();
  EXPECT_EQ(stepped_.counter, 103);
  EXPECT_EQ(input.Records().size(), 2u);
  EXPECT_EQ(Dropped(kRequester, request_drop::kAheadOfClock), 0u);

  // Within a second ahead a batch is taken, clamped to the clock's bound.
  Server().OnMessage(kRequester, *InputMessage(180, 1), 10);
  Server().Requests()->ReplayInput();
  EXPECT_GE(Dropped(kRequester, request_drop::kAheadOfClock), 1u);
  EXPECT_LE(stepped_.counter, 101 + NetworkInputRemote::kClockSlackSteps);

  // A client stepping twice as fast as its entity keeps its own pace: it
  // runs ever further ahead of the clock, and is clamped, not refused.
  for (int32_t step = 190; step <= 1190; step += 10) {
    Advance(50);
    Server().OnMessage(kRequester, *InputMessage(step, 1), 10);
    Server().Requests()->ReplayInput();
  }
  EXPECT_EQ(Dropped(kRequester, request_drop::kFarAhead), 3u) << "only the three far cases above";
  // The loop runs 101 times at 50 ms, which is 5050 ms or 505 steps, so the clock stands at 100 +
  // 505 = 605. The counter must lie within the slack on either side: the fast client gains
  // nothing, and clamping does not make it fall behind either.
  EXPECT_LE(stepped_.counter, 100 + 5050 / 10 + NetworkInputRemote::kClockSlackSteps);
  EXPECT_GE(stepped_.counter, 100 + 5050 / 10 - NetworkInputRemote::kClockSlackSteps);
}

// The three messages arrive without a replay between them, so they belong to one frame and one of
// them is dropped. Reaching step 104 shows that the newest was kept and that the gap left by the
// dropped one does not hold the entity back.
TEST_F(ServerRequestsTest, OnlyTheNewestTwoInputMessagesOfAFrameAreReplayed) {
  for (int32_t step = 102; step <= 104; ++step)
    Server().OnMessage(kRequester, *InputMessage(step, 1), 10);
  EXPECT_EQ(Dropped(kRequester, request_drop::kFrameCap), 1u);
  Server().Requests()->ReplayInput();
  EXPECT_EQ(stepped_.counter, 104);
}

}  // namespace server_requests_test

namespace server_requests_test {

// Only the holder is given a person by the fixture below; the other player stays without one,
// which the tests need as a case of its own.
constexpr int32_t kHolder = 3;
constexpr int32_t kOther = 4;

// A storage back end that keeps one person's record.
class RequestStoredCharacters final : public IStorageBackend {
 public:
  bool ConnectionsEnabled() override { return true; }
  bool IsPendingRequest() override { return false; }
  void RequestCharacter(const std::string&, const LoadStarter&) override {}
  std::unique_ptr<CharacterLoadRequest> StartLoad(const std::string&, const std::string&,
                                                  const std::string&) override {
    return nullptr;
  }
  int32_t PollCharacterInfo(CharacterLoadRequest&, const std::string&, CharacterAnswer&) override {
    return character_poll::kFailed;
  }
  int32_t LoadCharacter(CharacterLoadRequest*, const std::string&, NetworkId&) override {
    return character_poll::kFailed;
  }
  bool StoreDeadCharacter(const NetworkId&, const std::string&) override { return false; }
  bool StoreAliveCharacter(const NetworkId&, const std::string&) override { return false; }
  float QueueTimeSameServer() override { return 0.0f; }
  // The one method here with a result to offer: three known bytes for the person in `stored`,
  // false for anyone else. The bytes are appended, so anything already in `out` is kept. A test
  // takes the record away by changing `stored`.
  bool SerializeCharacterRecord(const NetworkId& person, std::vector<uint8_t>& out) override {
    if (person != stored) return false;
    out.insert(out.end(), {1, 2, 3});
    return true;
  }
  NetworkId stored;
};

// Sets fewer services than RequestGame: shots, player actions and recipes are left as the struct
// starts them, so tests on this fixture should not send requests that depend on those.
ServerGameServices StoredGame(RequestInventoryWorld& world,
                              vorn::test::RequestSteppedEntity& stepped,
                              RequestStoredCharacters& storage) {
  ServerGameServices game;
  game.inventory = &world;
  game.inputSteppable = &stepped;
  game.storage = &storage;
  return game;
}

class RequestOutcomeInbox final : public LocalClientInbox {
 public:
  void DeliverFromServer(NetworkMessage& message, int32_t type) override { types.push_back(type); }
  std::vector<int32_t> types;
};

// The server configuration of the given text; empty without one.
std::shared_ptr<ParamFile> RowsConfig(const std::string& text) {
  auto config = std::make_shared<ParamFile>();
  if (text.empty()) return config;
  const vorn::test::TempDir dir;
  EXPECT_EQ(config->Parse(dir.Write("server.cfg", text).c_str()), LSOK);
  return config;
}

class ServerRequestsRowsTest : public ::testing::Test {
 protected:
  // Takes a configuration text so that a derived fixture can start the same server with other
  // settings; they have to be there before sim_ is built. The lambda uses world_, stepped_ and
  // storage_ through `this`, which works because they are declared above sim_.
  explicit ServerRequestsRowsTest(const std::string& configText = {})
      : sim_("vorn-request-rows-test", 8, RowsConfig(configText),
             [this](ServerEnvironment& environment) {
               environment.game = StoredGame(world_, stepped_, storage_);
             }) {
    stepped_.counter = 100;
    me = world_.Add(1, Kind::Person, {0, 0, 0});
    // The fourth argument makes the item one that `me` carries, so the holder passes the access
    // check for it.
    myItem = world_.Add(2, Kind::Item, {0, 0, 0}, me);
    storage_.stored = me;
    Server().SetLocalClientInbox(&inbox_);
    Server().AddPlayer(kHolder, "Holder")->person = me;
    Server().AddPlayer(kOther, "Other");
  }
  // As inbox_ is destroyed before sim_, the server must let go of it first.
  ~ServerRequestsRowsTest() override { Server().SetLocalClientInbox(nullptr); }

  NetworkServer& Server() { return *sim_.server; }
  // Reads the queue without emptying it, so messages from earlier steps of a test are still
  // included. An unknown player gives an empty list, the same as a player with nothing queued.
  std::vector<int32_t> QueuedTypes(int32_t player) {
    std::vector<int32_t> types;
    NetworkPlayerInfo* const info = Server().FindPlayerInfo(player);
    if (info == nullptr) return types;
    for (int i = 0; i < info->guaranteedQueue.Size(); ++i)
      types.push_back(info->guaranteedQueue[i].type);
    return types;
  }
  bool Queued(int32_t player, int32_t type) {
    const std::vector<int32_t> types = QueuedTypes(player);
    return std::find(types.begin(), types.end(), type) != types.end();
  }

  vorn::test::RecordingFrameFunctions log_;
  const ReportLinesWhileSilenced reportLines_;
  RequestInventoryWorld world_;
  vorn::test::RequestSteppedEntity stepped_;
  RequestStoredCharacters storage_;
  vorn::test::SimulatedServer sim_;
  RequestOutcomeInbox inbox_;
  NetworkId me, myItem;
};

TEST_F(ServerRequestsRowsTest, AStoredCharacterGoesBackOnlyToItsOwnPlayer) {
  NetworkMessageRef ask = CreateNetworkMessage(7);
  Server().OnMessage(kHolder, *ask, 7);
  ASSERT_TRUE(Queued(kHolder, 8));
  NetworkPlayerInfo* const info = Server().FindPlayerInfo(kHolder);
  for (int i = 0; i < info->guaranteedQueue.Size(); ++i) {
    if (info->guaranteedQueue[i].type != 8) continue;
    AskForHiveUpdateResponseMessage answer;
    ASSERT_LT(ReceiveNetworkBody(*info->guaranteedQueue[i].message, nullptr, answer), 2);
    // The fake's record is the bytes 1, 2, 3. Checking the length and the last byte shows that it
    // arrived whole and was not cut short on the way.
    ASSERT_EQ(answer.binData.Size(), 3);
    EXPECT_EQ(answer.binData[2], 3);
  }
  // A player without a person, or whose person has no record, gets nothing.
  Server().OnMessage(kOther, *CreateNetworkMessage(7), 7);
  EXPECT_FALSE(Queued(kOther, 8));
  storage_.stored = NetworkId{};
  // The answer from the first request is still in the queue, so asking whether type 8 is queued
  // would be true either way. An unchanged length is what shows that no second answer was sent.
  const size_t before = QueuedTypes(kHolder).size();
  Server().OnMessage(kHolder, *CreateNetworkMessage(7), 7);
  EXPECT_EQ(QueuedTypes(kHolder).size(), before);
}

TEST_F(ServerRequestsRowsTest, ADroppedItemIsFiledAgainByItsPositionAndMarked) {
  Ref<vorn::test::ReplicatedTestObject> item(
      new vorn::test::ReplicatedTestObject(ReplicationKind::Entity, {1.0f, 0.0f, 1.0f}));
  NetworkMessageRef creation = CreateNetworkMessage(42);
  auto& object = dynamic_cast<NetworkMessageNetworkObject&>(*creation);
  object.objectCreator = myItem.creator;
  object.objectId = myItem.id;
  // Registers the item as owned by the server's own client, which is why the drop message is
  // expected in that client's inbox.
  NetworkObjectInfo& record =
      Server().Objects()->RegisterObjectInfo(myItem, kLocalPlayerId, *creation, 42);
  record.SetObject(item.Get());
  // Moves the object alone. The record still has the old place, and the drop must bring it up to
  // date; otherwise the item would go on being sent to players near where it used to be.
  item->MoveTo({30.0f, 0.0f, 40.0f});

  NetworkMessageRef drop = CreateNetworkMessage(173);
  SetMessageRef(*drop, 173, "item", myItem);
  Server().OnMessage(kHolder, *drop, 173);
  // Compares the whole list, so this also rules out a second delivery or one of another type.
  EXPECT_EQ(inbox_.types, std::vector<int32_t>{173}) << "to the item's owner";
  EXPECT_FLOAT_EQ(record.position.x, 30.0f);
  EXPECT_FLOAT_EQ(record.position.z, 40.0f);
  EXPECT_EQ(item->flags & 4, 4);
  // The bubbles look at it again in this frame's pass.
  EXPECT_TRUE(record.inFrameList);
  // Ends the frame's pass, which must take the record off the list again. A flag left set would
  // make the record look listed when the next drop comes.
  Server().Replication()->EndFrame();
  EXPECT_FALSE(record.inFrameList);
  // `item` is destroyed at the end of this function, but the server and its record live until the
  // fixture goes. The record must not keep a pointer to it until then.
  record.SetObject(nullptr);
}

class OlderStrategyRequestsRowsTest : public ServerRequestsRowsTest {
 protected:
  OlderStrategyRequestsRowsTest() : ServerRequestsRowsTest("updateStrategyVersion = 2;\n") {}
};

TEST_F(OlderStrategyRequestsRowsTest, ADroppedItemJoinsNoFrameListWhereUpdatesGoOutAtOnce) {
  // Makes sure that the configuration text took effect. With the setting ignored the rest would be
  // testing the wrong strategy.
  ASSERT_EQ(Server().Kept().updateStrategyVersion, 2);
  NetworkMessageRef creation = CreateNetworkMessage(42);
  auto& object = dynamic_cast<NetworkMessageNetworkObject&>(*creation);
  object.objectCreator = myItem.creator;
  object.objectId = myItem.id;
  NetworkObjectInfo& record =
      Server().Objects()->RegisterObjectInfo(myItem, kLocalPlayerId, *creation, 42);
  NetworkMessageRef drop = CreateNetworkMessage(173);
  SetMessageRef(*drop, 173, "item", myItem);
  Server().OnMessage(kHolder, *drop, 173);
  EXPECT_EQ(inbox_.types, std::vector<int32_t>{173});
  // The message still reaches the owner, as the line above shows; what differs from the default
  // strategy is just that the record is not listed for the frame's pass.
  EXPECT_FALSE(record.inFrameList);
}

TEST_F(ServerRequestsRowsTest, ServerStateLinesReachEveryPlayerPastCreatedOrTheOneNamed) {
  Server().FindPlayerInfo(kHolder)->clientState = 10;
  Server().FindPlayerInfo(kOther)->clientState = 2;
  ServerRequests& requests = *Server().Requests();
  // The target -1 stands for everyone, limited by client state: 10 receives the line and 2 does
  // not. A player id as target, as used further down, sends it to that player alone.
  requests.SendServerState(-1, 1, 5.0f, "restart soon");
  EXPECT_TRUE(Queued(kHolder, 9));
  EXPECT_FALSE(Queued(kOther, 9)) << "still CREATED";
  Server().FindPlayerInfo(kOther)->clientState = 10;
  // The holder already has a state line queued from the first call, so only a change in length can
  // show whether the second one reached it too.
  const size_t holderQueued = QueuedTypes(kHolder).size();
  requests.SendServerState(kOther, 1, 5.0f, "to you");
  EXPECT_TRUE(Queued(kOther, 9));
  EXPECT_EQ(QueuedTypes(kHolder).size(), holderQueued) << "only the player named";

  EXPECT_TRUE(requests.SendStatusChat(kHolder, "hello", "#ff0000"));
  EXPECT_TRUE(Queued(kHolder, 191));
  // No player 77 exists. The call must report that with false, so a caller can tell that nobody
  // received the chat line.
  EXPECT_FALSE(requests.SendStatusChat(77, "hello", "#ff0000"));
  EXPECT_FALSE(requests.ForceSameBuild());
  // An unknown player's input answers nothing pressed.
  EXPECT_EQ(requests.PlayerInput(77).Digital(1), 0);
}

// The replay has a frame hook of its own, inputReplay, and must not share onStep, where an
// assignment replaces whatever was there before.
TEST_F(ServerRequestsRowsTest, InputIsReplayedByItsOwnFrameStepWhateverElseHooksTheFrame) {
  // A later part that takes the per-step hook outright must not stop it.
  Server().Hooks().onStep = [](ServerFrameStep) {};
  InputBatch batch;
  // The batch has a step but no records. The entity is still carried from 100 to 103, so the
  // number of steps comes from the batch's step and not from how many records it holds.
  batch.step = 103;
  NetworkMessageRef message = CreateNetworkMessage(10);
  *MessageItemAs<NetworkInputMessageData>(*message, 10, "inputData",
                                          NetworkDataType::NetworkInputMessageData) =
      EncodeInputBatch(batch);
  Server().OnMessage(kHolder, *message, 10);
  // Runs a whole server frame instead of calling ReplayInput, because the point is that the frame
  // itself triggers the replay.
  Server().OnSimulate();
  EXPECT_EQ(stepped_.counter, 103);
}

}  // namespace server_requests_test
