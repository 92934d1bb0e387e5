#pragma once
// A megaphone: an inventory item switched on and off like a transmitter.
// Its type holds the reach and loudness of the voice through it, which only
// a game client's voice chat uses; the server keeps them, serves the switch
// and replicates the state in the item's own update.

#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_type.h"

class ItemMegaphoneType : public InventoryItemType {
 public:
  static constexpr float kDefaultRange = 1000.0f;
  static constexpr float kDefaultGain = 1.0f;

  explicit ItemMegaphoneType(const ParamEntryPtr& entry) : InventoryItemType(entry) {}
  // The item's keys, then "range" and "gain" (their defaults when absent).
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  Object* CreateEntity(bool flag) override;
  size_t GetMemorySize() const override { return sizeof(ItemMegaphoneType); }
  float Range() const { return range_; }
  float Gain() const { return gain_; }

 private:
  float range_ = kDefaultRange;
  float gain_ = kDefaultGain;
};

class ItemMegaphone : public InventoryItem {
 public:
  explicit ItemMegaphone(ItemMegaphoneType* type) : InventoryItem(type) {}
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::ItemMegaphone || InventoryItem::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(ItemMegaphone); }

  // A megaphone stays on in a cargo, whatever its type says.
  bool IsTurnOffInCargo() const override { return false; }
  // Offers the person holding or carrying it the one switch action that
  // changes its state, while it can be powered.
  void GetActions(const ActionCollector& collect, EntityAI* person) override;
  void PerformAction(const Action& action, EntityAI* person) override;
};

// Registers the "itemmegaphone" simulation in the CfgVehicles type classes.
void RegisterItemMegaphoneTypes();
