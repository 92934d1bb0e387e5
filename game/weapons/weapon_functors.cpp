/*
 * These function objects are each applied to one weapon slot of an entity, given as a turret
 * context, and do nothing for a slot without a weapons state. Some gather a figure or a best
 * candidate in their own members over several calls and return false; the yes-or-no ones return
 * true as soon as a slot satisfies them. The others act on the slot: they reload it, strip it,
 * place or stop its sounds, or step its muzzles. That step is the largest: it advances the reload
 * countdowns and throws out spent cases, then tries a forced shot, then continues a burst on the
 * machine that controls the slot.
 */
#include "game/weapons/weapon_functors.h"

#include <algorithm>

#include "entities/entity_ai.h"
#include "entities/entity_user_actions.h"
#include "entities/person.h"
#include "entities/weapons_state.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/cartridge_cases.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_mode_type.h"
#include "game/weapons/weapon_type.h"
#include "game/weapons/weapons_state_ops.h"

namespace weapon_functors {
namespace {

// Null for anything but a magazine, so the callers can test and cast in one step.
const Magazine* AsMagazineItem(const EntityAI& item) {
  return item.IsKindOf(NetworkObjectKind::Magazine) ? static_cast<const Magazine*>(&item) : nullptr;
}

// Each carried magazine of the slot.
template <class Each>
void ForEachSlotMagazine(const TurretContext& context, Each&& each) {
  if (context.weapons == nullptr) return;
  context.weapons->ForEachMagazine([&](EntityAI& item) {
    if (const Magazine* const magazine = AsMagazineItem(item)) each(*magazine);
    // False keeps the walk going. SlotCarriesMagazine relies on the opposite answer: its callback
    // returns true at the first magazine, and the walk passes that on as its result.
    return false;
  });
}

bool SlotCarriesMagazine(const TurretContext& context) {
  return context.weapons != nullptr &&
         context.weapons->ForEachMagazine([](EntityAI& item) { return AsMagazineItem(item) != nullptr; });
}

}  // namespace
}  // namespace weapon_functors

// Adds rounds times hit for each carried magazine: 20 rounds with a hit of 8 add 160. The sum is
// not reset here, so one object used on several slots gives their total.
bool AmmoHitFunc::operator()(EntityAIFull&, const TurretContext& context) {
  weapon_functors::ForEachSlotMagazine(context, [&](const Magazine& magazine) {
    const MagazineType* const type = magazine.Type();
    if (magazine.GetAmmoCount() < 1 || type == nullptr || type->Ammo() == nullptr) return;
    sum_ += static_cast<float>(magazine.GetAmmoCount()) * type->Ammo()->hit;
  });
  return false;
}

// Uses the capacity where AmmoHitFunc uses the rounds left, so empty magazines count too. A
// magazine of 30 holding 5 rounds with a hit of 8 adds 240 here and 40 there.
bool MaxAmmoHitFunc::operator()(EntityAIFull&, const TurretContext& context) {
  weapon_functors::ForEachSlotMagazine(context, [&](const Magazine& magazine) {
    const MagazineType* const type = magazine.Type();
    if (type == nullptr || type->Count() == 0 || type->Ammo() == nullptr) return;
    sum_ += static_cast<float>(type->Count()) * type->Ammo()->hit;
  });
  return false;
}

bool NeedRearmFunc::operator()(EntityAIFull&, const TurretContext& context) {
  weapon_functors::ForEachSlotMagazine(context, [&](const Magazine& magazine) {
    const MagazineType* const type = magazine.Type();
    if (type == nullptr || type->Count() == 0) return;
    // The factor puts the value 1 at two thirds full: 20 of 30 gives 1.0, 10 of 30 gives 0.5 and a
    // full one 1.5. The zero capacity returned above would be a division by 0 here.
    const float fullness = static_cast<float>(magazine.GetAmmoCount()) / static_cast<float>(type->Count()) * 1.5f;
    // The emptiest magazine decides, over all the slots this object is applied to.
    minimum_ = std::min(minimum_, fullness);
  });
  return false;
}

bool AutoReloadFunc::operator()(EntityAIFull& entity, const TurretContext& context) {
  if (context.weapons == nullptr) return false;
  WeaponModePtr loaded;
  // `loaded` is needed for the call alone; its content is not read afterwards.
  context.weapons->LoadEmptyMuzzles(&entity, loaded, instant_);
  return false;
}

bool FindLastShotFunc::operator()(EntityAIFull&, const TurretContext& context) {
  // Strictly later, so of two slots with the same time the first visited is kept. The time and the
  // weapons state are always set together.
  if (context.weapons == nullptr || !(context.weapons->lastShotTime > best_)) return false;
  best_ = context.weapons->lastShotTime;
  weapons_ = context.weapons;
  return false;
}

bool HasWeaponsFunc::operator()(EntityAIFull&, const TurretContext& context) {
  if (context.weapons == nullptr) return false;
  const WeaponsState& weapons = *context.weapons;
  // A slot without a weapon fails at once, even if it carries magazines.
  if (!weapons.ForEachWeapon([](EntityAI&) { return true; })) return false;
  if (weapon_functors::SlotCarriesMagazine(context)) return true;
  // With no loose magazine carried, one loaded in a muzzle is enough.
  return weapons.ForEachWeaponWithFunctor([](const WeaponModePtr& mode) { return GetMagazine(mode) != nullptr; });
}

// Differs from HasWeaponsFunc in two ways: a carried magazine suffices without a weapon, and a
// muzzle counts when its type lists magazines, whether or not one is loaded.
bool IsCombatUnitFunc::operator()(EntityAIFull&, const TurretContext& context) {
  if (context.weapons == nullptr) return false;
  if (weapon_functors::SlotCarriesMagazine(context)) return true;
  return context.weapons->ForEachWeaponWithFunctor([](const WeaponModePtr& mode) {
    const MuzzleType* const muzzle = GetMuzzleType(mode);
    return muzzle != nullptr && !muzzle->magazines.empty();
  });
}

bool RemoveWeaponsFunc::operator()(EntityAIFull& entity, const TurretContext& context) {
  if (context.weapons != nullptr) context.weapons->RemoveAllWeapons(&entity, quiet_);
  return false;
}

// The order matters: the muzzles are stepped first, so the forced shot and the burst that follow
// see this step's reload state.
bool SimulateWeaponActivityFunc::operator()(EntityAIFull& entity, const TurretContextEx& context) {
  if (context.weapons == nullptr) return false;
  WeaponsState& weapons = *context.weapons;
  const Time now = GlobalGameTime;
  // Each muzzle with a mode, as ForEachWeaponWithFunctor walks them, read
  // through the weapon found rather than a mode reference made for each.
  weapons.ForEachWeapon([&](EntityAI& item) {
    if (!item.IsKindOf(NetworkObjectKind::Weapon)) return false;
    auto& weapon = static_cast<Weapon&>(item);
    const WeaponType* const type = weapon.Type();
    if (type == nullptr) return false;
    for (int32_t i = 0; i < type->MuzzleCount(); ++i) {
      const MuzzleType* const muzzleType = type->Muzzle(i);
      // A muzzle without modes is not stepped at all, so its countdown stands still.
      if (muzzleType == nullptr || muzzleType->ModeCount() == 0) continue;
      Muzzle* const muzzle = weapon.GetMuzzle(i);
      if (muzzle == nullptr) continue;
      // Kept because SimulateReload changes the countdown, and the case is thrown out by comparing
      // its values before and after.
      const float before = muzzle->reload;
      const float caseAt = muzzle->type != nullptr ? muzzle->type->cartridgeCreateTime[0] : 0.0f;
      // Only a countdown that may pass the case time looks at the chamber.
      const bool drumReleased = muzzle->type != nullptr && (muzzle->type->ejectType & kEjectRevolving) != 0 &&
                                muzzle->chamber.revolving && before == caseAt;
      // The countdown must start the step at or above the case time and within 0..1, with no
      // reload action running. A revolving drum resting exactly at the case time is left out, or
      // it would throw a case when the countdown moves on.
      const bool mayEject = muzzle->type != nullptr && before >= caseAt && before > 0.0f && before <= 1.0f &&
                            !(muzzle->reloadActionPhase > 0.0f) && !drumReleased;
      // Taken before the step, since the reload may already put the next round in the chamber and
      // the case belongs to the old one.
      const ObjectType* const spent = mayEject ? muzzle->chamber.GetCurrent().ammo.Get() : nullptr;
      const int32_t current = muzzle->currentMode;
      // Null when the current mode is outside the type's modes; the reload is stepped all the
      // same.
      const WeaponModeType* const record =
          current >= 0 && current < muzzleType->ModeCount() ? muzzleType->Mode(current) : nullptr;
      Magazine* const magazine = weapon.GetMagazineOfMuzzle(i);
      if (muzzle->SimulateReload(magazine, record, deltaT_, now)) {
        // The round that refilled the chamber left the magazine: every
        // machine sees both counts.
        weapon.MarkNetworkDirty(NMCUpdateGeneric);
        if (magazine != nullptr) magazine->MarkNetworkDirty(NMCUpdateGeneric);
      }
      // True in the one step that passes the case time: with 0.5, a countdown going from 0.52 to
      // 0.48 throws the case, and the next step starts below 0.5 and does not.
      if (mayEject && caseAt > muzzle->reload) {
        EjectCartridgeCase(entity, WeaponModePtr(&weapon, i, 0), dynamic_cast<const AmmoType*>(spent));
      }
    }
    return false;
  });
  // Stands before the test for local control, so a forced shot is tried on every machine that runs
  // this step.
  if (weapons.forceFireWeapon.IsValid() && !entity.IsDead()) ForcedFire(entity, context);
  // Bursts and counter-measures are the controlling machine's.
  if (!entity.IsSlotControlledLocally(context)) return false;
  const WeaponModePtr current = weapons.CurrentWeapon();
  const Muzzle* const muzzle = current.IsValid() ? GetMuzzle(current) : nullptr;
  if (muzzle == nullptr || muzzle->burstLeft <= 0) return false;
  // Asked for again in each step while rounds of the burst are left; Fire decides whether the shot
  // can happen yet.
  entity.Fire(context, current, entity.GetFireTarget(), false);
  const WeaponModePtr counter = weapons.FindOwnedWeaponMode(weapons.currentCounterMeasures);
  // burstLeft is read again because the shot above may have changed it. The counter-measure goes
  // out only if it is another mode than the current one and the burst still runs.
  if (counter.IsValid() && counter != current && muzzle->burstLeft > 0) entity.Fire(context, counter, nullptr, false);
  return false;
}

void SimulateWeaponActivityFunc::ForcedFire(EntityAIFull& entity, const TurretContextEx& context) const {
  WeaponsState& weapons = *context.weapons;
  const WeaponModePtr current = weapons.CurrentWeapon();
  // Another mode stays requested until it is current.
  if (current != weapons.forceFireWeapon) return;
  // Called before the readiness test, so the weapon keeps moving towards the aim in the frames
  // where it cannot fire yet.
  const bool aimed = entity.AimForcedFire(context, current);
  // For a direction of length 1, a height of 0.7 is about 44 degrees above the horizon. A weapon
  // pointing that high may fire even if the aim was not reached.
  constexpr float kUpward = 0.7f;
  // A weapon that is not ready, or still on its way to the aim, fires at
  // a later frame: a character's gun takes several frames to come up.
  if (!entity.IsReadyToFire(context, current) ||
      !(entity.GetWeaponDirection(context, current).y >= kUpward || aimed)) {
    return;
  }
  const WeaponModeType* const record = GetModeType(current);
  // A mode fired by a use action goes through the entity's action, which needs a gunner with a
  // brain; other modes are fired directly.
  if (record != nullptr && record->useAction) {
    Person* const gunner = context.gunner;
    if (gunner != nullptr && gunner->Brain() != nullptr) {
      const ActionBasic use(kActionUseWeapon, &entity, {current.muzzle, current.mode});
      entity.PerformAction(use, gunner);
    }
  } else if (!entity.Fire(context, current, nullptr, false)) {
    // A refused shot keeps the request, and the next step tries again.
    return;
  }
  // The request is used up by a shot, and also by the use-action branch whether or not a gunner
  // was there to perform it.
  weapons.forceFireWeapon.Reset();
}

bool WeaponsSoundFunc::operator()(EntityAIFull& entity, const TurretContext& context) {
  if (context.weapons == nullptr) return false;
  WeaponsState& weapons = *context.weapons;
  const TurretContextEx placed{context.turret, context.turretType, context.gunner, context.weapons, nullptr, Matrix3{}};
  const Vector3 speed = entity.CurrentState().Speed();
  // Weapon positions are given in the entity's model space, while the sounds need a place in the
  // world.
  const auto muzzleAt = [&](const WeaponModePtr& mode) {
    return entity.PositionModelToWorld(entity.GetWeaponPosition(placed, mode));
  };
  weapons.ForEachWeaponWithFunctor([&](const WeaponModePtr& mode) {
    Muzzle* const muzzle = GetMuzzle(mode);
    // Each mode's muzzle updates its own sound at its own place, selected or not.
    if (muzzle != nullptr && muzzle->fireSound != nullptr) muzzle->fireSound->Update(placed, mode, muzzleAt(mode), speed);
    return false;
  });
  if (weapons.weaponSound != nullptr) {
    // This sound belongs to the slot as a whole and follows the selected weapon; with none
    // selected it stays where it was last put.
    const WeaponModePtr current = weapons.CurrentWeapon();
    if (current.IsValid()) weapons.weaponSound->MoveTo(muzzleAt(current), speed);
  }
  // Placed at the entity itself, not at a muzzle, so it moves even without a selected weapon.
  if (weapons.secondSound != nullptr) weapons.secondSound->MoveTo(entity.CurrentState().Position(), speed);
  return false;
}

bool TurretsClearReflectors::operator()(EntityAIFull&, const TurretContext& context) {
  // The turret test limits this to turret slots; the lights of a slot without a turret stay as
  // they are.
  if (context.turret != nullptr && context.weapons != nullptr) context.weapons->Holder().ClearReflectorLights();
  return false;
}

bool WeaponsUnloadSoundFunc::operator()(EntityAIFull&, const TurretContext& context) {
  if (context.weapons == nullptr) return false;
  WeaponsState& weapons = *context.weapons;
  weapons.ForEachWeaponWithFunctor([](const WeaponModePtr& mode) {
    Muzzle* const muzzle = GetMuzzle(mode);
    if (muzzle != nullptr && muzzle->fireSound != nullptr) muzzle->fireSound->ReleaseSounds();
    return false;
  });
  if (weapons.weaponSound != nullptr) {
    // Stopped before the reset, because afterwards this state has no pointer left to stop the
    // sound through. WeaponsSoundFunc then finds null and skips it.
    weapons.weaponSound->Stop();
    weapons.weaponSound.reset();
  }
  if (weapons.secondSound != nullptr) {
    weapons.secondSound->Stop();
    weapons.secondSound.reset();
  }
  return false;
}
