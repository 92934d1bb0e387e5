#pragma once
// A weapon item: an inventory item of a weapon type, which names it a
// weapon to the network and to the code that asks.

#include "game/inventory/inventory_item.h"

class WeaponType;

class Weapon : public InventoryItem {
 public:
  explicit Weapon(WeaponType* type);
  ~Weapon() override;

  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Weapon || InventoryItem::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(Weapon); }
  const WeaponType* Type() const { return weaponType_; }

 private:
  WeaponType* weaponType_;
};
