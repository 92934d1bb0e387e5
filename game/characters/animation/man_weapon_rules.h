#pragma once
// The rules a character's weapon answers follow, apart from the model they
// are applied to: where a shot starts, which view switches optics allow,
// how the wanted gun angles are clamped, how high an upward aim lifts, how
// far a projectile drops over the zeroing distance, how loud the character
// is, how far the optics focus, and when a received transform is believable.

#include <cstdint>

#include "core/math/vector3.h"
#include "game/weapons/ammunition/ammo_type.h"

namespace man_weapon_rules {

// Where a shot of the held weapon starts.
enum class ShotStart : int32_t { kMuzzlePos, kMuzzleEnd, kHandGrenade, kPilot, kOrigin };
ShotStart ChooseShotStart(bool weaponProxy, AmmoSimulation nextAmmo, bool exact, bool handGrenadePoint,
                          bool pilotPoint);

// One of the two is the optics view (1) and the other the internal (0) or
// external (2) view.
bool SwitchesView(int32_t from, int32_t to);

// A spent case leaves at 0.75 to 1.25 times its speed for a draw in [0, 1).
inline float CartridgeSpeedFactor(float draw) { return 0.75f + 0.5f * draw; }

// The yaw (negative to the right) and pitch of a model-space direction.
struct AimAngles {
  float yaw = 0.0f;
  float pitch = 0.0f;
};
AimAngles AnglesOf(const Vector3& direction);

// The ammunition that is laid or set off rather than aimed.
bool IsPlacedAmmo(AmmoSimulation kind);

// The wanted gun angles of an aim: the offsets kept within the AI turn
// range, then (for aimed ammunition) within the move's share of the type's
// gun limits.
struct GunLimits {
  float minElevation = 0.0f;
  float maxElevation = 0.0f;
  float minTurn = 0.0f;
  float maxTurn = 0.0f;
};
struct GunAim {
  float aimYaw = 0.0f;
  float aimPitch = 0.0f;
  float offsetYaw = 0.0f;
  float offsetPitch = 0.0f;
  float wantedYaw = 0.0f;
  float wantedPitch = 0.0f;
};
GunAim AimGun(const AimAngles& direction, float precision, const GunLimits& limits, bool clampToMove,
              float moveLimit);
// The current angles match the wanted ones closely enough to fire.
bool GunAimReached(const GunAim& aim, float currentYaw, float currentPitch);

// The height an upward aim puts over the facing before normalising: 10 for
// guns, 0.5 or 1 for thrown shells by their speed; placed ammunition is
// never aimed (false).
bool AimUpHeight(AmmoSimulation kind, float initSpeed, float& height);

// The lift of an aim over distance d: half of gravity times the flight time
// squared, over d; 0 without a distance or a speed.
float BallisticLift(float distance, float initSpeed, float airFriction);

// The character's audible level: 0.05 (1.2 after a scream) or half its
// horizontal speed up to 4, times the type's scale, never below the
// entity's minimum.
float NoiseLevelOf(bool screamedRecently, float horizontalSpeed, float scale, float minimum);

// The optics focus: none (-1) at a blend of 0.4 or less, else from 8 m
// toward the hit distance (held to 8 to 100 m) by the blend.
float FocusDistanceOf(float blend, float hitDistance);

// A received position within 5 m that the character could have reached at
// its fastest speed (with a quarter more) in the time since the last one.
bool IsReachableUpdate(float distance, float seconds, float fastestSpeed);
inline constexpr float kControllerSyncRange = 5.0f;
inline constexpr float kReachableSpeedMargin = 1.25f;

}  // namespace man_weapon_rules
