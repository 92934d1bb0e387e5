#pragma once
// A helicopter's state at the end of a step, beside the crewed vehicle's:
// the main and tail rotors' turns, the rotor disc's dive, the gear, the
// rotor's spin and collective and the cyclic stick as the rotor follows
// it. The flight model moves them; the animations and the archive read
// them.

#include "core/ref_count.h"
#include "vehicles/transport/transport_visual_state.h"

class HelicopterType;

class HelicopterVisualState : public TransportVisualState {
 public:
  explicit HelicopterVisualState(const HelicopterType* type);
  HelicopterVisualState(const HelicopterVisualState& other) = default;

  // The crewed vehicle's blend, then each value linearly but the main
  // rotor's turn: it goes on by the later state's advance, wrapped, so a
  // wrapped position never spins the rotor back.
  void Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const override;
  void CopyFrom(const ObjectVisualState& other) override;
  Ref<ObjectVisualState> Clone() const override;

  // Thirty turns: the main rotor's turn wraps there, so the rotor's
  // animation stays continuous for a whole number of visual turns.
  static constexpr float kRotorWrap = 188.49556f;
  // Within [0, kRotorWrap).
  static float WrapRotor(float radians);

  // Radians, within [0, kRotorWrap).
  float rotorPosition = 0.0f;
  // The advance of rotorPosition in the step that made this state.
  float rotorPositionStep = 0.0f;
  // Radians.
  float backRotorPosition = 0.0f;
  // Radians.
  float rotorDive = 0.0f;
  // 0 down ... 1 up.
  float gearsUp = 0.0f;
  // The rotor's spin, 0 ... 1.
  float rotorSpeed = 0.0f;
  // The collective.
  float mainRotor = 0.0f;
  // -1 ... 1.
  float cyclicForward = 0.0f;
  float cyclicAside = 0.0f;
};
