// A client's FireWeapon over the loopback interface, for the entity the
// server handed it as its person: the server's request checks and the
// weapons' judgement on the server's own objects, case by case. What passes
// fires once on the server from the server's own round; what is refused
// fires nothing, moves no round and is counted under its reason; a request
// just before the muzzle is ready waits for it and then fires once.

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "entities/entity_network_link.h"
#include "game/inventory/magazine.h"
#include "game/inventory/world_inventory_access.h"
#include "game/weapons/fire_requests.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/weapons_state_ops.h"
#include "network/manager/client_objects.h"
#include "network/manager/client_requests.h"
#include "network/manager/network_client.h"
#include "network/manager/network_manager.h"
#include "network/server/network_server.h"
#include "network/server/server_requests.h"
#include "tests/game/weapons/firing_fixture.h"
#include "tests/game/weapons/muzzle_fixture.h"
#include "tests/network/manager/fixed_id_object.h"
#include "tests/network/server/support/loopback_server.h"
#include "tests/network/server/support/loopback_storage.h"
#include "tools/headless_client/headless_client.h"

namespace fire_request_loopback_test {
namespace {

using vorn::test::LoopbackServer;

constexpr const char* kLoopMagazines = R"(
  class LoopMag : DefaultMagazine { scope = 2; count = 30; ammo = "Round"; inventorySlot = "Magazine"; };
)";
// The 0.1 s reloadTime is the interval that the early-request cases below are measured against.
constexpr const char* kLoopWeapons = R"(
  class LoopRifle : MuzzleBase { dispersion = 0; reloadTime = 0.1; magazines[] = {"LoopMag"}; };
)";

class FireRequestLoopbackTest : public muzzle_fixture::MuzzleBankTest {
 protected:
  // The loopback server is already constructed when this body runs, but it is only started here,
  // after the bank and the armed shooter exist. If it does not reach the playing state, created_
  // stays false and SetUpShooter() fails the test instead of using a dead server.
  FireRequestLoopbackTest() {
    UseAmmo("class CfgMagazines {" + magazine_fixture::SampleMagazineBase() + magazine_fixture::kMagazines +
            kLoopMagazines + "};\nclass CfgWeapons {" + muzzle_fixture::MuzzleBaseClass() + kLoopWeapons + "};\n");
    rig_ = std::make_unique<firing_fixture::FiringRig>(bank_);
    mode_ = rig_->Armed("LoopRifle", "LoopMag", 30);
    created_ = loop_.Create() && loop_.PumpUntil([this] {
      return loop_.Server().State() == static_cast<int32_t>(NetworkServerState::Playing);
    });
    if (created_) {
      entityNetwork_ = std::make_unique<ManagerEntityNetwork>(loop_.Manager());
      InstallEntityNetwork(entityNetwork_.get());
    }
  }
  ~FireRequestLoopbackTest() override {
    // The global pointer is cleared in the body because entityNetwork_ is destroyed only after it,
    // and nothing may reach the network through a dangling pointer in between.
    InstallEntityNetwork(nullptr);
    rig_.reset();
  }

  // Runs inside the initializer of loop_, so it may only use members declared before loop_:
  // storage_, access_ and shots_.
  vorn::test::LoopbackServerOptions Options() {
    vorn::test::LoopbackServerOptions options = vorn::test::PersistentMissionOptions(storage_);
    options.computerName = "fire-request-loopback";
    // The earlier adjust is copied into the capture before the assignment replaces it, so the
    // mission's own settings are applied first and the two game services are added on top.
    options.adjust = [this, base = options.adjust](ServerEnvironment& environment) {
      if (base) base(environment);
      environment.game.inventory = &access_;
      environment.game.shots = &shots_;
    };
    return options;
  }

  // Ann plays with the server's armed entity as her person.
  bool SetUpShooter() {
    if (!created_) return false;
    NetworkClient& local = loop_.LocalClient();
    // Shooter and weapon are both registered with the network, because requests name them by
    // network id and the lookups in access_ and shots_ go through the manager.
    if (!local.Objects().CreateVehicle(rig_->shooter.Get(), 0, "", -1)) return false;
    if (!local.Objects().CreateVehicle(mode_.GetWeapon(), 0, "", -1)) return false;
    ann_ = &loop_.Connect("Ann", "76561190000000271");
    bob_ = &loop_.Connect("Bob", "76561190000000272");
    // Both players must be in the game before requests are sent. The entries are looked up again
    // on every pass and may still be null on early ones.
    const bool playing = loop_.PumpUntil([&] {
      const NetworkPlayerInfo* a = loop_.Server().FindPlayerInfo(LoopbackServer::Id(*ann_));
      const NetworkPlayerInfo* b = loop_.Server().FindPlayerInfo(LoopbackServer::Id(*bob_));
      return a != nullptr && a->inGame && b != nullptr && b->inGame;
    });
    if (!playing) return false;
    // This link makes the shooter Ann's own entity. Bob gets none, which is what the first refusal
    // case relies on.
    loop_.Server().FindPlayerInfo(LoopbackServer::Id(*ann_))->person = rig_->shooter->GetNetworkId();
    return true;
  }
  // The muzzle ready, a fresh round chambered, the magazine full.
  void Rearm() {
    Muzzle& muzzle = *GetMuzzle(mode_);
    // Any round left by the previous case is removed first, so the total is 31 after each call: 30
    // in the magazine and 1 in the chamber.
    muzzle.chamber.items.Clear();
    muzzle.chamber.Add(Round("Round", 0.0f));
    // The time left is reload * reloadDuration * reloadTime. Zero here means ready at once, and
    // with a duration of 1 a full reload lasts 0.1 s.
    muzzle.reload = 0.0f;
    muzzle.reloadDuration = 1.0f;
    muzzle.burstLeft = 0;
    GetMagazine(mode_)->SetAmmoCount(30, nullptr, 0.0f);
    rig_->factory.made.clear();
  }
  // Counting chamber and magazine together keeps the sum unchanged when a round is fed from one to
  // the other, so only a spent round lowers it.
  int32_t Rounds() { return GetMagazine(mode_)->GetAmmoCount() + GetMuzzle(mode_)->chamber.LiveCount(); }
  // A shot the server accepts from Ann. The tests must set weapon_.id to the server weapon's id
  // before they send it.
  FiredShot Shot() {
    FiredShot shot;
    shot.pos = {0.0f, 0.0f, 0.0f};
    shot.dir = {0.0f, 0.0f, 1.0f};
    shot.weapon = &weapon_;
    shot.ammoType = "Round";
    return shot;
  }
  // A failed assertion here leaves only this helper, not the calling test.
  void Send(HeadlessClient& client, const FiredShot& shot, FixedIdObject& shooter) {
    ASSERT_GE(client.Requests().SendFireWeapon(&shooter, &shooter, nullptr, shot), 0);
  }
  // Frames run with the shooter's weapons stepped as the World steps them.
  bool PumpUntil(const std::function<bool()>& done) {
    return loop_.PumpUntil([&] {
      // Stepping the weapons before the condition is checked lets the reload run down by 0.01 s
      // per pass, without which a held shot would never become due.
      rig_->shooter->SimulateWeapons(0.01f, 0);
      return done();
    });
  }

  std::unique_ptr<firing_fixture::FiringRig> rig_;
  WeaponModePtr mode_;
  vorn::test::LoopbackStorage storage_;
  // The lookup reads loop_ at the time of the call. loop_ is declared further down, so neither
  // this object nor shots_ may look anything up until it is built.
  WorldInventoryAccess access_{[this](const NetworkId& id) { return loop_.Manager().GetObject(id); }};
  WeaponShotAuthority shots_{[this](const NetworkId& id) { return loop_.Manager().GetObject(id); }};
  // Must stay below storage_, access_ and shots_: its options use all three, and the server keeps
  // pointers to the last two, which therefore have to outlive it.
  LoopbackServer loop_{Options()};
  // Declared after loop_ so that it is destroyed before the manager it was built on.
  std::unique_ptr<ManagerEntityNetwork> entityNetwork_;
  bool created_ = false;
  HeadlessClient* ann_ = nullptr;
  HeadlessClient* bob_ = nullptr;
  FixedIdObject weapon_;
};

TEST_F(FireRequestLoopbackTest, TheServerFiresOnlyWhatItsOwnWeaponCouldFireNowAndCountsTheRest) {
  ASSERT_TRUE(SetUpShooter());
  // The client side needs no real entity, only an object that carries the server entity's id.
  FixedIdObject shooter(rig_->shooter->GetNetworkId());
  weapon_.id = mode_.GetWeapon()->GetNetworkId();
  const int32_t ann = LoopbackServer::Id(*ann_);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas cannot capture anything. Each gets the valid shot
    // by value and spoils one property of it.
    FiredShot (*shot)(FiredShot base);
    bool asBob;
    const char* reason;
  };
  // The first case leaves the shot intact and changes only the sender, so the refusal rests on
  // whose entity it is.
  const Case cases[] = {
      {"not the sender's entity", [](FiredShot s) { return s; }, true, request_drop::kRefused},
      {"a direction that is no number",
       [](FiredShot s) {
         s.dir.y = std::numeric_limits<float>::quiet_NaN();
         return s;
       },
       false, request_drop::kUnreadable},
      {"a zero direction",
       [](FiredShot s) {
         s.dir = {0.0f, 0.0f, 0.0f};
         return s;
       },
       false, request_drop::kShotDirection},
      {"another ammunition",
       [](FiredShot s) {
         s.ammoType = "Other";
         return s;
       },
       false, shot_drop::kWrongAmmo},
      {"a muzzle 50 m off",
       [](FiredShot s) {
         s.pos = {50.0f, 0.0f, 0.0f};
         return s;
       },
       false, shot_drop::kMuzzleFar},
  };
  static_cast<void>(nan);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Ready muzzle and full magazine for each case, so that only the spoiled property can be the
    // cause of the refusal.
    Rearm();
    const int32_t before = Rounds();
    const int32_t from = c.asBob ? LoopbackServer::Id(*bob_) : ann;
    // The counters run on through the whole test, so each case compares with the value just before
    // it sends.
    const uint64_t counted = loop_.Dropped(from, c.reason);
    Send(c.asBob ? *bob_ : *ann_, c.shot(Shot()), shooter);
    // Waiting for the count shows that the server has judged the request. Only then does an empty
    // factory prove that nothing was fired.
    EXPECT_TRUE(PumpUntil([&] { return loop_.Dropped(from, c.reason) == counted + 1; }));
    EXPECT_TRUE(rig_->factory.made.empty());
    EXPECT_EQ(Rounds(), before);
  }
  // Accepted: one shot of the server's own round.
  Rearm();
  const int32_t full = Rounds();
  Send(*ann_, Shot(), shooter);
  ASSERT_TRUE(PumpUntil([&] { return !rig_->factory.made.empty(); }));
  EXPECT_EQ(Rounds(), full - 1);
  // Early beyond any allowance (half a second left): refused.
  Rearm();
  // 1.0 * 5.0 * 0.1 s leaves 0.5 s against an allowance of 10 ms. The margin has to be large
  // because PumpUntil() runs the reload down while the request is under way.
  GetMuzzle(mode_)->reload = 1.0f;
  GetMuzzle(mode_)->reloadDuration = 5.0f;
  const uint64_t early = loop_.Dropped(ann, shot_drop::kNotReady);
  Send(*ann_, Shot(), shooter);
  EXPECT_TRUE(PumpUntil([&] { return loop_.Dropped(ann, shot_drop::kNotReady) > early; }));
  EXPECT_TRUE(rig_->factory.made.empty());
}

TEST_F(FireRequestLoopbackTest, AnEarlyRequestWaitsForTheMuzzleAndARepeatedOneFiresAtMostOncePerReload) {
  ASSERT_TRUE(SetUpShooter());
  FixedIdObject shooter(rig_->shooter->GetNetworkId());
  weapon_.id = mode_.GetWeapon()->GetNetworkId();
  // 3 ms left of a 100 ms interval: within its 10 %.
  Rearm();
  // 0.03 * 1.0 * 0.1 s is 3 ms, less than a single 0.01 s weapon step.
  GetMuzzle(mode_)->reload = 0.03f;
  Send(*ann_, Shot(), shooter);
  ASSERT_TRUE(PumpUntil([&] { return !rig_->factory.made.empty(); })) << "held, then fired";
  // Ten more frames give a wrongly repeated shot the chance to show up before the count is
  // checked.
  loop_.RunFrames(10);
  EXPECT_EQ(rig_->factory.made.size(), 1u);

  // The same request a hundred times before the muzzle has reloaded: one
  // shot; the rest are early, wait behind the one held, or come beyond the
  // request rate, each counted.
  Rearm();
  const int32_t ann = LoopbackServer::Id(*ann_);
  // How the 99 are split among the reasons depends on timing, so only their sum is compared.
  const auto refused = [&] {
    uint64_t total = 0;
    for (const char* reason : {shot_drop::kNotReady, request_drop::kRate, request_drop::kShotAlreadyHeld,
                               request_drop::kShotHeldTooLong}) {
      total += loop_.Dropped(ann, reason);
    }
    return total;
  };
  const uint64_t refusedBefore = refused();
  for (int i = 0; i < 100; ++i) Send(*ann_, Shot(), shooter);
  // This calls the server's own pump, not the fixture's, so the weapons are not stepped and the
  // muzzle cannot reload between requests. A second shot would leave the sum at 98 and the wait
  // would fail.
  EXPECT_TRUE(loop_.PumpUntil([&] { return refused() - refusedBefore == 99; }))
      << "early " << loop_.Dropped(ann, shot_drop::kNotReady) << ", rate " << loop_.Dropped(ann, request_drop::kRate)
      << ", behind a held one " << loop_.Dropped(ann, request_drop::kShotAlreadyHeld) << ", held too long "
      << loop_.Dropped(ann, request_drop::kShotHeldTooLong);
  EXPECT_EQ(rig_->factory.made.size(), 1u);
  EXPECT_EQ(Rounds(), 30) << "one round of the chamber's and the magazine's 31";
}

}  // namespace
}  // namespace fire_request_loopback_test
