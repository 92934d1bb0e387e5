/*
 * Decides whether a street lamp shines and keeps its cone light in the scene only while it does. A
 * step, a move, a refresh and a finished load end in Update, which first sets pilotLight_ from
 * damage, the switch state and the clock, then makes or frees light_ to match. That order matters,
 * because UpdateLight looks only at pilotLight_. SwitchLight runs the same two halves itself.
 */
#include "static_objects/street_lamp.h"

#include <algorithm>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "core/math/color.h"
#include "core/strings/enum_name_table.h"
#include "entities/animation_links.h"
#include "entities/lights/scene_lights.h"
#include "models/lod_shape.h"
#include "objects/object_keys.h"
#include "objects/object_visual_state.h"
#include "static_objects/street_lamp_type.h"

namespace street_lamp {
namespace {

constexpr float kDamagedDark = 0.3f;
constexpr float kAutoDawn = 0.3f;
constexpr float kAutoDusk = 0.7f;
// A lamp within this distance of the origin stands in no landscape.
constexpr float kLampInLandscape2 = 100.0f;
constexpr float kConeAngle = 150.0f;
constexpr float kInnerFraction = 0.5f;
constexpr int kStateVersion = 1;

// The table is handed out as a bare pointer without a length, so the nameless last entry marks its
// end.
const EnumName kLightStateNames[] = {
    {static_cast<int32_t>(LightState::kOff), "OFF"},
    {static_cast<int32_t>(LightState::kOn), "ON"},
    {static_cast<int32_t>(LightState::kAuto), "AUTO"},
    {-1, ""},
};

}  // namespace
}  // namespace street_lamp

const EnumName* LightStateNames() { return street_lamp::kLightStateNames; }

StreetLamp::StreetLamp(LODShape* shape, StreetLampType* type, const CreationRecord& record)
    : Entity(shape, type, record) {
  SetSimulationPrecisions(kSimulationPeriod, 0.0f);
  SetKind(ObjectKind::Primary);
  SetDestructType(DestructType::Tree);
  ObjectFlagsRef() |= kRefreshesGridCell;
  RandomizeSimulationTime();
  if (shape != nullptr) lightPoint_ = shape->MemoryPoint("light", nullptr);
}

StreetLamp::~StreetLamp() = default;

const StreetLampType* StreetLamp::LampType() const { return static_cast<const StreetLampType*>(GetEntityType()); }

void StreetLamp::UpdateLightState() {
  using namespace street_lamp;
  const StreetLampType* const type = LampType();
  const int32_t bulb = type != nullptr ? type->BulbHitPoint() : -1;
  // Damage comes before the switch, so even a lamp set to ON stays dark at damage 0.3, while at
  // 0.29 with a whole bulb it still obeys its state.
  if (GetDamageClamped() >= kDamagedDark || IsHitPointBroken(bulb)) {
    pilotLight_ = false;
    return;
  }
  switch (lightState_) {
    case LightState::kOff:
      pilotLight_ = false;
      return;
    case LightState::kOn:
      pilotLight_ = true;
      return;
    case LightState::kAuto:
      break;
    default:
      // An unknown state is reported and then treated like AUTO.
      ErrF("%s", "Light state");
      break;
  }
  const float timeOfDay = CurrentAnimationClock().TimeOfDay();
  // Both comparisons are strict: 0.25 and 0.8 light the lamp, 0.5 and the limits themselves do
  // not.
  pilotLight_ = timeOfDay < kAutoDawn || timeOfDay > kAutoDusk;
}

void StreetLamp::UpdateLight(const Matrix4& frame) {
  using namespace street_lamp;
  // Leaving here with a light in place keeps repeated updates from adding a second one to the
  // scene.
  if (light_) {
    if (!pilotLight_) light_.Free();
    return;
  }
  if (!pilotLight_) return;
  SceneLights& scene = TheSceneLights();
  const StreetLampType* const type = LampType();
  const Color diffuse = type != nullptr ? type->DiffuseColor() : Color();
  const Color ambient = type != nullptr ? type->AmbientColor() : Color();
  light_ = new LightReflector(Ref<LODShape>(scene.ReflectorShape()), diffuse, ambient, kConeAngle, kInnerFraction,
                              uint8_t{0}, 1.0f);
  Matrix4 placed = kIdentityMatrix4;
  // The beam points straight down, so the up vector has to lie along another axis; z is used.
  placed.orientation.SetDirectionAndUp(Vector3(0, -1, 0), Vector3(0, 0, 1));
  placed.position = frame.TransformPoint(lightPoint_);
  light_->Frame().SetTransform(placed);
  // The server's scene draws nothing: the light stands where its frame is.
  light_->SetWorldTransform(kIdentityMatrix4);
  scene.AddLight(*light_);
  scene.AddLightSecondary(*light_);
}

void StreetLamp::Update() {
  UpdateLightState();
  UpdateLight(GetVisualState().Transform());
}

void StreetLamp::SetLightState(LightState state) {
  lightState_ = state;
  UpdateLightState();
}

void StreetLamp::SwitchLight(LightState state) {
  SetLightState(state);
  // The squared distance is compared, so 100 means 10 m: a lamp at (6, 0, 8) gives exactly 100 and
  // is refused. Its state has been set by then, and the light follows at the next Update.
  if (GetVisualState().Transform().position.SquaredSize() > street_lamp::kLampInLandscape2) {
    UpdateLight(GetVisualState().Transform());
  } else {
    ErrF("%s", "Switched lamp not in landscape");
  }
}

void StreetLamp::ResetToInitialState() {
  lightState_ = LightState::kAuto;
  // Without this the lamp could keep its old light for a whole period of about 12 seconds.
  RequestSimulateNow();
  Entity::ResetToInitialState();
}

void StreetLamp::Refresh() { Update(); }

void StreetLamp::Simulate(float, int32_t) { Update(); }

void StreetLamp::SetTransform(const Matrix4& transform) {
  // The base goes first because Update places a new light from the transform set here.
  Entity::SetTransform(transform);
  Update();
}

LSError StreetLamp::Serialize(ParamArchive& archive) {
  using namespace street_lamp;
  if (const LSError error = Entity::Serialize(archive); error != LSOK) return error;
  if (archive.IsSaving()) {
    // Only values other than AUTO and false are written; loading fills in the same two when the
    // keys are absent.
    if (lightState_ != LightState::kAuto) {
      if (const LSError error = archive.SerializeEnum("lightState", lightState_, kStateVersion, kLightStateNames);
          error != LSOK)
        return error;
    }
    if (pilotLight_) {
      if (const LSError error = archive.SerializeBool("pilotLight", pilotLight_, kStateVersion); error != LSOK)
        return error;
    }
    return LSOK;
  }
  if (archive.GetPass() != 1) return LSOK;
  // Older archives and archives without the keys give the defaults.
  lightState_ = LightState::kAuto;
  pilotLight_ = false;
  if (archive.GetArVersion() >= kStateVersion) {
    if (archive.Exists("lightState")) {
      if (const LSError error = archive.SerializeEnum("lightState", lightState_, kStateVersion, kLightStateNames);
          error != LSOK)
        return error;
    }
    if (archive.Exists("pilotLight")) {
      if (const LSError error = archive.SerializeBool("pilotLight", pilotLight_, kStateVersion); error != LSOK)
        return error;
    }
  }
  // The light itself is not archived. Update decides pilotLight_ anew from the loaded state, the
  // damage and the clock, then makes or frees the light.
  Update();
  return LSOK;
}
