/*
 * Carries openState along whenever the transport state is blended, copied or cloned.
 */
#include "vehicles/aircraft/parachute_visual_state.h"

#include "vehicles/aircraft/parachute_type.h"

ParachuteVisualState::ParachuteVisualState(const ParachuteType* type) : TransportVisualState(type) {}

void ParachuteVisualState::Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const {
  TransportVisualState::Interpolate(later, t, result);
  // The casts are unchecked: both later and result must be parachute states.
  const auto& next = static_cast<const ParachuteVisualState&>(later);
  // Halfway from 1 to 2 gives 1.5; t is not clamped here.
  static_cast<ParachuteVisualState&>(result).openState = openState + (next.openState - openState) * t;
}

void ParachuteVisualState::CopyFrom(const ObjectVisualState& other) {
  TransportVisualState::CopyFrom(other);
  openState = static_cast<const ParachuteVisualState&>(other).openState;
}

Ref<ObjectVisualState> ParachuteVisualState::Clone() const {
  return Ref<ObjectVisualState>(new ParachuteVisualState(*this));
}
