/*
 * Decides whether a camera sees the approach lights, and sets the colour and size of their sprite.
 * The type reads the slope and the switch from its config and keeps three texture sections in step
 * with the model's levels. For drawing, PrepareLight brings the camera into model space,
 * VASIViewZone picks the zone there, and the zone's colour and the scene's brightness go to the
 * point light.
 */
#include "static_objects/vasi_lights.h"

#include <algorithm>
#include <cmath>

#include "config/param_class.h"
#include "core/math/matrix4.h"
#include "entities/lights/scene_lights.h"
#include "models/lod_shape.h"
#include "objects/object_keys.h"
#include "objects/object_visual_state.h"

namespace vasi_lights {
namespace {

// cos 15 degrees: the half width of the approach cone.
constexpr float kApproachCosine = 0.9659258f;
constexpr float kIntensityScale = 5000.0f;
constexpr float kLeastIntensity = 500.0f;
constexpr float kMostIntensity = 15000000.0f;

// Moves the value toward 0 by the amount, to 0 within it.
float Shrunk(float value, float amount) {
  if (value > amount) return value - amount;
  if (value < -amount) return value + amount;
  return 0;
}

void InitSelection(AnimationAnimatedTexture& section, const ParamEntryPtr& entry, const char* key) {
  const ParamEntryPtr name = entry ? entry->FindEntry(key) : ParamEntryPtr();
  section.InitNames(name ? name->GetValueString().CStr() : "", nullptr);
}

}  // namespace
}  // namespace vasi_lights

void VASILightsType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  EntityAIType::Load(entry, shapeNameOverride);
  if (!entry) return;
  if (const ParamEntryPtr slope = entry->FindEntry("vasiSlope")) slope_ = slope->GetFloat();
  const ParamEntryPtr enabled = entry->FindEntry("enabled");
  enabled_ = !enabled || enabled->GetInt() != 0;
}

Object* VASILightsType::CreateObject(bool, const CreationRecord&) { return new VASILights(this, CreationRecord{}); }

void VASILightsType::InitShape() {
  EntityAIType::InitShape();
  const ParamEntryPtr& entry = GetConfigClass();
  vasi_lights::InitSelection(white_, entry, "selectionWhiteLight");
  vasi_lights::InitSelection(red_, entry, "selectionRedLight");
  vasi_lights::InitSelection(off_, entry, "selectionOffLight");
}

void VASILightsType::InitLevel(int32_t level) {
  EntityAIType::InitLevel(level);
  if (const LODShape* const model = GetShape()) {
    for (AnimationAnimatedTexture* section : {&white_, &red_, &off_}) section->InitLevel(*model, level);
  }
}

void VASILightsType::DeinitLevel(int32_t level) {
  // The reverse of InitLevel: the sections let go of the level before the base type does.
  for (AnimationAnimatedTexture* section : {&white_, &red_, &off_}) section->DeinitLevel(level);
  EntityAIType::DeinitLevel(level);
}

VASIZone VASIViewZone(Vector3 camera, float slope, float sizeX, float sizeY) {
  using namespace vasi_lights;
  if (camera.z >= 0) return VASIZone::kNone;
  camera.y = Shrunk(camera.y, sizeY);
  camera.x = Shrunk(camera.x, sizeX);
  const Vector3 line(0, slope, -1);
  const float lengths = std::sqrt(line.SquaredSize() * camera.SquaredSize());
  // With slope 0 and the camera at z -1000, x 250 gives a cosine of 0.970 and is seen, while x 300
  // gives 0.958 and is not. Negating the comparison also turns away a length that is not a number.
  if (!(lengths > 0) || line.Dot(camera) / lengths <= kApproachCosine) return VASIZone::kNone;
  // The glide slope's height at the camera's distance: slope 0.05 at z -1000 gives 50, so y 40 is
  // red and y 60 white. Exactly on the slope is white.
  return -(slope * camera.z) > camera.y ? VASIZone::kRed : VASIZone::kWhite;
}

Color VASIZoneColor(VASIZone zone) {
  return zone == VASIZone::kRed ? Color(3.19086f, 0.0684f, 0.0684f, 1) : Color(1, 1, 1, 1);
}

float VASIIntensity(const Color& mainDiffuse, const Color& mainAmbient) {
  using namespace vasi_lights;
  const float intensity = (mainDiffuse.Luminance() * 0.5f + mainAmbient.Luminance()) * kIntensityScale;
  // Luminances of 1 (diffuse) and 0.5 (ambient) give 5000; a sum of 0.02 gives 100, raised to 500.
  return std::clamp(intensity, kLeastIntensity, kMostIntensity);
}

VASILights::VASILights(VASILightsType* type, const CreationRecord& record)
    : EntityAI(nullptr, type, record), light_(new PointLight(TheSceneLights().PointLightShape(), 0)) {
  SetSimulationPrecisions(kSimulationPeriod, 0.0f);
  SetKind(ObjectKind::Primary);
  // A missing type and the Default destruction both end as Building.
  const DestructType destruction = type != nullptr ? type->GetDestructType() : DestructType::Building;
  SetDestructType(destruction == DestructType::Default ? DestructType::Building : destruction);
  ObjectFlagsRef() |= kRefreshesGridCell;
  RandomizeSimulationTime();
}

// The cast holds because the constructor accepts no other kind of type.
const VASILightsType* VASILights::LightsType() const { return static_cast<const VASILightsType*>(GetEntityType()); }

bool VASILights::PrepareLight(const Vector3& camera, const Color& mainDiffuse, const Color& mainAmbient,
                              float distanceFactor) const {
  const VASILightsType* const type = LightsType();
  if (type == nullptr || !type->Enabled()) return false;
  const LODShape* const model = GetShape();
  const Vector3 half = model != nullptr ? (model->minMax[1] - model->minMax[0]) * 0.5f : Vector3();
  Matrix4 inverse;
  // The scale is inverted too, so the camera comes out in the same units as the model's bounds.
  inverse.SetInvertScaled(GetVisualState().Transform());
  const Vector3 local = inverse.TransformPoint(camera);
  const VASIZone zone = VASIViewZone(local, type->Slope(), half.x, half.y);
  if (zone == VASIZone::kNone) return false;
  // The division follows the clamp, so the stored value can lie below 500. On a false return the
  // sprite and this value keep their last state, so callers must go by the result.
  intensity_ = VASIIntensity(mainDiffuse, mainAmbient) / (distanceFactor > 0 ? distanceFactor : 1.0f);
  light_->SetSpriteColor(VASIZoneColor(zone));
  light_->SetSpriteSize(intensity_);
  return true;
}
