#include "game/weapons/weapon_items.h"

#include "game/weapons/weapon.h"
#include "objects/object_network.h"

namespace weapon_items {
namespace {

// Only a weapon says it is one: the class test, not a run-time cast.
const Weapon* WeaponOf(const EntityAI& item) {
  return item.IsKindOf(NetworkObjectKind::Weapon) ? static_cast<const Weapon*>(&item) : nullptr;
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

IInventorySyncDeferrals::MagazineStep GameWeaponSyncDeferrals::DeferMagazine(EntityAI& item,
                                                                             const InventoryLocation& current,
                                                                             const InventoryLocation& destination) {
  if (destination.type != InventoryPlace::kAttachment || !item.IsKindOf(NetworkObjectKind::Magazine)) {
    return MagazineStep::kNotHandled;
  }
  // The server's own moves apply at once: nothing there waits for a holder.
  if (CurrentObjectNetwork().IsServer()) return MagazineStep::kNotHandled;
  EntityAI* const parent = destination.parent.Get();
  if (parent == nullptr || !parent->IsKindOf(NetworkObjectKind::Weapon)) return MagazineStep::kNotHandled;
  auto& weapon = static_cast<Weapon&>(*parent);
  const int32_t muzzle = weapon.MuzzleOfMagazineSlot(destination.slot);
  if (muzzle < 0 || weapon.NearestPerson() == nullptr || destination.item.Get() != &item) {
    return MagazineStep::kNotHandled;
  }
  if (item.CurrentLocation() == destination) {
    return current.type == 0 && destination.IsValid() ? MagazineStep::kRearm : MagazineStep::kRefused;
  }
  // A load already on its way is not asked for twice.
  if (item.NetworkLocation().IsValid()) return MagazineStep::kHandled;
  Muzzle* const record = weapon.GetMuzzle(muzzle);
  if (record == nullptr) return MagazineStep::kNotHandled;
  record->AttachWantedMagazine(&item);
  return MagazineStep::kHandled;
}

void GameWeaponSyncDeferrals::Rearm(EntityAI& weapon) {
  if (weapon.IsKindOf(NetworkObjectKind::Weapon)) static_cast<Weapon&>(weapon).Rearm();
}

void InstallGameWeaponItems() {
  static GameWeaponItems items;
  static GameMagazineWeaponQuery magazines;
  static const GameSuppressorWeapons suppressors;
  InstallWeaponItems(&items);
  InstallMagazineWeaponQuery(&magazines);
  InstallSuppressorWeapons(&suppressors);
  static GameWeaponSyncDeferrals deferrals;
  InstallInventorySyncDeferrals(&deferrals);
}
