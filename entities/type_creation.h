#pragma once
// Which type class a configuration class gets, and the factories through
// which the rest of the program creates world objects by class name or
// from a type.

#include "config/param_entry_ptr.h"
#include "core/strings/rstring.h"
#include "objects/object.h"

class EntityType;
class VehicleTypeBank;

// The type of a class of "CfgAmmo", made by the layer that owns ammunition
// (not loaded yet); until one is installed such a class gives no type, said
// once in the report log. Installing null goes back to that; the previous
// maker is returned.
using AmmoTypeMaker = EntityType* (*)(const ParamEntryPtr& entry);
AmmoTypeMaker InstallAmmoTypeMaker(AmmoTypeMaker maker);
// The type of a class of "CfgMagazines", made by the inventory items in the
// same way.
AmmoTypeMaker InstallMagazineTypeMaker(AmmoTypeMaker maker);
// The type of a class of "CfgWeapons", made by the weapons in the same way.
AmmoTypeMaker InstallWeaponTypeMaker(AmmoTypeMaker maker);

// The new type of a bank key, or null: "#" keys make internal types; else
// the first of the five roots that has the class decides.
EntityType* CreateEntityType(VehicleTypeBank& bank, const RString& className, const RString& shapeName);

// The factories. Results carry no reference for the caller. They use the
// program's bank unless one is given.
Object* NewEntity(EntityType& type, bool flag);
Object* CreateObjectOfType(EntityType& type, bool flag);
Object* NewNonAIVehicle(EntityType& type, bool flag);
Object* NewObjectByTypeName(const char* className, const char* shapeName, bool flag, VehicleTypeBank* bank = nullptr);
Object* NewNonAIVehicle(const char* className, const char* shapeName, bool flag, VehicleTypeBank* bank = nullptr);
Object* NewVehicle(const char* className, const char* shapeName, bool flag, VehicleTypeBank* bank = nullptr);
Object* NewProxyObject(const char* className, VehicleTypeBank* bank = nullptr);

// The entity an archive class names by its "type" and "shape" entries,
// made through the creation path of entities without AI (a map object
// becomes a vehicle); null when either entry is missing or nothing is made.
class ParamArchive;
Object* CreateEntityFromArchive(ParamArchive& archive, VehicleTypeBank* bank = nullptr);
