/*
 * Carries out what follows a shot and serves the reloading around it. ProcessFiredShot reads the
 * next cartridge first, then passes the shot to the shooter, the barrel, the turret's heat and the
 * network, and changes the chamber or magazine last. What lasts between shots is in the muzzle's
 * reload, reloadDuration and burstLeft; the reload functions reach the same muzzles through a
 * turret's weapons. BallisticFlightTime stands apart and changes only its drop result.
 */
#include "game/weapons/shot_processing.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/math/vector3.h"
#include "core/random/random_generator.h"
#include "core/time.h"
#include "entities/entity_ai.h"
#include "entities/person.h"
#include "entities/turret_firing.h"
#include "entities/weapons_state.h"
#include "game/inventory/cartridge_list.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_mode_type.h"
#include "game/weapons/weapon_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "network/manager/client_requests.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"

namespace shot_processing_impl {
namespace {

constexpr int32_t kReloadAbility = 7;
constexpr float kGravity = -9.8066f;

float GunnerInverseAbility(EntityAIFull& shooter, const TurretContextEx& context) {
  const Person* const gunner = context.gunner;
  if (gunner != nullptr && gunner->AIUnit() != nullptr) return gunner->GetInvAbility(kReloadAbility);
  return shooter.GetInvAbility(kReloadAbility);
}

void AnnounceShot(EntityAIFull& shooter, const TurretContextEx& context, const WeaponModePtr& mode, Object* target,
                  const ShotLaunch& shot, const AmmoType* ammo, float wear) {
  FiredShot fired;
  fired.pos = shot.muzzle;
  fired.dir = shot.direction;
  fired.visible = shooter.visibleFire;
  fired.weapon = mode.GetWeapon();
  fired.muzzle = mode.muzzle;
  fired.mode = mode.mode;
  fired.shotTimestamp = static_cast<int32_t>(GlobalGameTime.Milliseconds());
  fired.magazine = GetMagazine(mode);
  if (ammo != nullptr) fired.ammoType = ammo->GetClassName().CStr();
  fired.damageByAmmo = wear;
  EntityAIFull* const gunner = context.gunner != nullptr ? static_cast<EntityAIFull*>(context.gunner) : &shooter;
  NetworkManagerForwarding::Of(GetNetworkManager()).Request([&](ClientRequests& requests) {
    return requests.SendFireWeapon(&shooter, gunner, target, fired);
  });
}

// The magazine in the owner's inventory that would reload the muzzle.
const Magazine* FittingMagazine(const WeaponsState& weapons, const WeaponModePtr& mode) {
  const Magazine* const loaded = GetMagazine(mode);
  return StateFindMagazine(weapons, GetMuzzleType(mode), loaded != nullptr ? loaded->Type() : nullptr);
}

}  // namespace
}  // namespace shot_processing_impl

// Blends evenly from damageBarrel at 0 to damageBarrelDestroyed at 1: with 2 and 10, a cartridge
// value of 0.25 gives 4. A value below 0 or NaN gives the first, one above 1 the second.
float BarrelWear(const Cartridge& cartridge, const AmmoType& ammo) {
  const float d = cartridge.value;
  if (!(d >= 0.0f)) return ammo.damageBarrel;
  if (d > 1.0f) return ammo.damageBarrelDestroyed;
  return ammo.damageBarrel + (ammo.damageBarrelDestroyed - ammo.damageBarrel) * d;
}

bool ProcessFiredShot(EntityAIFull& shooter, const TurretContextEx& context, const WeaponModePtr& mode,
                      Object* target, const ShotLaunch& shot) {
  using namespace shot_processing_impl;
  if (!mode.IsValid()) return false;
  if (context.weapons != nullptr) context.weapons->lastShotTime = GlobalGameTime;
  Magazine* const magazine = GetMagazine(mode);
  Muzzle* const muzzle = GetMuzzle(mode);
  const MuzzleType* const muzzleType = GetMuzzleType(mode);
  // A copy: the after-shot step may move the cartridges.
  const Cartridge next = GetNextAmmo(mode);
  const auto* const ammo = dynamic_cast<const AmmoType*>(next.ammo.Get());
  shooter.OnFired(context, mode, ammo, target, nullptr);
  const float wear = ammo != nullptr ? BarrelWear(next, *ammo) : 0.0f;
  WearBarrel(mode, wear);
  // A primary gunner's turret heats by each shot; the turret layer keeps it.
  if (context.turret != nullptr && context.turretType != nullptr) {
    CurrentTurretFiring().AddShot(*context.turret, *context.turretType);
  }
  if (!GetNetworkManager().IsServer() && shooter.IsControlledByLocalPlayer()) {
    AnnounceShot(shooter, context, mode, target, shot, ammo, wear);
  }
  const WeaponModeType* const record = GetModeType(mode);
  // The shooter, the barrel, the turret and the network have had the shot by now, so false from
  // here does not mean that nothing happened.
  if (record == nullptr || muzzle == nullptr || muzzleType == nullptr) return false;
  // Reads burstLeft before it is refilled or lowered below. In a burst of 3 from a
  // self-rechambering muzzle it stands at 0, 2 and 1 before the shots, so the first two get the
  // plain 1.0 and the last the random time scaled by ability. Automatic fire gets 1.0 throughout.
  if (record->autoFire || (muzzle->burstLeft != 1 && record->burst != 0)) {
    muzzle->reloadDuration = 1.0f;
  } else {
    muzzle->reloadDuration =
        GlobalRandomGenerator().RandomCentered(1.0f, 0.1f) * GunnerInverseAbility(shooter, context);
  }
  if (muzzleType->chamberSize <= 0) {
    muzzle->burstLeft -= 1;
    muzzle->reload = 1.0f;
    ModeTakeRounds(mode);
    // Counted after ModeTakeRounds, so the shot that empties the magazine asks for the reload
    // itself, with the 1.0 just set put back to 0.
    if (magazine != nullptr && magazine->GetAmmoCount() == 0 && context.weapons != nullptr) {
      muzzle->reload = 0.0f;
      shooter.TryAutoReload(*context.weapons, mode, shooter.reloadEnabled, false);
    }
    return true;
  }
  // The fired cartridges are changed only now, after the ammunition and the wear have been read
  // from them.
  muzzle->chamber.SetDamageFromTop(record->multiplier, -1.0f);
  // A muzzle that does not rechamber itself ends its burst here, with 1.0 in place of the duration
  // chosen above, and skips the refill, the cycle and the shot action.
  if ((muzzleType->ejectType & kEjectAutoRechamber) == 0) {
    if ((muzzleType->ejectType & kEjectManualRechamber) != 0) {
      muzzle->reload = Muzzle::kManualRechamber;
      muzzle->chamber.revolving = false;
    }
    muzzle->burstLeft = 0;
    muzzle->reloadDuration = 1.0f;
    return true;
  }
  if (muzzle->burstLeft < 1) {
    muzzle->burstLeft = record->burst;
    if (record->multiplier > 0) {
      // No more shots than there are rounds for: a burst of 3 taking 2 rounds a shot, with 5
      // counted, becomes min(3, 5 / 2) = 2. The test above keeps a multiplier of 0 out of the
      // division.
      muzzle->burstLeft = std::min(muzzle->burstLeft, muzzle->GetAmmoCount(magazine) / record->multiplier);
    }
  }
  if ((muzzleType->ejectType & kEjectRevolving) == 0) {
    muzzle->reload = 1.0f;
  } else if (muzzle->chamber.revolving) {
    // A chamber already marked as revolving only loses the mark: it is not advanced, and reload is
    // left alone.
    muzzle->chamber.revolving = false;
  } else {
    muzzle->reload = 1.0f;
    muzzle->chamber.AdvanceCycle(std::max(muzzleType->chamberSize, 1));
  }
  if (muzzleType->shotAction.GetLength() > 0 && muzzle->GetAmmoCount(magazine) > 1) {
    shooter.PlayShotAction(muzzleType->shotAction);
  }
  muzzle->burstLeft -= 1;
  return true;
}

// Refuses while another load is pending. A wanted magazine that is the loaded one does not block,
// since it is already in place.
bool RequestLoadOfMuzzle(const WeaponModePtr& mode, EntityAI& item, bool chamber) {
  Muzzle* const muzzle = mode.IsValid() ? GetMuzzle(mode) : nullptr;
  if (muzzle == nullptr || muzzle->chamberWanted != nullptr) return false;
  if (muzzle->magazineWanted != nullptr && muzzle->magazineWanted.Get() != GetMagazine(mode)) return false;
  if (chamber) {
    muzzle->SetWanted(&item);
  } else {
    muzzle->AttachWantedMagazine(&item);
  }
  return true;
}

float ReloadNeedOf(EntityAIFull& entity) {
  TurretContext slot;
  if (!entity.GetPrimaryGunnerTurret(slot) || slot.weapons == nullptr) return 0.0f;
  float need = 0.0f;
  slot.weapons->ForEachWeaponWithFunctor([&](const WeaponModePtr& mode) {
    const Magazine* const fitting = shot_processing_impl::FittingMagazine(*slot.weapons, mode);
    if (fitting == nullptr) return false;
    const Magazine* const loaded = GetMagazine(mode);
    if (loaded == nullptr) {
      need = 1.0f;
      return true;
    }
    const MagazineType* const type = loaded->Type();
    if (type == fitting->Type() && type != nullptr && type->Count() > 0 &&
        loaded->GetAmmoCount() < fitting->GetAmmoCount()) {
      // The greatest need among the weapons wins: 12 of 30 rounds loaded gives 1 - 12 / 30 = 0.6,
      // provided the fitting magazine holds more than 12. The Count test above keeps the divisor
      // from being zero.
      need = std::max(need, 1.0f - static_cast<float>(loaded->GetAmmoCount()) / static_cast<float>(type->Count()));
    }
    return false;
  });
  return need;
}

void ReloadEveryWeapon(EntityAIFull& entity) {
  TurretContext slot;
  if (!entity.GetPrimaryGunnerTurret(slot) || slot.weapons == nullptr) return;
  WeaponsState& weapons = *slot.weapons;
  weapons.ForEachWeaponWithFunctor([&](const WeaponModePtr& mode) {
    Magazine* const fitting = const_cast<Magazine*>(shot_processing_impl::FittingMagazine(weapons, mode));
    if (fitting == nullptr) return false;
    const Magazine* const loaded = GetMagazine(mode);
    // Only a fuller magazine of the same type replaces a loaded one; an equal one would gain
    // nothing.
    const bool emptier = loaded != nullptr && loaded->Type() == fitting->Type() && loaded->Type() != nullptr &&
                         loaded->Type()->Count() >= 1 && loaded->GetAmmoCount() < fitting->GetAmmoCount();
    if (loaded == nullptr || emptier) entity.RequestMuzzleLoad(weapons, mode, *fitting, false);
    return false;
  });
}

bool SetReloadingTime(EntityAIFull& entity, Person* gunner, const char* muzzleName, float phase) {
  const float clamped = std::clamp(phase, 0.0f, 1.0f);
  if (gunner == nullptr || muzzleName == nullptr || *muzzleName == '\0' || gunner->AIUnit() == nullptr) return false;
  TurretContext slot;
  if (!entity.FindTurret(*gunner, slot) || slot.weapons == nullptr) return false;
  const size_t length = std::strlen(muzzleName);
  return slot.weapons->ForEachWeaponWithFunctor([&](const WeaponModePtr& mode) {
    const MuzzleType* const type = GetMuzzleType(mode);
    Muzzle* const muzzle = GetMuzzle(mode);
    if (type == nullptr || muzzle == nullptr || !type->ConfigClass()) return false;
    const char* const name = type->ConfigClass()->GetName().CStr();
    // Compares only as many characters as the given name has, so a beginning is enough: "gun" also
    // matches "gunLeft". The first match ends the walk.
    if (std::strncmp(name, muzzleName, length) != 0) return false;
    muzzle->reload = clamped;
    return true;
  });
}

// Steps the shot forward under gravity and drag until the distance left along the aim line fits
// into one step, and returns the time taken; drop is then how far the shot is below the aim. If it
// does not get there, the result is the largest float and drop is left untouched.
float BallisticFlightTime(const Vector3& aim, const Vector3& start, const AmmoType& ammo, float& drop) {
  using shot_processing_impl::kGravity;
  constexpr float kNever = std::numeric_limits<float>::max();
  // A shot that leaves at no speed never gets anywhere; the loop below
  // would not end for it.
  if (!(ammo.initSpeed > 0.0f)) return kNever;
  const Vector3 dir = (aim - start).Normalized();
  Vector3 v = dir * ammo.initSpeed;
  Vector3 p = start;
  float elapsed = 0.0f;
  float s = v.Dot(dir);
  float r = dir.Dot(aim - p);
  float budget = ammo.timeToLive;
  const float gravityStep = ammo.coefGravity * kGravity * kBallisticStep;
  // Gives up when the speed along the aim line falls below 1 % of the launch speed, the
  // ammunition's life is used up or the steps run out.
  for (int32_t step = 0; step < kMaxBallisticSteps && s >= 0.01f * ammo.initSpeed && budget >= 0.0f; ++step) {
    if (r < s * kBallisticStep) {
      // The part of the last step still needed: 20 left at a speed of 800 takes 0.025.
      const float t = r / s;
      drop = aim.y - (p.y + (v.y + ammo.coefGravity * kGravity * t) * t);
      return elapsed + t;
    }
    const float speed = v.Size();
    const Vector3 next = v + v * (speed * ammo.airFriction * kBallisticStep) + Vector3(0.0f, gravityStep, 0.0f);
    // Moves by the old velocity, so v may be replaced only after this.
    p = p + v * kBallisticStep;
    s = next.Dot(dir);
    r = dir.Dot(aim - p);
    elapsed += kBallisticStep;
    budget -= kBallisticStep;
    v = next;
  }
  return kNever;
}
