#pragma once
// The rotorcraft: what the pilot layer wants of the rotor (its spin, the
// collective, the cyclic stick, the tail rotor, the rotor disc's dive and
// the gear), and the flight model that moves the actual values toward the
// wishes, sums the rotor's lift and the control torques, and hands them to
// the helicopter's rigid body, which integrates the motion and meets the
// ground. HelicopterAuto, what the type creates, sets the wishes before
// each step.

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/time.h"
#include "vehicles/aircraft/helicopter_type.h"
#include "vehicles/aircraft/helicopter_visual_state.h"
#include "vehicles/aircraft/plane_or_heli.h"

class AmmoType;

class Helicopter : public PlaneOrHeli {
 public:
  // The body's moves and contacts.
  static constexpr uint32_t kEventMask = 0x4800;

  Helicopter(HelicopterType* type, bool flag);

  size_t MemorySize() const override { return sizeof(Helicopter); }
  // Only the outside and group views count as through optics.
  bool ViewsThroughOptics(int32_t cameraType) const override { return cameraType > 1; }
  const HelicopterType& Type() const;
  HelicopterVisualState& HeliState() const;

  // --- the flight model (helicopter_simulate.cpp) ---
  void Simulate(float deltaT, int32_t importance) override;
  // The flight model's step once the pilot layer set the wishes.
  void FlightModelStep(float deltaT, int32_t importance);
  // The body's speed, spin and what changed the speed since the last step
  // into the state; nothing without a body.
  void ReadBodyMotion(float deltaT);
  // The rotor's lift in model space for a model-space speed, a collective
  // (already scaled by the rotor's spin), a height above sea and a ground
  // effect; before the rotor's spin and the mass scale it.
  float RotorLift(const Vector3& modelSpeed, float collective, float heightAboveSea, float groundEffect) const;
  // 1 up to the type's full-force height, 0 above its no-force height,
  // linear between.
  float AltitudeFactor(float heightAboveSea) const;
  // What the step handed the body last, in world space (zero when the
  // step was left out); for the checks of a step.
  const Vector3& LastForce() const { return lastForce_; }
  const Vector3& LastTorque() const { return lastTorque_; }
  // Whether this helicopter integrates its motion itself ("oldheli").
  bool UsesLegacyModel() const { return legacyModel_; }

  // --- the model's animation (helicopter_animation.cpp) ---
  // The moving rotor sections while the rotor spins at 0.6 or more (the
  // still ones otherwise), the muzzle flash of a shot within 0.05 s, the
  // wound set the damage shows, then the crewed vehicle's animation; the
  // level's bounds grow by a tenth for what the animation moves.
  void Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) override;
  // The largest of the hull's, both glasses' and the total damage (at
  // most 1): what the wound sets show.
  float WoundDamage() const;

  // --- answers (helicopter.cpp) ---
  // Rotor off, then the crewed vehicle's engine off.
  void StopEngine();
  // Fuel lost per second through a holed hull.
  float GetFuelLeak() const;
  // Seconds of fuel left at the leak (and the engine's 0.1 a second).
  float GetFlightTimeLeft() const;
  // Not with a broken engine or tail rotor, under 30 s of fuel, or upside
  // down on the ground; else as the crewed vehicle can move.
  bool CanFly() const;
  bool IsEngineWorking() const;
  // The cockpit's indicator bits ("on" and, with the gear down, "ils");
  // none with the engine off, and none in a read that failing avionics
  // blank (a chance as large as their damage).
  static constexpr uint32_t kInstrumentOn = 1u << 0;
  static constexpr uint32_t kInstrumentIls = 1u << 1;
  static constexpr uint32_t kInstrumentMachineGun = 1u << 2;
  static constexpr uint32_t kInstrumentMissile = 1u << 3;
  static constexpr uint32_t kInstrumentAirMissile = 1u << 4;
  static constexpr uint32_t kInstrumentGroundMissile = 1u << 5;
  static constexpr uint32_t kInstrumentRocket = 1u << 6;
  static constexpr uint32_t kInstrumentBomb = 1u << 7;
  std::optional<uint32_t> GetInstrumentBits() const;
  // The bits the selected weapon's ammunition lights: a gun's (shells and
  // bullets), else a missile's, as a bomb (slow), a rocket (unguided) or a
  // heat seeker against air or ground targets.
  static uint32_t WeaponInstrumentBits(const AmmoType* ammo);
  // The damage of the hull (0), the engine (1), the tail rotor (2), the
  // main rotor (3) and the avionics (4); 0 for any other part.
  float GetHitDamage(int32_t part) const;
  // Damaged beyond 0.8 in all.
  bool IsBadlyDamaged() const { return std::min(GetDamage(), 1.0f) > 0.8f; }
  // How urgently the helicopter must land, 0 ... 1: the worst of its
  // damage, its fuel (urgent below two minutes of flight, not above four)
  // and its tail rotor's failure.
  float GetLandingUrgency() const;
  // 0 for an intact tail rotor ... 1 for one that gives no thrust.
  float TailRotorFailure() const;
  float GetMainRotorLag() const { return mainRotorWanted - HeliState().mainRotor; }
  // The body of the model's geometry, made when the world files the
  // helicopter; it rests until the flight model wakes it.
  bool CreatePhysicsBody(int32_t layer, const Matrix4& transform) override;
  LSError Serialize(ParamArchive& archive) override;
  // A touch of its body: the object contact, the crash values the crash
  // sound tells apart, and on the owning machine crash damage from a hard
  // enough one.
  void EOnContact(zrn::Entity* other, const void* contact) override;
  bool AffectsWindAt(const Vector3& point, float radius) const;
  // The rotor's downwash added to the wind at a world point below it.
  void AddAirFlow(const Vector3& point, Vector3& wind) const;
  float GetRpm() const;
  float GetRotorSpeed() const override { return HeliState().rotorSpeed; }
  float GetRotPos() const override { return HeliState().rotorPosition; }
  float GetMainRotor() const { return HeliState().mainRotor; }
  // The "gear" value: the gear's position for a retracting gear, else 0.
  float GetGear() const override;
  Vector3 GetAngularVelocity() const override { return AngularVelocity(); }
  const char* GetCategoryName() const override { return "Aircraft"; }
  // The crewed vehicle's sounds, under the helicopter's own profiler scope.
  void Sound(bool inside, float deltaT) override;
  // rotor speed x the sound factor x the collective's load into `pitch`; 1.
  float GetEngineSoundPitch(float& pitch) const;
  void SetPilotGear(bool down) { pilotGear = down; }

  // The pilot layer's wishes.
  bool pilotGear = true;
  float rotorSpeedWanted = 0.0f;
  float mainRotorWanted = 0.0f;
  float backRotorWanted = 0.0f;
  float cyclicForwardWanted = 0.0f;
  float cyclicAsideWanted = 0.0f;
  float rotorDiveWanted = 0.0f;
  // The tail rotor's actual control.
  float backRotor = 0.0f;
  float soundPitchFactor = 1.0f;
  // Set once a step's sums were no number, cleared by a good step: so
  // that the report says it once.
  bool badStepReported = false;

 protected:
  // Whether the step is driven by the input of the player in control (his
  // unit counts as the local player on a server); the pilot layer sets it.
  bool stepByPlayer_ = false;

 private:
  // The step's stages (helicopter_simulate.cpp).
  void StepRotorAndControls(float deltaT);
  // The terrain and the surface (the sea over low ground) under the
  // helicopter, read once a step for the lift's ground effect and the
  // contacts; both 0 without a landscape.
  struct GroundUnder {
    float terrain = 0.0f;
    float surface = 0.0f;
    bool present = false;
  };
  GroundUnder ReadGroundUnder() const;
  void SumForces(const GroundUnder& ground, Vector3& force, Vector3& torque) const;
  void StepBody(float deltaT, const GroundUnder& ground, const Vector3& force,
                const Vector3& torque);
  // What ends every step, also one whose motion was left out: the wreck's
  // flag, the crewed vehicle's step and the flag proxy.
  void EndStep(float deltaT, int32_t importance);
  // The legacy model's contacts, damage, integration and move
  // (helicopter_legacy.cpp).
  void StepLegacy(float deltaT, int32_t importance, Vector3 force, Vector3 torque);
  void FindContacts(const GroundUnder& ground);
  // One report line until a good step.
  void ReportBadStep();
  // A hit point's damage as the flight model reads it; 0 for a point the
  // model lacks.
  float PartDamage(int32_t hitPoint) const;

  Vector3 previousAngularVelocity_{0.0f, 0.0f, 0.0f};
  // The legacy model: chosen once, at creation, by the engine parameter.
  bool legacyModel_ = false;
  Vector3 windGust_{0.0f, 0.0f, 0.0f};
  Time windGustTime_ = Time(Time::kMin);
  // The state the legacy model meets contacts at, kept from step to step.
  Ref<ObjectVisualState> predicted_;
  Vector3 lastForce_{0.0f, 0.0f, 0.0f};
  Vector3 lastTorque_{0.0f, 0.0f, 0.0f};
};
