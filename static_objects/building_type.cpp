#include "static_objects/building_type.h"

#include "config/param_array.h"
#include "config/param_class.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/entity_creation.h"
#include "entities/entity_type_links.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "static_objects/building.h"

namespace building_type {

// Whether any member of the class entry is a class itself.
bool HoldsAClass(const ParamEntryPtr& entry) {
  if (!entry || !entry->IsClass()) return false;
  for (int i = 0; i < entry->GetEntryCount(); ++i) {
    if (entry->GetEntryByIndex(i)->IsClass()) return true;
  }
  return false;
}

std::string TextOf(const ParamEntryPtr& entry) { return entry ? std::string(entry->GetValueString().CStr()) : ""; }

// The memory level when it is in memory, else null.
const Shape* LoadedMemoryLevel(LODShape& model) {
  if (model.memoryLevel < 0) return nullptr;
  ShapeRef* const reference = model.LevelRef(model.memoryLevel);
  return reference != nullptr && reference->IsLoaded() ? reference->GetShape() : nullptr;
}

EntityType* MakeBuildingType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new BuildingType(entry);
}

}  // namespace building_type

void BuildingType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  EntityAIType::Load(entry, shapeNameOverride);
  coefInside_ = entry.GetEntry("coefInside")->GetFloat();
  coefInsideHeur_ = entry.GetEntry("coefInsideHeur")->GetFloat();
  windSockExist_ = entry.GetEntry("windSockExist")->GetBool();
  hasLights_ = building_type::HoldsAClass(entry->FindEntry("MarkerLights"));
  if (!hasLights_) hasLights_ = building_type::HoldsAClass(entry->FindEntry("Reflectors"));
  replaceDamaged_ = building_type::TextOf(entry->FindEntry("replaceDamaged"));
  if (const ParamEntryPtr limit = entry->FindEntry("replaceDamagedLimit")) replaceDamagedLimit_ = limit->GetFloat();
  replaceDamagedHitpoints_.clear();
  if (const ParamEntryPtr names = entry->FindEntry("replaceDamagedHitpoints"); names && names->IsArray()) {
    replaceDamagedHitpoints_.reserve(static_cast<size_t>(names->GetSize()));
    for (int i = 0; i < names->GetSize(); ++i) replaceDamagedHitpoints_.emplace_back(names->GetItem(i).GetValue().CStr());
  }
}

void BuildingType::InitShape() {
  EntityAIType::InitShape();
  LODShape* const model = GetShape();
  if (model == nullptr) return;
  ReadLadders(*model);
  houseNumberPlate_.clear();
  if (const ParamEntryPtr plates = GetConfigClass() ? GetConfigClass()->FindEntry("HouseNumbers") : ParamEntryPtr();
      plates && plates->IsClass()) {
    houseNumberPlate_ = building_type::TextOf(plates->FindEntry("name"));
  }
}

void BuildingType::ReadLadders(LODShape& model) {
  ladders_.clear();
  const Shape* const memory = building_type::LoadedMemoryLevel(model);
  const ParamEntryPtr entry = GetConfigClass() ? GetConfigClass()->FindEntry("ladders") : ParamEntryPtr();
  if (memory != nullptr && entry && entry->IsArray()) {
    for (int i = 0; i < entry->GetSize(); ++i) {
      const IParamArrayValue& pair = entry->GetItem(i);
      if (!pair.IsArrayValue() || pair.GetItemCount() < 2) continue;
      const RString second = pair.GetItem(1)->GetValue();
      const RString first = pair.GetItem(0)->GetValue();
      const int32_t top = memory->PointIndex(second.CStr());
      if (top < 0) {
        LstF("Error: selection %s missing in memory LOD of model %s", second.CStr(), model.name.CStr());
        continue;
      }
      const int32_t bottom = memory->PointIndex(first.CStr());
      if (bottom < 0) {
        LstF("Error: selection %s missing in memory LOD of model %s", first.CStr(), model.name.CStr());
        continue;
      }
      ladders_.emplace_back(top, bottom);
    }
  }
  ladders_.shrink_to_fit();
}

Object* BuildingType::CreateObject(bool flag, const CreationRecord& record) {
  const char* const simulation = GetSimulationName().CStr();
  if (StrICmp(simulation, "fire") == 0) {
    ReportAbsentOnce("BuildingType objects", "fire");
    return nullptr;
  }
  if (StrICmp(simulation, "house") != 0 && StrICmp(simulation, "breakablehouseanimated") != 0) return nullptr;
  if (Object* const scripted = CreateScriptedObject(flag, record, "Building", nullptr)) return scripted;
  return new Building(this, record, flag);
}

void RegisterBuildingTypes() {
  for (const char* word : {"house", "breakablehouseanimated", "fire"}) {
    VehicleTypeClasses().Register(word, building_type::MakeBuildingType);
  }
}
