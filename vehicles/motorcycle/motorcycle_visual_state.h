#pragma once
// A two-wheeler's state at the end of a step, beside the land vehicle's:
// the kickstand (0 down, 1 up), the wheels' phase and its last change,
// the applied throttle and steering, the steering the rider's analogue
// input leans into, and each damper's compression.

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "vehicles/ground/tank_or_car_visual_state.h"

class MotorcycleType;

class MotorcycleVisualState : public TankOrCarVisualState {
 public:
  // Every damper starts at the type's rest compression.
  explicit MotorcycleVisualState(const MotorcycleType* type);
  MotorcycleVisualState(const MotorcycleVisualState& other) = default;

  // The land vehicle's blend, then the stand, throttle, steering and
  // dampers linearly; the wheels advance by the later state's change.
  void Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const override;
  void CopyFrom(const ObjectVisualState& other) override;
  Ref<ObjectVisualState> Clone() const override;

  // The compression of a damper; 0 beyond the dampers.
  float DamperPosition(int32_t damper) const;

  float support = 0.0f;
  float wheelPhase = 0.0f;
  float wheelPhaseDelta = 0.0f;
  float thrust = 0.0f;
  float turn = 0.0f;
  float turnBySpeed = 0.0f;
  AutoArray<float> damperPositions;
};

// x less the integer nearest to x - 0.5: the phase within [0, 1).
float WrapPhase(float x);
