#pragma once
// The action that loads a carried magazine into one muzzle of a weapon: the
// magazine action's gunner and magazine, with the weapon's type and the muzzle.
//
// Where the action travels or is saved, the weapon type and the muzzle go by
// their class names. A received name keeps only a weapon type the
// configuration declares ("CfgWeapons") and a muzzle of that type: a request
// never adds a type to the bank nor names a muzzle its weapon lacks.

#include <cstdint>
#include <span>
#include <vector>

#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "game/inventory/magazine_actions.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapon_type.h"

class ActionMagazineAndMuzzle final : public ActionMagazine {
 public:
  ActionMagazineAndMuzzle(int32_t type, Object* target, Object* gunner = nullptr,
                          Object* magazine = nullptr, const WeaponType* weapon = nullptr,
                          const MuzzleType* muzzle = nullptr);
  const WeaponType* Weapon() const { return weapon_.Get(); }
  const MuzzleType* Muzzle() const { return muzzle_.Get(); }

  // The gunner's and the magazine's network identities, then the weapon
  // type's and the muzzle's names (empty for none).
  std::vector<uint8_t> WriteParams() const override;
  // False for bytes that do not read whole; names that resolve to nothing
  // leave the weapon type or the muzzle null.
  bool ReadParams(std::span<const uint8_t> params) override;
  // "gunner", "magazine", "weapon", "muzzle".
  LSError Serialize(ParamArchive& archive) override;
  // [type, target, gunner, magazine, weapon type name, muzzle name].
  bool SetParamsFromScript(GameState& state, const GameArrayType& array) override;
  // The magazine action's conditions, then the same weapon type and muzzle.
  bool IsEqual(const Action* other) const override;
  // The magazine action's order, then the weapon type names, then the
  // muzzle names, letter case ignored.
  int Compare(const Action& other) const override;
  Ref<Action> Clone() const override;

 private:
  // Both names resolved as a received action resolves them.
  void SetNames(const RString& weapon, const RString& muzzle);

  Ref<WeaponType> weapon_;
  Ref<MuzzleType> muzzle_;
};

// The name a muzzle goes by: its class's name (for a weapon that is its own
// muzzle, the weapon's).
RString MuzzleName(const MuzzleType& muzzle);
// The weapon type's muzzle of that name, letter case ignored; null for none.
MuzzleType* FindMuzzleByName(const WeaponType& weapon, const char* name);
// The weapon type of a class "CfgWeapons" declares; null for any other name.
Ref<WeaponType> FindDeclaredWeaponType(const char* className);
