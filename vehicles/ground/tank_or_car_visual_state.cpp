/*
 * Blends and copies the land vehicle's part of the visual state, each time after the transport
 * base has handled its own. A field added to the class must also be added to Interpolate and
 * CopyFrom, while Clone gets it through the copy constructor.
 */
#include "vehicles/ground/tank_or_car_visual_state.h"

#include "vehicles/ground/tank_or_car_type.h"

TankOrCarVisualState::TankOrCarVisualState(const TankOrCarType* type)
    : TransportVisualState(type) {}

void TankOrCarVisualState::Interpolate(const ObjectVisualState& later, float t,
                                       ObjectVisualState& result) const {
  TransportVisualState::Interpolate(later, t, result);
  // Neither cast is checked, so both the later state and the result must be land vehicle states.
  const auto& next = static_cast<const TankOrCarVisualState&>(later);
  auto& out = static_cast<TankOrCarVisualState&>(result);
  // With t = 0.25, 100 and 200 give 125; t is not clamped.
  const auto blend = [t](float from, float to) { return from + t * (to - from); };
  out.rpm = blend(rpm, next.rpm);
  out.wheelPhaseR = blend(wheelPhaseR, next.wheelPhaseR);
  out.wheelPhaseL = blend(wheelPhaseL, next.wheelPhaseL);
  out.brakeFluid = blend(brakeFluid, next.brakeFluid);
  out.oil = blend(oil, next.oil);
  out.coolant = blend(coolant, next.coolant);
  out.electricPower = blend(electricPower, next.electricPower);
  out.electricCapacity = electricCapacity;
}

void TankOrCarVisualState::CopyFrom(const ObjectVisualState& other) {
  TransportVisualState::CopyFrom(other);
  const auto& source = static_cast<const TankOrCarVisualState&>(other);
  rpm = source.rpm;
  wheelPhaseR = source.wheelPhaseR;
  wheelPhaseL = source.wheelPhaseL;
  brakeFluid = source.brakeFluid;
  oil = source.oil;
  coolant = source.coolant;
  electricPower = source.electricPower;
  electricCapacity = source.electricCapacity;
}

Ref<ObjectVisualState> TankOrCarVisualState::Clone() const {
  return Ref<ObjectVisualState>(new TankOrCarVisualState(*this));
}
