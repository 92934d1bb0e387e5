// The rules behind a character's weapon answers: where a shot starts,
// which view switches are allowed, the gun's wanted angles and their
// clamps, the upward aim, the ballistic lift, the noise level, the optics
// focus and the believable received positions.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/characters/animation/man_weapon_rules.h"

namespace man_weapon_rules_test {
namespace {

using namespace man_weapon_rules;

TEST(ManWeaponRules, AShotStartsAtTheMuzzleTheGrenadePointOrThePilotPoint) {
  struct Case {
    bool proxy;
    AmmoSimulation ammo;
    bool exact;
    bool grenadePoint;
    bool pilotPoint;
    ShotStart expected;
  };
  const Case cases[] = {
      {true, AmmoSimulation::kBullet, false, true, true, ShotStart::kMuzzleEnd},
      {true, AmmoSimulation::kBullet, true, true, true, ShotStart::kMuzzlePos},
      {true, AmmoSimulation::kSpread, false, true, true, ShotStart::kMuzzleEnd},
      {true, AmmoSimulation::kMissile, false, true, true, ShotStart::kMuzzlePos},
      {true, AmmoSimulation::kShell, false, true, true, ShotStart::kMuzzlePos},
      {false, AmmoSimulation::kShell, false, true, true, ShotStart::kHandGrenade},
      {false, AmmoSimulation::kSmoke, true, true, true, ShotStart::kHandGrenade},
      {false, AmmoSimulation::kShell, false, false, true, ShotStart::kPilot},
      {false, AmmoSimulation::kBullet, false, true, true, ShotStart::kPilot},
      {false, AmmoSimulation::kNone, false, false, false, ShotStart::kOrigin},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseShotStart(c.proxy, c.ammo, c.exact, c.grenadePoint, c.pilotPoint), c.expected)
        << "proxy " << c.proxy << " ammo " << static_cast<int>(c.ammo) << " exact " << c.exact;
  }
}

TEST(ManWeaponRules, OpticsSwitchOnlyBetweenTheOpticsViewAndAnother) {
  const struct {
    int32_t from;
    int32_t to;
    bool allowed;
  } cases[] = {{1, 2, true}, {2, 1, true}, {1, 0, true}, {0, 1, true},
               {1, 1, false}, {2, 2, false}, {0, 2, false}, {1, 3, false}};
  for (const auto& c : cases) EXPECT_EQ(SwitchesView(c.from, c.to), c.allowed) << c.from << " to " << c.to;
}

TEST(ManWeaponRules, AnglesOfADirectionAreYawToTheLeftAndPitchUp) {
  const AimAngles ahead = AnglesOf(Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_NEAR(ahead.yaw, 0.0f, 1e-6f);
  EXPECT_NEAR(ahead.pitch, 0.0f, 1e-6f);
  const AimAngles right = AnglesOf(Vector3(1.0f, 0.0f, 0.0f));
  EXPECT_NEAR(right.yaw, -1.5707963f, 1e-5f);
  const AimAngles up = AnglesOf(Vector3(0.0f, 1.0f, 1.0f));
  EXPECT_NEAR(up.pitch, 0.7853982f, 1e-5f);
  EXPECT_NEAR(AnglesOf(Vector3(0.0f, 1.0f, 0.0f)).pitch, 1.5707963f, 1e-5f) << "straight up has no horizontal part";
}

TEST(ManWeaponRules, TheGunAimIsClampedByTheMoveShareOfTheLimits) {
  const GunLimits limits{-0.5f, 1.0f, -1.0f, 1.0f};
  // A steady hand: the wanted angles are the direction's.
  GunAim aim = AimGun({0.2f, 0.3f}, 0.0f, limits, true, 1.0f);
  EXPECT_FLOAT_EQ(aim.wantedYaw, 0.2f);
  EXPECT_FLOAT_EQ(aim.wantedPitch, 0.3f);
  EXPECT_FLOAT_EQ(aim.aimYaw, 0.2f);
  EXPECT_TRUE(GunAimReached(aim, 0.205f, 0.295f));
  EXPECT_FALSE(GunAimReached(aim, 0.2f, 0.311f));

  // A move that allows half the range holds the gun at half the limits.
  aim = AimGun({0.8f, 0.9f}, 0.0f, limits, true, 0.5f);
  EXPECT_FLOAT_EQ(aim.wantedYaw, 0.5f);
  EXPECT_FLOAT_EQ(aim.wantedPitch, 0.5f);
  EXPECT_FLOAT_EQ(aim.aimYaw, 0.8f) << "the aim keeps the asked direction";
  // Placed charges are not clamped.
  aim = AimGun({0.8f, 0.9f}, 0.0f, limits, false, 0.5f);
  EXPECT_FLOAT_EQ(aim.wantedYaw, 0.8f);
  EXPECT_FLOAT_EQ(aim.wantedPitch, 0.9f);

  // An unsteady aim's yaw offset stays within four times the room to the
  // turn limit.
  aim = AimGun({0.95f, 0.0f}, 1.0f, limits, false, 1.0f);
  EXPECT_FLOAT_EQ(aim.offsetPitch, 0.25f);
  EXPECT_NEAR(aim.offsetYaw, 0.2f, 1e-6f);
  aim = AimGun({1.2f, 0.0f}, 1.0f, limits, false, 1.0f);
  EXPECT_FLOAT_EQ(aim.offsetYaw, 0.0f) << "beyond the limit no offset is added";
}

TEST(ManWeaponRules, AnUpwardAimLiftsGunsHighAndSlowShellsLow) {
  const struct {
    AmmoSimulation kind;
    float speed;
    bool aimed;
    float height;
  } cases[] = {{AmmoSimulation::kBullet, 900.0f, true, 10.0f}, {AmmoSimulation::kShell, 25.0f, true, 0.5f},
               {AmmoSimulation::kShell, 30.0f, true, 1.0f},    {AmmoSimulation::kPipeBomb, 0.0f, false, 0.0f},
               {AmmoSimulation::kMine, 0.0f, false, 0.0f},     {AmmoSimulation::kTimeBomb, 0.0f, false, 0.0f}};
  for (const auto& c : cases) {
    float height = 0.0f;
    EXPECT_EQ(AimUpHeight(c.kind, c.speed, height), c.aimed) << static_cast<int>(c.kind);
    if (c.aimed) {
      EXPECT_FLOAT_EQ(height, c.height) << static_cast<int>(c.kind);
    }
  }
}

TEST(ManWeaponRules, TheBallisticLiftIsHalfGravityOverTheFlightTime) {
  // Without air the flight over 100 m at 800 m/s takes 0.125 s.
  const float vacuum = BallisticLift(100.0f, 800.0f, 0.0f);
  EXPECT_NEAR(vacuum, 4.9033f * 0.125f * 0.125f / 100.0f, 1e-6f);
  // Air slows the round, so it flies longer and drops more.
  EXPECT_GT(BallisticLift(100.0f, 800.0f, -0.001f), vacuum);
  EXPECT_FLOAT_EQ(BallisticLift(0.0f, 800.0f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(BallisticLift(100.0f, 0.0f, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(BallisticLift(std::numeric_limits<float>::quiet_NaN(), 800.0f, 0.0f), 0.0f);
}

TEST(ManWeaponRules, TheNoiseLevelFollowsSpeedAndScreams) {
  EXPECT_FLOAT_EQ(NoiseLevelOf(false, 0.0f, 1.0f, 0.0f), 0.05f);
  EXPECT_FLOAT_EQ(NoiseLevelOf(true, 0.0f, 2.0f, 0.0f), 2.4f) << "a scream is 1.2 times the scale";
  EXPECT_FLOAT_EQ(NoiseLevelOf(false, 3.0f, 1.0f, 0.0f), 1.5f);
  EXPECT_FLOAT_EQ(NoiseLevelOf(true, 3.0f, 1.0f, 0.0f), 1.5f) << "running is louder than the scream";
  EXPECT_FLOAT_EQ(NoiseLevelOf(false, 40.0f, 1.0f, 0.0f), 4.0f) << "capped";
  EXPECT_FLOAT_EQ(NoiseLevelOf(false, 0.0f, 1.0f, 0.7f), 0.7f) << "never below the minimum";
}

TEST(ManWeaponRules, TheOpticsFocusBlendsFromEightMetresToTheHit) {
  EXPECT_FLOAT_EQ(FocusDistanceOf(0.4f, 50.0f), -1.0f);
  EXPECT_FLOAT_EQ(FocusDistanceOf(1.0f, 3.0f), 8.0f);
  EXPECT_FLOAT_EQ(FocusDistanceOf(2.0f, 500.0f), 100.0f);
  EXPECT_FLOAT_EQ(FocusDistanceOf(0.5f, 58.0f), 33.0f);
}

TEST(ManWeaponRules, OnlyAReachablePositionWithinFiveMetresIsBelieved) {
  const struct {
    float distance;
    float seconds;
    bool believed;
  } cases[] = {
      {6.0f, 10.0f, false},  // beyond the sync range whatever the time
      {2.0f, 0.1f, false},   // 2 m in 0.1 s is faster than any move
      {2.0f, 1.0f, true},
      {0.85f, 0.1f, true},   // within the 0.9 m of 7.2 m/s with the quarter margin
      {1.0f, 0.1f, false},
      {0.0f, 0.0f, true},    // standing still needs no time
      {1.0f, 0.0f, false},
      {1.0f, -1.0f, false},  // a stamp older than the last one
      {std::numeric_limits<float>::infinity(), 1.0f, false},
      {std::numeric_limits<float>::quiet_NaN(), 1.0f, false},
      {1.0f, std::numeric_limits<float>::quiet_NaN(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsReachableUpdate(c.distance, c.seconds, 7.2f), c.believed) << c.distance << " m in " << c.seconds;
  }
}

}  // namespace
}  // namespace man_weapon_rules_test
