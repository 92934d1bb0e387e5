/*
 * Keeps a crew position's weapons and magazines in two lists, with a tracked reference to the
 * current weapon beside them. Adding hangs the item under its owner before listing it, and
 * removing hands the list the vehicle the position belongs to. Each operation that adds, removes
 * or selects ends in Changed, which decides whether the vehicle is marked for the network. The
 * muzzle and mode are not stored here but read from and written to the weapon through the weapon
 * items.
 */
#include "vehicles/position_weapons.h"

#include "entities/entity_ai.h"
#include "entities/weapons_state.h"
#include "network/messages/network_object.h"

namespace position_weapons {
namespace {

// The item hangs under the vehicle as an inventory's item does, so the
// replication files it where the vehicle is and names the vehicle as its
// holder.
void Hold(Entity& owner, EntityAI& item) {
  // An item that already has a parent is not attached again; its hierarchy parent is set to the
  // new owner in either case.
  if (item.HierState() == Entity::kNoParent) item.AttachToParent(&owner);
  item.SetHierarchyParent(&owner);
}

}  // namespace
}  // namespace position_weapons

const Entity& PositionWeapons::VehicleEntity() const { return static_cast<const Entity&>(vehicle_); }

void PositionWeapons::Changed() {
  // A position built without marksVehicle skips the mark, so its changes must reach the network
  // another way.
  if (marksVehicle_) vehicle_.MarkNetworkDirty(0);
}

void PositionWeapons::Compact() {
  weapons_.Compact();
  magazines_.Compact();
}

bool PositionWeapons::AddWeapon(Entity& owner, EntityAI& item) {
  position_weapons::Hold(owner, item);
  weapons_.Add(item);
  Changed();
  return true;
}

bool PositionWeapons::RemoveWeapon(EntityAI& item) {
  const bool removed = weapons_.Remove(item, VehicleEntity());
  // Called whether or not the item was found, so a removal that fails still marks the vehicle. The
  // other removals do the same.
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
  position_weapons::Hold(owner, item);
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

EntityAI* PositionWeapons::CurrentWeaponItem() const {
  // The downcast holds because SetCurrentWeapon is the only place that stores into the tracker,
  // and it stores an EntityAI or null. A weapon marked deleted counts as none, even while the
  // tracker still reaches it.
  EntityAI* const weapon = static_cast<EntityAI*>(currentWeapon_.Get());
  return weapon != nullptr && !weapon->IsMarkedDeleted() ? weapon : nullptr;
}

void PositionWeapons::GetCurrentWeapon(WeaponModePtr& out) const {
  // Cleared first, so the early return leaves no weapon from an earlier call in `out`.
  out.Reset();
  EntityAI* const weapon = CurrentWeaponItem();
  if (weapon == nullptr) return;
  const WeaponItems& items = CurrentWeaponItems();
  out.weapon = ObjectLink(weapon);
  out.muzzle = items.CurrentMuzzle(*weapon);
  // A mode belongs to a muzzle, so it is asked for only when the weapon has a current one.
  if (out.muzzle >= 0) out.mode = items.CurrentModeValue(*weapon, out.muzzle);
}

void PositionWeapons::SetCurrentWeapon(const WeaponModePtr& mode) {
  EntityAI* const weapon = mode.GetWeapon();
  // A mode without a weapon clears the current weapon. With a weapon but an invalid mode, the
  // weapon becomes current and keeps the muzzle and mode it had.
  currentWeapon_.Set(weapon);
  if (weapon != nullptr && mode.IsValid()) CurrentWeaponItems().SetCurrentMuzzleAndMode(*weapon, mode.muzzle, mode.mode);
  Changed();
}

void PositionWeapons::CreateOnNetwork(NetworkSubobjectCreation& creation) const {
  // The list of an entity held by another, without a variable or vehicle id.
  constexpr int32_t kHeldList = 5;
  for (const HeldItems* const items : {&weapons_, &magazines_}) {
    for (int32_t i = 0; i < items->Size(); ++i) {
      EntityAI* const item = items->Get(i);
      // A creator of 0 means that the item has no network identity yet; the others are skipped so
      // that they are not created twice.
      if (item != nullptr && item->GetNetworkId().creator == 0) creation.CreateVehicle(*item, kHeldList, "", -1);
    }
  }
}
