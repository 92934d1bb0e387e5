/*
 * Turns a tracked vehicle's configuration and model into the values its simulation, suspension
 * animation and path costs use. Load reads plain settings, while InitShape resolves names against
 * the model. GetAnimationSource creates the damper sources and lists them in the type; they must
 * exist before InitLevel runs, since it gives points to the listed ones. Each damper then measures
 * the ground under its point whenever its phase is asked for. The path costs stand apart from this
 * and depend on the terrain value passed in and, for fields, on the type's top speed and ability
 * to float.
 */
#include "vehicles/ground/tank_type.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "core/strings/c_string.h"
#include "entities/entity.h"
#include "entities/entity_creation.h"
#include "landscape/landscape.h"
#include "modelanim/parts/animation_type.h"
#include "models/lod_shape.h"
#include "textures/surface_info.h"
#include "textures/texture.h"
#include "vehicles/ground/tank.h"
#include "vehicles/memory_points.h"
#include "vehicles/transport/transport_type.h"

namespace tank_type {
namespace {

// A damper point no longer than this (squared) is not known yet.
constexpr float kLeastPointSquared = 0.1f;
constexpr float kLeastPhase = -0.1f;
constexpr float kMostPhase = 0.3f;
constexpr float kProbeRaise = 0.5f;

// Terrain field flag bits.
constexpr uint32_t kRoadMask = 0x180;
constexpr int kRoadShift = 7;
constexpr uint32_t kWaterMask = 0x60;
constexpr int kWaterShift = 5;
constexpr uint32_t kWaterClear = 0x10;
constexpr uint32_t kForbidden = 0x4;
constexpr uint32_t kVegetationMask = 0x3800;
constexpr int kVegetationShift = 11;
// Indexed by the two road bits, so each possible value has an entry; the table below covers the
// three vegetation bits in the same way.
constexpr float kRoadFactors[4] = {1.0f, 1.05f, 1.1f, 1.4f};
constexpr float kVegetationFactors[8] = {1.0f, 1.0f, 1.05f, 1.1f, 2.0f, 3.0f, TankType::kImpassable,
                                         TankType::kImpassable};

ConfigColor ColorOrBlack(const ParamEntryPtr& cls, const char* name) {
  ConfigColor color{0.0f, 0.0f, 0.0f, 0.0f};
  const ParamEntryPtr found = cls.GetEntry(name);
  // A failed read sets black again, whatever ReadColor has left in the colour.
  if (!found->IsError() && !ReadColor(*found, color)) color = ConfigColor{0.0f, 0.0f, 0.0f, 0.0f};
  return color;
}

}  // namespace
}  // namespace tank_type

float TankDamperPhase(float surfaceHeight, float pointHeight, float bump) {
  // A surface at 1.2 over a point at 1.05 gives 0.15; a surface at 2.0 would give 0.95 and is held
  // at 0.3.
  const float phase = surfaceHeight - pointHeight + std::max(bump, 0.0f);
  // A height that is no number leaves the damper at rest.
  if (!std::isfinite(phase)) return 0.0f;
  return std::clamp(phase, tank_type::kLeastPhase, tank_type::kMostPhase);
}

// The limit is a squared length, so a point closer than about 0.32 to the model's origin counts as
// unknown.
bool AnimationSourceTankDamper::HasPoint() const { return point.SquaredSize() >= tank_type::kLeastPointSquared; }

void AnimationSourceTankDamper::TakePointFrom(int32_t level) { point = animation_.GetCenter(level); }

float AnimationSourceTankDamper::GetPhase(const ObjectVisualState& state, const Entity& entity) const {
  const ProfilerScope scope("tnkGP", "AnimationSourceTankDamper::GetPhase");
  static_cast<void>(entity);
  if (!HasPoint()) return 0.0f;
  Landscape* const landscape = CurrentLandscape();
  if (landscape == nullptr) return 0.0f;
  const Vector3 world = state.Transform().TransformPoint(point);
  const Vector3 probe(world.x, world.y + tank_type::kProbeRaise, world.z);
  // The ground's fine bumps are the renderer's; on the walkable surface
  // alone the damper follows the ground.
  const float surface = landscape->RoadSurfaceY(probe, nullptr, nullptr, nullptr, 0, nullptr, nullptr);
  // The phase is taken from the point's own height, not from the raised probe, otherwise each
  // damper would read 0.5 too low.
  return TankDamperPhase(surface, world.y, 0.0f);
}

TankType::TankType(const ParamEntryPtr& entry, int32_t variantCode) : TankOrCarType(entry, variantCode) {}

Object* TankType::CreateEntity(bool flag) { return new TankWithAI(this, flag); }

Ref<ObjectVisualState> TankType::CreateVisualState() const {
  return Ref<ObjectVisualState>(new TankOrCarVisualState(this));
}

void TankType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  using namespace tank_type;
  TankOrCarType::Load(entry, shapeNameOverride);
  gunnerHasFlares = RequiredBool(entry, "gunnerHasFlares");
  // The light is reset first, so a configuration without a CargoLight class ends with a black
  // light of radius 0, also when the type is loaded again.
  cargoLightColor = ConfigColor{0.0f, 0.0f, 0.0f, 0.0f};
  cargoLightAmbient = ConfigColor{0.0f, 0.0f, 0.0f, 0.0f};
  cargoLightRadius = 0.0f;
  if (const ParamEntryPtr light = entry.GetEntry("CargoLight"); !light->IsError() && light->IsClass()) {
    cargoLightColor = ColorOrBlack(light, "color");
    cargoLightAmbient = ColorOrBlack(light, "ambient");
    cargoLightRadius = RequiredFloat(light, "radius");
    if (!std::isfinite(cargoLightRadius) || cargoLightRadius < 0.0f) cargoLightRadius = 0.0f;
  }
  fireDustEffect = RequiredText(entry, "fireDustEffect");
  turnCoef = 1.0f;
  // An absent coefficient is reported (as a missing entry) and steers as 1.
  if (const ParamEntryPtr found = entry.GetEntry("turnCoef"); !found->IsError()) turnCoef = found->GetFloat();
  if (!std::isfinite(turnCoef)) {
    LstF("%s: turnCoef is no number; the hull steers as with 1", GetClassName().CStr());
    turnCoef = 1.0f;
  }
}

void TankType::InitShape() {
  TankOrCarType::InitShape();
  const ParamEntryPtr& entry = GetConfigClass();
  cargoLightPos = Vector3(0.0f, 0.0f, 0.0f);
  if (entry) {
    const MemoryPoints memory(GetShape());
    const RString name = RequiredText(entry, "memoryPointCargoLight");
    if (!name.IsEmpty() && !memory.NamedPosition(name.CStr(), cargoLightPos)) cargoLightPos = Vector3(0.0f, 0.0f, 0.0f);
  }
  hitHull = FindHitPointQuiet("HitHull");
  hitLTrack = FindHitPointQuiet("HitLTrack");
  hitRTrack = FindHitPointQuiet("HitRTrack");
  for (const int32_t code : {20, 21, 23, 24, 25, 22}) AppendTypeCode(code);
}

void TankType::InitLevel(int32_t level) {
  TankOrCarType::InitLevel(level);
  const LODShape* const model = GetShape();
  if (model == nullptr) return;
  for (const Ref<AnimationSourceTankDamper>& damper : dampers) {
    // The land-contact level replaces a point taken from another level, while other levels merely
    // fill in a missing one. The result therefore doesn't depend on the order in which the levels
    // are initialised.
    if (level == model->landContactLevel) damper->TakePointFrom(level);
    if (!damper->HasPoint()) damper->TakePointFrom(level);
  }
}

Ref<AnimationSource> TankType::GetAnimationSource(const AnimationType& animation, const InternedString& word) {
  if (StrICmp(word.CStr(), "damper") != 0) return TankOrCarType::GetAnimationSource(animation, word);
  Ref<AnimationSourceTankDamper> damper(new AnimationSourceTankDamper(RString(word.CStr()), animation));
  // The list and the returned reference share one object, so a point that InitLevel sets later
  // reaches the animation as well.
  dampers.Add(damper);
  return Ref<AnimationSource>(damper.Get());
}

float TankType::FieldCost(uint32_t flags, bool includeVegetation) const {
  using namespace tank_type;
  const float topSpeed = Values().maxSpeed;
  // A top speed of 60 gives a base of 4.32 / 60 = 0.072. A type that can't move gets the
  // impassable cost instead of a division by zero.
  const float base = topSpeed > 0.0f ? 1.2f * 3.6f / topSpeed : kImpassable;
  const uint32_t water = (flags & kWaterMask) >> kWaterShift;
  const bool waterClear = (flags & kWaterClear) == 0;
  // Deep water is decided before the forbidden bit, so a floating type gets the flat 0.5 even on a
  // field that carries it.
  if (water >= 2 && waterClear) return canFloat ? 0.5f : kImpassable;
  if ((flags & kForbidden) != 0) return kImpassable;
  float cost = base * kRoadFactors[(flags & kRoadMask) >> kRoadShift];
  if (includeVegetation) {
    const float vegetation = kVegetationFactors[(flags & kVegetationMask) >> kVegetationShift];
    // Returned as it is, because the product with a small base, such as 0.072, would fall below
    // kImpassable and look passable to a comparison with it.
    if (vegetation >= kImpassable) return kImpassable;
    cost *= vegetation;
  }
  // Shallow water adds a fixed amount after the factors. With base 0.072, road factor 1.1 and
  // vegetation factor 2 the cost is 0.158 + 0.167, about 0.325.
  if (water == 1 && waterClear) cost += 1.0f / 6.0f;
  return cost;
}

float TankType::GradientCost(float gradient) {
  const float g = std::fabs(gradient);
  // The negated test also makes a gradient that is no number impassable. The steps below run from
  // steep to flat and include their lower bound, so -0.25 costs 2.
  if (!(g < 0.6f)) return kImpassable;
  if (g >= 0.4f) return 3.0f;
  if (g >= 0.25f) return 2.0f;
  if (g >= 0.15f) return 1.1f;
  if (g >= 0.1f) return 1.05f;
  return 1.0f;
}

void RegisterTankType() {
  for (const char* word : {"tank", "zsu"}) {
    // Both words create the same type, with the constructor's default variant code of 0.
    VehicleTypeClasses().Register(word, [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
      return static_cast<EntityType*>(new TankType(entry));
    });
  }
}
