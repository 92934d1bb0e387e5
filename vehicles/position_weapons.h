#pragma once
// The weapons and magazines of one crew position (a vehicle's driver
// position or a turret) and its current weapon: the operations through
// which the position's weapons state reaches its items. Changes of a
// vehicle's own lists mark the vehicle for a network update; a turret's
// travel in its own messages.

#include <cstdint>

#include "network/messages/network_links.h"
#include "vehicles/held_items.h"

class Entity;
class EntityAI;
class NetworkSubobjectCreation;
class Object;
class WeaponModePtr;

class PositionWeapons {
 public:
  // `vehicle` is the entity the position belongs to; with `marksVehicle`
  // every change marks it dirty for the generic update.
  PositionWeapons(Object& vehicle, bool marksVehicle) : vehicle_(vehicle), marksVehicle_(marksVehicle) {}
  PositionWeapons(const PositionWeapons&) = delete;
  PositionWeapons& operator=(const PositionWeapons&) = delete;

  const HeldItems& Weapons() const { return weapons_; }
  const HeldItems& Magazines() const { return magazines_; }
  // Every weapon, then every magazine, that is not on the network yet is
  // created there with the vehicle creation header of a held entity.
  void CreateOnNetwork(NetworkSubobjectCreation& creation) const;

  void Compact();
  bool ForEachWeapon(const HeldItems::Predicate& predicate) const { return weapons_.ForEach(predicate); }
  // Attaches the item to the owner and appends it; true.
  bool AddWeapon(Entity& owner, EntityAI& item);
  bool RemoveWeapon(EntityAI& item);
  bool RemoveWeaponByName(const char* typeName);
  void RemoveWeapons(const HeldItems::Predicate& predicate);
  void RemoveAllWeapons();
  bool ForEachMagazine(const HeldItems::Predicate& predicate) const { return magazines_.ForEach(predicate); }
  bool AddMagazine(Entity& owner, EntityAI& item);
  // A position always takes magazines.
  bool AcceptsMagazines() const { return true; }
  bool RemoveMagazine(EntityAI& item);
  bool RemoveMagazineByName(const char* typeName);
  void RemoveMagazines(const HeldItems::Predicate& predicate);
  void RemoveAllMagazines();
  // The current weapon while it exists, with its muzzle and that muzzle's
  // mode; -1 for what is missing.
  void GetCurrentWeapon(WeaponModePtr& out) const;
  // The current weapon while it exists, else null: for the error measures,
  // which need no muzzle or mode.
  EntityAI* CurrentWeaponItem() const;
  // The mode's weapon becomes current; a valid mode becomes the weapon's
  // current muzzle and mode.
  void SetCurrentWeapon(const WeaponModePtr& mode);

 private:
  const Entity& VehicleEntity() const;
  void Changed();

  Object& vehicle_;
  const bool marksVehicle_;
  HeldItems weapons_;
  HeldItems magazines_;
  NetworkTrackerRef currentWeapon_;
};
