#pragma once
// The type of a "CfgMagazines" class: a weapon's magazine or, with
// "simpleHeap", an ammunition pile. Its capacity ("count"), the rounds of a
// new one ("initCount"), its ammunition, the pile types its rounds empty
// into ("ammoItems") and the sounds of using it.

#include <cstdint>
#include <vector>

#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/action_sounds.h"
#include "game/inventory/inventory_item_type.h"

class AmmoType;

class MagazineType final : public InventoryItemType {
 public:
  // The most rounds one magazine holds: a larger "count" is read as this.
  static constexpr int32_t kMaxCount = 1000;

  explicit MagazineType(const ParamEntryPtr& entry);
  ~MagazineType() override;

  // The item keys first, then the magazine's ("No ammo class %s for %s" and
  // "Class %s is not ammo for %s" leave it without ammunition).
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  void InitShape() override;
  void DeinitShape() override;
  // The script class of the native class "Magazine" first, else a native
  // magazine.
  Object* CreateEntity(bool flag) override;
  size_t GetMemorySize() const override { return sizeof(MagazineType); }

  // The pile types of "ammoItems", looked up on first use; an entry that
  // names no magazine type stays null ("unable to create magazine type %s").
  const std::vector<MagazineType*>& ResolveAmmoItems();

  int32_t Count() const { return count_; }
  int32_t InitCount() const { return initCount_; }
  // The rounds a new magazine holds: "initCount" when at least 1, else full.
  int32_t NewCount() const { return initCount_ >= 1 ? std::min(initCount_, count_) : count_; }
  bool IsPile() const { return simpleHeap_; }
  AmmoType* Ammo() const { return ammo_.Get(); }
  // A type made without configuration is given its ammunition directly.
  void SetAmmo(AmmoType* ammo);
  const std::vector<RString>& AmmoItems() const { return ammoItems_; }
  const ActionSounds* SoundUse() const { return soundUse_.Get(); }
  const RString& ReloadAction() const { return reloadAction_; }
  const RString& ModelSpecial() const { return modelSpecial_; }
  const RString& Picture() const { return picture_; }
  const RString& LibTextDesc() const { return libTextDesc_; }
  int32_t MagazineScope() const { return scope_; }
  int32_t MagazineKind() const { return type_; }
  float Value() const { return value_; }
  bool QuickReload() const { return quickReload_; }
  bool UseAction() const { return useAction_; }
  const RString& UseActionTitle() const { return useActionTitle_; }

 private:
  RString picture_;
  int32_t scope_ = 0;
  RString libTextDesc_;
  int32_t type_ = 0;
  int32_t count_ = 0;
  int32_t initCount_ = -1;
  float value_ = 1.0f;
  RString reloadAction_;
  bool quickReload_ = false;
  bool useAction_ = false;
  RString useActionTitle_;
  bool simpleHeap_ = false;
  RString modelSpecial_;
  Ref<AmmoType> ammo_;
  std::vector<RString> ammoItems_;
  Ref<ActionSounds> soundUse_;
  bool ammoItemsResolved_ = false;
  std::vector<MagazineType*> ammoItemTypes_;
  // Holds the other types the list names (not this one, which would hold
  // itself).
  std::vector<Ref<EntityType>> heldAmmoItemTypes_;
  bool ammoShapeUsed_ = false;
};

// Makes "CfgMagazines" classes magazine types (from the server's `main`).
void RegisterMagazineTypes();
