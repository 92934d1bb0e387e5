#pragma once
// The configuration-loaded type shared by the inventory items of one class
// (the "inventoryitem" simulation): the item keys of the class and, once
// the model is there, the item's inventory boxes. Its objects are
// InventoryItems (the type's script class deriving from "InventoryItem"
// first).

#include <cstdint>
#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "entities/entity_type_classes.h"

// A script variable an item spends while it is on, in units a second.
struct ItemResource {
  std::string name;
  float rate = 0.0f;
};

// An axis-aligned box of model space.
struct ItemBox {
  Vector3 minimum;
  Vector3 maximum;
};

class InventoryItemType : public EntityAIType {
 public:
  explicit InventoryItemType(const ParamEntryPtr& entry) : EntityAIType(entry) {}

  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  void InitShape() override;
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
  bool AutoQuickbar() const { return autoQuickbar_; }
  float OverrideDrawArea() const { return overrideDrawArea_; }
  int32_t StackedMax() const { return stackedMax_; }
  const std::string& AnimClass() const { return animClass_; }
  const std::string& AnimName() const { return animName_; }
  bool HasMelee() const { return hasMelee_; }
  bool IsLockpick() const { return isLockpick_; }
  const std::string& LockpickAction() const { return lockpickAction_; }
  bool OldPower() const { return oldpower_; }
  bool CarveNavmesh() const { return carveNavmesh_; }
  const ItemBox& BoundingBox() const { return boundingBox_; }
  const ItemBox& SecondBoundingBox() const { return secondBoundingBox_; }
  bool HasSecondBox() const { return hasSecondBox_; }

 private:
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
  bool isLockpick_ = false;
  std::string lockpickAction_;
  bool oldpower_ = true;
  bool carveNavmesh_ = false;
  ItemBox boundingBox_;
  ItemBox secondBoundingBox_;
  bool hasSecondBox_ = false;
};

// The collision-layer mask of a "physLayer" name.
uint32_t ItemTypeCategory(const char* text);

// Registers the "inventoryitem" simulation in the CfgVehicles type classes.
void RegisterInventoryItemTypes();
