#pragma once
// Muzzle attachments: while attached to a weapon a suppressor shows the
// weapon's muzzle flash on its own model, its "soundIndex" picks the
// weapon's shot-sound variant, and it wears by 1 / "barrelArmor" of the
// weapon's barrel wear per shot.

#include <cstdint>

#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_type.h"

// What a suppressor asks of the weapons layer: whether its parent is a
// weapon, and the muzzle flash that weapon shows (-1 for none). The
// stand-in knows no weapon.
class SuppressorWeapons {
 public:
  virtual ~SuppressorWeapons() = default;
  virtual bool IsWeapon(const EntityAI& entity) const { return false; }
  virtual int32_t FireFlashIndex(const EntityAI& weapon) const { return -1; }
};
const SuppressorWeapons& CurrentSuppressorWeapons();
// Installing null goes back to the stand-in.
void InstallSuppressorWeapons(const SuppressorWeapons* weapons);

class ItemSuppressorType : public InventoryItemType {
 public:
  explicit ItemSuppressorType(const ParamEntryPtr& entry) : InventoryItemType(entry) {}

  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  void InitShape() override;
  void DeinitShape() override;
  Object* CreateEntity(bool flag) override;
  size_t GetMemorySize() const override { return sizeof(ItemSuppressorType); }

  uint8_t SoundIndex() const { return soundIndex_; }
  // 1 / "barrelArmor": infinite for an armour of 0.
  float BarrelWearFactor() const { return barrelWearFactor_; }
  // The selection of "selectionFireAnim" in the type's model, once bound.
  const RString& FireAnimation() const { return fireAnimation_; }

 private:
  uint8_t soundIndex_ = 0;
  float barrelWearFactor_ = 0.0f;
  RString fireAnimation_;
};

class ItemSuppressor : public InventoryItem {
 public:
  explicit ItemSuppressor(EntityAIType* type) : InventoryItem(type) {}
  ~ItemSuppressor() override;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::ItemSuppressor || InventoryItem::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(ItemSuppressor); }

  void OnItemAttached(EntityAI& parent) override;
  void OnItemDetached(EntityAI& parent) override;
  // The flash may show on any level.
  bool IsAnimated(int32_t level, bool shadowPass) const override { return true; }

  // The weapon it is attached to; null on anything else or detached.
  EntityAI* Weapon() const { return weapon_.Get(); }
  // The flash material shown on the suppressor: the weapon's flash index
  // while it has one, else -1 (the flash section hidden).
  int32_t ShownFlash() const;

 private:
  Ref<EntityAI> weapon_;
};

ItemSuppressor* CastToItemSuppressor(Object* object);

// Registers the "itemsuppressor" simulation in the CfgVehicles type classes.
void RegisterItemSuppressorTypes();
