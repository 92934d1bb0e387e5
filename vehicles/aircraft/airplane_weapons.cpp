// The airplane's weapons: the gun that turns and lifts toward its wanted
// angles within the type's limits, where a shot starts and where it flies
// by the ammunition's kind (unguided rockets from the left and right
// launchers in turn, guided missiles ahead, bullets from the gun), the
// server's firing of a ready weapon, and the gun's muzzle flash.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/diagnostics.h"
#include "core/math/scalar.h"
#include "core/random/random_generator.h"
#include "core/time.h"
#include "entities/shot_launch.h"
#include "entities/turret_context.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "landscape/hit_info.h"
#include "objects/object_network.h"
#include "vehicles/aircraft/aircraft_muzzle_flash.h"
#include "vehicles/aircraft/airplane_auto.h"

namespace airplane_weapons {
namespace {

// Below this control range a missile flies unguided: a rocket.
constexpr float kGuidedRange = 10.0f;
// Radians per second, and per second squared below: the gun needs half a second to reach full rate
// from rest.
constexpr float kMaxGunRate = 5.0f;
constexpr float kGunAcceleration = 10.0f;

// Gives null when there is no next ammunition or it is of another class, so callers test the
// result.
const AmmoType* NextAmmo(const WeaponModePtr& mode) {
  return dynamic_cast<const AmmoType*>(GetNextAmmo(mode).ammo.Get());
}

bool IsUnguidedRocket(const AmmoType& ammo) {
  return ammo.simulationKind == AmmoSimulation::kMissile && ammo.maxControlRange < kGuidedRange;
}

// A zero vector has no direction to normalize, so the fallback takes its place, as it does for
// non-finite input.
Vector3 UnitOr(const Vector3& wanted, const Vector3& fallback) {
  return wanted.IsFinite() && wanted.SquaredSize() > 0.0f ? wanted.Normalized() : fallback;
}

}  // namespace
}  // namespace airplane_weapons

bool AirplaneAuto::AimWeapon(const TurretContextEx& context, const WeaponModePtr& mode,
                             const Vector3& direction) {
  using namespace airplane_weapons;
  // A non-finite direction must stop here: clamping would not remove it, and it would stay in the
  // gun's wanted angles.
  if (!mode.IsValid() || !direction.IsFinite()) return false;
  if (context.weapons != nullptr) context.weapons->SetCurrentWeapon(mode);
  return AimGunToward(PlaneState().Orientation().Transform(direction), NextAmmo(mode));
}

// Sets the wanted angles only; FollowGun moves the gun there over time. Straight ahead is zero for
// both angles, and positive x gives a negative turn, so (1, 0, 1) asks for about -0.785.
bool AirplaneAuto::AimGunToward(const Vector3& model, const AmmoType* ammo) {
  using namespace airplane_weapons;
  const AirplaneType& type = Type();
  const float turn = -std::atan2(model.x, model.z);
  const float elevation = std::atan2(model.y, std::sqrt(model.x * model.x + model.z * model.z));
  gunTurnWanted = std::clamp(turn, type.minGunTurn, type.maxGunTurn);
  gunElevWanted = std::clamp(elevation, type.minGunElev, type.maxGunElev);
  // A sleeping airplane is woken only when the gun really has somewhere to go.
  if (std::fabs(gunTurnWanted - gunTurn) + std::fabs(gunElevWanted - gunElev) > 0.000001f) WakeUp();
  if (ammo == nullptr) return false;
  // A guided missile does not depend on where the gun points.
  if (ammo->simulationKind == AmmoSimulation::kMissile && ammo->maxControlRange > kGuidedRange)
    return true;
  // Compares the clamped angles with the unclamped ones, so true means the direction lies within
  // the gun's limits, not that the gun has arrived. A turn of 0.5 against a limit of 0.3 is off by
  // 0.2 and gives false.
  return std::fabs(gunTurnWanted - turn) + std::fabs(gunElevWanted - elevation) < 0.001f;
}

void AirplaneAuto::FollowGun(float deltaT) {
  using namespace airplane_weapons;
  const AirplaneType& type = Type();
  const float change = kGunAcceleration * deltaT;
  // The rate is pulled toward eight times the remaining error, but changes by no more than the
  // acceleration allows. With a step of 0.05 s and an error of 0.4 the goal is 3.2, yet a gun at
  // rest gets only 0.5 and moves 0.025.
  gunElevRate += std::clamp((gunElevWanted - gunElev) * 8.0f - gunElevRate, -change, change);
  gunElevRate = std::clamp(gunElevRate, -kMaxGunRate, kMaxGunRate);
  gunElev = std::clamp(gunElev + deltaT * gunElevRate, type.minGunElev, type.maxGunElev);
  // The turn works the same way with a softer gain of 6, and takes its error from AngleDifference
  // instead of a plain subtraction.
  gunTurnRate +=
      std::clamp(AngleDifference(gunTurnWanted, gunTurn) * 6.0f - gunTurnRate, -change, change);
  gunTurnRate = std::clamp(gunTurnRate, -kMaxGunRate, kMaxGunRate);
  gunTurn = std::clamp(AngleDifference(gunTurn + deltaT * gunTurnRate, 0.0f), type.minGunTurn,
                       type.maxGunTurn);
}

// Mirrors the directions MakeShot uses, so a change to one belongs in the other too. Without valid
// ammunition it answers the nose direction.
Vector3 AirplaneAuto::GetWeaponDirection(const TurretContextEx& context,
                                         const WeaponModePtr& mode) const {
  using namespace airplane_weapons;
  const Matrix3 orientation = PlaneState().Orientation();
  const Vector3 forward = orientation.Direction();
  const AmmoType* const ammo = mode.IsValid() ? NextAmmo(mode) : nullptr;
  if (ammo == nullptr) return forward;
  switch (ammo->simulationKind) {
    case AmmoSimulation::kMissile:
      return IsUnguidedRocket(*ammo) ? UnitOr(orientation * Type().rocketDirection, forward)
                                     : forward;
    case AmmoSimulation::kBullet:
    case AmmoSimulation::kSpread:
      return UnitOr(orientation * Type().gunDirection, forward);
    default:
      return forward;
  }
}

bool AirplaneAuto::Fire(const TurretContextEx& context, const WeaponModePtr& mode, Object* target,
                        bool) {
  // The server's shot is the one that deals damage.
  if (!CurrentObjectNetwork().IsServer() || !mode.IsValid()) return false;
  if (!IsReadyToFire(context, mode) || !MayContextFire(context)) return false;
  ShotLaunch shot;
  shot.target = target;
  // A false answer means no shot was launched, so ProcessShot must not run.
  if (!MakeShot(context, mode, airplane_weapons::NextAmmo(mode), shot)) return false;
  ProcessShot(context, mode, target, shot);
  return true;
}

bool AirplaneAuto::MakeShot(const TurretContextEx& context, const WeaponModePtr& mode,
                            const AmmoType* ammo, ShotLaunch& shot) {
  using namespace airplane_weapons;
  if (ammo == nullptr) {
    // Clears the whole launch, including the target the caller had set.
    shot = ShotLaunch{};
    return false;
  }
  shot.forced = CurrentObjectNetwork().IsServer();
  shot.announce = shot.forced;
  const AirplaneType& type = Type();
  const Matrix3 orientation = PlaneState().Orientation();
  const Vector3 forward = orientation.Direction();
  switch (ammo->simulationKind) {
    case AmmoSimulation::kMissile: {
      if (IsUnguidedRocket(*ammo)) {
        // The launchers take turns, the left first.
        shot.muzzle = rocketRight ? type.rightRocketPosition : type.leftRocketPosition;
        // The side changes before FireMissile answers, so a launch that fails also uses up its
        // turn.
        rocketRight = !rocketRight;
        const Vector3 along = UnitOr(type.rocketDirection, Vector3(0.0f, 0.0f, 1.0f));
        shot.direction = orientation * along;
        // The launch velocity stays in the model's axes, while the direction above is turned by
        // the airplane's orientation.
        shot.launchVelocity = along * ammo->initSpeed;
      } else {
        // A server's model shows no launcher proxies: a guided missile
        // leaves from the launcher whose turn it is, straight ahead.
        shot.muzzle = rocketRight ? type.rightRocketPosition : type.leftRocketPosition;
        shot.direction = forward;
        shot.launchVelocity = Vector3(0.0f, 0.0f, ammo->initSpeed);
      }
      return FireMissile(context, mode, shot);
    }
    case AmmoSimulation::kBullet:
    case AmmoSimulation::kSpread:
      shot.muzzle = type.gunPosition;
      shot.direction = UnitOr(orientation * type.gunDirection, forward);
      return FireBullet(context, mode, shot);
    default:
      shot = ShotLaunch{};
      ErrF("%s", "Unknown ammo used.");
      return false;
  }
}

bool AirplaneAuto::OnFired(const TurretContextEx& context, const WeaponModePtr& mode, const AmmoType* ammo,
                           Object* target, const ShotLaunch* remote) {
  const bool gun = ammo != nullptr && (ammo->simulationKind == AmmoSimulation::kBullet ||
                                       ammo->simulationKind == AmmoSimulation::kSpread);
  if (gun && IsNearCamera(std::numeric_limits<float>::max())) StartGunFlash(mode);
  // The base class handles every shot and supplies the result; the flash is only an addition for
  // guns.
  return Airplane::OnFired(context, mode, ammo, target, remote);
}

void AirplaneAuto::StartGunFlash(const WeaponModePtr& mode) {
  // The weapons state must exist by now, since it is dereferenced directly. The random source is
  // passed as a function, so numbers are drawn only when the flash asks for them.
  StartMuzzleFlash(*GetWeaponsState(), AirplaneMuzzleFlash(GetWeaponType(mode)), GlobalGameTime,
                   [] { return RandomFloat(); });
}
