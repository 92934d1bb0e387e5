/*
 * Answers questions about weapons and magazines by testing an entity's kind, casting it and
 * reading the muzzle, magazine or type record behind it. Type lookups go through the vehicle type
 * bank's configuration, where a class has to be declared before the bank is asked for its type.
 * The network half takes a received magazine move and either hands it to a muzzle or tells the
 * caller which step to take. InstallGameWeaponItems has to run before callers can reach these
 * answers through the installed interfaces.
 */
#include "game/weapons/weapon_items.h"

#include <cstring>

#include "config/param_class.h"
#include "config/param_entry.h"
#include "entities/vehicle_type_bank.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/activity_fade_in.h"
#include "game/weapons/type_weapon_lists.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_mode_type.h"
#include "game/weapons/weapon_user_actions.h"
#include "game/weapons/weapons_state_ops.h"
#include "objects/object_network.h"

namespace weapon_items {
namespace {

// Only a weapon says it is one: the class test, not a run-time cast.
const Weapon* WeaponOf(const EntityAI& item) {
  return item.IsKindOf(NetworkObjectKind::Weapon) ? static_cast<const Weapon*>(&item) : nullptr;
}

// The bank's type of a class the root declares; config names are outside
// input and may name anything.
Ref<EntityType> BankTypeInRoot(const char* root, const char* className) {
  constexpr size_t kLongestClassName = 255;
  // A name of 255 characters passes and one of 256 does not. Null and empty names are turned away
  // before the length is taken.
  if (className == nullptr || *className == '\0' || std::strlen(className) > kLongestClassName) return Ref<EntityType>();
  const ParamEntryPtr declared = GVehicleTypeBank().Config().FindEntry(root);
  // Only a class declared in the root itself counts: a name declared just under "CfgMagazines"
  // gives null when asked for under "CfgWeapons", and the bank is not asked for a type.
  if (!declared || !declared->IsClass() || !declared->FindEntryNoInheritance(className).IsValid()) {
    return Ref<EntityType>();
  }
  return Ref<EntityType>(GVehicleTypeBank().New(className));
}

}  // namespace
}  // namespace weapon_items

Ref<EntityType> GameWeaponItems::FindWeaponType(const char* className) const {
  return weapon_items::BankTypeInRoot("CfgWeapons", className);
}

Ref<EntityType> GameWeaponItems::FindMagazineType(const char* className) const {
  return weapon_items::BankTypeInRoot("CfgMagazines", className);
}

float GameWeaponItems::MaxWeaponRange(const ParamEntry& typeClass) const {
  // Loading the listed types loads their classes, which may list types in
  // turn: a configuration that lists a class inside itself stops here.
  constexpr int kDeepestList = 8;
  // One unlocked count serves all calls, nested ones included, so they have to come from one
  // thread.
  static int depth = 0;
  // The outermost call sees 0 and the eighth level sees 7; a ninth would see 8 and answers 0
  // without loading anything.
  if (depth >= kDeepestList) return 0.0f;
  ++depth;
  TypeWeaponLists lists;
  lists.Load(typeClass);
  // Lowered as soon as the lists are loaded, so classes listed side by side do not use up each
  // other's depth.
  --depth;
  return lists.GetMaxRange();
}

std::optional<WeaponMuzzleAnimation> GameWeaponItems::MuzzleAnimationValues(const WeaponModePtr& mode) const {
  const Muzzle* const muzzle = GetMuzzle(mode);
  if (muzzle == nullptr) return std::nullopt;
  WeaponMuzzleAnimation values;
  values.reload = muzzle->reload;
  values.magazineReload = muzzle->reloadActionPhase;
  // The magazine part stays unset without a magazine, which keeps that case apart from an empty
  // magazine, whose cartridges are 0.
  if (const Magazine* const magazine = GetMagazine(mode)) {
    WeaponMuzzleAnimation::Magazine held;
    held.reloadTime = magazine->reloadMagazine;
    held.reloadTimeTotal = magazine->reloadMagazineTotal;
    held.cartridges = magazine->GetAmmoCount();
    if (magazine->Type() != nullptr) held.capacity = magazine->Type()->Count();
    values.magazine = held;
  }
  if (const WeaponModeType* const record = GetModeType(mode)) values.multiplier = record->multiplier;
  return values;
}

int32_t GameWeaponItems::CurrentMuzzle(const EntityAI& item) const {
  const Weapon* const weapon = weapon_items::WeaponOf(item);
  // The stored index is looked up before it is handed out, so one that has no muzzle reads as -1.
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
  // A round in the chamber is enough: one live round with no magazine, or with an empty one, still
  // counts as loaded.
  return record->chamber.LiveCount() > 0 || (magazine != nullptr && magazine->GetAmmoCount() > 0);
}

bool GameWeaponItems::AcceptsMagazine(const EntityAI& item, int32_t muzzle, const EntityAI& magazine) const {
  const Weapon* const weapon = weapon_items::WeaponOf(item);
  const Muzzle* const record = weapon != nullptr ? weapon->GetMuzzle(muzzle) : nullptr;
  // The kind test has to come before the static_cast below, which checks nothing itself.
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
  // The destination must name a muzzle's magazine slot, on a weapon that has a person near it in
  // its hierarchy, and must be about this very item; otherwise the caller goes on with its usual
  // handling.
  if (muzzle < 0 || weapon.NearestPerson() == nullptr || destination.item.Get() != &item) {
    return MagazineStep::kNotHandled;
  }
  // The item's own location decides whether it has arrived, not the one the caller passed. That
  // one only separates a re-arm, where its type is 0, from a refusal.
  if (item.CurrentLocation() == destination) {
    return current.type == 0 && destination.IsValid() ? MagazineStep::kRearm : MagazineStep::kRefused;
  }
  // A load already on its way is not asked for twice.
  if (item.NetworkLocation().IsValid()) return MagazineStep::kHandled;
  Muzzle* const record = weapon.GetMuzzle(muzzle);
  if (record == nullptr) return MagazineStep::kNotHandled;
  // The item is not moved here: the muzzle gets it as its wanted magazine, and kHandled tells the
  // caller that the move has been taken over.
  record->AttachWantedMagazine(&item);
  return MagazineStep::kHandled;
}

void GameWeaponSyncDeferrals::Rearm(EntityAI& weapon) {
  if (weapon.IsKindOf(NetworkObjectKind::Weapon)) static_cast<Weapon&>(weapon).Rearm();
}

void InstallGameWeaponItems() {
  // Statics inside the function live until the program ends, so the pointers installed below stay
  // valid. A second call would install the same objects again.
  static GameWeaponItems items;
  static GameMagazineWeaponQuery magazines;
  static const GameSuppressorWeapons suppressors;
  InstallWeaponItems(&items);
  InstallMagazineWeaponQuery(&magazines);
  InstallSuppressorWeapons(&suppressors);
  static GameWeaponSyncDeferrals deferrals;
  InstallInventorySyncDeferrals(&deferrals);
  // A player's weapon action request is rebuilt by its type.
  RegisterWeaponActions();
  RegisterFadeInActivity();
}
