#pragma once
// A land vehicle's state at the end of a step, beside the crewed
// vehicle's: the engine's rpm, the turns of both sides' wheels or tracks,
// the three fluids and the battery's charge and capacity. The fluids and
// the charge live here so that every reader sees the current state's.

#include "core/ref_count.h"
#include "vehicles/transport/transport_visual_state.h"

class TankOrCarType;

class TankOrCarVisualState : public TransportVisualState {
 public:
  explicit TankOrCarVisualState(const TankOrCarType* type);
  TankOrCarVisualState(const TankOrCarVisualState& other) = default;

  // The crewed vehicle's blend, then the rpm, the phases, the fluids and
  // the charge linearly; the capacity is the older state's.
  void Interpolate(const ObjectVisualState& later, float t,
                   ObjectVisualState& result) const override;
  void CopyFrom(const ObjectVisualState& other) override;
  Ref<ObjectVisualState> Clone() const override;

  float rpm = 0.0f;
  float wheelPhaseR = 0.0f;
  float wheelPhaseL = 0.0f;
  float brakeFluid = 0.0f;
  float oil = 0.0f;
  float coolant = 0.0f;
  float electricPower = 1.0f;
  float electricCapacity = 1.0f;
};
