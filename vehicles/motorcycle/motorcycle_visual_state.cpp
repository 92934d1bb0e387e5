/*
 * Blends, copies and clones a two-wheeler's state. Interpolate and CopyFrom let the land vehicle's
 * part go first and then treat the fields added here one by one, so a new field needs a line in
 * both; Clone takes it through the copy constructor. The states passed in are cast unchecked and
 * must be motorcycle states.
 */
#include "vehicles/motorcycle/motorcycle_visual_state.h"

#include <algorithm>
#include <cmath>

#include "vehicles/motorcycle/motorcycle_type.h"

// 1.25 gives 1.25 - 1 = 0.25, and -0.25 gives -0.25 + 1 = 0.75, so rolling backwards wraps too.
float WrapPhase(float x) { return x - std::nearbyint(x - 0.5f); }

MotorcycleVisualState::MotorcycleVisualState(const MotorcycleType* type) : TankOrCarVisualState(type) {
  if (type != nullptr) type->dampers.InitPositions(damperPositions);
}

void MotorcycleVisualState::Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const {
  TankOrCarVisualState::Interpolate(later, t, result);
  const auto& next = static_cast<const MotorcycleVisualState&>(later);
  auto& out = static_cast<MotorcycleVisualState&>(result);
  const auto blend = [t](float from, float to) { return from + t * (to - from); };
  out.support = blend(support, next.support);
  out.thrust = blend(thrust, next.thrust);
  out.turn = blend(turn, next.turn);
  out.turnBySpeed = blend(turnBySpeed, next.turnBySpeed);
  // Blending the two wrapped phases could turn the wheel backwards. From 0.9 with a change of 0.2,
  // t = 0.75 gives 1.05, wrapped to 0.05.
  out.wheelPhase = WrapPhase(wheelPhase + t * next.wheelPhaseDelta);
  // The smaller count keeps both reads in range when the states differ in dampers.
  const int32_t count = std::min(damperPositions.Size(), next.damperPositions.Size());
  out.damperPositions.Resize(count);
  for (int32_t i = 0; i < count; ++i) out.damperPositions[i] = blend(damperPositions[i], next.damperPositions[i]);
}

void MotorcycleVisualState::CopyFrom(const ObjectVisualState& other) {
  TankOrCarVisualState::CopyFrom(other);
  const auto& source = static_cast<const MotorcycleVisualState&>(other);
  support = source.support;
  wheelPhase = source.wheelPhase;
  wheelPhaseDelta = source.wheelPhaseDelta;
  thrust = source.thrust;
  turn = source.turn;
  turnBySpeed = source.turnBySpeed;
  damperPositions = source.damperPositions;
}

Ref<ObjectVisualState> MotorcycleVisualState::Clone() const {
  return Ref<ObjectVisualState>(new MotorcycleVisualState(*this));
}

float MotorcycleVisualState::DamperPosition(int32_t damper) const {
  return damper >= 0 && damper < damperPositions.Size() ? damperPositions[damper] : 0.0f;
}
