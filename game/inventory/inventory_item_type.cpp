#include "game/inventory/inventory_item_type.h"

#include <algorithm>

#include "config/param_array.h"
#include "config/param_class.h"
#include "core/strings/c_string.h"
#include "entities/entity_creation.h"
#include "game/inventory/inventory_item.h"
#include "models/lod_shape.h"

namespace inventory_item_type {

void ReadText(const ParamEntryPtr& entry, const char* name, std::string& out) {
  if (const ParamEntryPtr found = entry->FindEntry(name)) out = found->GetValueString().CStr();
}
void ReadFloat(const ParamEntryPtr& entry, const char* name, float& out) {
  if (const ParamEntryPtr found = entry->FindEntry(name)) out = found->GetFloat();
}
void ReadBool(const ParamEntryPtr& entry, const char* name, bool& out) {
  if (const ParamEntryPtr found = entry->FindEntry(name)) out = found->GetBool();
}

// Each element that is a pair of a text and a number; others are skipped.
void ReadResourceList(const ParamEntryPtr& entry, const char* name, std::vector<ItemResource>& out) {
  out.clear();
  const ParamEntryPtr list = entry->FindEntry(name);
  if (!list || !list->IsArray()) return;
  out.reserve(static_cast<size_t>(list->GetSize()));
  for (int i = 0; i < list->GetSize(); ++i) {
    const IParamArrayValue& element = list->GetItem(i);
    if (!element.IsArrayValue() || element.GetItemCount() != 2) continue;
    const IParamArrayValue* const text = element.GetItem(0);
    const IParamArrayValue* const rate = element.GetItem(1);
    if (!text->IsTextValue() || !(rate->IsFloatValue() || rate->IsIntValue())) continue;
    out.push_back({text->GetValue().CStr(), rate->GetFloat()});
  }
}

// A condition and the modifier that must stand beside it.
void ReadConditionWithModifier(const ParamEntryPtr& entry, const char* name, std::string& text,
                               const char* modifierName, float& modifier) {
  const ParamEntryPtr condition = entry->FindEntry(name);
  if (!condition) return;
  text = condition->GetValueString().CStr();
  modifier = entry.GetEntry(modifierName)->GetFloat();
}

// The box spanned by two memory points, when both exist.
bool MemoryBox(LODShape& model, const char* first, const char* second, ItemBox& out) {
  if (!model.HasMemoryPoint(first) || !model.HasMemoryPoint(second)) return false;
  const Vector3 a = model.MemoryPoint(first, nullptr);
  const Vector3 b = model.MemoryPoint(second, nullptr);
  out.minimum = Vector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
  out.maximum = Vector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
  return true;
}

EntityType* MakeInventoryItemType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new InventoryItemType(entry);
}

}  // namespace inventory_item_type

void InventoryItemType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  using namespace inventory_item_type;
  EntityAIType::Load(entry, shapeNameOverride);
  ReadResourceList(entry, "energyResources", energyResources_);
  ReadResourceList(entry, "internalResources", internalResources_);
  turnOffInCargo_ = true;
  ReadBool(entry, "turnOffInCargo", turnOffInCargo_);
  ReadText(entry, "tooltip", tooltip_);
  ReadText(entry, "quantity", quantity_);
  ReadConditionWithModifier(entry, "dispersionCondition", dispersionCondition_, "dispersionModifier",
                            dispersionModifier_);
  ReadConditionWithModifier(entry, "dexterityCondition", dexterityCondition_, "dexterityModifier",
                            dexterityModifier_);
  ReadText(entry, "physLayer", physLayer_);
  ReadFloat(entry, "noiseShootModifier", noiseShootModifier_);
  ReadText(entry, "recoilModifier", recoilModifier_);
  autoQuickbar_ = entry.GetEntry("autoQuickbar")->GetBool();
  ReadFloat(entry, "overrideDrawArea", overrideDrawArea_);
  if (const ParamEntryPtr found = entry->FindEntry("stackedMax")) stackedMax_ = found->GetInt();
  ReadText(entry, "animClass", animClass_);
  ReadText(entry, "animName", animName_);
  hasMelee_ = static_cast<bool>(entry->FindEntry("Melee"));
  ReadBool(entry, "isLockpick", isLockpick_);
  ReadText(entry, "lockpickAction", lockpickAction_);
  ReadBool(entry, "oldpower", oldpower_);
  ReadBool(entry, "carveNavmesh", carveNavmesh_);
}

void InventoryItemType::InitShape() {
  EntityAIType::InitShape();
  LODShape* const model = GetShape();
  if (model == nullptr) return;
  if (!inventory_item_type::MemoryBox(*model, "boundingbox_min", "boundingbox_max", boundingBox_)) {
    boundingBox_ = {model->minMax[0], model->minMax[1]};
  }
  hasSecondBox_ = inventory_item_type::MemoryBox(*model, "boundingbox_min2", "boundingbox_max2", secondBoundingBox_);
}

Object* InventoryItemType::CreateEntity(bool flag) {
  if (Object* const scripted = CreateScriptedObject(flag, CreationRecord{}, "InventoryItem", nullptr)) return scripted;
  return new InventoryItem(this);
}

uint32_t ItemTypeCategory(const char* text) {
  struct Layer {
    const char* name;
    uint32_t mask;
  };
  static constexpr Layer kLayers[] = {
      {"house", 0x8}, {"door", 0x800}, {"fence", 0x20000}, {"item_small", 0x800000}, {"item_large", 0x1000000}};
  for (const Layer& layer : kLayers) {
    if (text != nullptr && StrICmp(text, layer.name) == 0) return layer.mask;
  }
  return 0x8;
}

void RegisterInventoryItemTypes() {
  VehicleTypeClasses().Register("inventoryitem", inventory_item_type::MakeInventoryItemType);
}
