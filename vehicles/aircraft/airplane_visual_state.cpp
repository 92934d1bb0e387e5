/*
 * Blends, copies and clones the airplane's part of the visual state, each on top of the base
 * class's part. Interpolate and CopyFrom name the fields one by one, so a new field must be added
 * to both, while Clone picks it up through the copy constructor.
 */
#include "vehicles/aircraft/airplane_visual_state.h"

#include "vehicles/aircraft/airplane_type.h"

AirplaneVisualState::AirplaneVisualState(const AirplaneType* type) : TransportVisualState(type) {}

void AirplaneVisualState::Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const {
  TransportVisualState::Interpolate(later, t, result);
  // The casts are unchecked: both arguments must be airplane states.
  const auto& next = static_cast<const AirplaneVisualState&>(later);
  auto& out = static_cast<AirplaneVisualState&>(result);
  // t of 0 gives this state and 1 the later one; a gear going from 0.2 to 0.6 reads 0.3 at 0.25.
  const auto blend = [t](float from, float to) { return from + (to - from) * t; };
  out.flaps = blend(flaps, next.flaps);
  out.gearsUp = blend(gearsUp, next.gearsUp);
  out.rotorPosition = blend(rotorPosition, next.rotorPosition);
  out.elevator = blend(elevator, next.elevator);
  out.rudder = blend(rudder, next.rudder);
  out.thrustVector = blend(thrustVector, next.thrustVector);
  out.aileron = blend(aileron, next.aileron);
  out.brake = blend(brake, next.brake);
  out.wheelPhase = blend(wheelPhase, next.wheelPhase);
  out.cabinPos = blend(cabinPos, next.cabinPos);
  out.rpm = blend(rpm, next.rpm);
}

void AirplaneVisualState::CopyFrom(const ObjectVisualState& other) {
  TransportVisualState::CopyFrom(other);
  const auto& source = static_cast<const AirplaneVisualState&>(other);
  flaps = source.flaps;
  gearsUp = source.gearsUp;
  rotorPosition = source.rotorPosition;
  elevator = source.elevator;
  rudder = source.rudder;
  thrustVector = source.thrustVector;
  aileron = source.aileron;
  brake = source.brake;
  wheelPhase = source.wheelPhase;
  cabinPos = source.cabinPos;
  rpm = source.rpm;
}

Ref<ObjectVisualState> AirplaneVisualState::Clone() const {
  return Ref<ObjectVisualState>(new AirplaneVisualState(*this));
}
