/*
 * Blends, copies and clones the rotor, gear and stick values on top of what the transport state
 * does for its own. The fields are listed by hand in both the blend and the copy, while cloning
 * uses the defaulted copy constructor, so a new field needs a line in the first two.
 */
#include "vehicles/aircraft/helicopter_visual_state.h"

#include <cmath>

#include "vehicles/aircraft/helicopter_type.h"

HelicopterVisualState::HelicopterVisualState(const HelicopterType* type) : TransportVisualState(type) {}

float HelicopterVisualState::WrapRotor(float radians) {
  if (!std::isfinite(radians)) return 0.0f;
  // fmod keeps the sign of its input, so -1 comes out as -1 and is lifted to 187.49556.
  float wrapped = std::fmod(radians, kRotorWrap);
  if (wrapped < 0.0f) wrapped += kRotorWrap;
  // A tiny negative remainder rounds up to the wrap itself.
  return wrapped >= kRotorWrap ? 0.0f : wrapped;
}

void HelicopterVisualState::Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const {
  TransportVisualState::Interpolate(later, t, result);
  // The casts are unchecked: both arguments must be helicopter states.
  const auto& next = static_cast<const HelicopterVisualState&>(later);
  auto& out = static_cast<HelicopterVisualState&>(result);
  const auto blend = [t](float from, float to) { return from + (to - from) * t; };
  // From 188 with a later step of 1, t = 0.5 gives 188.5, wrapped to about 0.004; a blend towards
  // the later wrapped position would run backwards through some 94 radians.
  out.rotorPosition = WrapRotor(rotorPosition + t * next.rotorPositionStep);
  out.rotorPositionStep = rotorPositionStep;
  out.backRotorPosition = blend(backRotorPosition, next.backRotorPosition);
  out.rotorDive = blend(rotorDive, next.rotorDive);
  out.gearsUp = blend(gearsUp, next.gearsUp);
  out.rotorSpeed = blend(rotorSpeed, next.rotorSpeed);
  out.mainRotor = blend(mainRotor, next.mainRotor);
  out.cyclicForward = blend(cyclicForward, next.cyclicForward);
  out.cyclicAside = blend(cyclicAside, next.cyclicAside);
}

void HelicopterVisualState::CopyFrom(const ObjectVisualState& other) {
  TransportVisualState::CopyFrom(other);
  const auto& source = static_cast<const HelicopterVisualState&>(other);
  rotorPosition = source.rotorPosition;
  rotorPositionStep = source.rotorPositionStep;
  backRotorPosition = source.backRotorPosition;
  rotorDive = source.rotorDive;
  gearsUp = source.gearsUp;
  rotorSpeed = source.rotorSpeed;
  mainRotor = source.mainRotor;
  cyclicForward = source.cyclicForward;
  cyclicAside = source.cyclicAside;
}

Ref<ObjectVisualState> HelicopterVisualState::Clone() const {
  return Ref<ObjectVisualState>(new HelicopterVisualState(*this));
}
