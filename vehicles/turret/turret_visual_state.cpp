/*
 * Builds, copies and blends the pose of a turret and of the turrets nested in it. The type tree
 * gives a new state its shape and start angles; after that Copy and Interpolate walk two or three
 * trees side by side and match nested states by index.
 */
#include "vehicles/turret/turret_visual_state.h"

#include <algorithm>

#include "core/math/scalar.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/turret/turret_type.h"

float InitialCrewHidden(const TurretType& type, const TransportType& vehicleType) {
  return vehicleType.hideProxyInCombat && type.canHideGunner ? 1.0f : 0.0f;
}

TurretVisualState::TurretVisualState(const TurretType& type, const TransportType& vehicleType)
    : xRot(type.initElev), yRot(type.initTurn), crewHidden(InitialCrewHidden(type, vehicleType)) {
  turrets.Realloc(type.NestedCount());
  for (int32_t i = 0; i < type.NestedCount(); ++i) {
    turrets.Add(Ref<TurretVisualState>(new TurretVisualState(type.Nested(i), vehicleType)));
  }
}

// The reference count starts afresh, since the owners of the other state do not own this one.
TurretVisualState::TurretVisualState(const TurretVisualState& other)
    : RefCount(),
      xRot(other.xRot),
      yRot(other.yRot),
      crewHidden(other.crewHidden),
      blendFlag(other.blendFlag),
      extraTransforms(other.extraTransforms) {
  turrets.Realloc(other.turrets.Size());
  for (const Ref<TurretVisualState>& nested : other.turrets) {
    turrets.Add(Ref<TurretVisualState>(new TurretVisualState(*nested)));
  }
}

void TurretVisualState::Copy(const TurretVisualState& other) {
  xRot = other.xRot;
  yRot = other.yRot;
  crewHidden = other.crewHidden;
  blendFlag = other.blendFlag;
  extraTransforms = other.extraTransforms;
  // Nested states are overwritten in place, so references to them stay valid; those without a
  // counterpart keep their values.
  const int32_t shared = std::min(turrets.Size(), other.turrets.Size());
  for (int32_t i = 0; i < shared; ++i) turrets[i]->Copy(*other.turrets[i]);
}

void TurretVisualState::Interpolate(const TurretVisualState& next, float t, TurretVisualState& out) const {
  // The sum is not wrapped: from 3.0 to -3.0 radians, t = 0.5 gives about 3.14 and t = 1 about
  // 3.28.
  out.xRot = xRot + t * AngleDifference(next.xRot, xRot);
  out.yRot = yRot + t * AngleDifference(next.yRot, yRot);
  out.crewHidden = crewHidden + t * (next.crewHidden - crewHidden);
  out.blendFlag = blendFlag && next.blendFlag;
  for (size_t i = 0; i < extraTransforms.size(); ++i) {
    // This overwrites out's matrix before next's is read, so out must not be next.
    out.extraTransforms[i].Scale(extraTransforms[i], 1.0f - t);
    out.extraTransforms[i].AddScaled(next.extraTransforms[i], t);
  }
  const int32_t shared = std::min({turrets.Size(), next.turrets.Size(), out.turrets.Size()});
  for (int32_t i = 0; i < shared; ++i) turrets[i]->Interpolate(*next.turrets[i], t, *out.turrets[i]);
}
