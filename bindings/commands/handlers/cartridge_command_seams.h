#pragma once
// What the cartridge commands ask of layers above them: a weapon's muzzles
// and their chambers (the weapons layer installs its answer; until then a
// weapon has no muzzle, said once in the report log), and the network's
// cartridge requests and update marks (the network manager's, unless a
// test installs its own).

#include <cstdint>

#include "core/strings/rstring.h"

class CartridgeList;
class EntityAI;
class Magazine;
class NetworkObject;

class ScriptWeaponChambers {
 public:
  virtual ~ScriptWeaponChambers() = default;
  // The muzzles of the weapon's type; 0 for anything else.
  virtual int32_t MuzzleCount(EntityAI& weapon);
  // The configuration class name of a muzzle in range.
  virtual RString MuzzleClassName(EntityAI& weapon, int32_t muzzle) { return RString(); }
  // The chamber of a muzzle in range and its size.
  virtual CartridgeList* Chamber(EntityAI& weapon, int32_t muzzle) { return nullptr; }
  virtual int32_t ChamberSize(EntityAI& weapon, int32_t muzzle) { return 0; }
};

class ScriptCartridgeNetwork {
 public:
  virtual ~ScriptCartridgeNetwork() = default;
  // The magazine's whole list, as the magazine-ammunition request.
  virtual void AskForSetMagazineAmmo(Magazine& magazine);
  // The chamber's whole list, as the chamber-ammunition request.
  virtual void AskForSetChamberAmmo(EntityAI& weapon, int32_t muzzle, const CartridgeList& chamber);
  // The object's next update of class 0.
  virtual void MarkObjectDirty(NetworkObject& object);
};

ScriptWeaponChambers& TheScriptWeaponChambers();
ScriptWeaponChambers* InstallScriptWeaponChambers(ScriptWeaponChambers* chambers);
ScriptCartridgeNetwork& TheScriptCartridgeNetwork();
ScriptCartridgeNetwork* InstallScriptCartridgeNetwork(ScriptCartridgeNetwork* network);
