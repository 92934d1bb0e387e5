/*
 * Blends, copies and clones a car's state, with the land vehicle's part handled before the
 * steering and the four wheels. The casts need the other states passed in to be CarVisualState
 * objects too.
 */
#include "vehicles/ground/car_visual_state.h"

#include <cmath>

#include "vehicles/ground/car_type.h"

namespace car_visual_state {
namespace {

// Drops whole turns: 2.3 gives 2.3 - rint(1.8) = 0.3, and -0.25 gives 0.75. With the default
// rounding to even, a whole number ends at 0 or 1: 2 gives 0, but 1 stays 1.
float WithinTurn(float x) { return x - std::rint(x - 0.5f); }

}  // namespace
}  // namespace car_visual_state

CarVisualState::CarVisualState(const CarType* type) : TankOrCarVisualState(type) {}

void CarVisualState::Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const {
  TankOrCarVisualState::Interpolate(later, t, result);
  const auto& next = static_cast<const CarVisualState&>(later);
  auto& out = static_cast<CarVisualState&>(result);
  out.turn = turn + t * (next.turn - turn);
  for (int i = 0; i < kWheels; ++i) {
    out.wheelRotation[i] = car_visual_state::WithinTurn(wheelRotation[i]);
    out.damperPosition[i] = car_visual_state::WithinTurn(damperPosition[i]);
  }
}

void CarVisualState::CopyFrom(const ObjectVisualState& other) {
  TankOrCarVisualState::CopyFrom(other);
  const auto& source = static_cast<const CarVisualState&>(other);
  wheelRotation = source.wheelRotation;
  damperPosition = source.damperPosition;
  turn = source.turn;
}

Ref<ObjectVisualState> CarVisualState::Clone() const { return Ref<ObjectVisualState>(new CarVisualState(*this)); }
