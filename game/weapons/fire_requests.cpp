#include "game/weapons/fire_requests.h"

#include <algorithm>
#include <cstring>

#include "entities/entity_ai.h"
#include "entities/person.h"
#include "entities/turret_context.h"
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

// The weapon's own rate: a request early by at most the allowance is held.
ShotAnswer JudgeReadiness(EntityAIFull& shooter, const TurretContextEx& slot, const WeaponModePtr& mode,
                          float jitterSeconds, bool& ready) {
  ready = shooter.IsReadyToFire(slot, mode);
  if (ready) return ShotAnswer{ShotVerdict::kFired, "", 0.0f};
  const float left = CountdownLeft(mode);
  const float allowance = std::min(kHoldIntervalShare * Interval(mode) + std::max(jitterSeconds, 0.0f), kMaxHoldSeconds);
  if (left >= 0.0f && left <= allowance) return ShotAnswer{ShotVerdict::kHeld, "", left};
  return Refused(shot_drop::kNotReady);
}

bool HasAmmoNamed(const WeaponModePtr& mode, const std::string& name) {
  const Cartridge& next = GetNextAmmo(mode);
  return next.ammo != nullptr && std::strcmp(next.ammo->GetClassName().CStr(), name.c_str()) == 0;
}

// A request is one pull of the trigger.
void StartBurst(const WeaponModePtr& mode) {
  Muzzle& state = *GetMuzzle(mode);
  if (state.burstLeft <= 0) state.burstLeft = GetModeType(mode)->burst;
}

// The crew position whose weapons hold the requested weapon, judged and
// fired while the walk that made its context runs: the context refers to
// the vehicle's frames only as long as that.
class PositionShot final : public ITurretFuncEx {
 public:
  PositionShot(const ShotRequest& request, Weapon& gun, Object* target, float jitterSeconds)
      : request_(request), gun_(gun), target_(target), jitterSeconds_(jitterSeconds) {}

  bool operator()(EntityAIFull& shooter, const TurretContextEx& slot) override {
    if (slot.weapons == nullptr || !slot.weapons->ForEachWeapon([&](EntityAI& item) { return &item == &gun_; }))
      return false;
    answer_ = Judge(shooter, slot);
    return true;
  }

  // Refused as not held when no position holds the weapon.
  const ShotAnswer& Answer() const { return answer_; }

 private:
  ShotAnswer Judge(EntityAIFull& shooter, const TurretContextEx& slot) const {
    // Only the person in the seat that holds the weapon fires it.
    if (slot.gunner == nullptr || request_.gunner.IsNull() || slot.gunner->GetNetworkId() != request_.gunner)
      return Refused(shot_drop::kNotGunner);
    const WeaponModePtr mode(&gun_, request_.muzzle, request_.mode);
    if (GetModeType(mode) == nullptr || GetMuzzle(mode) == nullptr) return Refused(shot_drop::kNoMode);
    if (!shooter.MayContextFire(slot)) return Refused(shot_drop::kCannotFire);
    bool ready = false;
    const ShotAnswer readiness = JudgeReadiness(shooter, slot, mode, jitterSeconds_, ready);
    if (!ready) return readiness;
    if (mode.CannotFire()) return Refused(shot_drop::kCannotFire);
    if (!HasAmmoNamed(mode, request_.ammoType)) return Refused(shot_drop::kWrongAmmo);
    StartBurst(mode);
    // The vehicle's own fire operation aims along the position's gun as
    // the server turned it from the gunner's input, and starts the round
    // at the gun: neither is taken from the request.
    shooter.SetInputViewLagMs(request_.viewLagMs);
    const bool fired = shooter.Fire(slot, mode, target_, false);
    shooter.SetInputViewLagMs(0);
    return fired ? ShotAnswer{ShotVerdict::kFired, "", 0.0f} : Refused(shot_drop::kNotMade);
  }

  const ShotRequest& request_;
  Weapon& gun_;
  Object* const target_;
  const float jitterSeconds_;
  ShotAnswer answer_ = Refused(shot_drop::kNotInHands);
};

}  // namespace
}  // namespace fire_requests_impl

ShotAnswer WeaponShotAuthority::CheckAndFire(const ShotRequest& request, float jitterSeconds) {
  using fire_requests_impl::Refused;
  NetworkObject* const found = find_ ? find_(request.shooter) : nullptr;
  if (found == nullptr || !found->IsKindOf(NetworkObjectKind::EntityAIFull)) return Refused(shot_drop::kNoShooter);
  auto& shooter = static_cast<EntityAIFull&>(*found);
  if (shooter.IsDead() || shooter.IsUpsideDown()) return Refused(shot_drop::kCannotFire);
  NetworkObject* const weapon = find_(request.weapon);
  if (weapon == nullptr || !weapon->IsKindOf(NetworkObjectKind::Weapon)) return Refused(shot_drop::kNotInHands);
  auto& gun = static_cast<Weapon&>(*weapon);
  Object* const target = [&]() -> Object* {
    NetworkObject* const object = request.target.IsNull() ? nullptr : find_(request.target);
    return object != nullptr && object->IsKindOf(NetworkObjectKind::Object) ? static_cast<Object*>(object) : nullptr;
  }();
  if (shooter.IsKindOf(NetworkObjectKind::Transport)) {
    fire_requests_impl::PositionShot judge(request, gun, target, jitterSeconds);
    shooter.ForEachTurretEx(judge);
    return judge.Answer();
  }
  // Anything but a vehicle fires for itself alone.
  if (!request.gunner.IsNull() && request.gunner != request.shooter) return Refused(shot_drop::kNotGunner);
  WeaponsState* const weapons = shooter.GetWeaponsState();
  if (weapons == nullptr) return Refused(shot_drop::kNotInHands);
  Person* const person = shooter.IsKindOf(NetworkObjectKind::Person) ? static_cast<Person*>(&shooter) : nullptr;
  if (person != nullptr && person->GetEntityInHands() != &gun) return Refused(shot_drop::kNotInHands);
  if (weapons->CurrentWeapon().GetWeapon() != &gun) return Refused(shot_drop::kNotInHands);
  const WeaponModePtr mode(&gun, request.muzzle, request.mode);
  if (GetModeType(mode) == nullptr || GetMuzzle(mode) == nullptr) return Refused(shot_drop::kNoMode);
  const TurretContextEx slot{nullptr, nullptr, person, weapons, nullptr, Matrix3{}};
  // A muzzle still counting down holds the spent case of its last shot: the
  // countdown is judged before the cartridge.
  bool ready = false;
  const ShotAnswer readiness = fire_requests_impl::JudgeReadiness(shooter, slot, mode, jitterSeconds, ready);
  if (!ready) return readiness;
  if (mode.CannotFire()) return Refused(shot_drop::kCannotFire);
  if (!fire_requests_impl::HasAmmoNamed(mode, request.ammoType)) return Refused(shot_drop::kWrongAmmo);
  const Vector3 muzzle = shooter.GetWeaponPosition(slot, mode);
  if (!(muzzle.Distance(request.pos) <= kShotMuzzleTolerance)) return Refused(shot_drop::kMuzzleFar);
  fire_requests_impl::StartBurst(mode);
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
