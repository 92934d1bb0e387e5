/*
 * Answers weapon questions and changes by first narrowing the generic item to a weapon, and where
 * needed a magazine, by its network kind. An item of the wrong kind gets a neutral answer (0, -1
 * or false) or is left unchanged. Changes made here to a muzzle end by marking the weapon for its
 * network update; chambering is handed to the weapon state code.
 */
#include "bindings/scripting/weapon_operations.h"

#include "game/inventory/magazine.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_type.h"
#include "game/weapons/weapons_state_ops.h"

namespace game {
namespace weapon_item_operations {
namespace {

::Weapon* WeaponItem(EntityAI& item) {
  // The kind test is what makes the unchecked cast valid.
  return item.IsKindOf(NetworkObjectKind::Weapon) ? static_cast<::Weapon*>(&item) : nullptr;
}

::Magazine* MagazineItem(EntityAI* item) {
  // Null is accepted because SetMagazine may be given no magazine.
  return item != nullptr && item->IsKindOf(NetworkObjectKind::Magazine) ? static_cast<::Magazine*>(item) : nullptr;
}

}  // namespace
}  // namespace weapon_item_operations

int32_t WeaponItemOperations::MuzzlesCount(EntityAI& item) {
  const ::Weapon* const weapon = weapon_item_operations::WeaponItem(item);
  return weapon != nullptr ? weapon->MuzzleCount() : 0;
}

int32_t WeaponItemOperations::MuzzleTaking(EntityAI& item, EntityAI& magazine) {
  const ::Weapon* const weapon = weapon_item_operations::WeaponItem(item);
  const ::Magazine* const loaded = weapon_item_operations::MagazineItem(&magazine);
  if (weapon == nullptr || loaded == nullptr) return -1;
  // Muzzle order decides: if muzzle 0 refuses the type and muzzle 1 takes it, the answer is 1. A
  // muzzle without a type is skipped.
  for (int32_t i = 0; i < weapon->MuzzleCount(); ++i) {
    const Muzzle* const muzzle = weapon->GetMuzzle(i);
    if (muzzle->type != nullptr && muzzle->type->IsMagazineAccepted(loaded->Type())) return i;
  }
  return -1;
}

bool WeaponItemOperations::HasType(EntityAI& item) {
  const ::Weapon* const weapon = weapon_item_operations::WeaponItem(item);
  return weapon != nullptr && weapon->Type() != nullptr;
}

void WeaponItemOperations::SetMagazine(EntityAI& item, int32_t muzzle, EntityAI* magazine) {
  ::Weapon* const weapon = weapon_item_operations::WeaponItem(item);
  Muzzle* const state = weapon != nullptr ? weapon->GetMuzzle(muzzle) : nullptr;
  if (state == nullptr) return;
  // Null, or an item that is no magazine, leaves an empty reference and so withdraws the wish.
  state->magazineWanted = Ref<EntityAI>(weapon_item_operations::MagazineItem(magazine));
  weapon->MarkNetworkDirty(NMCUpdateGeneric);
}

void WeaponItemOperations::RefreshMuzzle(EntityAI& item, int32_t muzzle) {
  ::Weapon* const weapon = weapon_item_operations::WeaponItem(item);
  if (weapon != nullptr && weapon->GetMuzzle(muzzle) != nullptr) weapon->MarkNetworkDirty(NMCUpdateGeneric);
}

void WeaponItemOperations::LoadChamber(EntityAI& item, int32_t muzzle, EntityAI& magazine) {
  ::Weapon* const weapon = weapon_item_operations::WeaponItem(item);
  ::Magazine* const source = weapon_item_operations::MagazineItem(&magazine);
  // The muzzle is tested here because its current mode is read through the pointer below.
  if (weapon == nullptr || source == nullptr || weapon->GetMuzzle(muzzle) == nullptr) return;
  // One cartridge, the wanted references released.
  ModeChamberFromMagazine(WeaponModePtr(weapon, muzzle, weapon->GetMuzzle(muzzle)->currentMode), *source, true, 1);
}

void WeaponItemOperations::SendChamberAmmo(EntityAI& item, int32_t muzzle) { RefreshMuzzle(item, muzzle); }

}  // namespace game
