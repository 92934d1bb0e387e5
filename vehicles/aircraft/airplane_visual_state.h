#pragma once
// An airplane's state at the end of a step, beside the crewed vehicle's:
// the actual positions of its flaps, gear, control surfaces, thrust
// vector, air brake and cabin, the propeller's and the wheels' turns and
// the engine's spin. The flight model moves them toward what the pilot
// wants; the animations and the archive read them.

#include "core/ref_count.h"
#include "vehicles/transport/transport_visual_state.h"

class AirplaneType;

class AirplaneVisualState : public TransportVisualState {
 public:
  explicit AirplaneVisualState(const AirplaneType* type);
  AirplaneVisualState(const AirplaneVisualState& other) = default;

  // The crewed vehicle's blend, then each of the eleven values linearly
  // (the turning phases too: they grow without wrapping).
  void Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const override;
  void CopyFrom(const ObjectVisualState& other) override;
  Ref<ObjectVisualState> Clone() const override;

  // 0 ... 1.
  float flaps = 0.0f;
  // 0 down ... 1 up; below 0 a broken gear.
  float gearsUp = 0.0f;
  // Radians, growing.
  float rotorPosition = 0.0f;
  // -1 ... 1.
  float elevator = 0.0f;
  float rudder = 0.0f;
  // -1 ... 1; 1 points the thrust up.
  float thrustVector = 0.0f;
  float aileron = 0.0f;
  // The air brake, 0 ... 1.
  float brake = 0.0f;
  float wheelPhase = 0.0f;
  // 0 closed ... 1 open.
  float cabinPos = 0.0f;
  // The engine's spin, 0 ... 1.
  float rpm = 0.0f;
};
