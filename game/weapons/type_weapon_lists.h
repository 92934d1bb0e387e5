#pragma once
// The weapon and magazine types an entity type or a turret type lists in
// its configuration ("weapons", "magazines"), slot for slot: a class that
// is no weapon (no magazine) leaves its slot empty, so the slots keep the
// configuration's order. The longest range any weapon can shoot follows
// from them.

#include <vector>

#include "core/ref_count.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/weapon_type.h"

class ParamEntry;
class VehicleTypeBank;

class TypeWeaponLists {
 public:
  // Reads both arrays of the class, each entry found or made in the type
  // bank; a missing array leaves its list empty.
  void Load(const ParamEntry& typeClass, VehicleTypeBank& bank);
  void Load(const ParamEntry& typeClass);
  // The largest "maxRange" of the fire modes of every muzzle that accepts
  // a magazine; 0 without one.
  float GetMaxRange() const;

  const std::vector<Ref<WeaponType>>& Weapons() const { return weapons_; }
  const std::vector<Ref<MagazineType>>& Magazines() const { return magazines_; }

 private:
  std::vector<Ref<WeaponType>> weapons_;
  std::vector<Ref<MagazineType>> magazines_;
};
