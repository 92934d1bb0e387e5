#pragma once
// Sights and binocular-like items: the type's optics description (from its
// "OpticsInfo" class, completed from the item's model), the optional
// separate optics model with its muzzle flash, and the camera point one
// looks through. An item keeps its current discrete zoom step.

#include <cstdint>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_type.h"
#include "game/inventory/optics_mode_record.h"
#include "modelanim/parts/lod_shape_load_handler.h"

class LODShape;

class ItemOpticsType : public InventoryItemType {
 public:
  // The special flag an optics model carries once its first level is
  // prepared.
  static constexpr uint32_t kOpticsModelFlag = 0x800000;

  explicit ItemOpticsType(const ParamEntryPtr& entry);
  ~ItemOpticsType() override;

  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  void InitShape() override;
  void DeinitShape() override;
  Object* CreateEntity(bool flag) override;
  size_t GetMemorySize() const override { return sizeof(ItemOpticsType); }

  const OpticsModeRecord& OpticsInfo() const { return opticsInfo_; }
  const RString& ModelOpticsName() const { return modelOpticsName_; }
  LODShape* ModelOptics() const { return modelOptics_.Get(); }
  // The selection of "selectionFireAnim" in the optics model, once bound.
  const RString& FireAnimation() const { return fireAnimation_; }

 private:
  // Follows the optics model's loading for the type.
  class OpticsModelHandler final : public LODShapeLoadHandler {
   public:
    explicit OpticsModelHandler(ItemOpticsType& owner) : type_(owner) {}
    void ShapeLoaded(LODShape* model) override;
    void ShapeUnloaded(LODShape* model) override;
    void LevelLoaded(LODShape* model, int32_t level) override {}
    void LevelUnloaded(LODShape* model, int32_t level) override {}

   private:
    ItemOpticsType& type_;
  };

  void ReadOpticsInfo(const ParamEntryPtr& info);
  void OrientPreview(LODShape& model);
  void ReadCamera(LODShape& model);
  void ReleaseOpticsModel();

  RString modelOpticsName_;
  Ref<LODShape> modelOptics_;
  OpticsModeRecord opticsInfo_;
  RString fireAnimation_;
  OpticsModelHandler opticsHandler_{*this};
};

class ItemOptics : public InventoryItem {
 public:
  explicit ItemOptics(EntityAIType* type);
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::ItemOptics || InventoryItem::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(ItemOptics); }

  int32_t DiscreteIndex() const { return discreteIndex_; }
  void SetDiscreteIndex(int32_t index) { discreteIndex_ = index; }

 private:
  int32_t discreteIndex_ = 0;
};

ItemOptics* CastToItemOptics(Object* object);

// Registers the "itemoptics" simulation in the CfgVehicles type classes.
void RegisterItemOpticsTypes();
