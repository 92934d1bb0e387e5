#pragma once
// The turret's part of a vehicle's visual state: elevation, turn, how far
// the gunner is hidden, the gunner's limb targets and the nested turrets'
// states, in the tree shape of the turret types.

#include <array>

#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "core/ref_count.h"

class TransportType;
class TurretType;

class TurretVisualState : public RefCount {
 public:
  TurretVisualState(const TurretType& type, const TransportType& vehicleType);
  // A deep copy: the nested states are new copies.
  TurretVisualState(const TurretVisualState& other);
  TurretVisualState& operator=(const TurretVisualState&) = delete;

  // Assigns the values of a state of the same shape, nested ones pairwise.
  void Copy(const TurretVisualState& other);
  // This state blended towards `next` by t into `out` (angles the short way).
  void Interpolate(const TurretVisualState& next, float t, TurretVisualState& out) const;

  int32_t NestedCount() const { return turrets.Size(); }
  TurretVisualState& Nested(int32_t index) const { return *turrets[index]; }

  float xRot = 0.0f;
  float yRot = 0.0f;
  float crewHidden = 0.0f;
  AutoArray<Ref<TurretVisualState>> turrets;
  bool blendFlag = true;
  // Left hand, right hand, left leg, right leg.
  std::array<Matrix4, 4> extraTransforms{kIdentityMatrix4, kIdentityMatrix4, kIdentityMatrix4, kIdentityMatrix4};
};

// 1 when the vehicle type hides its crew in combat and the turret may hide
// its gunner, else 0.
float InitialCrewHidden(const TurretType& type, const TransportType& vehicleType);
