#pragma once
// The configuration-loaded type shared by the inventory items of one class
// (the "inventoryitem" simulation): the item keys of the class and, once
// the model is there, the item's inventory boxes. Its objects are
// InventoryItems (the type's script class deriving from "InventoryItem"
// first).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/code_readers.h"
#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "entities/entity_type_classes.h"

class AnimationRT;
class CloseRangePars;
class EntityAI;
class Object;
class Skeleton;

// A script variable an item spends while it is on, in units a second.
struct ItemResource {
  std::string name;
  float rate = 0.0f;
};

// The noise an item makes when it hits something ("NoiseImpact"): its
// kind (1 a shot, else 0), strength and continuous range.
struct ItemImpactNoise {
  int32_t kind = 0;
  float strength = 50.0f;
  float continuousRange = 100.0f;
};

// A hand animation of the item for one skeleton ("handAnim" pairs).
struct ItemHandAnimation {
  Ref<Skeleton> skeleton;
  Ref<AnimationRT> animation;
};

// An axis-aligned box of model space.
struct ItemBox {
  Vector3 minimum;
  Vector3 maximum;
};

class InventoryItemType : public EntityAIType {
 public:
  explicit InventoryItemType(const ParamEntryPtr& entry);
  ~InventoryItemType() override;

  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  void InitShape() override;
  void DeinitShape() override;
  Object* CreateEntity(bool flag) override;
  bool IsGenericType() const override { return false; }
  bool NeedsPermanentInstance() const override { return false; }
  size_t GetMemorySize() const override { return sizeof(InventoryItemType); }

  const std::vector<ItemResource>& EnergyResources() const { return energyResources_; }
  const std::vector<ItemResource>& InternalResources() const { return internalResources_; }
  bool TurnOffInCargo() const { return turnOffInCargo_; }
  const std::string& Tooltip() const { return tooltip_; }
  const std::string& Quantity() const { return quantity_; }
  const std::string& DispersionCondition() const { return dispersionCondition_; }
  float DispersionModifier() const { return dispersionModifier_; }
  const std::string& DexterityCondition() const { return dexterityCondition_; }
  float DexterityModifier() const { return dexterityModifier_; }
  const std::string& PhysLayer() const { return physLayer_; }
  float NoiseShootModifier() const { return noiseShootModifier_; }
  const std::string& RecoilModifier() const { return recoilModifier_; }
  // The expressions as compiled at load; empty when absent or not compiled.
  const ConfigCode& TooltipCode() const { return tooltipCode_; }
  const ConfigCode& QuantityCode() const { return quantityCode_; }
  const ConfigCode& DispersionConditionCode() const { return dispersionConditionCode_; }
  const ConfigCode& DexterityConditionCode() const { return dexterityConditionCode_; }
  const ConfigCode& RecoilModifierCode() const { return recoilModifierCode_; }
  const ItemImpactNoise& NoiseImpact() const { return noiseImpact_; }
  bool AutoQuickbar() const { return autoQuickbar_; }
  float OverrideDrawArea() const { return overrideDrawArea_; }
  int32_t StackedMax() const { return stackedMax_; }
  const std::string& AnimClass() const { return animClass_; }
  const std::string& AnimName() const { return animName_; }
  bool HasMelee() const { return hasMelee_; }
  // The "Melee" class's parameters; null without one.
  const CloseRangePars* CloseRange() const { return closeRange_.Get(); }
  bool IsLockpick() const { return isLockpick_; }
  const std::string& LockpickAction() const { return lockpickAction_; }
  bool OldPower() const { return oldpower_; }
  bool CarveNavmesh() const { return carveNavmesh_; }
  const ItemBox& BoundingBox() const { return boundingBox_; }
  const ItemBox& SecondBoundingBox() const { return secondBoundingBox_; }
  bool HasSecondBox() const { return hasSecondBox_; }
  // How the item is turned in the inventory's view ("invView", "invView2").
  const Matrix3& InventoryView() const { return inventoryView_; }
  const Matrix3& InventoryView2() const { return inventoryView2_; }
  const std::vector<ItemHandAnimation>& HandAnimations() const { return handAnimations_; }
  // The first hand animation for the skeleton, in list order; null when none.
  AnimationRT* FindHandAnimation(const Skeleton* skeleton) const override;
  // The sound an item plays in a sound state (InventoryItemSoundState's
  // value), named in the "Melee" class ("soundIdle", "soundSwitchOn", ...);
  // empty for a state without one.
  const std::string& StateSound(int32_t state) const;

 protected:
  // For item kinds that orient their inventory preview their own way.
  void SetInventoryViews(const Matrix3& first, const Matrix3& second) {
    inventoryView_ = first;
    inventoryView2_ = second;
  }

 private:
  void ReadHandAnimations();

  std::vector<ItemResource> energyResources_;
  std::vector<ItemResource> internalResources_;
  bool turnOffInCargo_ = true;
  std::string tooltip_;
  std::string quantity_;
  std::string dispersionCondition_;
  float dispersionModifier_ = 0.0f;
  std::string dexterityCondition_;
  float dexterityModifier_ = 0.0f;
  std::string physLayer_;
  float noiseShootModifier_ = 0.0f;
  std::string recoilModifier_;
  bool autoQuickbar_ = false;
  float overrideDrawArea_ = 0.0f;
  int32_t stackedMax_ = 0;
  std::string animClass_;
  std::string animName_;
  bool hasMelee_ = false;
  Ref<CloseRangePars> closeRange_;
  bool isLockpick_ = false;
  std::string lockpickAction_;
  bool oldpower_ = true;
  bool carveNavmesh_ = false;
  ItemBox boundingBox_;
  ItemBox secondBoundingBox_;
  bool hasSecondBox_ = false;
  ConfigCode tooltipCode_;
  ConfigCode quantityCode_;
  ConfigCode dispersionConditionCode_;
  ConfigCode dexterityConditionCode_;
  ConfigCode recoilModifierCode_;
  ItemImpactNoise noiseImpact_;
  Matrix3 inventoryView_;
  Matrix3 inventoryView2_;
  std::vector<ItemHandAnimation> handAnimations_;
  std::array<std::string, 11> stateSounds_;
};

// What a holder (a weapon) asks of each of its attachments and of itself:
// whether the item's dexterity or dispersion condition holds, and its
// recoil modifier (1, 1, 1 when it has none), each evaluated with "_this"
// the item and "_agent" the agent. An item that is no EntityAI or has no
// item type answers false, resp. (1, 1, 1).
bool EvaluateDexterityCondition(const EntityAI* holder, EntityAI* item, Object* agent);
bool EvaluateDispersionCondition(const EntityAI* holder, EntityAI* item, Object* agent);
Vector3 EvaluateRecoilModifier(const EntityAI* holder, EntityAI* item, Object* agent);

// The collision-layer mask of a "physLayer" name.
uint32_t ItemTypeCategory(const char* text);

// Registers the "inventoryitem" simulation in the CfgVehicles type classes.
void RegisterInventoryItemTypes();
