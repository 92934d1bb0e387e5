// Where the held weapon's shots start and point, where its spent cases
// leave, and where the crosshair lies: all from the hands' proxy as the
// character's pose places it.

#include <algorithm>

#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "entities/proxy_objects.h"
#include "game/characters/animation/man_weapon_access.h"
#include "game/characters/animation/man_weapon_rules.h"
#include "game/characters/man/man.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapon_type.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "models/lod_shape.h"
#include "objects/collision_buffer.h"

namespace man_weapon_points {

// Also the distance at which the crosshair point lies when the line from the weapon meets nothing.
constexpr float kCrosshairRange = 300.0f;

}  // namespace man_weapon_points

// Gives the hands' proxy in model space for this pose, read at the model's memory level. On false,
// transform has not been written, so a caller must test the result before it uses the matrix.
bool Man::GetWeaponProxyTransform(const ManVisualState& state, const WeaponModePtr& mode, Matrix4& transform) const {
  if (mode.GetWeapon() == nullptr) return false;
  const ManType& type = Type();
  const LODShape* const model = GetShape();
  if (type.handsProxyIndex < 0 || model == nullptr || model->memoryLevel < 0) return false;
  const int32_t level = model->memoryLevel;
  const ProxyRecords& proxies = type.LevelProxies();
  if (type.handsProxyIndex >= proxies.Count(level)) return false;
  const ProxyObjectTyped& proxy = proxies.Get(level, type.handsProxyIndex);
  Matrix4 bone = kIdentityMatrix4;
  AnimateBoneMatrix(bone, state, level, proxy.bone);
  // The bone goes on the left: a point of the weapon is first placed by the proxy in the model,
  // then carried along by the animated bone.
  transform = bone * proxy.transform;
  return true;
}

// The result is in model space and is not normalised. With the proxy and a muzzle type it is the
// muzzle's barrel or camera direction turned by the proxy; otherwise it comes from the aim
// adjustments alone. The fallback counts only for shell ammunition whose proxy could not be
// placed.
Vector3 Man::GetWeaponAxis(const ManVisualState& state, const WeaponModePtr& mode, const Vector3& fallback,
                           bool muzzleDirection) const {
  Matrix4 proxy;
  const bool valid = mode.IsValid();
  const bool shown = valid && GetWeaponProxyTransform(state, mode, proxy);
  if (shown) {
    if (const MuzzleType* const muzzle = GetMuzzleType(mode)) {
      return proxy.orientation * (muzzleDirection ? muzzle->muzzleDir : muzzle->camera.direction);
    }
  }
  Vector3 aim = state.aimAdjustments.Aim().orientation.Direction();
  if (valid && !shown && man_weapon_access::NextAmmoKind(mode) == AmmoSimulation::kShell) {
    aim = state.aimAdjustments.Aim().orientation * fallback;
  }
  // The aim is turned first and the body's aim is laid over it; swapping the two would give
  // another direction whenever both turn.
  return state.aimAdjustments.AimBody().orientation * aim;
}

// Answers in model space, and has an answer for each case, so it cannot fail as GetMuzzleWorld
// can.
Vector3 Man::GetMuzzlePosition(const ManVisualState& state, const WeaponModePtr& mode, bool exact) const {
  using man_weapon_rules::ShotStart;
  Matrix4 proxy;
  // A non-null muzzle here also means that proxy was filled, which is what lets the two muzzle
  // cases below use both without a further test.
  const MuzzleType* const muzzle =
      mode.IsValid() && GetWeaponProxyTransform(state, mode, proxy) ? GetMuzzleType(mode) : nullptr;
  const ManType& type = Type();
  const LODShape* const model = GetShape();
  const bool animated = model != nullptr && model->memoryLevel >= 0;
  // A memory point is offered only when its index and the memory level exist, so
  // AnimatedMemoryPoint is not called with a negative index.
  const ShotStart start =
      man_weapon_rules::ChooseShotStart(muzzle != nullptr, man_weapon_access::NextAmmoKind(mode), exact,
                                        animated && type.handGrenadePointIndex >= 0, animated && type.pilotPointIndex >= 0);
  switch (start) {
    case ShotStart::kMuzzlePos:
      return proxy.TransformPoint(muzzle->muzzlePos);
    case ShotStart::kMuzzleEnd:
      return proxy.TransformPoint(muzzle->muzzleEnd);
    case ShotStart::kHandGrenade:
      return AnimatedMemoryPoint(state, type.handGrenadePointIndex);
    case ShotStart::kPilot:
      return AnimatedMemoryPoint(state, type.pilotPointIndex);
    case ShotStart::kOrigin:
      break;
  }
  // The character's world position is taken back into model space, so a caller that applies the
  // world transform to the result ends at that position again.
  return state.GetInvTransform().TransformPoint(state.Position());
}

// Has no fallback points: without a valid current mode, a muzzle type and a placed proxy it
// answers false and leaves both outputs unwritten.
bool Man::GetMuzzleWorld(Vector3& position, Vector3& direction) const {
  const ManVisualState& state = ManState();
  const WeaponModePtr mode = Weapons().CurrentWeapon();
  if (!mode.IsValid()) return false;
  const MuzzleType* const muzzle = GetMuzzleType(mode);
  Matrix4 proxy;
  if (muzzle == nullptr || !GetWeaponProxyTransform(state, mode, proxy)) return false;
  const Matrix4 world = GetWorldTransform(state);
  position = world.TransformPoint(proxy.TransformPoint(muzzle->muzzlePos));
  direction = world.TransformDirection(proxy.TransformDirection(muzzle->muzzleDir)).Normalized();
  return true;
}

bool Man::GetCartridgeEjection(const WeaponModePtr& mode, Matrix4& transform, Vector3& velocity) const {
  if (!mode.IsValid()) {
    LstF("Cannot find cartridge pos, weapon index out of bounds");
    return false;
  }
  const ManVisualState& state = ManState();
  Matrix4 proxy;
  if (!GetWeaponProxyTransform(state, mode, proxy)) {
    const WeaponType* const weaponType = GetWeaponType(mode);
    LstF("Cannot find cartridge pos for %s, wrong weaponType",
         weaponType != nullptr ? weaponType->GetClassName().CStr() : "<NULL>");
    return false;
  }
  const MuzzleType* const muzzle = GetMuzzleType(mode);
  if (muzzle == nullptr || muzzle->cartridgeOutPosIndex < 0 || muzzle->cartridgeOutVelIndex < 0) return false;
  // Drawn after the checks, so a call that fails takes no number from the shared generator. A draw
  // of 0.5 gives exactly the configured speed.
  const float factor = man_weapon_rules::CartridgeSpeedFactor(GlobalRandomGenerator().RandomFloat());
  Matrix4 frame = kIdentityMatrix4;
  // This frame lies in the proxy's space, facing along the barrel at the point where the case
  // comes out; the product below brings it into model space.
  frame.SetDirectionAndUpAt(muzzle->muzzleDir, Vector3(0.0f, 1.0f, 0.0f));
  frame.position = muzzle->cartridgeOutPos;
  transform = proxy * frame;
  velocity = proxy.TransformDirection(muzzle->cartridgeOutVel * factor) + state.Speed();
  return true;
}

// Passing false selects the muzzle's camera direction, so this is where the weapon looks, which
// need not be where the barrel points.
Vector3 Man::GetWeaponDirectionIn(const ManVisualState& state, const WeaponModePtr& mode) const {
  return WorldDirection(state, GetWeaponAxis(state, mode, Vector3(0.0f, 0.0f, 1.0f), false));
}

Vector3 Man::GetWeaponDirection(const TurretContextEx&, const WeaponModePtr& mode) const {
  return GetWeaponDirectionIn(ManState(), mode);
}

// The returned point is relative to the camera, not a world position.
Vector3 Man::GetCrosshairPoint(const WeaponModePtr& mode, const Vector3& cameraPosition) const {
  const ManVisualState& state = ManState();
  const Vector3 direction = GetWeaponDirectionIn(state, mode).Normalized();
  // Not exact, so a bullet's line begins at the muzzle end, as ChooseShotStart rules.
  const Vector3 start = GetWorldTransform(state).TransformPoint(GetMuzzlePosition(state, mode, false));
  const float distance = LineHitDistance(start, direction, man_weapon_points::kCrosshairRange, 0.0f);
  return start + direction * distance - cameraPosition;
}

// Gives the distance along the line to the nearest ground or object, at most maxDistance. With no
// landscape, a non-finite input or a zero direction it answers maxDistance, as if nothing were
// hit.
float Man::LineHitDistance(const Vector3& from, const Vector3& direction, float maxDistance, float width) const {
  const Landscape* const landscape = ServerLandscape();
  if (landscape == nullptr || !from.IsFinite() || !direction.IsFinite() || !(direction.SquaredSize() > 0.0f)) {
    return maxDistance;
  }
  const Vector3 unit = direction.Normalized();
  Vector3 ground;
  // The ground comes first because its distance shortens the object search below. With a limit of
  // 300, ground at 120 and an object at 45, objects are searched up to 120 and the answer is 45.
  float distance = std::min(landscape->IntersectWithGround(&ground, from, unit, maxDistance), maxDistance);
  CollisionBuffer hits;
  // The line may start within the character's own body, which would otherwise be the nearest hit.
  const Landscape::FilterIgnoreOne ignoreSelf(this);
  landscape->ObjectCollisionLine(0.0f, hits, ignoreSelf, from, from + unit * distance, width, IntersectionLevel::Fire,
                                 IntersectionLevel::Geom, 0);
  for (int32_t i = 0; i < hits.Size(); ++i) distance = std::min(distance, (hits[i].position - from).Size());
  return distance;
}
