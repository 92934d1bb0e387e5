/*
 * Blends, copies and clones a boat's per-step state, with the base class handling the land
 * vehicle's part before the propeller and thrust fields are touched.
 */
#include "vehicles/water/ship_visual_state.h"

#include "vehicles/water/ship_type.h"

ShipVisualState::ShipVisualState(const ShipType* type) : TankOrCarVisualState(type) {}

void ShipVisualState::Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const {
  TankOrCarVisualState::Interpolate(later, t, result);
  // The casts are unchecked, so both the later state and the result must be boat states.
  const auto& next = static_cast<const ShipVisualState&>(later);
  auto& out = static_cast<ShipVisualState&>(result);
  const auto blend = [t](float from, float to) { return from + (to - from) * t; };
  // The turns are not wrapped, so a straight blend is enough: from 6.0 to 6.5 at t = 0.5 gives
  // 6.25.
  out.rotor = blend(rotor, next.rotor);
  out.rotorL = blend(rotorL, next.rotorL);
  out.rotorR = blend(rotorR, next.rotorR);
}

void ShipVisualState::CopyFrom(const ObjectVisualState& other) {
  TankOrCarVisualState::CopyFrom(other);
  const auto& source = static_cast<const ShipVisualState&>(other);
  rotor = source.rotor;
  rotorL = source.rotorL;
  rotorR = source.rotorR;
  thrustL = source.thrustL;
  thrustR = source.thrustR;
}

Ref<ObjectVisualState> ShipVisualState::Clone() const { return Ref<ObjectVisualState>(new ShipVisualState(*this)); }
