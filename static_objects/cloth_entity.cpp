#include "static_objects/cloth_entity.h"

#include <algorithm>

#include "config/param_class.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/shape_ref.h"

namespace cloth_entity {
namespace {

constexpr float kNoBound = 1e10f;

ParamEntryPtr RootOf(const ParamEntryPtr& entry) {
  ParamEntryPtr root = entry;
  while (root) {
    ParamEntryPtr parent = root->GetParent();
    if (!parent) break;
    root = parent;
  }
  return root;
}

const Shape* LoadedFirstLevel(const LODShape* model) {
  if (model == nullptr || model->levelCount <= 0) return nullptr;
  const ShapeRef* const reference = model->LevelRef(0);
  return reference != nullptr && reference->IsLoaded() ? reference->GetShape() : nullptr;
}

}  // namespace
}  // namespace cloth_entity

void ClothEntityType::InitShape() {
  EntityType::InitShape();
  fabricSelection_.clear();
  if (const ParamEntryPtr config = GetConfigClass()) {
    if (const ParamEntryPtr name = config->FindEntry("selectionFabric")) fabricSelection_ = name->GetValueString().CStr();
  }
}

void ClothEntityType::DeinitShape() {
  EntityType::DeinitShape();
  fabricSelection_.clear();
}

void ClothEntityType::LoadCloth(const char* clothName) {
  const ParamEntryPtr root = cloth_entity::RootOf(GetConfigClass());
  const ParamEntryPtr cloths = root ? root->FindEntry("CfgCloth") : ParamEntryPtr();
  const ParamEntryPtr cloth = cloths && cloths->IsClass() ? cloths->FindEntry(clothName) : ParamEntryPtr();
  if (!cloth || !cloth->IsClass()) {
    LstF("%s: no cloth class %s in CfgCloth", GetClassName().CStr(), clothName);
    return;
  }
  clothParams_.Load(cloth);
}

bool ClothEntityType::UpdateFabricBounds() {
  const Shape* const level = cloth_entity::LoadedFirstLevel(GetShape());
  if (level == nullptr || fabricSelection_.empty()) return false;
  const int32_t found = level->FindNamedSel(fabricSelection_.c_str());
  const VertexTableData* const data = level->Data();
  if (found < 0 || data == nullptr) return false;
  const Selection& points = level->namedSelections[found].Points();
  float minX = cloth_entity::kNoBound, minY = cloth_entity::kNoBound;
  float maxX = -cloth_entity::kNoBound, maxY = -cloth_entity::kNoBound;
  int32_t used = 0;
  for (int32_t i = 0; i < points.Size(); ++i) {
    const auto index = static_cast<uint16_t>(points.Indices()[i]);
    if (index >= data->positions.Size()) continue;
    const Vector3& p = data->positions[index];
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
    ++used;
  }
  if (used == 0) return false;
  clothParams_.SetBounds(minX, minY, maxX - minX, maxY - minY);
  return true;
}

Vector3 CurrentWind() {
  const Landscape* const landscape = CurrentLandscape();
  return landscape != nullptr ? landscape->GetWeather().Controls().wind : Vector3(0.0f, 0.0f, 0.0f);
}

bool EntityCloth::Ensure(ClothEntityType& type, const Matrix4& transform) {
  if (cloth_ != nullptr) return true;
  if (cloth_entity::LoadedFirstLevel(type.GetShape()) == nullptr) return false;
  if (type.UpdateFabricBounds()) {
    cloth_ = std::make_unique<ClothObject>();
    cloth_->Init(type.Cloth(), transform);
  }
  return true;
}

void EntityCloth::Simulate(const ClothEntityType& type, const Matrix4& transform, const Vector3& velocity, float deltaT,
                           int32_t importance) {
  if (cloth_ == nullptr) return;
  cloth_->Simulate(type.Cloth(), transform, velocity, deltaT, CurrentWind(), importance, false);
}
