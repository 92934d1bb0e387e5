/*
 * Holds what all boats of one class share: effect names and positions, crew view points, animation
 * sources, path costs and the units shown to the player. Load reads the config texts, and
 * InitShape and InitLevel then look up points in the model, leaving zero vectors where a name or
 * point is missing. The large vessel test, drawn from the model's geometry radius, splits both the
 * field costs and the AI distances into two sets of rules.
 */
#include "vehicles/water/ship_type.h"

#include <cmath>
#include <memory>
#include <utility>

#include "config/param_entry.h"
#include "core/strings/c_string.h"
#include "entities/animation_source.h"
#include "entities/entity_creation.h"
#include "entities/type_config_reads.h"
#include "models/lod_shape.h"
#include "vehicles/memory_points.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/water/ship.h"
#include "vehicles/water/ship_visual_state.h"

namespace ship_type {
namespace {

// A null entry or an absent key gives an empty text, which the point lookups below take as no
// point.
RString OptionalText(const ParamEntryPtr& entry, const char* key) {
  RString text;
  if (entry) TryReadText(entry, key, text);
  return text;
}

// The point of the level's selection named by the class's key; the zero
// vector when either is missing.
Vector3 LevelPoint(LODShape& model, int32_t level, const ParamEntryPtr& entry, const char* key) {
  const RString name = OptionalText(entry, key);
  Vector3 at{0.0f, 0.0f, 0.0f};
  // Returns a fresh zero vector on failure, so nothing a failed search may have left in the output
  // is used.
  if (name.IsEmpty() || !model.FindNamedPoint(level, name.CStr(), nullptr, at)) return Vector3{0.0f, 0.0f, 0.0f};
  return at;
}

Vector3 MemoryPointOrZero(const MemoryPoints& memory, const RString& name) {
  Vector3 at{0.0f, 0.0f, 0.0f};
  if (name.IsEmpty() || !memory.NamedPosition(name.CStr(), at)) return Vector3{0.0f, 0.0f, 0.0f};
  return at;
}

}  // namespace
}  // namespace ship_type

ShipType::ShipType(const ParamEntryPtr& entry, int32_t variantCode) : TankOrCarType(entry, variantCode) {}

Object* ShipType::CreateEntity(bool flag) { return new ShipWithAI(this, flag); }

// The animation sources below cast a boat's state to ShipVisualState, which holds only as long as
// this creates that type.
Ref<ObjectVisualState> ShipType::CreateVisualState() const {
  return Ref<ObjectVisualState>(new ShipVisualState(this));
}

void ShipType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  TankOrCarType::Load(entry, shapeNameOverride);
  // Unlike the memory points in InitShape, which may be absent, both effect names are read as
  // required.
  leftEngineEffect = RequiredText(entry, "leftEngineEffect");
  rightEngineEffect = RequiredText(entry, "rightEngineEffect");
}

void ShipType::InitShape() {
  using namespace ship_type;
  TankOrCarType::InitShape();
  LODShape* const model = GetShape();
  const ParamEntryPtr& entry = GetConfigClass();
  if (model != nullptr && model->LevelCount() > 0) {
    const int32_t level = model->FindNearestLevel(kPilotViewResolution, false);
    if (level >= 0) {
      pilotPoint = LevelPoint(*model, level, entry, "pointPilot");
      commanderPoint = LevelPoint(*model, level, entry, "pointCommander");
    }
  }
  const MemoryPoints memory(model);
  leftEngineEffectPos = MemoryPointOrZero(memory, OptionalText(entry, "memoryPointsLeftEngineEffect"));
  rightEngineEffectPos = MemoryPointOrZero(memory, OptionalText(entry, "memoryPointsRightEngineEffect"));
  AppendTypeCode(29);
}

void ShipType::InitLevel(int32_t level) {
  TankOrCarType::InitLevel(level);
  LODShape* const model = GetShape();
  // Only the level that matches the gunner's view resolution sets the pilot's view point; calls
  // for other levels leave it as it is.
  if (model == nullptr || level < 0 || level != model->LevelByResolution(kGunnerViewResolution)) return;
  Vector3 at{0.0f, 0.0f, 0.0f};
  pilotViewPoint = model->FindNamedPoint(level, "pilot", nullptr, at) ? at : Vector3{0.0f, 0.0f, 0.0f};
}

Ref<AnimationSource> ShipType::GetAnimationSource(const AnimationType& animation, const InternedString& word) {
  using Read = float (*)(const ShipVisualState&);
  struct Named {
    const char* name;
    Read read;
  };
  static constexpr Named kSources[] = {
      {"rotor", [](const ShipVisualState& s) { return s.rotor; }},
      {"rotorl", [](const ShipVisualState& s) { return s.rotorL; }},
      {"rotorr", [](const ShipVisualState& s) { return s.rotorR; }},
  };
  // The name is matched without regard to case. The lambda captures the type and the reader by
  // value, since it runs long after this loop has ended.
  for (const Named& named : kSources) {
    if (StrICmp(word.CStr(), named.name) != 0) continue;
    const ShipType* const type = this;
    const Read read = named.read;
    auto phase = std::make_unique<AnimatedMemberFuncVisualState>(
        [type, read](const Entity& entity, const ObjectVisualState& state) {
          // Only this type's boats carry boat states.
          if (entity.GetEntityType() != type) return 0.0f;
          return read(static_cast<const ShipVisualState&>(state));
        });
    return Ref<AnimationSource>(new AnimationSourceMemberFuncVisualState(RString(named.name), std::move(phase)));
  }
  return TankOrCarType::GetAnimationSource(animation, word);
}

float ShipType::GeometryRadius() const {
  const LODShape* const model = GetShape();
  // Without a model the radius is 0, so such a type never counts as a large vessel.
  return model != nullptr ? model->geometrySphere : 0.0f;
}

bool ShipType::IsLargeVessel() const { return GetShape() != nullptr && GeometryRadius() >= kLargeVesselRadius; }

float ShipType::FieldCost(uint32_t flags) const {
  // A boat without a usable top speed (none, negative or beyond any
  // number) cannot be planned for: a speed beyond any number would make
  // every field free.
  const float maxSpeed = Values().maxSpeed;
  // Written as a negated comparison so that a NaN is refused too.
  if (!(maxSpeed > 0.0f) || !std::isfinite(maxSpeed)) return kImpassable;
  // Seconds per metre at top speed, from km/h: a top speed of 36 gives 0.1.
  const float invMaxSpeed = 3.6f / maxSpeed;
  // The flags pack small fields: bits 0-1 are a, bit 2 is b, bits 5-6 water, 7-8 r and 9-10 s.
  const uint32_t a = flags & 3u;
  const uint32_t water = (flags >> 5) & 3u;
  const float r = static_cast<float>((flags >> 7) & 3u);
  const float s = static_cast<float>((flags >> 9) & 3u);
  const float b = static_cast<float>((flags >> 2) & 1u);
  if (IsLargeVessel()) {
    if (water != 3u) return kImpassable;
    float c = invMaxSpeed;
    if (a <= 1u) {
      c *= 16.0f;
    } else if (a == 2u) {
      c *= 4.0f;
    }
    // The factors multiply: at a top speed of 36, with a = 3, r = 1, s = 1 and b = 0, the cost is
    // 0.1 * 3 * 9 = 2.7.
    return c * (2.0f * r + 1.0f) * (8.0f * s + 1.0f) * (100.0f * b + 1.0f);
  }
  if (water == 0u) return kImpassable;
  float c = invMaxSpeed;
  if (a == 0u) {
    c *= 4.0f;
  } else if (a == 1u) {
    c *= 2.0f;
  } else if (water == 1u) {
    // Reached only when a is 2 or 3; lower values of a already carry a larger factor and do not
    // get this one as well.
    c *= 1.5f;
  }
  return c * (r + 1.0f) * (4.0f * s + 1.0f) * (20.0f * b + 1.0f);
}

ShipType::ShownValue ShipType::DisplayDistance(float metres, int32_t imperialSystem) {
  if (imperialSystem == 2) {
    // From 1853 m the figure is at least 1.0 nm; anything shorter is shown in feet.
    if (metres >= 1853.0f) return {metres * 0.0005399568f, "nm"};
    return {metres * 3.28083f, "ft"};
  }
  // Exactly 1000 m still shows as metres.
  if (metres > 1000.0f) return {metres * 0.001f, "km"};
  return {metres, "m"};
}

ShipType::ShownValue ShipType::DisplaySpeed(float metresPerSecond, int32_t imperialSystem) {
  if (imperialSystem == 2) return {metresPerSecond * 1.94384f, "kn"};
  return {metresPerSecond * 3.6f, "km/h"};
}

ShipType::AIDistances ShipType::GetAIDistances(float speed, float cellSize) const {
  const float step = cellSize / 32.0f;
  if (IsLargeVessel()) return {0.4f * cellSize, 0.8f * cellSize, 0.4f * cellSize};
  const float maxSpeed = Values().maxSpeed;
  // The share of top speed, with 1 assumed when there is none. It is not clamped, so a faster boat
  // gets distances beyond the full-speed ones.
  const float x = maxSpeed > 0.0f ? speed / (maxSpeed * 0.2777778f) : 1.0f;
  AIDistances out;
  // Blends from the standstill to the full-speed distance: with a cell of 32 and half speed, near
  // is 1.25 and far is 2.75.
  out.nearDistance = (2.0f * step - 0.5f * step) * x + 0.5f * step;
  out.farDistance = (4.0f * step - 1.5f * step) * x + 1.5f * step;
  out.answer = 1.5f * step;
  return out;
}

void RegisterShipType() {
  VehicleTypeClasses().Register("ship", [](VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
    // The cast makes the lambda return the base pointer; otherwise its return type would be
    // deduced as ShipType*.
    return static_cast<EntityType*>(new ShipType(entry));
  });
}
