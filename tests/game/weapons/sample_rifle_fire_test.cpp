// The sample rifle fired by an armed entity without a brain: one bullet
// in the fast list per shot, the reload countdown of "Single" (the
// gunner's random time) and of "FullAuto" (the mode's own), the chamber
// refilled from the magazine afterwards.

#include <string>

#include <gtest/gtest.h>

#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/shot.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "models/shape_bank.h"
#include "network/messages/network_object.h"
#include "tests/game/weapons/ammunition/ammo_fixture.h"
#include "tests/game/weapons/firing_fixture.h"
#include "tests/support/source_tree.h"

namespace sample_rifle_fire_test {
namespace {

class SampleRifleFireTest : public entities_test::BankTest {
 protected:
  SampleRifleFireTest()
      : previousAmmo_(InstallAmmoTypeMaker(nullptr)),
        previousMagazine_(InstallMagazineTypeMaker(nullptr)),
        previousWeapon_(InstallWeaponTypeMaker(nullptr)) {
    InstallAmmunition();
    RegisterMagazineTypes();
    RegisterWeaponTypes();
    const std::string text = vorn::test::ReadSourceFile("data/sample/source/bin/config.cpp");
    EXPECT_FALSE(text.empty());
    UseConfig(vorn::test::WithoutLineComments(text));
    rig_ = std::make_unique<firing_fixture::FiringRig>(bank_);
  }
  ~SampleRifleFireTest() override {
    rig_.reset();
    bank_.ReleaseCache();
    bank_.Clear();
    GShapeBank().ClearCaches();
    InstallWeaponTypeMaker(previousWeapon_);
    InstallMagazineTypeMaker(previousMagazine_);
    InstallAmmoTypeMaker(previousAmmo_);
  }

  firing_fixture::Shooter& Shooter() { return *rig_->shooter; }
  // The rifle with a full magazine, its chamber filled by the muzzle's
  // own reload step.
  WeaponModePtr Rifle(int32_t mode) {
    const WeaponModePtr armed = rig_->Armed("SampleRifle", "Mag_Sample30", 30, mode);
    GetMuzzle(armed)->reload = 1.0f;
    Step(1.0f);
    EXPECT_EQ(GetMuzzle(armed)->chamber.Count(), 1);
    return armed;
  }
  void Step(float seconds) { Shooter().SimulateWeapons(seconds, 0); }
  // A trigger pull: the character's fire entry launches, then processes.
  void PullTrigger(const WeaponModePtr& mode) {
    Muzzle& muzzle = *GetMuzzle(mode);
    muzzle.burstLeft = GetModeType(mode)->burst;
    ShotLaunch shot;
    shot.direction = Vector3(0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(Shooter().IsReadyToFire(Shooter().SlotEx(), mode));
    ASSERT_TRUE(Shooter().FireBullet(Shooter().SlotEx(), mode, shot));
    ASSERT_TRUE(Shooter().ProcessShot(Shooter().SlotEx(), mode, nullptr, shot));
  }
  // Seconds of 10 ms steps until the muzzle's countdown ends.
  float CountDown(const WeaponModePtr& mode) {
    float elapsed = 0.0f;
    while (GetMuzzle(mode)->reload > 0.0f && elapsed < 10.0f) {
      Step(0.01f);
      elapsed += 0.01f;
    }
    return elapsed;
  }

  AmmoTypeMaker previousAmmo_;
  AmmoTypeMaker previousMagazine_;
  AmmoTypeMaker previousWeapon_;
  std::unique_ptr<firing_fixture::FiringRig> rig_;
};

TEST_F(SampleRifleFireTest, SingleFiresOneBulletAndRechambersAfterTheGunnersRandomReload) {
  const WeaponModePtr single = Rifle(0);
  const int32_t before = GetMagazine(single)->GetAmmoCount();
  PullTrigger(single);
  ASSERT_EQ(rig_->factory.made.size(), 1u);
  EXPECT_EQ(rig_->world_.added, std::vector<EntityWorldList>{EntityWorldList::FastVehicles});
  const Muzzle& muzzle = *GetMuzzle(single);
  EXPECT_FLOAT_EQ(muzzle.reload, 1.0f);
  EXPECT_FALSE(Shooter().IsReadyToFire(Shooter().SlotEx(), single)) << "the spent round is still chambered";
  const float waited = CountDown(single);
  // "reloadTime" 0.1 s times 5 (no brain) times 0.9..1.1.
  EXPECT_GE(waited, 0.45f - 0.011f);
  EXPECT_LE(waited, 0.55f + 0.011f);
  EXPECT_EQ(muzzle.chamber.Count(), 1);
  EXPECT_FLOAT_EQ(muzzle.chamber.GetCurrent().value, 0.0f) << "a fresh round";
  EXPECT_EQ(GetMagazine(single)->GetAmmoCount(), before - 1);
  EXPECT_TRUE(Shooter().IsReadyToFire(Shooter().SlotEx(), single));
}

TEST_F(SampleRifleFireTest, ABulletFromAReplayedInputStepCarriesTheTimeItsPlayerSawTheWorldIn) {
  rig_->factory.realShots = true;
  const WeaponModePtr single = Rifle(0);
  // The step replays input its player gave 120 ms before now.
  Shooter().SetInputViewLagMs(120);
  const int64_t fired = CurrentNetworkGameClock().NowMs();
  PullTrigger(single);
  ASSERT_EQ(rig_->factory.made.size(), 1u);
  const Entity& replayed = *rig_->factory.made[0].shot;
  ASSERT_TRUE(replayed.IsKindOf(NetworkObjectKind::Shot));
  const int64_t seen = static_cast<const Shot&>(replayed).ViewTimeMs();
  EXPECT_GE(seen, fired - 120);
  EXPECT_LE(seen, CurrentNetworkGameClock().NowMs() - 120);

  // Outside a replay the shot is judged in the present.
  Shooter().SetInputViewLagMs(0);
  CountDown(single);
  PullTrigger(single);
  ASSERT_EQ(rig_->factory.made.size(), 2u);
  EXPECT_EQ(static_cast<const Shot&>(*rig_->factory.made[1].shot).ViewTimeMs(), 0);
}

TEST_F(SampleRifleFireTest, FullAutoWaitsExactlyItsReloadTime) {
  const WeaponModePtr automatic = Rifle(1);
  PullTrigger(automatic);
  EXPECT_FLOAT_EQ(GetMuzzle(automatic)->reloadDuration, 1.0f);
  const float waited = CountDown(automatic);
  EXPECT_NEAR(waited, 0.1f, 0.011f);
  PullTrigger(automatic);
  EXPECT_EQ(rig_->factory.made.size(), 2u);
}

}  // namespace
}  // namespace sample_rifle_fire_test
