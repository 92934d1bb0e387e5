#pragma once
// What a hit reads of the ammunition: the values of the "CfgAmmo" types
// the type bank holds, and the type of a class name.

#include "landscape/hit_info.h"

class VehicleTypeBank;

class AmmoTypeValues final : public AmmoValuesSource {
 public:
  // The program's bank unless one is given.
  explicit AmmoTypeValues(VehicleTypeBank* bank = nullptr) : bank_(bank) {}

  // The values of an ammunition type; null for any other type.
  const AmmoValues* Find(const ObjectType& ammo) const override;
  // The bank's ammunition type of the class; null, silently, for a name no
  // "CfgAmmo" class has, for another kind of type and for a name longer
  // than the store keeps.
  Ref<ObjectType> FindType(const char* name) const override;

 private:
  VehicleTypeBank* bank_;
};
