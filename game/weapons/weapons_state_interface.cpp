// The weapons layer's answers to the weapon-mode and weapons-state
// questions of the entity layer.

#include "game/weapons/muzzle.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_items.h"
#include "game/weapons/weapon_type.h"
#include "game/weapons/weapons_state_ops.h"

void GameWeaponItems::SetCurrentMuzzleAndMode(EntityAI& item, int32_t muzzle, int32_t mode) {
  if (!item.IsKindOf(NetworkObjectKind::Weapon)) return;
  static_cast<Weapon&>(item).SetCurrentMuzzleAndMode(muzzle, mode);
}

bool GameWeaponItems::RemovedWithAllWeapons(const EntityAI& item) const {
  // The weapon kinds of type flags 17 to 20 stay.
  constexpr int32_t kKeptKinds = 0x1e0000;
  if (!item.IsKindOf(NetworkObjectKind::Weapon)) return true;
  const WeaponType* const type = static_cast<const Weapon&>(item).Type();
  return type == nullptr || (type->WeaponKind() & kKeptKinds) == 0;
}

bool GameWeaponItems::IsShownToPlayer(const WeaponModePtr& mode) const { return ModeIsShownToPlayer(mode); }

bool GameWeaponItems::CannotFire(const WeaponModePtr& mode) const { return ModeCannotFire(mode); }

int32_t GameWeaponItems::TakeRounds(const WeaponModePtr& mode) const { return ModeTakeRounds(mode); }

int32_t GameWeaponItems::GetDiscreteDistanceIndex(const WeaponModePtr& mode) const {
  const Muzzle* const muzzle = GetMuzzle(mode);
  return muzzle != nullptr ? muzzle->discreteDistanceIndex : 0;
}

void GameWeaponItems::SetBowDraw(const WeaponModePtr& mode, float value) const {
  if (Muzzle* const muzzle = GetMuzzle(mode)) muzzle->bowDraw = value;
}

void GameWeaponItems::EndBurst(const WeaponModePtr& mode) const {
  if (Muzzle* const muzzle = GetMuzzle(mode)) muzzle->burstLeft = 0;
}

bool GameWeaponItems::ForEachWeaponWithFunctor(const WeaponsState& state, WeaponModeVisit visit) const {
  return ForEachUsableMuzzle(state, visit);
}

bool GameWeaponItems::ForEachWeaponMode(const WeaponsState& state, WeaponModeVisit visit) const {
  return ForEachUsableMode(state, visit);
}

bool GameWeaponItems::HasAnyWeapon(const WeaponsState& state) const { return StateHasAnyWeapon(state); }

WeaponModePtr GameWeaponItems::GetNextWeaponMode(const WeaponsState& state, EntityAIFull*,
                                                 const WeaponModePtr& mode) const {
  return StateNextWeaponMode(state, mode);
}

WeaponModePtr GameWeaponItems::ChooseBestWeaponMode(const WeaponsState& state, EntityAIFull*) const {
  return StateChooseBestWeaponMode(state);
}

bool GameWeaponItems::IsOutOfAmmo(const WeaponsState& state, const WeaponModePtr& mode) const {
  return StateIsOutOfAmmo(state, mode);
}

WeaponModePtr GameWeaponItems::ValidOrFirstMode(const WeaponsState& state, const WeaponModePtr& mode) const {
  return StateValidOrFirstMode(state, mode);
}
