#include "game/weapons/weapon_items.h"

#include "game/weapons/weapon.h"

namespace weapon_items {
namespace {

const Weapon* WeaponOf(const EntityAI& item) {
  return item.IsKindOf(NetworkObjectKind::Weapon) ? dynamic_cast<const Weapon*>(&item) : nullptr;
}

}  // namespace
}  // namespace weapon_items

int32_t GameWeaponItems::CurrentMuzzle(const EntityAI& item) const {
  const Weapon* const weapon = weapon_items::WeaponOf(item);
  return weapon != nullptr && weapon->GetMuzzle(weapon->currentMuzzle) != nullptr ? weapon->currentMuzzle : -1;
}

int32_t GameWeaponItems::CurrentModeValue(const EntityAI& item, int32_t muzzle) const {
  const Weapon* const weapon = weapon_items::WeaponOf(item);
  const Muzzle* const record = weapon != nullptr ? weapon->GetMuzzle(muzzle) : nullptr;
  return record != nullptr ? record->currentMode : -1;
}

bool GameWeaponItems::IsLoaded(const EntityAI& item, int32_t muzzle) const {
  const Weapon* const weapon = weapon_items::WeaponOf(item);
  const Muzzle* const record = weapon != nullptr ? weapon->GetMuzzle(muzzle) : nullptr;
  if (record == nullptr) return false;
  const Magazine* const magazine = weapon->GetMagazineOfMuzzle(muzzle);
  return record->chamber.LiveCount() > 0 || (magazine != nullptr && magazine->GetAmmoCount() > 0);
}

bool GameWeaponItems::AcceptsMagazine(const EntityAI& item, int32_t muzzle, const EntityAI& magazine) const {
  const Weapon* const weapon = weapon_items::WeaponOf(item);
  const Muzzle* const record = weapon != nullptr ? weapon->GetMuzzle(muzzle) : nullptr;
  if (record == nullptr || record->type == nullptr || !magazine.IsKindOf(NetworkObjectKind::Magazine)) return false;
  return record->type->IsMagazineAccepted(static_cast<const Magazine&>(magazine).Type());
}

bool GameMagazineWeaponQuery::FirstMuzzleChamberLocal(const EntityAI& item) const {
  const Weapon* const weapon = weapon_items::WeaponOf(item);
  const Muzzle* const first = weapon != nullptr ? weapon->GetMuzzle(0) : nullptr;
  return first != nullptr && first->chamberLocal;
}

int32_t GameSuppressorWeapons::FireFlashIndex(const EntityAI& item) const {
  const Weapon* const weapon = weapon_items::WeaponOf(item);
  return weapon != nullptr ? weapon->fireFlashIndex : -1;
}

void InstallGameWeaponItems() {
  static GameWeaponItems items;
  static GameMagazineWeaponQuery magazines;
  static const GameSuppressorWeapons suppressors;
  InstallWeaponItems(&items);
  InstallMagazineWeaponQuery(&magazines);
  InstallSuppressorWeapons(&suppressors);
}
