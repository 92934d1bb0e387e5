// Explosions over the loopback interface: the server refuses every
// explosion a client reports, even one citing a shot it announced, as the
// server makes every explosion itself; the server's own client's reaches
// the running Landscape's ExplosionDamage through the explosion applier,
// and one with a number that is not finite is dropped there.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_file.h"
#include "landscape/config_ammo_values.h"
#include "landscape/network_explosion_world.h"
#include "network/formats/system/weapon_fire_messages.h"

#include "entities/entity_type_classes.h"
#include "landscape/explosion_messages.h"
#include "landscape/explosion_world.h"
#include "landscape/hit_info.h"
#include "landscape/landscape_start_up.h"
#include "network/manager/client_game.h"
#include "network/manager/client_requests.h"
#include "network/manager/network_client.h"
#include "network/server/network_server.h"
#include "network/server/server_requests.h"
#include "tests/network/manager/fixed_id_object.h"
#include "tests/network/server/request_inventory_fake.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tools/headless_client/headless_client.h"

namespace explosion_request_loopback_test {

using vorn::test::LoopbackServer;
using vorn::test::LoopbackServerOptions;
using vorn::test::RequestInventoryWorld;

// The first lines say what the first test checks. The second test runs the
// server's own explosion world and ammunition values: the server's
// explosion goes to the players as its effects, with the ammunition's
// name and the place.

// The explosions the Landscape applied, by the effects it would send.
class RecordingExplosionWorld final : public ExplosionWorld {
 public:
  bool IsAuthoritative() const override { return true; }
  bool IsPlaying() const override { return true; }
  // Keeps the place alone: the first test gives its five blasts x values from 100 to 104, so x is
  // enough to tell which of them was applied. The callbacks below do nothing, so no sound, crater
  // or created explosion adds an entry.
  void SendExplosionEffects(Object*, Object*, const HitInfo& hit, int32_t, float, float) override {
    applied.push_back(hit.position);
  }
  void CreateExplosion(const std::string&, Object*, float, const Vector3&) override {}
  void CreateCrater(const CraterRecord&) override {}
  void AddImpact(const Vector3&, const ObjectType*) override {}
  void PlayExplosionSound(const std::string&, const Vector3&, const ExplosionSoundEnvironment&) override {}
  void PlayHitSound(const std::string&, const Vector3&) override {}

  // In the order of application and never cleared, so a blast applied twice shows as two entries.
  std::vector<Vector3> applied;
};

// An ammunition table of one entry. The two lookups chain through the same type object: FindType
// turns the name into type_, and Find then recognises that object by its address. A second type
// object standing for the same ammunition would find no values.
class OneShell final : public AmmoValuesSource {
 public:
  // The type is made from an empty configuration entry, so the numbers are set by hand here
  // instead of being read from a class.
  OneShell() : type_(new EntityAIType(ParamEntryPtr())) {
    values_.className = "TestShell";
    values_.hit = 50.0f;
    values_.indirectHit = 10.0f;
    values_.indirectHitRange = 2.0f;
  }
  const AmmoValues* Find(const ObjectType& ammo) const override {
    return &ammo == type_.Get() ? &values_ : nullptr;
  }
  Ref<ObjectType> FindType(const char* name) const override {
    // The name is compared as a std::string with a C string, so it must not be null. Any name but
    // "TestShell" gives an empty reference.
    return values_.className == name ? Ref<ObjectType>(type_.Get()) : nullptr;
  }

 private:
  Ref<EntityAIType> type_;
  AmmoValues values_;
};

// Puts the recorder and the one-shell table in place of the installed explosion world and
// ammunition values for one test. The members, the server loop among them, are constructed before
// the constructor body starts the Landscape; the server itself is created later, by the test's
// call to Create.
class ExplosionRequestLoopbackTest : public ::testing::Test {
 protected:
  ExplosionRequestLoopbackTest() {
    StartServerLandscape();
    // Install hands back what was installed before; the destructor needs it to leave later tests
    // the same state.
    previousWorld_ = InstallExplosionWorld(&explosions_);
    previousAmmo_ = InstallAmmoValues(&ammo_);
  }
  ~ExplosionRequestLoopbackTest() override {
    // The loop is a member and so outlives this body, while the Landscape stops at its end. The
    // client therefore lets go of the landscape game first. The guard covers a test that ended
    // before Create succeeded.
    if (loop_.Created()) loop_.LocalClient().SetGame(nullptr);
    // The previous objects go back before explosions_ and ammo_ are destroyed, otherwise the
    // installed pointers would dangle.
    InstallAmmoValues(previousAmmo_);
    InstallExplosionWorld(previousWorld_);
    StopServerLandscape();
  }

  // Runs inside the initialiser of loop_, before the constructor body, so it may use just the
  // members declared above loop_.
  LoopbackServerOptions Options() {
    // Ann's stored character is her person.
    storage_.nextCharacter = me_;
    LoopbackServerOptions options = vorn::test::PersistentMissionOptions(storage_);
    options.computerName = "explosion-loopback";
    // The capture copies the mission's own adjust step before the assignment replaces it. The new
    // step calls that copy first and sets the inventory afterwards, so the mission's set-up is
    // kept and world_ has the last word.
    options.adjust = [this, mission = options.adjust](ServerEnvironment& environment) {
      mission(environment);
      environment.game.inventory = &world_;
    };
    return options;
  }

  // A blast whose numbers are all finite; callers vary the shot stamp and the place, and the x
  // they pick serves as its label.
  static ExplosionHit Blast(int32_t stamp, const Vector3& at) {
    ExplosionHit hit;
    hit.ammoType = "TestShell";
    hit.shotTimestamp = stamp;
    hit.pos = at;
    hit.surfNormal = {0.0f, 1.0f, 0.0f};
    hit.inSpeed = {0.0f, -100.0f, 0.0f};
    hit.energyFactor = 1.0f;
    hit.explosionFactor = 1.0f;
    return hit;
  }

  RequestInventoryWorld world_;
  const NetworkId me_ = world_.Add(1, RequestInventoryWorld::Kind::Person, {100.0f, 0.0f, 100.0f});
  const NetworkId other_ = world_.Add(2, RequestInventoryWorld::Kind::Person, {120.0f, 0.0f, 100.0f});
  // Passes me_ to Add, so it has to stay declared after me_: members are initialised in order of
  // declaration.
  const NetworkId rifle_ = world_.Add(3, RequestInventoryWorld::Kind::Item, {100.0f, 0.0f, 100.0f}, me_);
  vorn::test::LoopbackStorage storage_;
  RecordingExplosionWorld explosions_;
  ExplosionWorld* previousWorld_ = nullptr;
  OneShell ammo_;
  AmmoValuesSource* previousAmmo_ = nullptr;
  LandscapeClientGame landscapeGame_{NoClientGame()};
  // Declared last, so it is built after the world and storage its options point to and destroyed
  // before them.
  LoopbackServer loop_{Options()};
};

TEST_F(ExplosionRequestLoopbackTest,
       AClientsExplosionIsRefusedAndTheServersOwnReachesTheLandscape) {
  ASSERT_TRUE(loop_.Create());
  ASSERT_NE(ServerLandscape(), nullptr);
  ASSERT_TRUE(loop_.PumpUntil([&] { return loop_.LocalClient().IsInGame(); }));
  loop_.LocalClient().SetGame(&landscapeGame_);
  HeadlessClient& ann = loop_.Connect("Ann", "76561190000000162");
  const int32_t annId = LoopbackServer::Id(ann);
  // The client's state and the server's record are both awaited, as one may change some frames
  // before the other. The person must be me_ because the requests below name that id as Ann's own.
  ASSERT_TRUE(loop_.PumpUntil([&] {
    const NetworkPlayerInfo* record = loop_.Server().FindPlayerInfo(annId);
    return ann.Client()->ClientState() == client_state::kPlaying && record != nullptr &&
           record->clientState == client_state::kPlaying && record->person == me_;
  }));

  FixedIdObject person(me_);
  FixedIdObject someoneElse(other_);
  FixedIdObject rifle(rifle_);
  ClientRequests requests = ann.Requests();
  FiredShot shot;
  shot.pos = {100.0f, 1.5f, 100.0f};
  shot.dir = {0.0f, 0.0f, 1.0f};
  shot.weapon = &rifle;
  // The first refused blast cites this stamp, 77, so its refusal can't be put down to a missing
  // shot. Stamp 78 is never announced.
  shot.shotTimestamp = 77;
  shot.ammoType = "TestShell";
  ASSERT_GE(requests.SendFireWeapon(&person, &person, nullptr, shot), 0);

  // Refused: the announced shot's explosion, one never announced, and
  // another's person as the owner.
  ASSERT_GE(
      requests.SendExplosionDamage(&person, nullptr, nullptr, Blast(77, {100.0f, 0.0f, 120.0f})),
      0);
  ASSERT_GE(requests.SendExplosionDamage(&person, nullptr, nullptr, Blast(78, {101.0f, 0.0f, 120.0f})), 0);
  // Cites the announced stamp again, so that the owner is what sets this report apart from the
  // first.
  ASSERT_GE(requests.SendExplosionDamage(&someoneElse, nullptr, nullptr, Blast(77, {102.0f, 0.0f, 120.0f})), 0);
  // The server's own: dropped by the applier, then applied.
  ClientRequests server(loop_.LocalClient());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ExplosionHit notFinite = Blast(0, {103.0f, 0.0f, 120.0f});
  // The not-a-number sits in the speed while the place stays finite: were this blast applied, it
  // would be recorded at x 103.
  notFinite.inSpeed = {0.0f, nan, 0.0f};
  ASSERT_GE(server.SendExplosionDamage(&rifle, nullptr, nullptr, notFinite), 0);
  ASSERT_GE(server.SendExplosionDamage(&rifle, nullptr, nullptr, Blast(0, {104.0f, 0.0f, 120.0f})),
            0);

  // Waits for both outcomes, since they come by separate paths. The count is compared with >= so
  // that an overshoot ends the wait and fails the exact check below; on a timeout the other two
  // drop counters are printed.
  ASSERT_TRUE(loop_.PumpUntil([&] {
    return !explosions_.applied.empty() &&
           loop_.Dropped(annId, request_drop::kClientExplosionReport) >= 3;
  })) << loop_.Dropped(annId, request_drop::kRefused)
      << " " << loop_.Dropped(annId, request_drop::kRate);
  // Gives a late or repeated explosion a few frames to turn up; without them the exact counts
  // below could pass too early.
  loop_.RunFrames(5);
  ASSERT_EQ(explosions_.applied.size(), 1u);
  EXPECT_EQ(explosions_.applied[0].x, 104.0f);
  EXPECT_EQ(explosions_.applied[0].z, 120.0f);
  EXPECT_EQ(loop_.Dropped(annId, request_drop::kClientExplosionReport), 3u);
  EXPECT_TRUE(loop_.ReportHas("with a number that is not finite dropped"));
}

// Differs from the fixture above in using the real NetworkExplosionWorld and values read from
// configuration, so the result is looked for in what another client receives and not in a
// recorder.
class ExplosionEffectsLoopbackTest : public ::testing::Test {
 protected:
  ExplosionEffectsLoopbackTest() {
    const std::string text =
        "class CfgAmmo { class TestCharge { hit = 60; indirectHit = 40; indirectHitRange = 2; explosive = 1; }; };\n";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    // An EXPECT, because GoogleTest's ASSERT macros return from the function and can't be used in
    // a constructor. The text is parsed before ammo_ is installed, although ammo_ was already
    // built from the still empty config_.
    EXPECT_EQ(config_.ParseStream(in), LSOK);
    StartServerLandscape();
    previousWorld_ = InstallExplosionWorld(&explosions_);
    previousAmmo_ = InstallAmmoValues(&ammo_);
  }
  ~ExplosionEffectsLoopbackTest() override {
    if (loop_.Created()) loop_.LocalClient().SetGame(nullptr);
    InstallAmmoValues(previousAmmo_);
    InstallExplosionWorld(previousWorld_);
    StopServerLandscape();
  }

  LoopbackServerOptions Options() {
    storage_.nextCharacter = me_;
    LoopbackServerOptions options = vorn::test::PersistentMissionOptions(storage_);
    options.computerName = "explosion-effects";
    options.processManager = true;
    options.adjust = [this, mission = options.adjust](ServerEnvironment& environment) {
      mission(environment);
      environment.game.inventory = &world_;
    };
    return options;
  }
  // Asks both the client and the server's record, and leaves the person out so that it serves for
  // Bob too, whose person the test doesn't fix.
  bool Playing(HeadlessClient& client) {
    const NetworkPlayerInfo* const record = loop_.Server().FindPlayerInfo(LoopbackServer::Id(client));
    return client.Client()->ClientState() == client_state::kPlaying && record != nullptr &&
           record->clientState == client_state::kPlaying;
  }

  // Stands before ammo_, which is built from it, and so is also destroyed after it.
  ParamFile config_;
  RequestInventoryWorld world_;
  const NetworkId me_ = world_.Add(1, RequestInventoryWorld::Kind::Person, {100.0f, 0.0f, 100.0f});
  vorn::test::LoopbackStorage storage_;
  NetworkExplosionWorld explosions_;
  ExplosionWorld* previousWorld_ = nullptr;
  ConfigAmmoValues ammo_{config_};
  AmmoValuesSource* previousAmmo_ = nullptr;
  LandscapeClientGame landscapeGame_{NoClientGame()};
  LoopbackServer loop_{Options()};
};

TEST_F(ExplosionEffectsLoopbackTest, AnAppliedExplosionGoesToTheOtherPlayersAsItsEffects) {
  ASSERT_TRUE(loop_.Create());
  ASSERT_TRUE(loop_.PumpUntil([&] { return loop_.LocalClient().IsInGame(); }));
  loop_.LocalClient().SetGame(&landscapeGame_);
  HeadlessClient& ann = loop_.Connect("Ann", "76561190000000228");
  ASSERT_TRUE(loop_.PumpUntil([&] {
    const NetworkPlayerInfo* record = loop_.Server().FindPlayerInfo(LoopbackServer::Id(ann));
    return Playing(ann) && record != nullptr && record->person == me_;
  }));
  // Bob joins once Ann has been given me_, so the two joins can't compete for that person. He is
  // the onlooker whose messages are read below.
  HeadlessClient& bob = loop_.Connect("Bob", "76561190000000229");
  ASSERT_TRUE(loop_.PumpUntil([&] { return Playing(bob); }));

  // The server's own charge of Ann's person.
  FixedIdObject person(me_);
  ClientRequests requests(loop_.LocalClient());
  ExplosionHit blast;
  blast.ammoType = "TestCharge";
  blast.pos = {104.0f, 0.5f, 120.0f};
  blast.surfNormal = {0.0f, 1.0f, 0.0f};
  blast.energyFactor = 1.0f;
  blast.explosionFactor = 0.3f;
  ASSERT_GE(requests.SendExplosionDamage(&person, nullptr, nullptr, blast), 0);

  // Points into a record that Bob's client holds, so it is read below without running further
  // frames.
  const NetworkExplosionDamageEffectsRecord* told = nullptr;
  ASSERT_TRUE(loop_.PumpUntil([&] {
    for (const RecordedMessage& message : bob.Received()) {
      if (message.type != NetworkMessageExplosionDamageEffects::kType) continue;
      // The last matching message wins. A record of another class gives null here, and the wait
      // goes on.
      told = dynamic_cast<const NetworkExplosionDamageEffectsRecord*>(message.record.Get());
    }
    return told != nullptr;
  }));
  EXPECT_STREQ(told->type.CStr(), "TestCharge");
  EXPECT_EQ(told->pos.x, 104.0f);
  EXPECT_EQ(told->pos.z, 120.0f);
  // The place is compared exactly, but this factor may come back slightly off 0.3, hence the
  // tolerance of 0.01.
  EXPECT_NEAR(told->explosionFactor, 0.3f, 0.01f) << "sent compressed";
}

}  // namespace explosion_request_loopback_test
