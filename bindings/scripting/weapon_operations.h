#pragma once
// The weapon, muzzle and magazine operations the inventory natives and
// actions ask, answered from the weapons themselves: a reload names the
// magazine the muzzle wants (the holder carrying the weapon puts it in), a
// weapon lying on the ground chambers a cartridge from it at once.

#include "bindings/scripting/inventory_operations.h"

namespace game {

class WeaponItemOperations final : public WeaponOperations {
 public:
  int32_t MuzzlesCount(EntityAI& weapon) override;
  // The first muzzle whose type takes the magazine's type.
  int32_t MuzzleTaking(EntityAI& weapon, EntityAI& magazine) override;
  bool HasType(EntityAI& weapon) override;
  void SetMagazine(EntityAI& weapon, int32_t muzzle, EntityAI* magazine) override;
  // The clients learn the muzzle's state with the weapon's next update.
  void RefreshMuzzle(EntityAI& weapon, int32_t muzzle) override;
  void LoadChamber(EntityAI& weapon, int32_t muzzle, EntityAI& magazine) override;
  void SendChamberAmmo(EntityAI& weapon, int32_t muzzle) override;
};

}  // namespace game
