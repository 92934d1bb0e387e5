#pragma once
// Garments: items a character wears in an attachment slot. The type keeps
// one wear model per character clothing kind ("ClothingTypes"): the model,
// hidden selections and lights the garment shows while a character of that
// kind wears it. What the garment does to its wearer (visibility, footstep
// noise and sound) is read from the worn garments by the functions below.
// The server keeps the wear models' state; drawing them is the client's.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/lights/entity_light_groups.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/inventory_item_type.h"
#include "modelanim/parts/lod_shape_load_handler.h"

class LODShape;
class Object;

class ClothingType : public InventoryItemType {
 public:
  // Caps on what one class may configure.
  static constexpr int32_t kMaxClothingKinds = 64;
  static constexpr int32_t kMaxHiddenSelections = 32;

  // The garment as a character of one kind wears it; follows its shape's
  // loading through the load-handler calls.
  class WearModel final : public LODShapeLoadHandler {
   public:
    explicit WearModel(ClothingType& owner) : type_(owner) {}
    WearModel(const WearModel&) = delete;
    WearModel& operator=(const WearModel&) = delete;
    ~WearModel() override;

    void ShapeLoaded(LODShape* model) override;
    void ShapeUnloaded(LODShape* model) override;
    void LevelLoaded(LODShape* model, int32_t level) override;
    void LevelUnloaded(LODShape* model, int32_t level) override;

    // Requests the shape of the path (releasing any earlier one); an empty
    // path leaves the wear model without a shape.
    void UseShape(const RString& path);
    void ReleaseShape();

    LODShape* Shape() const { return shape_.Get(); }
    // The selections of "hiddenSelections", in array order, bound to this
    // shape while it is loaded.
    const std::vector<RString>& Sections() const { return sections_; }
    // The lights the type's class configures, for this shape.
    const EntityLightConfig& Lights() const;
    int32_t LoadedLevels() const { return loadedLevels_; }

   private:
    ClothingType& type_;
    Ref<LODShape> shape_;
    std::vector<RString> sections_;
    int32_t loadedLevels_ = 0;
    bool holdsSkeleton_ = false;
  };

  explicit ClothingType(const ParamEntryPtr& entry) : InventoryItemType(entry) {}
  ~ClothingType() override;

  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  void InitShape() override;
  void DeinitShape() override;
  Object* CreateEntity(bool flag) override;
  size_t GetMemorySize() const override { return sizeof(ClothingType); }

  // The model path per clothing kind; empty where the class names none.
  const AutoArray<RString>& ModelPaths() const { return modelPaths_; }
  int32_t WearModelCount() const { return static_cast<int32_t>(wearModels_.size()); }
  const WearModel& GetWearModel(int32_t index) const { return *wearModels_[static_cast<size_t>(index)]; }
  float VisionMultiplier() const { return visionMultiplier_; }
  float VisionSizeMultiplier() const { return visionSizeMultiplier_; }
  float NoiseMultiplier() const { return noiseMultiplier_; }
  const RString& SoundType() const { return soundType_; }
  // Whether damage shows textures on the garment.
  bool HasDamageTextures() const;

 private:
  void ReadClothingKinds(const ParamEntryPtr& entry);

  AutoArray<RString> modelPaths_;
  std::vector<std::unique_ptr<WearModel>> wearModels_;
  float visionMultiplier_ = 2.0f;
  float visionSizeMultiplier_ = 0.5f;
  float noiseMultiplier_ = 1.0f;
  RString soundType_;
};

class Clothing : public InventoryItem {
 public:
  explicit Clothing(EntityAIType* type);
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Clothing || InventoryItem::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(Clothing); }

  void OnItemAttached(EntityAI& parent) override;
  void OnItemDetached(EntityAI& parent) override;
  void OnReleasedFromHands(EntityAI& person) override;
  void OnHierarchyAttached(EntityAI* parent) override;
  void OnHierarchyDetached() override;

  // The wear model of the parent's clothing kind, or the item's own model
  // (-1) without a parent or a wear model for its kind.
  void SelectWearModel(const EntityAI* parent);
  void SetWearModel(int32_t index);
  // Answers the selection before the call and selects the index (out of
  // range: the item's own model).
  int32_t GetWearModelIndex(int32_t index);
  int32_t WearModelIndex() const { return wearModel_; }
  // The model the garment shows: the wear model's (null when it has none)
  // or the item's own.
  LODShape* ShownShape() const;
  // The light state of a wear model; the item's own serves -1.
  const EntityLightGroups& WearLightState(int32_t index) const;
  // The wound level the worn garment shows: 2 at overall damage 1, 1 from
  // 0.5, else 0; 0 whenever the type has no damage textures.
  int32_t WoundLevel() const;

 private:
  EntityLightGroups& LightStateOf(int32_t index);

  const ClothingType* clothingType_ = nullptr;
  int32_t wearModel_ = -1;
  std::vector<EntityLightGroups> lightStates_;
};

// The wound level a worn garment with damage textures shows at an overall
// damage: 2 from 1, 1 from 0.5, else 0.
int32_t ClothingWoundLevel(float damage);

// The object when it is a garment, else null.
Clothing* CastToClothing(Object* object);
const Clothing* CastToClothing(const Object* object);

// The wearer's visibility factor: the largest visionMultiplier x
// visionSizeMultiplier of its attached garments, at least 1.
float WearerVisibilityFactor(const EntityAI& wearer);
// The footstep noise factor: the garment's in the slot "Feet", else 1.
float WearerStepNoiseFactor(const EntityAI& wearer);
// The step sound kind: the "soundType" of the garment in the slot "Feet",
// empty without one.
RString WearerStepSoundType(const EntityAI& wearer);

// Registers the "clothing" simulation in the CfgVehicles type classes.
void RegisterClothingTypes();
