#pragma once
// A boat's state at the end of a step, beside the land vehicle's: the
// turns of its propellers (both together and each side alone, never
// wrapped) and the thrust each engine actually gives.

#include "core/ref_count.h"
#include "vehicles/ground/tank_or_car_visual_state.h"

class ShipType;

class ShipVisualState : public TankOrCarVisualState {
 public:
  explicit ShipVisualState(const ShipType* type);
  ShipVisualState(const ShipVisualState& other) = default;

  // The land vehicle's blend and the propellers' turns linearly; the
  // applied thrusts are not blended (the result keeps its own).
  void Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const override;
  void CopyFrom(const ObjectVisualState& other) override;
  Ref<ObjectVisualState> Clone() const override;

  float rotor = 0.0f;
  float rotorL = 0.0f;
  float rotorR = 0.0f;
  // -1 ... 1.
  float thrustL = 0.0f;
  float thrustR = 0.0f;
};
