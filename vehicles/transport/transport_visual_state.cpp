/*
 * Builds, blends and copies the per-step state of a crewed vehicle. The constructor sizes turrets
 * and doors from the vehicle type, and the other methods work on those lists by index, so states
 * that meet here are expected to come from the same type. Turret states are held by reference, so
 * copying and cloning create new ones, while interpolation and CopyFrom write into turret states
 * that already exist.
 */
#include "vehicles/transport/transport_visual_state.h"

#include <algorithm>

#include "vehicles/transport/transport_type.h"

TransportVisualState::TransportVisualState(const TransportType* type) : EntityVisualState(type) {
  // Without a type the state keeps its default fuel and has no turrets or doors.
  if (type == nullptr) return;
  fuel = type->Values().fuelCapacity;
  driverHidden = type->hideProxyInCombat ? 1.0f : 0.0f;
  // One closed door per door of the type, for the vehicle's whole life.
  doors.Resize(type->doors.Size());
  turrets.Realloc(type->TurretTypeCount());
  for (int32_t i = 0; i < type->TurretTypeCount(); ++i) {
    turrets.Add(Ref<TurretVisualState>(new TurretVisualState(type->GetTurretType(i), *type)));
  }
}

TransportVisualState::TransportVisualState(const TransportVisualState& other)
    : EntityVisualState(other),
      fuel(other.fuel),
      driverHidden(other.driverHidden),
      doors(other.doors),
      blendFlag(other.blendFlag),
      extraTransforms(other.extraTransforms) {
  // The turrets are references, so copying the list itself would make both states share, and
  // change, the same turret states.
  turrets.Realloc(other.turrets.Size());
  for (const Ref<TurretVisualState>& turret : other.turrets) {
    turrets.Add(Ref<TurretVisualState>(new TurretVisualState(*turret)));
  }
}

void TransportVisualState::Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const {
  EntityVisualState::Interpolate(later, t, result);
  const auto& next = static_cast<const TransportVisualState&>(later);
  auto& out = static_cast<TransportVisualState&>(result);
  out.fuel = fuel + t * (next.fuel - fuel);
  out.driverHidden = driverHidden + t * (next.driverHidden - driverHidden);
  // The shortest of the three lists sets the count, so a state with fewer turrets is never indexed
  // past its end.
  const int32_t turretCount = std::min({turrets.Size(), next.turrets.Size(), out.turrets.Size()});
  for (int32_t i = 0; i < turretCount; ++i) turrets[i]->Interpolate(*next.turrets[i], t, *out.turrets[i]);
  const int32_t doorCount = std::min({doors.Size(), next.doors.Size(), out.doors.Size()});
  for (int32_t i = 0; i < doorCount; ++i) {
    // A phase of 0.2 going to 0.6 at t = 0.25 gives 0.2 + 0.25 * 0.4 = 0.3.
    out.doors[i].phase = doors[i].phase + t * (next.doors[i].phase - doors[i].phase);
    out.doors[i].wantedOpen = doors[i].wantedOpen || next.doors[i].wantedOpen;
  }
  for (size_t i = 0; i < extraTransforms.size(); ++i) {
    // The result is overwritten before the later state is read, so the two must not be the same
    // object.
    out.extraTransforms[i].Scale(extraTransforms[i], 1.0f - t);
    out.extraTransforms[i].AddScaled(next.extraTransforms[i], t);
  }
  out.blendFlag = blendFlag && next.blendFlag;
}

void TransportVisualState::CopyFrom(const ObjectVisualState& other) {
  EntityVisualState::CopyFrom(other);
  const auto& source = static_cast<const TransportVisualState&>(other);
  fuel = source.fuel;
  driverHidden = source.driverHidden;
  const int32_t turretCount = std::min(turrets.Size(), source.turrets.Size());
  // Copies into the existing turret states, so references to them stay valid; turrets beyond the
  // shorter list keep their values.
  for (int32_t i = 0; i < turretCount; ++i) turrets[i]->Copy(*source.turrets[i]);
  doors = source.doors;
  blendFlag = source.blendFlag;
  extraTransforms = source.extraTransforms;
}

Ref<ObjectVisualState> TransportVisualState::Clone() const {
  return Ref<ObjectVisualState>(new TransportVisualState(*this));
}
