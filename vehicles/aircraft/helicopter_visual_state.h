#pragma once
// A helicopter's state at the end of a step, beside the crewed vehicle's:
// the main and tail rotors' turns, the rotor disc's dive, the gear and the
// cyclic stick as the rotor follows it. The flight model moves them; the
// animations and the archive read them.

#include "core/ref_count.h"
#include "vehicles/transport/transport_visual_state.h"

class HelicopterType;

class HelicopterVisualState : public TransportVisualState {
 public:
  explicit HelicopterVisualState(const HelicopterType* type);
  HelicopterVisualState(const HelicopterVisualState& other) = default;

  // The crewed vehicle's blend, then each value linearly; the rotors'
  // turns the short way round a whole turn, so a wrapped position does
  // not spin the rotor back.
  void Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const override;
  void CopyFrom(const ObjectVisualState& other) override;
  Ref<ObjectVisualState> Clone() const override;

  // Radians, kept within one turn.
  float rotorPosition = 0.0f;
  float backRotorPosition = 0.0f;
  // Radians.
  float rotorDive = 0.0f;
  // 0 down ... 1 up.
  float gearsUp = 0.0f;
  // -1 ... 1.
  float cyclicForward = 0.0f;
  float cyclicAside = 0.0f;
};
