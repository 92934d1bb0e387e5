/*
 * Makes animation sources for vehicle models by name. An instrument name is looked up in a table
 * and becomes a source that asks the vehicle for the value. A turret name is searched through the
 * type's turret tree, and the source found keeps the path to its turret. That path is resolved
 * again at each reading, against both the vehicle and the state being animated.
 */
#include "vehicles/transport/vehicle_animation_sources.h"

#include <cstring>
#include <memory>

#include "core/strings/c_string.h"
#include "entities/entity.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"

namespace vehicle_animation_sources {
namespace {

// Indexed by the value of VehicleInstrument, so the order must match the enum; a new instrument
// needs an entry in both and a new count.
constexpr const char* kInstrumentNames[kVehicleInstrumentCount] = {
    "altradar", "altbaro",     "speed",       "vertspeed", "rpm",    "direction", "waypointdirection",
    "turretdir", "hatchdriver", "drivingwheel", "horizonbank", "horizondive", "fuel", "gmeter",
    "gmeterx",  "gmetery",     "gmeterz"};

// On entry the path names this turret. Each nested index is added before the descent and taken off
// after it, so the path is unchanged on return: {1} becomes {1, 0} for the first nested turret,
// then {1} again.
Ref<AnimationSource> TurretSourceIn(const TurretType& turret, const char* name, AutoArray<int32_t>& path) {
  const struct {
    const RString& word;
    TurretSourcePart part;
  } parts[] = {{turret.animationSourceBody, TurretSourcePart::Body},
               {turret.animationSourceGun, TurretSourcePart::Gun},
               {turret.animationSourceHatch, TurretSourcePart::Hatch}};
  for (const auto& part : parts) {
    if (!part.word.IsEmpty() && StrICmp(part.word.CStr(), name) == 0) {
      // The source takes the path by value, so the caller can shorten its own afterwards.
      return Ref<AnimationSource>(new AnimationSourceTurret(RString(name), part.part, path));
    }
  }
  for (int32_t i = 0; i < turret.NestedCount(); ++i) {
    path.Add(i);
    Ref<AnimationSource> found = TurretSourceIn(turret.Nested(i), name, path);
    path.Resize(path.Size() - 1);
    if (found) return found;
  }
  return Ref<AnimationSource>();
}

}  // namespace
}  // namespace vehicle_animation_sources

const char* VehicleInstrumentName(VehicleInstrument instrument) {
  return vehicle_animation_sources::kInstrumentNames[static_cast<int32_t>(instrument)];
}

bool FindVehicleInstrument(const char* name, VehicleInstrument& out) {
  if (name == nullptr) return false;
  for (int32_t i = 0; i < kVehicleInstrumentCount; ++i) {
    // Case matters here, unlike in the turret search; on failure the output is left as it was.
    if (std::strcmp(vehicle_animation_sources::kInstrumentNames[i], name) == 0) {
      out = static_cast<VehicleInstrument>(i);
      return true;
    }
  }
  return false;
}

Ref<AnimationSource> MakeInstrumentSource(VehicleInstrument instrument) {
  auto read = std::make_unique<AnimatedMemberFuncVisualState>(
      [instrument](const Entity& entity, const ObjectVisualState& state) {
        // Instrument sources are made only by vehicle types.
        if (!entity.IsKindOf(NetworkObjectKind::Transport)) return 0.0f;
        return static_cast<const Transport&>(entity).GetInstrumentValue(
            instrument, static_cast<const TransportVisualState&>(state));
      });
  return Ref<AnimationSource>(
      new AnimationSourceMemberFuncVisualState(RString(VehicleInstrumentName(instrument)), std::move(read)));
}

float AnimationSourceTurret::GetPhase(const ObjectVisualState& state, const Entity& entity) const {
  if (!entity.IsKindOf(NetworkObjectKind::Transport)) return 0.0f;
  const auto& vehicle = static_cast<const Transport&>(entity);
  // The path must lead to a turret in the vehicle as well as in the state, whose turret list may
  // be shorter.
  if (vehicle.FindTurretByPath(path_.Data(), path_.Size()) == nullptr) return 0.0f;
  const TurretVisualState* const turretState =
      FindTurretStateByPath(static_cast<const TransportVisualState&>(state), path_.Data(), path_.Size());
  if (turretState == nullptr) return 0.0f;
  switch (part_) {
    case TurretSourcePart::Body:
      return turretState->yRot;
    case TurretSourcePart::Gun:
      return turretState->xRot;
    case TurretSourcePart::Hatch:
      // The hatch stands open as far as the gunner is turned out.
      return 1.0f - turretState->crewHidden;
  }
  return 0.0f;
}

Ref<AnimationSource> FindTurretAnimationSource(const TransportType& type, const char* name) {
  if (name == nullptr) return Ref<AnimationSource>();
  for (int32_t j = 0; j < type.TurretTypeCount(); ++j) {
    // Each top-level turret starts with a fresh path holding just its own index.
    AutoArray<int32_t> path;
    path.Add(j);
    if (Ref<AnimationSource> found = vehicle_animation_sources::TurretSourceIn(type.GetTurretType(j), name, path)) {
      return found;
    }
  }
  return Ref<AnimationSource>();
}
