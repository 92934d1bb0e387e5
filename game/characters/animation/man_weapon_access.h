#pragma once
// What the character's weapon answers read of a held item and a weapon
// mode: the item as a weapon, and the next cartridge's ammunition.

#include "entities/entity_ai.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapons_state_ops.h"
#include "landscape/hit_info.h"

namespace man_weapon_access {

// By the item's network kind, so no cast is tried on every other item.
inline const Weapon* AsWeapon(const EntityAI* item) {
  return item != nullptr && item->IsKindOf(NetworkObjectKind::Weapon) ? static_cast<const Weapon*>(item) : nullptr;
}

// Null without a valid mode or a cartridge to fire.
inline const AmmoType* NextAmmoType(const WeaponModePtr& mode) {
  if (!mode.IsValid()) return nullptr;
  const Cartridge& next = GetNextAmmo(mode);
  return dynamic_cast<const AmmoType*>(next.ammo.Get());
}

inline AmmoSimulation NextAmmoKind(const WeaponModePtr& mode) {
  const AmmoType* const ammo = NextAmmoType(mode);
  return ammo != nullptr ? ammo->simulationKind : AmmoSimulation::kNone;
}

}  // namespace man_weapon_access
