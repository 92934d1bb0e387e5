#include "vehicles/aircraft/helicopter_visual_state.h"

#include <cmath>

#include "vehicles/aircraft/helicopter_type.h"

namespace helicopter_visual_state {
namespace {

constexpr float kTwoPi = 6.2831855f;

// From one turn position toward another by the shorter way, the result
// again within one turn.
float BlendTurn(float from, float to, float t) {
  float delta = std::fmod(to - from, kTwoPi);
  if (delta > kTwoPi * 0.5f) delta -= kTwoPi;
  if (delta < -kTwoPi * 0.5f) delta += kTwoPi;
  float result = std::fmod(from + delta * t, kTwoPi);
  if (result < 0.0f) result += kTwoPi;
  return result;
}

}  // namespace
}  // namespace helicopter_visual_state

HelicopterVisualState::HelicopterVisualState(const HelicopterType* type) : TransportVisualState(type) {}

void HelicopterVisualState::Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const {
  using helicopter_visual_state::BlendTurn;
  TransportVisualState::Interpolate(later, t, result);
  const auto& next = static_cast<const HelicopterVisualState&>(later);
  auto& out = static_cast<HelicopterVisualState&>(result);
  const auto blend = [t](float from, float to) { return from + (to - from) * t; };
  out.rotorPosition = BlendTurn(rotorPosition, next.rotorPosition, t);
  out.backRotorPosition = BlendTurn(backRotorPosition, next.backRotorPosition, t);
  out.rotorDive = blend(rotorDive, next.rotorDive);
  out.gearsUp = blend(gearsUp, next.gearsUp);
  out.cyclicForward = blend(cyclicForward, next.cyclicForward);
  out.cyclicAside = blend(cyclicAside, next.cyclicAside);
}

void HelicopterVisualState::CopyFrom(const ObjectVisualState& other) {
  TransportVisualState::CopyFrom(other);
  const auto& source = static_cast<const HelicopterVisualState&>(other);
  rotorPosition = source.rotorPosition;
  backRotorPosition = source.backRotorPosition;
  rotorDive = source.rotorDive;
  gearsUp = source.gearsUp;
  cyclicForward = source.cyclicForward;
  cyclicAside = source.cyclicAside;
}

Ref<ObjectVisualState> HelicopterVisualState::Clone() const {
  return Ref<ObjectVisualState>(new HelicopterVisualState(*this));
}
