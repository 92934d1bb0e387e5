/*
 * Ties a cloth grid to the fabric selection of a model. The type finds the selection and its
 * sections in each level as it loads, and measures the fabric's bounds in the first level; those
 * bounds sit in the cloth parameters that its entities share. An entity makes its grid with
 * Ensure, places it with Simulate and then has AnimateFabric move the fabric's points in a drawing
 * context to the nearest grid nodes. Ensure has to come first, since the other two do nothing
 * without a grid.
 */
#include "static_objects/cloth_entity.h"

#include <algorithm>

#include "config/param_class.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "models/face_data.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/named_selection.h"
#include "models/shape_ref.h"
#include "models/vertex_encodings.h"

namespace cloth_entity {
namespace {

// Larger than model coordinates, so the first point measured replaces all four starting bounds.
constexpr float kNoBound = 1e10f;

// Climbs to the entry that has no parent. A null entry comes back null.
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
  // Cleared before the config is read, so a type without "selectionFabric" keeps no name or
  // section from an earlier shape.
  fabricSelection_.clear();
  fabric_ = AnimationSection();
  if (const ParamEntryPtr config = GetConfigClass()) {
    if (const ParamEntryPtr name = config->FindEntry("selectionFabric")) fabricSelection_ = name->GetValueString().CStr();
  }
  if (fabricSelection_.empty()) return;
  fabric_.SetSelectionNames(fabricSelection_.c_str(), "");
  // Levels already in memory announce themselves no more.
  if (const LODShape* const model = GetShape()) {
    for (int32_t level = 0; level < model->levelCount && level < kSectionLevels; ++level) {
      if (model->LevelShape(level) != nullptr) ResolveFabric(*model, level);
    }
  }
}

void ClothEntityType::ResolveFabric(const LODShape& model, int32_t level) {
  if (level < 0 || level >= kSectionLevels) return;
  AutoArray<int32_t>& sections = fabricSections_[static_cast<size_t>(level)];
  // Emptied first, so a level where the selection is not found ends up with no sections rather
  // than old ones.
  sections.Clear();
  fabric_.FindSelection(model, level, fabric_.Name(), InternedString());
  const Shape* const shape = model.LevelShape(level);
  const int32_t index = fabric_.GetSelectionIndex(level);
  if (shape == nullptr || index < 0 || index >= shape->namedSelections.Size()) return;
  const NamedSelection& selection = shape->namedSelections[index];
  // Stored section lists are taken as they are. A selection with no faces also ends here, as there
  // is nothing to compute sections from.
  if (selection.Sections().Size() > 0 || selection.Faces().Size() == 0) {
    sections = selection.Sections();
    return;
  }
  // A level that keeps no section lists: the sections all of whose faces
  // are the fabric's.
  NamedSelection withSections(selection);
  // Computed on a copy, because the model is const here and its own selection must stay as it was.
  withSections.ComputeSections(*shape);
  sections = withSections.Sections();
}

void ClothEntityType::SetFabricTexture(AnimationContext& context, int32_t level, Texture* texture) const {
  const LODShape* const model = GetShape();
  if (model == nullptr || level < 0 || level >= kSectionLevels || fabric_.GetSelectionIndex(level) < 0) return;
  const Shape* const shape = model->LevelShape(level);
  if (shape == nullptr) return;
  for (const int32_t section : fabricSections_[static_cast<size_t>(level)]) {
    // The texture goes into the context's copy of the sections, so the shape itself keeps its own.
    // The copy is made inside the loop: a level without fabric sections copies nothing. The index
    // is checked afterwards, against the copied array.
    context.CopySections(*shape);
    if (section < 0 || section >= context.sections.Size()) continue;
    ShapeSection& shown = context.sections[section];
    shown.extraRef = nullptr;
    shown.texture = Ref<Texture>(texture);
  }
}

void ClothEntityType::DeinitShape() {
  EntityType::DeinitShape();
  fabricSelection_.clear();
  fabric_ = AnimationSection();
  for (AutoArray<int32_t>& sections : fabricSections_) sections.Clear();
}

void ClothEntityType::InitLevel(int32_t level) {
  // The base comes first when a level arrives and last when it leaves, so the fabric data exists
  // only within the base's own span for that level.
  EntityType::InitLevel(level);
  const LODShape* const model = GetShape();
  if (model != nullptr && fabric_.IsConfigured()) ResolveFabric(*model, level);
}

void ClothEntityType::DeinitLevel(int32_t level) {
  fabric_.ResetLevel(level);
  if (level >= 0 && level < kSectionLevels) fabricSections_[static_cast<size_t>(level)].Clear();
  EntityType::DeinitLevel(level);
}

void ClothEntityType::LoadCloth(const char* clothName) {
  // "CfgCloth" is looked up at the root of the config, not inside the type's own class, so the
  // climb is needed first.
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
    // Read as unsigned: a stored -1 means point 65535, and a plain conversion would give a
    // negative index.
    const auto index = static_cast<uint16_t>(points.Indices()[i]);
    if (index >= data->positions.Size()) continue;
    const Vector3& p = data->positions[index];
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
    ++used;
  }
  // Without a usable point the extent would come out as -2e10, so the old bounds are kept and the
  // caller is told.
  if (used == 0) return false;
  // Points spanning x 0.1 to 1.3 and y 2.0 to 2.8 give the corner 0.1, 2.0 and the extent 1.2 by
  // 0.8.
  clothParams_.SetBounds(minX, minY, maxX - minX, maxY - minY);
  return true;
}

Vector3 CurrentWind() {
  const Landscape* const landscape = CurrentLandscape();
  return landscape != nullptr ? landscape->GetWeather().Controls().wind : Vector3(0.0f, 0.0f, 0.0f);
}

// True does not promise a cloth: a loaded first level without usable fabric points also gives
// true, with Get() still null. False means the level is not in memory yet and the call should be
// repeated.
bool EntityCloth::Ensure(ClothEntityType& type, const Matrix4& transform) {
  if (cloth_ != nullptr) return true;
  if (cloth_entity::LoadedFirstLevel(type.GetShape()) == nullptr) return false;
  // The bounds must be set before Init, which lays the grid out by them.
  if (type.UpdateFabricBounds()) {
    cloth_ = std::make_unique<ClothObject>();
    cloth_->Init(type.Cloth(), transform);
  }
  return true;
}

void EntityCloth::Simulate(const ClothEntityType& type, const Matrix4& transform, const Vector3& velocity, float deltaT,
                           int32_t importance) {
  if (cloth_ == nullptr) return;
  // The last argument is cameraNear. With false the grid is laid flat at the transform on every
  // call, and deltaT, wind and importance have no effect.
  cloth_->Simulate(type.Cloth(), transform, velocity, deltaT, CurrentWind(), importance, false);
}

bool EntityCloth::AnimateFabric(const ClothEntityType& type, AnimationContext& context, int32_t level,
                                const Matrix4& toModel, bool ownDepth, bool normals) const {
  if (cloth_ == nullptr) return false;
  const LODShape* const model = type.GetShape();
  if (model == nullptr || level < 0 || level >= model->levelCount) return false;
  // Held until the function returns, as the shape and its vertex data are read throughout.
  const ShapeRefLock lock(model->LevelRef(level));
  const Shape* const shape = model->LevelShape(level);
  const int32_t fabric = type.Fabric().GetSelectionIndex(level);
  const VertexTableData* const data = shape != nullptr ? shape->Data() : nullptr;
  if (data == nullptr || fabric < 0 || fabric >= shape->namedSelections.Size()) return false;
  const ClothParams& params = type.Cloth();
  // A fabric of no extent has no coordinates to look the nodes up by.
  if (!(params.width > 0.0f) || !(params.height > 0.0f)) return false;
  context.CopyVertices(*shape);
  if (normals) context.normals.Expand();
  const Selection& points = shape->namedSelections[fabric].Points();
  for (int32_t i = 0; i < points.Size(); ++i) {
    // Point indices are stored as 16-bit values of up to 65535.
    const int32_t index = static_cast<uint16_t>(points.Indices()[i]);
    if (index >= data->positions.Size() || index >= context.positions.Size()) continue;
    const Vector3& own = data->positions[index];
    // The point's place in the fabric as a fraction of its extent: x 0.7 with x0 0.1 and width 1.2
    // gives u = 0.5, the middle column. The bounds come from the first level, and a point of
    // another level lying outside them takes an edge node.
    const ClothObject::Node& node = cloth_->NodeAt((own.x - params.x0) / params.width, (own.y - params.y0) / params.height);
    Vector3 moved = toModel.TransformPoint(node.position);
    if (ownDepth) moved.z += own.z;
    context.positions[index] = moved;
    if (normals && index < context.normals.Size()) {
      const Vector3 turned = toModel.TransformDirection(node.normal);
      const float length = turned.Size();
      // Scaled back to unit length, since toModel may stretch it; a zero normal is passed on
      // undivided.
      context.normals.Plain(index) = PackNormal101010(length > 0.0f ? turned * (1.0f / length) : turned);
    }
  }
  // The face planes were worked out from the old positions, so they must be dropped once the
  // points have moved.
  context.InvalidatePlanes(*shape);
  return true;
}
