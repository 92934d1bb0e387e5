// The server's judgement of a client's shot over real weapons: each case
// on a fresh shooter, what passes fires once on the server from the
// server's own cartridge, what is refused fires nothing and moves no
// round, and a request just before the muzzle is ready is held.

#include "game/weapons/fire_requests.h"

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "game/inventory/magazine.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/weapons_state_ops.h"
#include "tests/game/weapons/firing_fixture.h"
#include "tests/game/weapons/muzzle_fixture.h"

namespace fire_requests_test {
namespace {

constexpr const char* kRequestMagazines = R"(
  class RequestMag : DefaultMagazine { scope = 2; count = 30; ammo = "Round"; inventorySlot = "Magazine"; };
)";
// The 0.1 s reloadTime sets the base allowance for early requests: 10 % of it, or 10 ms.
constexpr const char* kRequestWeapons = R"(
  class RequestRifle : MuzzleBase { dispersion = 0; reloadTime = 0.1; magazines[] = {"RequestMag"}; };
)";

const NetworkId kShooterId{2, 10};
const NetworkId kWeaponId{2, 11};
// This weapon is known to the lookup too, so naming it is refused for not being the current one
// and not for being unknown.
const NetworkId kOtherWeaponId{2, 12};

class FireRequestsTest : public muzzle_fixture::MuzzleBankTest {
 public:
  // Only the configuration is set here. The rig does not exist until a test calls Arm().
  FireRequestsTest() {
    UseAmmo("class CfgMagazines {" + magazine_fixture::SampleMagazineBase() + magazine_fixture::kMagazines +
            kRequestMagazines + "};\nclass CfgWeapons {" + muzzle_fixture::MuzzleBaseClass() + kRequestWeapons +
            "};\n");
  }

  // A fresh shooter with the rifle current, a full magazine and a round
  // chambered, its muzzle ready.
  void Arm() {
    // The old rig must be gone before the new one is built. Its destructor sets the installed
    // slots, items and world to null, which would otherwise wipe out what the new rig has just
    // installed.
    rig_.reset();
    rig_ = std::make_unique<firing_fixture::FiringRig>(bank_);
    mode_ = rig_->Armed("RequestRifle", "RequestMag", 30);
    GetMuzzle(mode_)->chamber.Add(Round("Round", 0.0f));
    // A second rifle of the same class, added after Armed(), so the first stays current.
    other_ = &rig_->Gun("RequestRifle");
    // The entries are raw pointers into the rig that was just destroyed, so none may survive.
    objects_.clear();
    objects_[{kShooterId.creator, kShooterId.id}] = rig_->shooter.Get();
    objects_[{kWeaponId.creator, kWeaponId.id}] = mode_.GetWeapon();
    objects_[{kOtherWeaponId.creator, kOtherWeaponId.id}] = other_;
  }
  // Matches what Arm() sets up and is accepted as it stands; the cases change one thing at a time.
  ShotRequest Request() const {
    ShotRequest request;
    request.shooter = kShooterId;
    request.weapon = kWeaponId;
    request.muzzle = 0;
    request.mode = 0;
    request.pos = Vector3(0.0f, 0.0f, 0.0f);
    request.dir = Vector3(0.0f, 0.0f, 1.0f);
    request.ammoType = "Round";
    return request;
  }
  // The authority is new for each call, so whatever carries over between requests lives in the
  // weapon itself. The jitter is in seconds and widens the allowance for early requests.
  ShotAnswer Judge(const ShotRequest& request, float jitter = 0.0f) {
    WeaponShotAuthority authority([this](const NetworkId& id) -> NetworkObject* {
      const auto found = objects_.find(std::make_pair(id.creator, id.id));
      return found == objects_.end() ? nullptr : found->second;
    });
    return authority.CheckAndFire(request, jitter);
  }
  int32_t Rounds() { return GetMagazine(mode_)->GetAmmoCount() + GetMuzzle(mode_)->chamber.LiveCount(); }

  std::unique_ptr<firing_fixture::FiringRig> rig_;
  WeaponModePtr mode_;
  ::Weapon* other_ = nullptr;
  std::map<std::pair<int32_t, int64_t>, NetworkObject*> objects_;
};

TEST_F(FireRequestsTest, OnlyAShotTheShooterCouldFireNowIsFiredAndARefusedOneMovesNoRound) {
  struct Case {
    const char* what;
    // A case can spoil either the request or the armed shooter, which is why it gets both.
    void (*change)(ShotRequest& request, FireRequestsTest& test);
    // Null marks the case that must be fired.
    const char* refused;
  };
  const Case cases[] = {
      {"accepted", [](ShotRequest&, FireRequestsTest&) {}, nullptr},
      {"an unknown shooter", [](ShotRequest& r, FireRequestsTest&) { r.shooter = NetworkId{9, 9}; },
       shot_drop::kNoShooter},
      {"a weapon that is not the current one", [](ShotRequest& r, FireRequestsTest&) { r.weapon = kOtherWeaponId; },
       shot_drop::kNotInHands},
      {"a mode the muzzle has not", [](ShotRequest& r, FireRequestsTest&) { r.mode = 7; }, shot_drop::kNoMode},
      {"another ammunition", [](ShotRequest& r, FireRequestsTest&) { r.ammoType = "Other"; }, shot_drop::kWrongAmmo},
      {"a muzzle 50 m off", [](ShotRequest& r, FireRequestsTest&) { r.pos = Vector3(50.0f, 0.0f, 0.0f); },
       shot_drop::kMuzzleFar},
      {"an empty weapon",
       [](ShotRequest&, FireRequestsTest& t) {
         // Chamber and magazine are both emptied, so there is no round in either to fire.
         GetMuzzle(t.mode_)->chamber.items.Clear();
         GetMagazine(t.mode_)->SetAmmoCount(0, nullptr, 0.0f);
       },
       shot_drop::kCannotFire},
      {"a dead shooter", [](ShotRequest&, FireRequestsTest& t) { t.rig_->shooter->SetDead(true); },
       shot_drop::kCannotFire},
      {"early beyond the hold allowance",
       [](ShotRequest&, FireRequestsTest& t) {
         // 0.5 * 1.0 * 0.1 s leaves 50 ms, well over the 10 ms allowed without jitter.
         GetMuzzle(t.mode_)->reload = 0.5f;
         GetMuzzle(t.mode_)->reloadDuration = 1.0f;
       },
       shot_drop::kNotReady},
  };
  for (const Case& c : cases) {
    // Some cases kill the shooter or empty the weapon, so nothing may be carried into the next
    // one.
    Arm();
    ShotRequest request = Request();
    c.change(request, *this);
    // Counted after the change, so the emptied weapon starts from 0 and the others from 31.
    const int32_t before = Rounds();
    const ShotAnswer answer = Judge(request);
    if (c.refused == nullptr) {
      EXPECT_EQ(answer.verdict, ShotVerdict::kFired) << c.what;
      ASSERT_EQ(rig_->factory.made.size(), 1u) << c.what;
      EXPECT_TRUE(rig_->factory.made[0].effective) << "the server's shot deals the damage";
      EXPECT_EQ(Rounds(), before - 1) << "the server's own chambered round is spent";
      // Firing starts a full reload, which is what turns an immediate repeat into an early
      // request.
      EXPECT_FLOAT_EQ(GetMuzzle(mode_)->reload, 1.0f);
      continue;
    }
    EXPECT_EQ(answer.verdict, ShotVerdict::kRefused) << c.what;
    EXPECT_STREQ(answer.reason, c.refused) << c.what;
    EXPECT_TRUE(rig_->factory.made.empty()) << c.what;
    EXPECT_EQ(Rounds(), before) << c.what;
  }
}

TEST_F(FireRequestsTest, ARequestJustBeforeTheMuzzleIsReadyIsHeldAndARepeatedOneFiresOnce) {
  Arm();
  // The interval is 0.1 s: 10 % of it is 10 ms, plus 20 ms of jitter.
  GetMuzzle(mode_)->reload = 0.2f;
  GetMuzzle(mode_)->reloadDuration = 1.0f;
  // 0.2 * 1.0 * 0.1 s leaves 20 ms, which fits into the 10 + 20 ms allowed, so the answer is to
  // wait those 20 ms.
  const ShotAnswer held = Judge(Request(), 0.02f);
  EXPECT_EQ(held.verdict, ShotVerdict::kHeld);
  EXPECT_NEAR(held.waitSeconds, 0.02f, 1e-4f);
  // Now only 10 ms are allowed against the same 20 ms left. The held request before it has not
  // changed the muzzle.
  EXPECT_EQ(Judge(Request(), 0.0f).verdict, ShotVerdict::kRefused) << "without the jitter: beyond";
  // Even five seconds of jitter is cut to the 100 ms limit, and the 20 ms left still lie within
  // it.
  EXPECT_EQ(Judge(Request(), 5.0f).verdict, ShotVerdict::kHeld) << "never more than 100 ms";
  GetMuzzle(mode_)->reload = 0.0f;
  GetMuzzle(mode_)->chamber.items.Clear();
  GetMuzzle(mode_)->chamber.Add(Round("Round", 0.0f));
  // The same request a hundred times at once: one shot, the rest early.
  int32_t fired = 0;
  // The first request fires and sets the reload back to 1, so 100 ms are left against 10 ms
  // allowed. No time passes in the loop, so the other 99 are all too early.
  for (int32_t i = 0; i < 100; ++i) fired += Judge(Request()).verdict == ShotVerdict::kFired ? 1 : 0;
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(rig_->factory.made.size(), 1u);
}

}  // namespace
}  // namespace fire_requests_test
