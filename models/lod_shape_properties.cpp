// The model-wide values derived from the levels and from the named
// properties of the geometry level, the physics geometry and the shadow
// choice.

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "models/lod_shape.h"
#include "models/binarized/shape_ref_loadable.h"
#include "models/shape_bank_hooks.h"
#include "models/model_engine_link.h"

namespace {

constexpr uint32_t kGeometryLevelFlags = 0x280100;
constexpr uint32_t kNeverHybrid = 0x2;
constexpr int32_t kNoShadowBuffer = 3;
constexpr int32_t kShadowVolumeQuality = 3;

}  // namespace

RString LODShape::GeometryProperty(const char* propertyName) const {
  const Shape* const level = LevelShape(geometryLevel);
  if (level == nullptr) return RString();
  return level->GetPropertyValue(propertyName);
}

// Does the same lookup as GeometryProperty, but holds a lock on the level while the value is read.
RString LODShape::GeometryPropertyLoaded(const RString& propertyName) const {
  const ShapeRefLock lock(LevelRef(geometryLevel));
  const Shape* const level = lock.GetShape();
  if (level == nullptr) return RString();
  return level->GetPropertyValue(propertyName);
}

void LODShape::ApplyGeometryProperties() {
  // A.
  FindSpecialLevels();
  // B.
  UpdateHybridShadow();
  // C. The levels that exist as themselves, before the fallbacks below.
  for (const int8_t index : {geometryLevel, viewGeometryLevel, fireGeometryLevel}) {
    if (Shape* const level = LevelShape(index)) level->AddSpecialFlags(kGeometryLevelFlags);
  }
  // D.
  if (viewGeometryLevel < 0) viewGeometryLevel = geometryLevel;
  // The view level must be settled first, because the fire level falls back to it. With geometry
  // level 4 and neither of the others, both become 4; with view level 5 and no fire level, fire
  // becomes 5.
  if (fireGeometryLevel < 0) fireGeometryLevel = viewGeometryLevel;
  if (geometryLevel >= 0) {
    // GeometryProperty takes no lock of its own, so this one covers both reads below.
    const ShapeRefLock lock(LevelRef(geometryLevel));
    // A missing property reads as an empty string, which atoi turns into 0, so nothing changes. A
    // positive value wins even over a fire level the model has of its own.
    if (std::atoi(GeometryProperty("firegeometry").CStr()) > 0) fireGeometryLevel = geometryLevel;
    if (std::atoi(GeometryProperty("viewgeometry").CStr()) > 0) viewGeometryLevel = geometryLevel;
  }
}

void LODShape::UpdateHybridShadow() {
  hybridShadow = false;
  if ((special & kNeverHybrid) || shadowLevel >= firstSpecialLevel) return;
  // Without shadow volume levels the shadow is hybrid whatever the properties say. The "shadow"
  // property counts only for a model that has such levels and a geometry level.
  if (firstShadowVolumeLevel < 0) {
    hybridShadow = true;
    return;
  }
  if (geometryLevel < 0) return;
  hybridShadow = GeometryProperty("shadow") == "hybrid";
}

void LODShape::ReadArmorAndImportance() {
  const RString armorText = GeometryProperty("armor");
  // Only a missing or empty property gives 200. Text that isn't a number reads as 0 and takes the
  // second branch below.
  armor = armorText.IsEmpty() ? 200.0f : static_cast<float>(std::atof(armorText.CStr()));
  if (armor > 1e-10f) {
    invArmor = 1.0f / armor;
    logArmor = std::log(armor);
  } else {
    // Fixed values replace a division by zero and the logarithm of zero or of a negative number.
    // The quotient 1e10 is also what the first branch approaches at its limit of 1e-10.
    invArmor = 1e10f;
    logArmor = 25.0f;
  }
  const RString importance = GeometryProperty("drawimportance");
  if (!importance.IsEmpty()) {
    float value = static_cast<float>(std::atof(importance.CStr()));
    // Written as a negated comparison so that a NaN is replaced as well. The result lies within
    // 0.001 and 10000: "0" becomes 0.001 and "20000" becomes 10000. Without the property
    // drawImportance keeps its value.
    if (!(value > 0.001f)) value = 0.001f;
    if (value >= 10000.0f) value = 10000.0f;
    drawImportance = value;
  }
}

void LODShape::UpdateMeanRadius() {
  const Vector3 extent = minMax[1] - minMax[0];
  // Half of the mean edge of the box: edges 2, 4 and 6 give 12 / 6 = 2.
  meanRadius = (extent.x + extent.y + extent.z) / 6.0f;
}

void LODShape::UpdateLodDensityRatio() {
  float ratio = 1.0f;
  float least = FLT_MAX;
  for (int32_t i = 0; i < firstSpecialLevel && i < levelCount; ++i) {
    const ShapeRef* const reference = levels[i].Get();
    if (reference == nullptr || !reference->IsAreaExact()) continue;
    const float area = reference->FaceArea();
    // Each area is compared with the smallest one before it, so areas that keep falling leave the
    // ratio at 1. Areas 100, 40 and 60 give 40 / 60, about 0.67, because the third level is larger
    // than the second.
    if (least > area) {
      least = area;
      continue;
    }
    const float q = area > 0.0f ? least / area : 1.0f;
    if (q < ratio) ratio = q;
  }
  lodDensityRatio = ratio;
}

Ref<zrn::BulletObjectGeometry> LODShape::GetPhysicsGeometry(float value, bool option) {
  // The first geometry made is kept, and later calls get it whatever value and option they pass. A
  // null result isn't kept, so the next call tries again.
  if (physicsGeometry) return physicsGeometry;
  Ref<zrn::BulletObjectGeometry> made = GetModelPhysicsLink().MakeModelGeometry(*this, option, value, centerOfMass);
  if (made) physicsGeometry = made;
  return made;
}

bool LODShape::CanUseShadowBuffer(int32_t quality) const {
  // When the engine refuses shadow buffers, the hybrid flag alone decides, and the model's own
  // limits below aren't looked at.
  if (!GetModelEngineLink().CanUseShadowBuffer(quality)) return hybridShadow;
  if (shadowBufferSource == kNoShadowBuffer) return false;
  if (firstShadowVolumeLevel >= 0 && quality == kShadowVolumeQuality) return false;
  return !shadowVolumeAllowed;
}

bool LODShape::CanUseShadowVolume(int32_t quality) const {
  return GetModelEngineLink().CanUseShadowVolume(quality) &&
         !(firstShadowVolumeLevel >= 0 && quality == kShadowVolumeQuality);
}

void LODShape::MakeLevelsPermanent(bool keepInBank) {
  // The flag makes repeated calls cheap, so editing code can call this first without checking.
  if (!levelsOnDemand) return;
  for (int32_t i = 0; i < levelCount; ++i) MakeLevelPermanent(i, keepInBank);
  levelsOnDemand = false;
}

void LODShape::MakeLevelPermanent(int32_t index, bool keepInBank) {
  // A counted reference, because the slot that holds it may be freed or replaced below while the
  // old one is still in use.
  const Ref<ShapeRef> reference = LevelRef(index);
  if (!reference) return;
  ShapeRefManaged* const managed = reference->AsManaged();
  // Declared outside the lock's block so that the level stays held once the lock has been dropped.
  Ref<Shape> level;
  if (managed != nullptr) {
    const ShapeRefLock lock(managed);
    level = managed->GetShape();
  } else {
    level = reference->GetShape();
  }
  // A level whose read failed has nothing to keep: its slot stays empty.
  if (!level) {
    if (managed != nullptr) GetShapeBankHooks().RemoveLevelRef(*managed);
    levels[index].Free();
    return;
  }
  if (!keepInBank) {
    // The geometry is made permanent before the bank lets go of it.
    level->MakeGeometryPermanent(reference.Get());
    GetShapeBankHooks().RemoveGeometry(*level);
  }
  // A reference that isn't managed can stay in its slot; only managed ones are replaced by a
  // permanent one.
  if (managed == nullptr) return;
  GetShapeBankHooks().RemoveLevelRef(*managed);
  levels[index] = new ShapeRefPermanent(level.Get());
}
