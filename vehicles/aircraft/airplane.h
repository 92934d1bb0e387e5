#pragma once
// The fixed-wing aircraft: the pilot's wishes for thrust, control
// surfaces, flaps, gear, brake and VTOL mode, the engine's and the
// propeller's state, and the flight model that moves the actual values
// toward the wishes and sums the aerodynamic, thrust, ground, water and
// collision forces into the aircraft's motion. AirplaneAuto, what the type
// creates, sets the wishes (the autopilot, or a player's input) before
// each step.

#include <cstdint>
#include <limits>
#include <memory>

#include "core/math/vector3.h"
#include "entities/entity_effects_link.h"
#include "objects/sound_scene.h"
#include "vehicles/aircraft/airplane_type.h"
#include "vehicles/aircraft/airplane_visual_state.h"
#include "vehicles/aircraft/plane_or_heli.h"

class AmmoType;

class Airplane : public PlaneOrHeli {
 public:
  // Cockpit indicator bits.
  enum InstrumentBit : uint32_t {
    kInstrumentOn = 1u << 0,
    kInstrumentIls = 1u << 1,
    kInstrumentMachineGun = 1u << 2,
    kInstrumentMissile = 1u << 3,
    kInstrumentAirMissile = 1u << 4,
    kInstrumentGroundMissile = 1u << 5,
    kInstrumentRocket = 1u << 6,
    kInstrumentBomb = 1u << 7,
    kInstrumentFlaps = 1u << 8,
  };
  static constexpr float kGravity = 9.8066f;

  Airplane(AirplaneType* type, bool flag);
  ~Airplane() override;

  size_t MemorySize() const override { return sizeof(Airplane); }
  const AirplaneType& Type() const;
  AirplaneVisualState& PlaneState() const;

  // The angle of attack of a model-space speed: 3 degrees less the
  // speed's upward share; 0 at no speed.
  static float AngleOfAttack(const Vector3& modelSpeed);
  // 1 up to the type's full-force height, 0 above its no-force height,
  // linear between.
  float AltitudeFactor(float heightAboveSea) const;

  // --- the flight model (airplane_simulate.cpp) ---
  void Simulate(float deltaT, int32_t importance) override;
  // The flight model's step with what the pilot layer found.
  void FlightModelStep(float deltaT, int32_t importance);
  // Whether the unit in control is the player whose input drives the
  // step (the local player's part on a server); the autopilot class
  // answers it.
  virtual bool ControllerIsLocalPlayer() const { return false; }
  // Whether the crew can get out of the airplane standing still; the
  // cabin closes while the engine runs and this fails.
  virtual bool CanGetOutStopped() const { return IsHalted(); }

  // --- the model (airplane_animation.cpp) ---
  // The spinning propeller from full speed on, else the still one; the
  // gun's flash just after a shot, with the texture the shot chose; then
  // the crewed vehicle's animation.
  void Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) override;

  // --- answers (airplane.cpp) ---
  LSError Serialize(ParamArchive& archive) override;
  float GetThrust() const override { return thrust; }
  float GetThrustWanted() const { return thrustWanted; }
  float GetFlaps() const override { return PlaneState().flaps; }
  // The "gear" animation's value.
  float GetGear() const override;
  float GetRotorSpeed() const override { return rotorSpeed; }
  float GetRotPos() const override { return PlaneState().rotorPosition; }
  Vector3 GetAngularVelocity() const override { return AngularVelocity(); }
  // The input context of the crew in control.
  const char* GetCategoryName() const override { return "Aircraft"; }
  // The indicator bits: none with the engine off; the selected weapon's
  // ammunition lights its own.
  uint32_t GetInstrumentBits() const;
  // The bits the ammunition of the selected weapon lights: a machine gun's
  // bullets, else a missile's, as a bomb (slow), a rocket (unguided) or a
  // heat seeker against air or ground targets.
  static uint32_t WeaponInstrumentBits(const AmmoType* ammo);
  // 0 ... 1; 0 on land.
  float GetStallWarning() const;
  // (thrust + 0.5) x the sound factor x rpm into `pitch`; thrust + 0.5.
  float GetEngineSoundPitch(float& pitch) const;
  // The looped servo sound of moving gear and flaps, as loud as they move
  // and heard as from inside or outside as the listener sits; then the
  // crewed vehicle's sounds.
  void Sound(bool inside, float deltaT) override;
  bool ServoSoundPlaying() const { return servoSound_ != nullptr; }
  bool AffectsWindAt(const Vector3& point, float radius) const;
  // The propeller's wash at a point within 40 m behind the thrust axis,
  // added to the wind there.
  void AddAirFlow(const Vector3& point, Vector3& wind) const;
  // Part 0 is the hull's hit point; others 0.
  float GetHitDamage(int32_t part) const;

  // The pilot's wishes.
  bool pilotGear = true;
  bool gearDamage = false;
  bool cabinOpenWanted = false;
  bool vtolMode = false;
  int32_t pilotFlaps = 0;
  float pilotBrake = 1.0f;
  float thrustWanted = 0.0f;
  float elevatorWanted = 0.0f;
  float rudderWanted = 0.0f;
  float aileronWanted = 0.0f;
  float thrustVectorWanted = 0.0f;
  // The engine and the rest of the step's own state.
  float soundPitchFactor = 1.0f;
  float thrust = 0.0f;
  float rotorSpeed = 0.0f;
  float elevatorTrim = 0.0f;
  float wheelSpeed = 0.0f;
  float servoLevel = 0.0f;
  // The gun's turn and elevation (radians), the wanted angles it follows
  // and the rates it follows them at.
  float gunTurn = 0.0f;
  float gunTurnWanted = 0.0f;
  float gunTurnRate = 0.0f;
  float gunElev = 0.0f;
  float gunElevWanted = 0.0f;
  float gunElevRate = 0.0f;
  // The next unguided rocket leaves from the right launcher, else the left.
  bool rocketRight = false;
  // Set once a step's sums were no number, cleared by a sound step: so
  // that the report says it once.
  bool badStepReported = false;

 protected:
  // The servo sound while gear or flaps move.
  std::unique_ptr<PlayingSound> servoSound_;
  // What the pilot layer found before the flight model's step, so that the
  // step asks neither again: whether the unit in control is the player
  // whose input drives it, and the surface's height under the airplane
  // (no number when the pilot layer did not look).
  bool stepByPlayer_ = false;
  float surfaceUnder_ = std::numeric_limits<float>::quiet_NaN();

 private:
  // The step's stages (airplane_simulate.cpp).
  void StepControls(float deltaT);
  void StepPhysics(float deltaT);
  // Crash damage of the amount at the model's centre, credited to the
  // commander (else the airplane), on the owning machine.
  void CrashDamage(float amount);

  // The state the contacts are met at (its transform the predicted one),
  // kept from step to step so that a step makes no state of its own.
  Ref<ObjectVisualState> predicted_;
  std::unique_ptr<EntityEffectsLink> leftDust_;
  std::unique_ptr<EntityEffectsLink> rightDust_;
  std::unique_ptr<EntityEffectsLink> damageEffects_;
  std::unique_ptr<EntityEffectsLink> dustEffects_;
  std::unique_ptr<EntityEffectsLink> waterEffects_;
};
