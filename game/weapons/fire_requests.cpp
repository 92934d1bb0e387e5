#include "game/weapons/fire_requests.h"

#include <algorithm>
#include <cstring>

#include "entities/entity_ai.h"
#include "entities/person.h"
#include "entities/weapons_state.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_mode_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "network/messages/network_object.h"

namespace fire_requests_impl {
namespace {

ShotAnswer Refused(const char* reason) { return ShotAnswer{ShotVerdict::kRefused, reason, 0.0f}; }

// The seconds the muzzle's countdown has left; negative when it is not
// counting down (a manual re-chamber, an empty muzzle).
float CountdownLeft(const WeaponModePtr& mode) {
  const Muzzle* const muzzle = GetMuzzle(mode);
  const WeaponModeType* const record = GetModeType(mode);
  if (muzzle == nullptr || record == nullptr || !(muzzle->reload > 0.0f && muzzle->reload <= 1.0f)) return -1.0f;
  return muzzle->reload * record->reloadTime * muzzle->reloadDuration;
}

float Interval(const WeaponModePtr& mode) {
  const Muzzle* const muzzle = GetMuzzle(mode);
  const WeaponModeType* const record = GetModeType(mode);
  return muzzle != nullptr && record != nullptr ? record->reloadTime * muzzle->reloadDuration : 0.0f;
}

}  // namespace
}  // namespace fire_requests_impl

ShotAnswer WeaponShotAuthority::CheckAndFire(const ShotRequest& request, float jitterSeconds) {
  using fire_requests_impl::Refused;
  NetworkObject* const found = find_ ? find_(request.shooter) : nullptr;
  if (found == nullptr || !found->IsKindOf(NetworkObjectKind::EntityAIFull)) return Refused(shot_drop::kNoShooter);
  auto& shooter = static_cast<EntityAIFull&>(*found);
  if (shooter.IsDead() || shooter.IsUpsideDown()) return Refused(shot_drop::kCannotFire);
  WeaponsState* const weapons = shooter.GetWeaponsState();
  NetworkObject* const weapon = find_(request.weapon);
  if (weapons == nullptr || weapon == nullptr || !weapon->IsKindOf(NetworkObjectKind::Weapon))
    return Refused(shot_drop::kNotInHands);
  auto& gun = static_cast<Weapon&>(*weapon);
  Person* const person = shooter.IsKindOf(NetworkObjectKind::Person) ? static_cast<Person*>(&shooter) : nullptr;
  if (person != nullptr && person->GetEntityInHands() != &gun) return Refused(shot_drop::kNotInHands);
  if (weapons->CurrentWeapon().GetWeapon() != &gun) return Refused(shot_drop::kNotInHands);
  const WeaponModePtr mode(&gun, request.muzzle, request.mode);
  if (GetModeType(mode) == nullptr || GetMuzzle(mode) == nullptr) return Refused(shot_drop::kNoMode);
  const TurretContextEx slot{nullptr, nullptr, person, weapons, nullptr, Matrix3{}};
  // A muzzle still counting down holds the spent case of its last shot: the
  // countdown is judged before the cartridge.
  if (!shooter.IsReadyToFire(slot, mode)) {
    const float left = fire_requests_impl::CountdownLeft(mode);
    const float allowance =
        std::min(kHoldIntervalShare * fire_requests_impl::Interval(mode) + std::max(jitterSeconds, 0.0f), kMaxHoldSeconds);
    if (left >= 0.0f && left <= allowance) return ShotAnswer{ShotVerdict::kHeld, "", left};
    return Refused(shot_drop::kNotReady);
  }
  if (mode.CannotFire()) return Refused(shot_drop::kCannotFire);
  const Cartridge& next = GetNextAmmo(mode);
  if (next.ammo == nullptr || std::strcmp(next.ammo->GetClassName().CStr(), request.ammoType.c_str()) != 0)
    return Refused(shot_drop::kWrongAmmo);
  const Vector3 muzzle = shooter.GetWeaponPosition(slot, mode);
  if (!(muzzle.Distance(request.pos) <= kShotMuzzleTolerance)) return Refused(shot_drop::kMuzzleFar);
  Muzzle& state = *GetMuzzle(mode);
  // A request is one pull of the trigger.
  if (state.burstLeft <= 0) state.burstLeft = GetModeType(mode)->burst;
  Object* const target = [&]() -> Object* {
    NetworkObject* const object = request.target.IsNull() ? nullptr : find_(request.target);
    return object != nullptr && object->IsKindOf(NetworkObjectKind::Object) ? static_cast<Object*>(object) : nullptr;
  }();
  ShotLaunch shot;
  shot.muzzle = muzzle;
  shot.direction = request.dir;
  shot.target = target;
  shot.announce = true;
  shot.forced = true;
  // The round leaves the weapon even where no projectile class flies it
  // yet: the shot is processed either way.
  shooter.SetInputViewLagMs(request.viewLagMs);
  shooter.ReplayShot(slot, mode, target, shot);
  shooter.ProcessShot(slot, mode, target, shot);
  shooter.SetInputViewLagMs(0);
  return ShotAnswer{ShotVerdict::kFired, "", 0.0f};
}
