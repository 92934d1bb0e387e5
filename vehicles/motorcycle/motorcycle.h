#pragma once
// The two-wheeler: a land vehicle with one throttle and one steering,
// stepped in fixed sub-steps as a rigid body over the landscape's ground
// contacts, kept upright while it has a rider and left to fall on its side
// without one. A bicycle is the same vehicle without fuel. The server owns
// every one: only its rider's own input steps steer it.

#include <cstdint>
#include <memory>

#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "core/strings/rstring.h"
#include "core/time.h"
#include "objects/sound_scene.h"
#include "static_objects/marks.h"
#include "vehicles/ground/tank_or_car.h"
#include "vehicles/motorcycle/motorcycle_type.h"
#include "vehicles/motorcycle/motorcycle_visual_state.h"

class InputInterface;
class ParamArchive;

class Motorcycle : public TankOrCar {
 public:
  // The simulation and AI periods.
  static constexpr float kPeriod = 1.0f / 15.0f;
  // The fixed sub-steps: at importance above 0 and otherwise.
  static constexpr float kImportantStep = 1.0f / 30.0f;
  static constexpr float kStep = 0.0125f;
  // A frame never takes more sub-steps than this.
  static constexpr int32_t kMostSubSteps = 64;
  // Broken from this damage.
  static constexpr float kBroken = 0.9f;

  Motorcycle(MotorcycleType* type, bool flag);
  ~Motorcycle() override;

  size_t MemorySize() const override { return sizeof(Motorcycle); }
  const MotorcycleType& Type() const;
  MotorcycleVisualState& BikeState() const;

  // --- the step (motorcycle_simulate.cpp) ---
  // At rest one step of the whole time; otherwise fixed sub-steps while
  // the time left is greater than one, then the remainder.
  void Simulate(float deltaT, int32_t importance) override;
  // The lengths of the sub-steps a frame takes.
  static AutoArray<float> SubSteps(float deltaT, int32_t importance, bool atRest);
  void SimulateStep(float deltaT, int32_t importance);
  // Stages 4 to 10: fuel and rpm, the stand, the analogue steering, the
  // wheels and the brake and engine rules.
  void SimulateEngine(float deltaT);
  // The throttle towards its wanted value (no reverse thrust beyond 5 m/s
  // backwards) and the steering towards the rider's.
  void StepControls(float deltaT);
  // The analogue steering's decay towards 0.
  void DecaySteering(float deltaT);

  // --- the rider (motorcycle_input.cpp) ---
  // The rider's player's input of the step; a passenger's moves nothing.
  void ApplyDriverInput(Person& unit, float deltaT) override;
  // The controls from one step of the rider's input. Analog values outside
  // -1 ... 1 are cut to it and values that are no number are not taken.
  void ApplyDriverControls(InputInterface& input, float deltaT);
  void ResetDriverControls(Person& unit, float deltaT) override;
  void SetRemoteDriverControls(float deltaT) override;

  // --- the updates (motorcycle_messages.cpp) ---
  // 77 for the generic class, 78 for the position, else the land vehicle's.
  int32_t GetNMType(int32_t updateClass) const override;
  // The generic update carries the plate and the rider's wishes; a server
  // never takes a client's.
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;

  // --- answers of the bases (motorcycle.cpp) ---
  LSError Serialize(ParamArchive& archive) override;
  // A wheel or the engine broken keeps the rider off and the bike still.
  bool CanBeEntered() const override;
  bool CanMove() const;
  bool GetInDriver(Person& person, bool notify = true, bool instant = false) override;
  bool GetInCargo(Person& person, int32_t seat, bool notify = true, bool instant = false) override;
  // On the ground as a crewed vehicle is, then upright sideways: the bike
  // pitches with the slope under it but never leans, its lowest contact
  // on the surface ("No geometry" without a contact or geometry level),
  // sunk by the dampers' rest compression.
  void PlaceOnSurface(Matrix4& transform, bool ignoreWater) const override;
  // A change of the frame lowers the analogue steering to the turn it
  // made, then the turrets follow.
  void TurretsUpdate(const Matrix4& oldTransform, const Matrix4& newTransform) override;
  float GetThrust() const override;
  float GetThrustWanted() const override;
  float GetDrivingWheelInstrument(const TransportVisualState& state) const override;
  float GetDriverAnimSpeed() const override;
  // A bicycle's engine is its pedalling (the forward throttle); a
  // motorbike's runs from half at idle to full at full throttle.
  float EngineValue() const;
  // The engine sound's pitch from the rpm, with the bike's own spread;
  // the answer is the engine value.
  float GetRpmSoundValue(float& value) const override;
  // 0 body, 1 engine, 2 fuel, 3 the worse wheel; other kinds 0.
  float GetDamageForDisplay(int32_t kind) const;
  RString GetPlateText() const override { return plateNumber; }
  // The text cut to the plate's length, control characters as spaces.
  void SetPlateText(const RString& text) override;
  // The damage of a hit point; 0 for one the type lacks.
  float HitDamage(int32_t hitPoint) const;
  // Where the rider's steering points, in world space, its length fading
  // out over the 10 s after he last turned the bars (never below the
  // sideways part of the turn, up to 0.5), and its size; the zero vector
  // for anybody but the rider.
  Vector3 SteeringIndicator(const Person& person, float& size) const;

  // --- the rider's weapon (motorcycle_weapons.cpp) ---
  // A fire request, made on the server only: a turret's weapon, ready and
  // let fire, shoots its bullets; the rider's own weapon only clicks its
  // dry-fire sound, refused while one still plays or when the bike cannot
  // fire.
  bool Fire(const TurretContextEx& context, const WeaponModePtr& mode, Object* target, bool forceLock) override;
  // The dry-fire sound (null or nameless: none) where the sound scene
  // plays it; false while the last one plays.
  bool PlayDrySound(const SoundPars* sound);
  bool DrySoundPlaying() const { return drySound_ != nullptr && !drySound_->IsFinished(); }
  // A playing dry-fire sound follows the bike and is heard as from inside
  // it or not, as the listener sits; then the crewed vehicle's sounds.
  void Sound(bool inside, float deltaT) override;

  RString plateNumber;
  float thrustWanted = 0.0f;
  float turnWanted = 0.0f;
  float turnRateOut = 1.0f;
  float turnRateBack = 1.0f;
  float turnSpeedWanted = 0.0f;
  Time lastWheelInputTime;
  Time noEjectUntil;
  // The marks of the front and rear wheel, left near the track scene's
  // camera.
  TrackPairSet tracks;

 private:
  float DriverAnalog(InputInterface& input, int32_t action);
  // Stages 13 to 37: forces, contacts, balance, crash and integration.
  void SimulateDrive(float deltaT, int32_t importance);
  bool reportedStepCap_ = false;
  std::unique_ptr<PlayingSound> drySound_;
};
