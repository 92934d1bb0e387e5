/*
 * Sets up what the bikes of one config class share and prices terrain for route planning. Load
 * reads the handling and damper values, InitShape rebuilds the shape-bound data, and InitLevel
 * ties the dampers to the land contact level's vertices. The resulting damper set and its active
 * flag steer the ground contact in the simulation. Animation sources either read the bike's visual
 * state or come from the damper set, and the registration at the end makes the type available
 * under its config name.
 */
#include "vehicles/motorcycle/motorcycle_type.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "config/param_entry.h"
#include "core/strings/c_string.h"
#include "entities/entity.h"
#include "entities/entity_creation.h"
#include "entities/person.h"
#include "entities/type_config_reads.h"
#include "models/lod_shape.h"
#include "vehicles/motorcycle/motorcycle.h"
#include "vehicles/motorcycle/motorcycle_visual_state.h"

namespace motorcycle_type {
namespace {

// Terrain field flag bits.
constexpr uint32_t kWaterBits = 0x3;
constexpr uint32_t kWaterClear = 0x10;
constexpr uint32_t kForbidden = 0x4;
// Two bits select the road factor and three the terrain factor, matching tables of 4 and 8
// entries, so a masked index cannot run past them.
constexpr uint32_t kRoadMask = 0x180;
constexpr int kRoadShift = 7;
constexpr uint32_t kTerrainMask = 0x3800;
constexpr int kTerrainShift = 11;
constexpr float kRoadFactors[4] = {1.0f, 1.05f, 1.1f, 1.4f};
constexpr float kTerrainFactors[8] = {1.0f, 1.02f, 1.05f, 1.1f, 2.0f, 3.0f, MotorcycleType::kImpassable,
                                      MotorcycleType::kImpassable};

// A finite value, else 0 (a key that is no number steers nothing).
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

// The cast is unchecked; it holds because CreateVisualState below makes a MotorcycleVisualState
// for this type's entities.
const MotorcycleVisualState* BikeState(const ObjectVisualState& state) {
  // The type makes every state of its entities.
  return static_cast<const MotorcycleVisualState*>(&state);
}

// Wraps a plain function pointer as an animation source, so the lambdas passed in must not capture
// anything.
Ref<AnimationSource> StateSource(const char* name, float (*read)(const Entity&, const MotorcycleVisualState&)) {
  auto function = std::make_unique<AnimatedMemberFuncVisualState>(
      [read](const Entity& entity, const ObjectVisualState& state) {
        const MotorcycleVisualState* const bike = BikeState(state);
        return bike != nullptr ? read(entity, *bike) : 0.0f;
      });
  return Ref<AnimationSource>(new AnimationSourceMemberFuncVisualState(RString(name), std::move(function)));
}

}  // namespace
}  // namespace motorcycle_type

MotorcycleType::MotorcycleType(const ParamEntryPtr& entry, int32_t variantCode) : TankOrCarType(entry, variantCode) {}

Object* MotorcycleType::CreateEntity(bool flag) { return new Motorcycle(this, flag); }

Ref<ObjectVisualState> MotorcycleType::CreateVisualState() const {
  return Ref<ObjectVisualState>(new MotorcycleVisualState(this));
}

void MotorcycleType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  using motorcycle_type::Finite;
  TankOrCarType::Load(entry, shapeNameOverride);
  turnCoef = Finite(RequiredFloat(entry, "turnCoef"));
  terrainCoef = Finite(RequiredFloat(entry, "terrainCoef"));
  isBicycle = RequiredBool(entry, "isBicycle");
  // A bicycle has no tank, in line with the simulation holding its fuel at 0.
  if (isBicycle) SetFuelCapacity(0.0f);
  const float size = Finite(RequiredFloat(entry, "damperSize"));
  const float force = Finite(RequiredFloat(entry, "damperForce"));
  const float damping = Finite(RequiredFloat(entry, "damperDamping"));
  dampers.SetParameters(size, force, damping);
}

void MotorcycleType::InitShape() {
  // Emptied before the base sets the shape up, so damper sources added from then on stay in the
  // new set. This also wipes the values Load stored, which is why they are read again below.
  dampers = DamperSet{};
  dampersActive = false;
  TankOrCarType::InitShape();
  const ParamEntryPtr& entry = GetConfigClass();
  if (entry) {
    const float size = motorcycle_type::Finite(RequiredFloat(entry, "damperSize"));
    const float force = motorcycle_type::Finite(RequiredFloat(entry, "damperForce"));
    const float damping = motorcycle_type::Finite(RequiredFloat(entry, "damperDamping"));
    dampers.SetParameters(size, force, damping);
  }
  hitRGlass = FindHitPoint("HitRGlass");
  hitLGlass = FindHitPoint("HitLGlass");
  hitBody = FindHitPoint("HitBody");
  hitFuel = FindHitPoint("HitFuel");
  hitFWheel = FindHitPoint("HitFWheel");
  hitBWheel = FindHitPoint("HitBWheel");
  plateInfos.LoadFromType(GetShape(), GetConfigClass(), "PlateInfos");
}

void MotorcycleType::DeinitShape() {
  dampers = DamperSet{};
  dampersActive = false;
  TankOrCarType::DeinitShape();
}

void MotorcycleType::InitLevel(int32_t level) {
  TankOrCarType::InitLevel(level);
  const LODShape* const model = GetShape();
  if (model == nullptr) return;
  plateInfos.InitLevel(*model, level);
  // Dampers are bound on the land contact level only, because that is the level whose vertices the
  // simulation looks up.
  if (level != model->landContactLevel || model->animationHolder == nullptr) return;
  dampers.BindLevel(*model, level, *model->animationHolder, AnimationSources().ByAnimation());
  dampersActive = false;
  // A single vertex bound to a damper is enough; a vertex without one holds a negative index. With
  // none bound, the wheels are treated as rigid.
  for (const int32_t damper : dampers.VertexDampers()) dampersActive = dampersActive || damper >= 0;
}

void MotorcycleType::DeinitLevel(int32_t level) {
  // Undoes InitLevel in reverse order: the plates go before the base's level data.
  plateInfos.DeinitLevel(level);
  TankOrCarType::DeinitLevel(level);
}

Ref<AnimationSource> MotorcycleType::CreateAnimationSource(const AnimationType& animation, const ParamEntry& entry) {
  const ParamEntryPtr source = entry.FindEntry("source");
  // An animation whose config names "damper" as its source, in any letter case, gets one from the
  // damper set; the others go to the base.
  if (source && StrICmp(source->GetValueString().CStr(), "damper") == 0) {
    return Ref<AnimationSource>(dampers.AddSource(entry).Get());
  }
  return TankOrCarType::CreateAnimationSource(animation, entry);
}

Ref<AnimationSource> MotorcycleType::GetAnimationSource(const AnimationType& animation, const InternedString& word) {
  using motorcycle_type::StateSource;
  const char* const name = word.CStr();
  // These names must match in case, unlike "damper" below.
  if (std::strcmp(name, "support") == 0) {
    return StateSource("support", [](const Entity&, const MotorcycleVisualState& state) { return state.support; });
  }
  if (std::strcmp(name, "wheel") == 0) {
    return StateSource("wheel", [](const Entity&, const MotorcycleVisualState& state) { return state.wheelPhase; });
  }
  if (std::strcmp(name, "pedals") == 0) {
    // The rider's legs are his person's animation; the server keeps none,
    // so the pedals turn with the wheels.
    return StateSource("pedals", [](const Entity&, const MotorcycleVisualState& state) { return state.wheelPhase; });
  }
  if (StrICmp(name, "damper") == 0) return Ref<AnimationSource>(dampers.AddSource().Get());
  return TankOrCarType::GetAnimationSource(animation, word);
}

float MotorcycleType::FieldCost(uint32_t flags, bool includeTerrain) const {
  using namespace motorcycle_type;
  // Water closes a field unless the clear bit is set as well; the forbidden bit closes it
  // regardless.
  if (((flags & kWaterBits) != 0 && (flags & kWaterClear) == 0) || (flags & kForbidden) != 0) return kImpassable;
  // With an invMaxSpeed of 0.04, road index 1 and terrain index 2, the cost is 0.08 * 1.05 * 1.05
  // = 0.0882.
  float cost = Values().invMaxSpeed * 2.0f * kRoadFactors[(flags & kRoadMask) >> kRoadShift];
  if (includeTerrain) {
    const float terrain = kTerrainFactors[(flags & kTerrainMask) >> kTerrainShift];
    // Returned as it is, so that the road and speed factors cannot scale the impassable mark.
    if (terrain >= kImpassable) return kImpassable;
    cost *= terrain;
  }
  return cost;
}

// Climbing and descending cost the same, as only the size of the slope counts: 0.3 or -0.3 gives
// 2, and 0.6 or more is impassable.
float MotorcycleType::GradientCost(float gradient) {
  const float g = std::fabs(gradient);
  // Written as a negated comparison so that a NaN slope is impassable too.
  if (!(g < 0.6f)) return kImpassable;
  if (g >= 0.4f) return 3.0f;
  if (g >= 0.25f) return 2.0f;
  if (g >= 0.15f) return 1.1f;
  if (g >= 0.1f) return 1.05f;
  if (g >= 0.05f) return 1.02f;
  return 1.0f;
}

void RegisterMotorcycleType() {
  // Has to run before a config entry of the "motorcycle" class can be turned into a type.
  VehicleTypeClasses().Register("motorcycle", [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
    return static_cast<EntityType*>(new MotorcycleType(entry));
  });
}
