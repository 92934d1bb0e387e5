// Where a land vehicle's shot starts and where it flies, by the
// ammunition's kind: a shell from the turret's gun, giving the hull its
// recoil; a missile from the type's launcher point; bullets from the gun
// point. Any other kind is no vehicle's to fire.

#include <cmath>

#include "core/diagnostics.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "landscape/hit_info.h"
#include "models/lod_shape.h"
#include "objects/object_network.h"
#include "vehicles/ground/tank_or_car.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"

namespace tank_or_car_weapons {
namespace {

// A shell's recoil impulse is its hit times its speed over this.
constexpr float kRecoilDivisor = 52.0f;

}  // namespace
}  // namespace tank_or_car_weapons

Vector3 TankOrCar::ShellRecoil(const Vector3& direction, float hit, float initSpeed) {
  return direction * (-hit * initSpeed / tank_or_car_weapons::kRecoilDivisor);
}

Matrix4 TankOrCar::TurretGunTransform(const TurretContextEx& context) const {
  const LODShape* const model = GetShape();
  if (context.turretType == nullptr || model == nullptr || model->memoryLevel < 0) return kIdentityMatrix4;
  return GetBoneTransform(model->memoryLevel, context.turretType->GetGunBone(Type(), model->memoryLevel));
}

bool TankOrCar::Fire(const TurretContextEx& context, const WeaponModePtr& mode, Object* target, bool) {
  if (!CurrentObjectNetwork().IsServer() || !mode.IsValid()) return false;
  const MuzzleType* const muzzleType = GetMuzzleType(mode);
  if (muzzleType == nullptr) return false;
  if (muzzleType->magazines.empty()) return PlayHorn(mode);
  if (!MayContextFire(context) || !IsReadyToFire(context, mode)) return false;
  const auto* const ammo = dynamic_cast<const AmmoType*>(GetNextAmmo(mode).ammo.Get());
  ShotLaunch shot;
  shot.target = target;
  if (!FireVehicleWeapon(context, mode, ammo, shot, nullptr)) return false;
  ProcessShot(context, mode, target, shot);
  return true;
}

bool TankOrCar::FireVehicleWeapon(const TurretContextEx& context, const WeaponModePtr& mode, const AmmoType* ammo,
                                  ShotLaunch& shot, const ShotLaunch* received) {
  if (ammo == nullptr) {
    shot = ShotLaunch{};
    return false;
  }
  // The server's shot is the one that deals damage: it makes it and tells
  // the other machines.
  shot.forced = CurrentObjectNetwork().IsServer();
  shot.announce = shot.forced;
  const Matrix4& frame = TransportState().Transform();
  const Matrix4 gun = TurretGunTransform(context);
  const bool turret = context.turret != nullptr && context.turretType != nullptr;
  const Vector3 gunPoint = turret ? gun.TransformPoint(context.turretType->gunPos) : Vector3(0.0f, 0.0f, 0.0f);
  const Vector3 gunDirection =
      frame.orientation * (turret ? gun.orientation * context.turretType->gunDir : Vector3(0.0f, 0.0f, 1.0f));
  const auto finiteDirection = [&](const Vector3& wanted) {
    return wanted.IsFinite() && wanted.SquaredSize() > 0.0f ? wanted.Normalized() : gunDirection;
  };
  // A shell or bullet of the server's own leaves along the gun as the
  // turret's ballistics computer lifts it for its set distance.
  const auto aimedGun = [&] { return finiteDirection(CorrectAimForBallistics(context, mode, gunDirection)); };
  switch (ammo->simulationKind) {
    case AmmoSimulation::kShell: {
      shot.muzzle = gunPoint;
      shot.direction = received != nullptr ? finiteDirection(received->direction) : aimedGun();
      const bool fired = FireShell(context, mode, shot);
      if (!fired) return false;
      // The hull takes the shell's kick at the muzzle.
      const Vector3 impulse = ShellRecoil(shot.direction, ammo->hit, ammo->initSpeed);
      const LODShape* const model = GetShape();
      const Vector3 centre = model != nullptr ? model->centerOfMass : Vector3(0.0f, 0.0f, 0.0f);
      const Vector3 arm = frame.orientation * (gunPoint - centre);
      DoAddImpulse(impulse, arm.Cross(impulse));
      return true;
    }
    case AmmoSimulation::kMissile: {
      // A received missile is the other machine's own.
      if (received != nullptr) return false;
      const TankOrCarType& type = Type();
      shot.muzzle = type.missilePos;
      shot.direction = finiteDirection(frame.orientation * type.missileDir);
      const Vector3 forward = turret ? gun.orientation * Vector3(0.0f, 0.0f, 1.0f) : Vector3(0.0f, 0.0f, 1.0f);
      shot.launchVelocity = forward * ammo->initSpeed;
      return FireMissile(context, mode, shot);
    }
    case AmmoSimulation::kBullet:
    case AmmoSimulation::kSpread:
      shot.muzzle = gunPoint;
      shot.direction = received != nullptr ? finiteDirection(received->direction) : aimedGun();
      return FireBullet(context, mode, shot);
    default:
      shot = ShotLaunch{};
      ErrF("%s", "Unknown ammo used.");
      return false;
  }
}
