/*
 * Narrows an object type to AmmoType to hand out its hit values, and resolves a class name through
 * the type bank to a counted reference, with null for whatever is not ammunition.
 */
#include "game/weapons/ammunition/ammo_values_source.h"

#include <cstring>

#include "entities/vehicle_type_bank.h"
#include "game/weapons/ammunition/ammo_type.h"

const AmmoValues* AmmoTypeValues::Find(const ObjectType& ammo) const {
  // Asked once per hit, not per object and frame.
  const auto* const type = dynamic_cast<const AmmoType*>(&ammo);
  return type != nullptr ? &type->Values() : nullptr;
}

Ref<ObjectType> AmmoTypeValues::FindType(const char* name) const {
  // The length is tested before the bank is asked, so an overlong name never reaches New.
  if (name == nullptr || name[0] == '\0' || std::strlen(name) > AmmoType::kMaxAmmoName) return nullptr;
  VehicleTypeBank& bank = bank_ != nullptr ? *bank_ : GVehicleTypeBank();
  EntityType* const type = bank.New(name);
  return dynamic_cast<AmmoType*>(type) != nullptr ? Ref<ObjectType>(type) : Ref<ObjectType>();
}
