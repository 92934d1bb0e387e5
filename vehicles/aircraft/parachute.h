#pragma once
// The parachute: a crewed vehicle with one seat, the driver, that falls
// under its canopy. Its step sums gravity, the canopy's drag against the
// wind and a random turbulence, meets objects, the ground and the sea,
// takes crash damage from hard landings and opens the canopy while it
// falls. Once landed and collapsed it puts its passenger out, and the
// empty parachute deletes itself. Nothing steers it. ParachuteAuto, what
// the type creates, adds the start in flight and the passenger's look.

#include <cstdint>

#include "core/math/vector3.h"
#include "core/time.h"
#include "vehicles/aircraft/parachute_type.h"
#include "vehicles/aircraft/parachute_visual_state.h"
#include "vehicles/transport/transport.h"

class Parachute : public Transport {
 public:
  const char* GetControllerClassName() const override { return "Aircraft"; }
  // Only the outside and group views count as through optics.
  bool ViewsThroughOptics(int32_t cameraType) const override { return cameraType > 1; }
  static constexpr float kGravity = 9.8066f;
  static constexpr float kPeriod = 1.0f / 15.0f;
  static constexpr float kCrashSpeed = 8.5f;
  // A parachute that has not landed after this much of its own simulation
  // (held in the sea or on a roof) ends the ride there.
  static constexpr float kLongestRide = 600.0f;

  Parachute(ParachuteType* type, bool flag);

  size_t MemorySize() const override { return sizeof(Parachute); }
  const ParachuteType& Type() const;
  ParachuteVisualState& ChuteState() const;

  // The canopy's drag in model axes for a relative air speed in model
  // axes and an opening factor 0 (closed: 5 %) ... 1 (fully open).
  static Vector3 Drag(const Vector3& airSpeed, float openFactor);
  // clamp(openState - 1, 0, 1).
  static float OpenFactor(float openState);

  // --- the step (parachute_simulate.cpp) ---
  void Simulate(float deltaT, int32_t importance) override;
  // The canopy's animation and phase for an opening state: the opening
  // animation up to 2, the drop animation above; null when the type has
  // no such animation.
  const AnimationRT* CanopyAnimation(float openState, float& phase) const;

  // --- answers (parachute.cpp) ---
  LSError Serialize(ParamArchive& archive) override;
  const char* GetCategoryName() const override { return "Aircraft"; }
  // In the internal view the field of view, heading and dive stay within
  // the canopy's frame.
  void LimitView(int32_t viewKind, ObjectView& view) const override;
  // The speed over the type's maximum speed.
  float SpeedRatio() const;
  bool InFlight() const { return !IsOnLand(); }
  // Nothing fires from a parachute.
  bool Fire(const TurretContextEx& context, const WeaponModePtr& mode, Object* target, bool forceLock) override {
    return false;
  }
  // Seconds of this parachute's own simulation without a landing.
  float RideSeconds() const { return rideSeconds_; }
  const Vector3& Turbulence() const { return turbulence_; }
  // The torque the last physics step handed on, in world axes.
  const Vector3& LastTorque() const { return lastTorque_; }

  float backRotor = 0.0f;
  float backRotorWanted = 0.0f;

 protected:
  // The ride ends, landed and collapsed: the passenger leaves (through
  // his unit while it can act, else put out at the get-out point) or the
  // empty parachute deletes itself.
  void EndRide();

 private:
  // Forces, contacts, crash damage, the rest test and the integration;
  // left out while the parachute rests.
  void StepPhysics(float deltaT, int32_t importance);

  Vector3 turbulence_{0.0f, 0.0f, 0.0f};
  Time turbulenceTime_;
  Time nextCrashDamage_{Time::kMin};
  float rideSeconds_ = 0.0f;
  Vector3 lastTorque_{0.0f, 0.0f, 0.0f};
  // Set once a step's sums were no number, cleared by a good step: so
  // that the report says it once.
  bool badStepReported_ = false;
  Ref<ObjectVisualState> predicted_;
};

class ParachuteAuto : public Parachute {
 public:
  // The height above the requested position a parachute placed in
  // flight starts at, and the speed it falls at.
  static constexpr float kFlyingHeight = 150.0f;
  static constexpr float kFlyingSinkRate = 7.0f;

  ParachuteAuto(ParachuteType* type, bool flag) : Parachute(type, flag) {}

  size_t MemorySize() const override { return sizeof(ParachuteAuto); }
  // Fully open and falling at 7 m/s, with no contact; the height above
  // its position it is to start at.
  float MakeAirborne();
  // The passenger only looks about: no input steers a parachute.
  void ApplyDriverInput(Person& unit, float deltaT) override;

  // --- messages (parachute_messages.cpp) ---
  int32_t GetNMType(int32_t updateClass) const override;
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;
};

// Puts a parachute made in the flying placement into flight: the height
// above the position it starts at; 0 for any other entity.
float StartParachuteFlight(Object& entity);
