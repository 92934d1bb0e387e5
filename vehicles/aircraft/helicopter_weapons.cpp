// The helicopter's weapons: a turret aimed at a wanted direction, where a
// shot starts and where it flies by the ammunition's kind (a shell from the
// turret's gun with its recoil, missiles from the right and then the left
// launcher, bullets from the turret or from each of the type's guns in
// turn), the server's firing of a ready weapon, and what a shot shows at the
// muzzle.

#include <cmath>
#include <limits>

#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "core/time.h"
#include "entities/camera_shakes.h"
#include "entities/weapon_fire_effects.h"
#include "entities/shot_launch.h"
#include "entities/turret_context.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "landscape/hit_info.h"
#include "models/lod_shape.h"
#include "objects/object_network.h"
#include "vehicles/aircraft/aircraft_muzzle_flash.h"
#include "vehicles/aircraft/helicopter_auto.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"

namespace helicopter_weapons {
namespace {

// A shell's recoil impulse is its hit times its speed over 52.
constexpr float kRecoilFactor = 0.01923077f;
// How long a shell's fire shows at the gun, and how hard it shakes the
// gunner's view.
constexpr float kShellFireSeconds = 0.1f;
constexpr float kShellRecoilShake = 1.5f;

// Null when there is no next ammunition or it is not an AmmoType. The callers here test the mode
// first and then the result.
const AmmoType* NextAmmo(const WeaponModePtr& mode) {
  return dynamic_cast<const AmmoType*>(GetNextAmmo(mode).ammo.Get());
}

// A zero vector has no direction and one that is no number would spread into the shot, so both
// give way to the fallback. That is returned as it stands, so it must be a unit vector already.
Vector3 UnitOr(const Vector3& wanted, const Vector3& fallback) {
  return wanted.IsFinite() && wanted.SquaredSize() > 0.0f ? wanted.Normalized() : fallback;
}

// Says nothing of turretState, which AimWeapon tests for itself.
bool HasTurret(const TurretContextEx& context) {
  return context.turret != nullptr && context.turretType != nullptr;
}

}  // namespace
}  // namespace helicopter_weapons

// The gun bone's transform in model axes, read at the model's memory level. Without a turret, a
// model or that level it is the identity, which leaves the type's gun point and direction
// unturned.
Matrix4 HelicopterAuto::TurretGunTransform(const TurretContextEx& context) const {
  const LODShape* const model = GetShape();
  if (!helicopter_weapons::HasTurret(context) || model == nullptr || model->memoryLevel < 0)
    return kIdentityMatrix4;
  return GetBoneTransform(model->memoryLevel,
                          context.turretType->GetGunBone(Type(), model->memoryLevel));
}

// Choosing the weapon already counts as success: a helicopter without a turret still returns true,
// and just an invalid mode is refused.
bool HelicopterAuto::AimWeapon(const TurretContextEx& context, const WeaponModePtr& mode,
                               const Vector3& direction) {
  if (!mode.IsValid()) return false;
  if (context.weapons != nullptr) context.weapons->SetCurrentWeapon(mode);
  if (helicopter_weapons::HasTurret(context) && context.turretState != nullptr) {
    const Matrix3 orientation = HeliState().Orientation();
    // The wanted direction comes in world axes. Transform takes it into the hull's axes, while
    // orientation * v, used further down, goes from the hull's axes to the world's.
    if (context.turret->AimAt(*context.turretState, orientation.Transform(direction), orientation))
      WakeUp();
  }
  return true;
}

// The answer is a unit vector in world axes, unlike GetWeaponPosition, whose points are in model
// axes. Without a turret it is the hull's nose.
Vector3 HelicopterAuto::GetWeaponDirection(const TurretContextEx& context,
                                           const WeaponModePtr& mode) const {
  using namespace helicopter_weapons;
  const Matrix3 orientation = HeliState().Orientation();
  const Vector3 forward = orientation.Direction();
  if (!HasTurret(context)) return forward;
  const AmmoType* const ammo = mode.IsValid() ? NextAmmo(mode) : nullptr;
  // A missile that can be controlled over less than 10 leaves along the nose, wherever the turret
  // points.
  if (ammo != nullptr && ammo->simulationKind == AmmoSimulation::kMissile &&
      ammo->maxControlRange < 10.0f) {
    return forward;
  }
  // Two turns in order: the bone takes gunDir into the hull's axes, then the orientation takes it
  // into the world's.
  return UnitOr(
      orientation * (TurretGunTransform(context).orientation * context.turretType->gunDir),
      forward);
}

Vector3 HelicopterAuto::GetWeaponPosition(const TurretContextEx& context,
                                          const WeaponModePtr& mode) const {
  using namespace helicopter_weapons;
  const AmmoType* const ammo = mode.IsValid() ? NextAmmo(mode) : nullptr;
  // With no ammunition to tell the kind by, the parent class answers.
  if (ammo == nullptr) return Helicopter::GetWeaponPosition(context, mode);
  switch (ammo->simulationKind) {
    case AmmoSimulation::kMissile:
      return missileSide ? Type().rightMissilePosition : Type().leftMissilePosition;
    case AmmoSimulation::kShell:
    case AmmoSimulation::kBullet:
    case AmmoSimulation::kSpread:
      if (HasTurret(context))
        return TurretGunTransform(context).TransformPoint(context.turretType->gunPos);
      return Helicopter::GetWeaponPosition(context, mode);
    default:
      return Helicopter::GetWeaponPosition(context, mode);
  }
}

bool HelicopterAuto::Fire(const TurretContextEx& context, const WeaponModePtr& mode, Object* target,
                          bool) {
  // The server's shot is the one that deals damage.
  if (!CurrentObjectNetwork().IsServer() || !mode.IsValid()) return false;
  // Readiness is settled before MakeShot, because MakeShot passes on the turn of the launchers and
  // guns; a refused shot must not use up a turn.
  if (!IsReadyToFire(context, mode) || !MayContextFire(context)) return false;
  ShotLaunch shot;
  shot.target = target;
  // ProcessShot runs just for a shot that really left, so a failed launch has none of its
  // consequences.
  if (!MakeShot(context, mode, helicopter_weapons::NextAmmo(mode), shot, nullptr)) return false;
  ProcessShot(context, mode, target, shot);
  return true;
}

// Fills in the muzzle (model axes) and direction (world axes) by the ammunition's kind and hands
// the shot to the matching Fire call, whose success it returns. A non-null given is a shot already
// made elsewhere, and its direction replaces the aim worked out here.
bool HelicopterAuto::MakeShot(const TurretContextEx& context, const WeaponModePtr& mode,
                              const AmmoType* ammo, ShotLaunch& shot, const ShotLaunch* given) {
  using namespace helicopter_weapons;
  if (ammo == nullptr) return false;
  // Both flags hold on the server alone; a shot remade on a client is neither forced nor announced
  // again.
  shot.forced = CurrentObjectNetwork().IsServer();
  shot.announce = shot.forced;
  const HelicopterType& type = Type();
  const Matrix3 orientation = HeliState().Orientation();
  const Vector3 forward = orientation.Direction();
  const bool turret = HasTurret(context);
  const Matrix4 gun = TurretGunTransform(context);
  // Without a turret the point is the model's origin and the direction below is the hull's +z.
  const Vector3 turretGunPoint =
      turret ? gun.TransformPoint(context.turretType->gunPos) : Vector3(0.0f, 0.0f, 0.0f);
  const Vector3 turretGunDirection =
      UnitOr(orientation * (turret ? gun.orientation * context.turretType->gunDir
                                   : Vector3(0.0f, 0.0f, 1.0f)),
             forward);
  // A given direction is taken without the ballistic correction, since it is already the final
  // one. Either way an unusable result falls back to the uncorrected direction.
  const auto aimed = [&](const Vector3& direction) {
    if (given != nullptr) return UnitOr(given->direction, direction);
    return UnitOr(CorrectAimForBallistics(context, mode, direction), direction);
  };
  switch (ammo->simulationKind) {
    case AmmoSimulation::kNone:
      shot.direction = Vector3(0.0f, 0.0f, 1.0f);
      return false;
    case AmmoSimulation::kShell: {
      shot.muzzle = turretGunPoint;
      shot.direction = aimed(turretGunDirection);
      // The recoil comes after this test, so a shell that did not leave gives no kick. With a hit
      // of 100 and a speed of 520 the impulse is 100 * 520 / 52 = 1000, against the shot.
      if (!FireShell(context, mode, shot)) return false;
      // The hull takes the shell's kick at the muzzle.
      const Vector3 impulse = shot.direction * (-ammo->hit * kRecoilFactor * ammo->initSpeed);
      const LODShape* const model = GetShape();
      const Vector3 centre = model != nullptr ? model->centerOfMass : Vector3(0.0f, 0.0f, 0.0f);
      // The lever from the centre of mass to the muzzle, turned into world axes to match the
      // impulse; their cross product is the turn the kick gives the hull.
      const Vector3 arm = orientation * (turretGunPoint - centre);
      DoAddImpulse(impulse, arm.Cross(impulse));
      return true;
    }
    case AmmoSimulation::kMissile: {
      // Another machine's missile is its own to fly.
      if (given != nullptr) return false;
      // A server's model shows no missile proxies: the launchers take
      // turns, the right first.
      shot.muzzle = missileSide ? type.leftMissilePosition : type.rightMissilePosition;
      // The turn passes before FireMissile answers, so the next missile comes from the other
      // launcher whatever the answer.
      missileSide = !missileSide;
      shot.direction = forward;
      // In model axes, along +z, whereas the direction above is in world axes.
      shot.launchVelocity = Vector3(0.0f, 0.0f, ammo->initSpeed);
      return FireMissile(context, mode, shot);
    }
    case AmmoSimulation::kBullet:
    case AmmoSimulation::kSpread: {
      if (turret) {
        shot.muzzle = turretGunPoint;
        shot.direction = aimed(turretGunDirection);
      } else {
        const int32_t guns = type.gunPositions.Size();
        // The guard keeps the modulo from dividing by zero when the type lists no guns; the shot
        // then starts at the model's origin.
        const int32_t index = guns > 0 ? nextGun % guns : 0;
        shot.muzzle = guns > 0 ? type.gunPositions[index] : Vector3(0.0f, 0.0f, 0.0f);
        // The direction list may be shorter than the position list: a gun without an entry fires
        // along +z.
        const Vector3 along = index < type.gunDirections.Size() ? type.gunDirections[index]
                                                                : Vector3(0.0f, 0.0f, 1.0f);
        shot.direction = aimed(UnitOr(orientation * along, forward));
        // With three guns the turn goes 0, 1, 2 and back to 0. Turret shots leave it alone.
        if (guns > 0) nextGun = (index + 1) % guns;
      }
      return FireBullet(context, mode, shot);
    }
    // An unknown kind is logged, while kNone above fails silently because it is a legal kind that
    // has no shot.
    default:
      shot.direction = Vector3(0.0f, 0.0f, 1.0f);
      ErrF("%s", "Unknown ammo used.");
      return false;
  }
}

// The effects are extra: the parent's handling follows whether or not they were started, and its
// result is the one returned.
bool HelicopterAuto::OnFired(const TurretContextEx& context, const WeaponModePtr& mode, const AmmoType* ammo,
                             Object* target, const ShotLaunch* remote) {
  if (ammo != nullptr && IsNearCamera(std::numeric_limits<float>::max())) StartShotEffects(context, mode, *ammo);
  return Helicopter::OnFired(context, mode, ammo, target, remote);
}

void HelicopterAuto::StartShotEffects(const TurretContextEx& context, const WeaponModePtr& mode,
                                      const AmmoType& ammo) {
  using namespace helicopter_weapons;
  // The turret's own weapons come first and the vehicle's stand in for them; with neither there is
  // nowhere to show a flash.
  WeaponsState* const weapons = context.weapons != nullptr ? context.weapons : GetWeaponsState();
  if (weapons == nullptr) return;
  switch (ammo.simulationKind) {
    case AmmoSimulation::kShell:
      TheCameraShakes().RecoilShake(context, kShellRecoilShake);
      if (weapons->fireEffects != nullptr) weapons->fireEffects->StartGunFire(kShellFireSeconds);
      return;
    case AmmoSimulation::kBullet:
    case AmmoSimulation::kSpread:
      StartMuzzleFlash(*weapons, HelicopterMuzzleFlash(GetWeaponType(mode)), GlobalGameTime,
                       [] { return RandomFloat(); });
      return;
    // Missiles and the other kinds start no effect here.
    default:
      return;
  }
}
