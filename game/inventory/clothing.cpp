/*
 * Implements garments in three layers: the type with its wear models, the garment entity, and the
 * queries on a wearer. Load turns the configured kinds into model paths and shapeless wear models,
 * InitShape requests their shapes, and the load-handler calls then keep sections, level counts and
 * a skeleton reference in step. A garment picks a wear model from its parent's clothing kind
 * whenever it is attached or detached, and moves its lights to that model. One kind index,
 * numbered for the whole program, addresses the paths, the wear models and the garment's light
 * states alike.
 */
#include "game/inventory/clothing.h"

#include <algorithm>
#include <string>

#include "banks/search_paths.h"
#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/dyn_enum.h"
#include "entities/entity_creation.h"
#include "entities/proxy_types.h"
#include "game/inventory/inventory_slots.h"
#include "models/lod_shape.h"
#include "models/shape_bank.h"

namespace clothing_type {
namespace {

EntityType* MakeClothingType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new ClothingType(entry);
}

void ReadFloatKey(const ParamEntryPtr& entry, const char* key, float& value) {
  if (const ParamEntryPtr found = entry->FindEntry(key)) value = found->GetFloat();
}

}  // namespace
}  // namespace clothing_type

// --- wear models ---------------------------------------------------------------------------------

ClothingType::WearModel::~WearModel() { ReleaseShape(); }

// The earlier shape goes first, so this handler is not left registered with a shape it no longer
// holds.
void ClothingType::WearModel::UseShape(const RString& path) {
  ReleaseShape();
  if (path.IsEmpty()) return;
  shape_ = GShapeBank().New(path.CStr(), 1);
  // Registering reports the loaded shape and each loaded level at once.
  if (shape_ != nullptr) shape_->AddLoadHandler(this);
}

// Does nothing without a shape, so DeinitShape and the destructor can both call it. The handler is
// removed first, then the unload step is run by hand while shape_ still keeps the shape alive,
// because the skeleton reference must be given back to that shape before it is freed.
void ClothingType::WearModel::ReleaseShape() {
  if (shape_ == nullptr) return;
  shape_->RemoveLoadHandler(this);
  ShapeUnloaded(shape_.Get());
  shape_.Free();
}

void ClothingType::WearModel::ShapeLoaded(LODShape* model) {
  sections_.clear();
  if (model == nullptr) return;
  // The flag limits this object to one skeleton reference: a repeated load report takes no second
  // one, and a failed attempt is tried again at the next report.
  if (!holdsSkeleton_) holdsSkeleton_ = model->AddRefSkeleton() != nullptr;
  if (const ParamEntryPtr& entry = type_.GetConfigClass()) {
    const ParamEntryPtr names = entry->FindEntry("hiddenSelections");
    if (names && names->IsArray()) {
      // The cap keeps the front of the array: of 40 names the first 32 become sections and the
      // rest are only reported in the log.
      int32_t count = names->GetSize();
      if (count > kMaxHiddenSelections) {
        LstF("%s: hiddenSelections names %d selections, the wear models keep %d", type_.GetClassName().CStr(),
             count, kMaxHiddenSelections);
        count = kMaxHiddenSelections;
      }
      for (int32_t i = 0; i < count; ++i) sections_.push_back(names->GetItem(i).GetValue());
    }
  }
}

const EntityLightConfig& ClothingType::WearModel::Lights() const { return type_.LightConfig(); }

void ClothingType::WearModel::ShapeUnloaded(LODShape* model) {
  sections_.clear();
  loadedLevels_ = 0;
  // Clearing the flag afterwards makes a second unload harmless, since the reference is given back
  // once for each time it was taken.
  if (holdsSkeleton_ && model != nullptr) model->ReleaseSkeletonRef();
  holdsSkeleton_ = false;
}

void ClothingType::WearModel::LevelLoaded(LODShape*, int32_t) { ++loadedLevels_; }

void ClothingType::WearModel::LevelUnloaded(LODShape*, int32_t) {
  // ShapeUnloaded sets the count to 0, so a level reported as unloaded after that must not take it
  // below zero.
  if (loadedLevels_ > 0) --loadedLevels_;
}

// --- the type ------------------------------------------------------------------------------------

ClothingType::~ClothingType() {
  // The wear models leave their shapes before the item type's part goes.
  wearModels_.clear();
}

void ClothingType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  InventoryItemType::Load(entry, shapeNameOverride);
  if (!entry || !entry->IsClass()) return;
  // An absent key keeps the member's default. With neither vision key given, the product used for
  // visibility is 2.0 x 0.5 = 1, which changes nothing for the wearer.
  clothing_type::ReadFloatKey(entry, "visionMultiplier", visionMultiplier_);
  clothing_type::ReadFloatKey(entry, "visionSizeMultiplier", visionSizeMultiplier_);
  clothing_type::ReadFloatKey(entry, "noiseMultiplier", noiseMultiplier_);
  if (const ParamEntryPtr sound = entry->FindEntry("soundType")) soundType_ = sound->GetValueString();
  ReadClothingKinds(entry);
}

// Each value entry pairs a kind name with a model path. The name is turned into its program-wide
// index, and the path is stored at that index rather than at the entry's position in the class.
void ClothingType::ReadClothingKinds(const ParamEntryPtr& entry) {
  const ParamEntryPtr kinds = entry->FindEntry("ClothingTypes");
  if (kinds && kinds->IsClass()) {
    int32_t count = kinds->GetEntryCount();
    if (count > kMaxClothingKinds) {
      LstF("%s: ClothingTypes has %d entries, %d are read", GetClassName().CStr(), count, kMaxClothingKinds);
      count = kMaxClothingKinds;
    }
    for (int32_t i = 0; i < count; ++i) {
      const ParamEntryPtr kind = kinds->GetEntryByIndex(i);
      // Nested classes are passed over, though they still count towards the cap on entries read.
      if (kind->IsClass()) continue;
      const int32_t index = ClothingTypeNames().AddValue(kind->GetName().CStr());
      // The kinds are shared by every garment and character: a name past
      // the cap of this class's own list is not kept here.
      if (index < 0 || index >= kMaxClothingKinds) {
        LstF("%s: ClothingTypes entry '%s' is kind %d, past the %d kept", GetClassName().CStr(),
             kind->GetName().CStr(), index, kMaxClothingKinds);
        continue;
      }
      while (modelPaths_.Size() <= index) modelPaths_.Add(RString());
      // If the first kind read has index 5, the loop above grows the list to six entries; 0 to 4
      // stay empty unless another entry names those kinds. An empty path still reserves its index.
      const RString path = kind->GetValueString();
      if (!path.IsEmpty()) modelPaths_[index] = NormalizeModelName(path.CStr());
    }
  }
  // Replacing the wear models releases their shapes through the destructor, and the new ones have
  // none until InitShape runs. Garments size their light states from this count when they are
  // constructed, so the type has to be loaded before garments are made from it.
  wearModels_.clear();
  wearModels_.reserve(static_cast<size_t>(modelPaths_.Size()));
  for (int32_t i = 0; i < modelPaths_.Size(); ++i) wearModels_.push_back(std::make_unique<WearModel>(*this));
}

void ClothingType::InitShape() {
  InventoryItemType::InitShape();
  for (int32_t i = 0; i < modelPaths_.Size() && i < WearModelCount(); ++i) {
    wearModels_[static_cast<size_t>(i)]->UseShape(modelPaths_[i]);
  }
}

void ClothingType::DeinitShape() {
  // The wear models let go before the base class does, the reverse of InitShape.
  for (const std::unique_ptr<WearModel>& wear : wearModels_) wear->ReleaseShape();
  InventoryItemType::DeinitShape();
}

Object* ClothingType::CreateEntity(bool flag) {
  // A scripted object takes precedence; the plain garment is made only when none is created.
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "Clothing", nullptr)) return scripted;
  return new Clothing(this);
}

bool ClothingType::HasDamageTextures() const {
  const WoundInfo* const wounds = GetWoundInfo();
  return wounds != nullptr && wounds->HasDefinitions();
}

// --- the garment ---------------------------------------------------------------------------------

Clothing::Clothing(EntityAIType* type) : InventoryItem(type), clothingType_(dynamic_cast<ClothingType*>(type)) {
  // One light state per wear model, sized once. If the type is not a ClothingType the list stays
  // empty, and SetWearModel then turns each index into -1.
  if (clothingType_ != nullptr) lightStates_.resize(static_cast<size_t>(clothingType_->WearModelCount()));
}

void Clothing::OnItemAttached(EntityAI& parent) {
  // The wear model is selected before the base handler runs, so the base already sees the garment
  // as it will be worn. The other four handlers keep the same order.
  SelectWearModel(&parent);
  InventoryItem::OnItemAttached(parent);
}

void Clothing::OnItemDetached(EntityAI& parent) {
  SelectWearModel(nullptr);
  InventoryItem::OnItemDetached(parent);
}

void Clothing::OnReleasedFromHands(EntityAI& person) {
  // Leaving the hands also brings back the garment's own model, whatever was selected before.
  SelectWearModel(nullptr);
  InventoryItem::OnReleasedFromHands(person);
}

void Clothing::OnHierarchyAttached(EntityAI* parent) {
  SelectWearModel(parent);
  InventoryItem::OnHierarchyAttached(parent);
}

void Clothing::OnHierarchyDetached() {
  SelectWearModel(nullptr);
  InventoryItem::OnHierarchyDetached();
}

void Clothing::SelectWearModel(const EntityAI* parent) {
  const EntityAIType* const parentType = parent != nullptr ? parent->GetAIType() : nullptr;
  if (clothingType_ != nullptr && parentType != nullptr) {
    const int32_t kind = parentType->Inventory().clothingType;
    if (kind >= 0 && kind < clothingType_->WearModelCount()) {
      SetWearModel(kind);
      return;
    }
  }
  SetWearModel(-1);
}

// Does not check the upper bound, unlike WearLightState: the index must be negative or below the
// number of light states. SetWearModel ensures this before it calls.
EntityLightGroups& Clothing::LightStateOf(int32_t index) {
  return index < 0 ? LightGroups() : lightStates_[static_cast<size_t>(index)];
}

const EntityLightGroups& Clothing::WearLightState(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= lightStates_.size()) return LightGroups();
  return lightStates_[static_cast<size_t>(index)];
}

void Clothing::SetWearModel(int32_t index) {
  // A kind the type has no wear model for (kinds are numbered for the whole
  // program, a type holds those it names) shows the garment's own model.
  if (index >= static_cast<int32_t>(lightStates_.size())) index = -1;
  // Selecting the current model again leaves its lights running instead of creating them anew.
  if (index == wearModel_) return;
  // The old state is emptied before the new one is created, so lights exist for one model at a
  // time. Going from -1 to 3 clears the item's own groups and then fills lightStates_[3] with the
  // lights of wear model 3.
  LightStateOf(wearModel_) = EntityLightGroups{};
  if (clothingType_ != nullptr) {
    if (index < 0) {
      LightGroups().Create(*this, clothingType_->LightConfig());
    } else {
      lightStates_[static_cast<size_t>(index)].Create(*this, clothingType_->GetWearModel(index).Lights());
    }
  }
  // Stored last, because the clearing step above still needs the previous index.
  wearModel_ = index;
}

int32_t Clothing::GetWearModelIndex(int32_t index) {
  // The returned index lets a caller switch the model for a while and restore it with a second
  // call.
  const int32_t previous = wearModel_;
  if (clothingType_ != nullptr) {
    SetWearModel(index >= 0 && index < clothingType_->WearModelCount() ? index : -1);
  }
  return previous;
}

LODShape* Clothing::ShownShape() const {
  if (wearModel_ < 0 || clothingType_ == nullptr) return GetShape();
  return clothingType_->GetWearModel(wearModel_).Shape();
}

int32_t Clothing::WoundLevel() const {
  if (clothingType_ == nullptr || !clothingType_->HasDamageTextures()) return 0;
  return ClothingWoundLevel(GetDamage());
}

int32_t ClothingWoundLevel(float damage) {
  // The limits are tested from the top down: 1.0 gives 2, 0.99 and 0.5 give 1, and 0.49 gives 0.
  if (damage >= 1.0f) return 2;
  return damage >= 0.5f ? 1 : 0;
}

Clothing* CastToClothing(Object* object) {
  // The static_cast relies on the kind test alone, so a class that answers true for Clothing must
  // derive from Clothing.
  return object != nullptr && object->IsKindOf(NetworkObjectKind::Clothing) ? static_cast<Clothing*>(object)
                                                                             : nullptr;
}

// The const is cast away only to share the overload above, which does not change the object, and
// the result is const again.
const Clothing* CastToClothing(const Object* object) { return CastToClothing(const_cast<Object*>(object)); }

// --- the wearer ----------------------------------------------------------------------------------

namespace clothing_type {
namespace {

// Null for an empty attachment, for an item that is not a garment, and for a garment whose type is
// not a ClothingType.
const ClothingType* WornTypeOf(const EntityAttachment& attachment) {
  const Clothing* const garment = CastToClothing(attachment.item.Get());
  return garment != nullptr ? dynamic_cast<const ClothingType*>(garment->ItemType()) : nullptr;
}

const ClothingType* FootwearOf(const EntityAI& wearer) {
  // The slot is looked up by name in the current table at each call, so no id is kept that a
  // different table could make stale. A negative answer means the table has no such slot.
  const int32_t feet = CurrentInventorySlots().FindSlot(kStandardSlotNames[static_cast<int32_t>(StandardSlot::Feet)]);
  if (feet < 0) return nullptr;
  for (const EntityAttachment& attachment : wearer.Attachments()) {
    // The first attachment in the slot decides, even when it is not a garment and the answer is
    // null.
    if (attachment.slot == feet) return WornTypeOf(attachment);
  }
  return nullptr;
}

}  // namespace
}  // namespace clothing_type

float WearerVisibilityFactor(const EntityAI& wearer) {
  float factor = 1.0f;
  for (const EntityAttachment& attachment : wearer.Attachments()) {
    if (const ClothingType* const worn = clothing_type::WornTypeOf(attachment)) {
      // The factors are not multiplied across garments: products of 1.0 and 1.5 give 1.5. Starting
      // from 1 means a product of 0.5 cannot make the wearer less visible than without the
      // garment.
      factor = std::max(factor, worn->VisionMultiplier() * worn->VisionSizeMultiplier());
    }
  }
  return factor;
}

float WearerStepNoiseFactor(const EntityAI& wearer) {
  const ClothingType* const feet = clothing_type::FootwearOf(wearer);
  return feet != nullptr ? feet->NoiseMultiplier() : 1.0f;
}

RString WearerStepSoundType(const EntityAI& wearer) {
  const ClothingType* const feet = clothing_type::FootwearOf(wearer);
  return feet != nullptr ? feet->SoundType() : RString();
}

void RegisterClothingTypes() { VehicleTypeClasses().Register("clothing", clothing_type::MakeClothingType); }
