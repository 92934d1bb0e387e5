#include "static_objects/road.h"

#include "config/param_class.h"
#include "entities/vehicle_type_bank.h"
#include "models/convex_components.h"
#include "models/shape.h"

namespace road_types {
namespace {

// A pure surface: drawn on the ground, never occluding, faces lying on
// the terrain.
constexpr uint32_t kSurfaceModelFlags = 0x32;
constexpr uint32_t kOnSurfaceFaces = 0x100;
constexpr int32_t kSoftwareAnimation = 1;

std::string LowerName(const char* name) {
  std::string key(name != nullptr ? name : "");
  for (char& c : key) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return key;
}

bool HasGeometryComponents(const LODShape& model) {
  if (model.geometryLevel < 0) return false;
  const ConvexComponents* const components = model.GetConvexComponents(model.geometryLevel);
  return components != nullptr && components->Size() > 0;
}

}  // namespace
}  // namespace road_types

RoadType::RoadType(LODShape& model) : model_(&model) {
  using namespace road_types;
  if (HasGeometryComponents(model)) {
    destructible_ = true;
    VehicleTypeBank& bank = GVehicleTypeBank();
    bank.CacheConfigClasses();
    const ParamEntryPtr& root = bank.Root(kCfgNonAIVehicles);
    const RString className = MakeLandClassName(model.name.CStr());
    const ParamEntryPtr entry = root && root->IsClass() && !className.IsEmpty() ? root->FindEntry(className.CStr())
                                                                               : ParamEntryPtr();
    const ParamEntryPtr destruction = entry && entry->IsClass() ? entry->FindEntry("destruction") : ParamEntryPtr();
    if (destruction && destruction->IsClass()) destroyAnim_ = new ObjectDestroyAnim(model, *destruction);
    return;
  }
  // The model's own flags, and the face flag on every level in memory
  // (road models are read whole, not level by level).
  model.special |= kSurfaceModelFlags;
  model.canBeOccluded = false;
  for (int32_t i = 0; i < model.LevelCount(); ++i) {
    if (Shape* const level = model.LevelShape(i)) level->AddSpecialFlags(kOnSurfaceFaces);
  }
  model.UpdateLevelFlags();
  if (model.animationType == kSoftwareAnimation) model.animationType = 0;
}

RoadType& RoadTypes::Find(LODShape& model) {
  Ref<RoadType>& slot = types_[road_types::LowerName(model.name.CStr())];
  // A type whose model went (a world released it) is made again from the
  // model read anew, which needs the same preparation.
  if (!slot || slot->Model() == nullptr) slot = new RoadType(model);
  return *slot;
}

RoadTypes& TheRoadTypes() {
  static RoadTypes types;
  return types;
}

Road::Road(LODShape* shape, const CreationRecord& record) : Object(shape, record, true) {
  if (shape != nullptr) type_ = &TheRoadTypes().Find(*shape);
  SetKind(ObjectKind::Road);
  if (type_ == nullptr || !type_->Destructible()) SetDestructType(DestructType::NoDestruct);
}

ObjectDestroyAnim* Road::GetDestroyAnim() const {
  ObjectDestroyAnim* const animation = type_ != nullptr ? type_->DestroyAnim() : nullptr;
  return animation != nullptr && animation->Size() > 0 ? animation : nullptr;
}

int32_t Road::GetAnimationDemand(int32_t level) const {
  return GetDestructType() == DestructType::NoDestruct ? 0 : Object::GetAnimationDemand(level);
}

TerrainDecal::TerrainDecal(LODShape* shape, const CreationRecord& record) : Road(shape, record) {
  SetKind(ObjectKind::Decal);
}
