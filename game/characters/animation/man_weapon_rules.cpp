/*
 * Each function here works from its arguments alone and keeps no state, so equal inputs give equal
 * answers. The aiming functions form a chain: AnglesOf turns a direction into angles, AimGun turns
 * those into wanted angles, and GunAimReached compares these with the current ones. The other
 * functions stand alone, and most of them hold their inputs to a range before they use them.
 */
#include "game/characters/animation/man_weapon_rules.h"

#include <algorithm>
#include <cmath>

namespace man_weapon_rules {

ShotStart ChooseShotStart(bool weaponProxy, AmmoSimulation nextAmmo, bool exact, bool handGrenadePoint,
                          bool pilotPoint) {
  if (weaponProxy) {
    // A bullet leaves the barrel's end when the caller does not need the
    // exact muzzle, so it never starts inside a wall the muzzle touches.
    const bool bullet = nextAmmo == AmmoSimulation::kBullet || nextAmmo == AmmoSimulation::kSpread;
    return !exact && bullet ? ShotStart::kMuzzleEnd : ShotStart::kMuzzlePos;
  }
  const bool thrown = nextAmmo == AmmoSimulation::kShell || nextAmmo == AmmoSimulation::kSmoke;
  // A thrown round without a hand point falls through to the pilot point, like other ammunition.
  if (handGrenadePoint && thrown) return ShotStart::kHandGrenade;
  return pilotPoint ? ShotStart::kPilot : ShotStart::kOrigin;
}

bool SwitchesView(int32_t from, int32_t to) {
  const auto other = [](int32_t view) { return view == 0 || view == 2; };
  // So 0 to 1 and 1 to 2 pass, while 0 to 2 and 1 to 1 do not.
  return (from == 1 && other(to)) || (to == 1 && other(from));
}

AimAngles AnglesOf(const Vector3& direction) {
  const float horizontal2 = direction.x * direction.x + direction.z * direction.z;
  AimAngles angles;
  // The direction (1, 0, 1) gives a yaw of about -0.785. Length does not matter, so the direction
  // need not be normalised.
  angles.yaw = -std::atan2(direction.x, direction.z);
  angles.pitch = std::atan2(direction.y, horizontal2 > 0.0f ? std::sqrt(horizontal2) : 0.0f);
  return angles;
}

bool IsPlacedAmmo(AmmoSimulation kind) {
  return kind == AmmoSimulation::kTimeBomb || kind == AmmoSimulation::kPipeBomb || kind == AmmoSimulation::kMine;
}

GunAim AimGun(const AimAngles& direction, float precision, const GunLimits& limits, bool clampToMove,
              float moveLimit) {
  GunAim aim;
  aim.offsetYaw = aim.offsetPitch = precision * 0.25f;
  // These bounds never cross zero, so a direction already past maxTurn just loses its positive
  // offset. With precision 0.4, yaw 0.5 and maxTurn 0.52, the offset of 0.1 is cut to (0.52 - 0.5)
  // * 4 = 0.08.
  const float lowest = std::min((limits.minTurn - direction.yaw) * 4.0f, 0.0f);
  const float highest = std::max((limits.maxTurn - direction.yaw) * 4.0f, 0.0f);
  aim.offsetYaw = std::min(std::max(aim.offsetYaw, lowest), highest);
  aim.aimPitch = direction.pitch;
  aim.aimYaw = direction.yaw;
  aim.wantedPitch = direction.pitch + aim.offsetPitch;
  aim.wantedYaw = direction.yaw + aim.offsetYaw;
  if (clampToMove) {
    // Written as max-then-min so that inverted limits still give a value.
    aim.wantedPitch = std::min(std::max(aim.wantedPitch, moveLimit * limits.minElevation), moveLimit * limits.maxElevation);
    aim.wantedYaw = std::min(std::max(aim.wantedYaw, moveLimit * limits.minTurn), moveLimit * limits.maxTurn);
  }
  return aim;
}

bool GunAimReached(const GunAim& aim, float currentYaw, float currentPitch) {
  return std::fabs(aim.wantedPitch - currentPitch) < 0.01f && std::fabs(aim.wantedYaw - currentYaw) < 0.01f;
}

// On false, height is left unwritten.
bool AimUpHeight(AmmoSimulation kind, float initSpeed, float& height) {
  if (IsPlacedAmmo(kind)) return false;
  height = 10.0f;
  if (kind == AmmoSimulation::kShell) height = initSpeed < 30.0f ? 0.5f : 1.0f;
  return true;
}

// Estimates the flight time in two steps of half the distance, each at the speed reached so far.
// For 100 m at 100 m/s without friction the time is just under 1 s and the lift about 0.049. A
// negative airFriction slows the projectile.
float BallisticLift(float distance, float initSpeed, float airFriction) {
  if (!(distance > 0.0f) || !(initSpeed > 0.0f)) return 0.0f;
  const Vector3 gravity(0.0f, -9.8066f, 0.0f);
  Vector3 velocity(0.0f, 0.0f, initSpeed);
  float flight = 0.0f;
  for (int step = 0; step < 2; ++step) {
    const float speed = velocity.Size();
    if (!(speed > 0.0f)) break;
    const float dt = distance * 0.5f / speed;
    velocity = velocity + (velocity * (speed * airFriction) + gravity) * dt;
    flight += dt;
  }
  return 4.9033f * flight * flight / distance;
}

float NoiseLevelOf(bool screamedRecently, float horizontalSpeed, float scale, float minimum) {
  const float base = screamedRecently ? 1.2f : 0.05f;
  // Movement replaces the base level when louder and is not added to it: 6 m/s gives 3, even after
  // a scream.
  const float movement = std::min(0.5f * horizontalSpeed, 4.0f);
  return std::max(std::max(base, movement) * scale, minimum);
}

float FocusDistanceOf(float blend, float hitDistance) {
  if (blend <= 0.4f) return -1.0f;
  constexpr float kNearest = 8.0f;
  const float distance = std::min(std::max(hitDistance, kNearest), 100.0f);
  const float t = std::min(blend, 1.0f);
  // A blend of 0.5 with a hit at 40 m focuses at 8 + 32 * 0.5 = 24 m.
  return kNearest + (distance - kNearest) * t;
}

bool IsReachableUpdate(float distance, float seconds, float fastestSpeed) {
  if (!std::isfinite(distance) || distance > kControllerSyncRange) return false;
  // Tested before the time, so an unmoved position passes even when no time has gone by.
  if (distance <= 0.0f) return true;
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) return false;
  // At 4 m/s over half a second, up to 4 * 1.25 * 0.5 = 2.5 m is believed.
  return distance <= fastestSpeed * kReachableSpeedMargin * seconds;
}

}  // namespace man_weapon_rules
