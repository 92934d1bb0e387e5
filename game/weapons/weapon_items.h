#pragma once
// The weapons layer's answer to what the entities ask of weapon and
// magazine items: the selected muzzle and mode, whether a muzzle is loaded
// and whether it takes a magazine.

#include "entities/weapons_state.h"
#include "game/inventory/item_suppressor.h"
#include "game/inventory/magazine.h"

class GameWeaponItems final : public WeaponItems {
 public:
  int32_t CurrentMuzzle(const EntityAI& weapon) const override;
  int32_t CurrentModeValue(const EntityAI& weapon, int32_t muzzle) const override;
  bool IsLoaded(const EntityAI& weapon, int32_t muzzle) const override;
  bool AcceptsMagazine(const EntityAI& weapon, int32_t muzzle, const EntityAI& magazine) const override;
};

// What magazines and suppressors ask of the weapon they sit in.
class GameMagazineWeaponQuery final : public MagazineWeaponQuery {
 public:
  bool FirstMuzzleChamberLocal(const EntityAI& weapon) const override;
};
class GameSuppressorWeapons final : public SuppressorWeapons {
 public:
  bool IsWeapon(const EntityAI& entity) const override { return entity.IsKindOf(NetworkObjectKind::Weapon); }
  int32_t FireFlashIndex(const EntityAI& weapon) const override;
};

// Installs the three answers for the program's life.
void InstallGameWeaponItems();
