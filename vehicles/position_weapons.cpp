#include "vehicles/position_weapons.h"

#include "entities/entity_ai.h"
#include "entities/weapons_state.h"

const Entity& PositionWeapons::VehicleEntity() const { return static_cast<const Entity&>(vehicle_); }

void PositionWeapons::Changed() {
  if (marksVehicle_) vehicle_.MarkNetworkDirty(0);
}

void PositionWeapons::Compact() {
  weapons_.Compact();
  magazines_.Compact();
}

bool PositionWeapons::AddWeapon(Entity& owner, EntityAI& item) {
  item.SetHierarchyParent(&owner);
  weapons_.Add(item);
  Changed();
  return true;
}

bool PositionWeapons::RemoveWeapon(EntityAI& item) {
  const bool removed = weapons_.Remove(item, VehicleEntity());
  Changed();
  return removed;
}

bool PositionWeapons::RemoveWeaponByName(const char* typeName) {
  const bool removed = weapons_.RemoveByName(typeName, VehicleEntity());
  Changed();
  return removed;
}

void PositionWeapons::RemoveWeapons(const HeldItems::Predicate& predicate) {
  weapons_.RemoveIf(predicate, VehicleEntity());
  Changed();
}

void PositionWeapons::RemoveAllWeapons() {
  weapons_.RemoveAll(VehicleEntity());
  Changed();
}

bool PositionWeapons::AddMagazine(Entity& owner, EntityAI& item) {
  item.SetHierarchyParent(&owner);
  magazines_.Add(item);
  Changed();
  return true;
}

bool PositionWeapons::RemoveMagazine(EntityAI& item) {
  const bool removed = magazines_.Remove(item, VehicleEntity());
  Changed();
  return removed;
}

bool PositionWeapons::RemoveMagazineByName(const char* typeName) {
  const bool removed = magazines_.RemoveByName(typeName, VehicleEntity());
  Changed();
  return removed;
}

void PositionWeapons::RemoveMagazines(const HeldItems::Predicate& predicate) {
  magazines_.RemoveIf(predicate, VehicleEntity());
  Changed();
}

void PositionWeapons::RemoveAllMagazines() {
  magazines_.RemoveAll(VehicleEntity());
  Changed();
}

WeaponMode PositionWeapons::GetCurrentWeaponMode() const {
  EntityAI* const weapon = static_cast<EntityAI*>(currentWeapon_.Get());
  if (weapon == nullptr || weapon->IsMarkedDeleted()) return {};
  const WeaponItems& items = CurrentWeaponItems();
  const int32_t muzzle = items.CurrentMuzzle(*weapon);
  return WeaponMode{weapon, muzzle, muzzle >= 0 ? items.CurrentModeValue(*weapon, muzzle) : -1};
}

void PositionWeapons::SetCurrentWeaponMode(const WeaponMode& mode, WeaponsState& state) {
  currentWeapon_.Set(mode.weapon);
  if (mode.IsValid()) state.SelectMode(mode.weapon, mode.muzzle, mode.mode);
  Changed();
}
