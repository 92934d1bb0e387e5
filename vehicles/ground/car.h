#pragma once
// The four-wheeled road vehicle: a land vehicle whose chassis is a rigid
// body of the landscape's physics world carried by four ray-cast wheels.
// The car turns the driver's wishes (thrust, steering, brake, gear shifts)
// into engine force, brake force and steering angles on the wheels, runs
// the engine's rpm, fuel use and the manual transmission, and reads the
// wheels back after each physics step. Wheels are numbered 0 front right,
// 1 back right, 2 front left, 3 back left; 0 and 2 steer.

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "core/time.h"
#include "objects/sound_scene.h"
#include "static_objects/marks.h"
#include "vehicles/ground/car_driving_correction.h"
#include "vehicles/ground/car_raycaster.h"
#include "vehicles/ground/car_type.h"
#include "vehicles/ground/car_visual_state.h"
#include "vehicles/ground/manual_transmission.h"
#include "vehicles/ground/tank_or_car.h"

class InputInterface;

namespace zrn {
class BulletPhysicsMaterial;
class BulletVehicleController;
}  // namespace zrn

// What the car's input step counted of a driver's analog values.
struct CarInputCounts {
  // Outside -1 ... 1: cut to it.
  int32_t clamped = 0;
  // No number: not taken.
  int32_t dropped = 0;
};

class Car : public TankOrCar {
 public:
  static constexpr int kWheels = CarType::kWheels;
  // The plate text a car carries at most; longer texts are cut.
  static constexpr size_t kMaxPlateLength = 32;
  // Simulation periods while the driver is stepped by its player's input
  // and otherwise.
  static constexpr float kDrivenPeriod = 0.025f;
  static constexpr float kPeriod = 1.0f / 30.0f;
  // The engine events the car takes: simulate, post-simulate, contact.
  static constexpr uint32_t kEventMask = 0x4C00;
  // A wheel held by its full brake takes its tyre grip at standstill.
  static constexpr bool kAntiLockRule = true;

  Car(CarType* type, bool flag);
  ~Car() override;

  size_t MemorySize() const override { return sizeof(Car); }
  const CarType& Type() const;
  CarVisualState& CarState() const;

  // --- the physics vehicle (car.cpp) ---
  // The chassis and its four wheels in the physics world the car belongs
  // to, at the car's place (the landscape asks it when the car enters its
  // object grid); nothing when it has a body already or no world is there.
  // True when the car has its vehicle body.
  bool CreatePhysicsBody(int32_t layer, const Matrix4& transform) override;
  bool HasActivePhysics() const override { return true; }
  zrn::BulletVehicleController* Vehicle() const;
  // Where each wheel stands at rest, in model space, from the model's
  // land-contact points (two per axle).
  const std::array<Vector3, kWheels>& WheelPlaces() const { return wheelPlaces_; }
  // The tyre tracks of the four wheels, laid near the track scene's camera.
  WheelTrackSet& Tracks() { return tracks_; }
  // Where a wheel's dust and spray rise, in model space: the middle of its
  // track's two end points, or the wheel's land-contact place when the
  // model gives that wheel no track points. Wheels in the car's order:
  // front right, back right, front left, back left.
  Vector3 DustPoint(int wheel) const;

  // --- the step (car_simulate.cpp) ---
  // On a server a car with a driver is stepped only by its player's input
  // steps (importance 5, stepped as 0).
  void Simulate(float deltaT, int32_t importance) override;
  void SimulateBullet(float deltaT, int32_t importance);
  // After the drive step (car_effects.cpp): the crash sound of the step's
  // collision values (only without a network server), which are then
  // cleared, and the tyre tracks, effects and exhausts near a camera;
  // nothing at rest.
  void SimulateEffects(float deltaT);
  // An engine under water for more than 5 s is damaged on the server and
  // drowned for good (a car that floats or is destroyed never drowns).
  void SimulateDrowning(float deltaT);
  // A gear change plays the type's gear sound where the sound scene hears
  // it, one at a time; the playing sound follows the car (car_effects.cpp).
  void Sound(bool inside, float deltaT) override;
  bool GearSoundPlaying() const { return gearSoundWave_ != nullptr && !gearSoundWave_->IsFinished(); }
  // The horn of the mode's muzzle: false while the horn plays; true
  // otherwise, also for a mode without a muzzle, which sounds nothing.
  bool PlayHorn(const WeaponModePtr& mode) override;
  // The horn with that sound (null: none) where the sound scene plays
  // it; a horn started here is sent to the others as well.
  bool PlayHornSound(const SoundPars* sound);
  bool HornPlaying() const { return hornSound_ != nullptr && !hornSound_->IsFinished(); }
  void EOnPostSimulate(zrn::Entity* other, float timeSlice) override;
  // Before the physics step of a car this client simulates for its own
  // player though another machine owns it: the body is nudged towards the
  // newest state of the prediction ring (car_driving_correction.cpp).
  // Nothing on the owning machine.
  void EOnSimulate(zrn::Entity* other, float timeSlice) override;
  // The owner's engine and brake (and, when asked, steering) replayed from
  // the received history at its playback time plus the offset; nothing
  // without a car history or once the playback has run past its newest
  // values.
  void ApplyHistoryControls(float timeOffset, bool takeSteering);
  // A car this client only shows follows the received states, replaying
  // the owner's controls. One it simulates for its own player keeps its
  // own state: it steers towards where the owner's path goes, replays the
  // owner's controls and, when the two have drifted apart (5 m with a
  // server here, else 10 m; overturned on one side only; braking without
  // engine; off the ground), leaves the entity a correction towards the
  // owner's state, none while a contact's timer runs. Answers whether the
  // state was set.
  bool InterpolateRemoteState(float deltaT, EntityVisualState& target) override;
  PredictedBodyRing& PredictedRing() { return predictedRing_; }
  // A contact with an impulse sets the step's crash values; a hard one
  // (closing faster than 15 km/h) damages a local car.
  void EOnContact(zrn::Entity* other, const void* contact) override;
  // The crash values of one contact with the other object (null: none)
  // and the speeds along it after and before.
  void AddCrashValues(const Object* other, float impulse, float speedAfter, float speedBefore);
  // The driver's player's input of the step: analog values are cut to
  // -1 ... 1 and values that are no number are not taken (both counted).
  void ApplyDriverInput(Person& unit, float deltaT) override;
  // The controls from one step of the driver's input.
  void ApplyDriverControls(InputInterface& input);
  void ResetDriverControls(Person& unit, float deltaT) override;
  void SetRemoteDriverControls(float deltaT) override;
  // The wheel's radius, friction, curves and material after its hit point
  // changed (or always, with force).
  void UpdateWheel(int wheel, bool force);
  const CarInputCounts& InputCounts() const { return inputCounts_; }
  // The tyre material the wheel's physics wheel carries.
  const zrn::BulletPhysicsMaterial& WheelMaterial(int wheel) const { return *wheelMaterials_[static_cast<size_t>(wheel)]; }
  // The most engine force a driven wheel gets: its tyre's grip on its
  // quarter of the car's weight.
  float DriveForceCeiling() const;

  // --- the updates (car_messages.cpp) ---
  // 68 for the generic class, 69 for the position, else the land vehicle's.
  int32_t GetNMType(int32_t updateClass) const override;
  // Behind the land vehicle's: the plate (sanitised when received); the
  // controls and the target gear of the position, which a server never
  // takes and a car driven by this machine's player neither sends nor
  // takes.
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;

  // --- answers of the bases (car.cpp) ---
  float GetThrust() const override { return thrust; }
  float GetThrustWanted() const override { return thrustWanted; }
  // Neither a car's driver nor its gunners have countermeasures.
  bool HasCountermeasures(CrewPositionKind kind) const override {
    return kind != CrewPositionKind::Gunner && TankOrCar::HasCountermeasures(kind);
  }
  float GetSpeedKmh() const override { return groundSpeed * 3.6f; }
  float GetSpeedInstrument(const TransportVisualState&) const override { return groundSpeed; }
  float GetDrivingWheelInstrument(const TransportVisualState& state) const override;
  float GetRpmSoundValue(float& value) const override;
  float GetSpeedSoundValue(float& value) const override;
  RString GetPlateText() const override { return plateNumber; }
  // Control characters become spaces; at most kMaxPlateLength characters.
  void SetPlateText(const RString& text) override;
  void SetDriverPhysicsLocal(bool local) override;
  bool CanBeEntered() const override;
  // A wheel or the engine broken beyond 0.9 (unless the class lets its
  // crew into an immobile vehicle).
  bool IsImmobile() const;
  // Wheels on both axles and the engine below 0.9 damage.
  bool IsAbleToMove() const override;
  void OnHitPointDamaged(int32_t hitPoint) override;
  // The body damage stage the wound textures show, then the land vehicle's.
  void Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) override;
  float BodyDamage() const;
  LSError Serialize(ParamArchive& archive) override;
  bool LoadStorage(ValuePackReader& in) override;

  // Sanitised plate text.
  static RString PlateText(const char* text);

  // --- the drive's state ---
  bool lastEngineOff = true;
  RString plateNumber;
  float engineForce = 0.0f;
  float lastEngineForce = 0.0f;
  float brakeForce = 0.0f;
  bool throttleLatched = false;
  int32_t drivenWheel = 3;
  float targetWheelSpeed = 0.0f;
  float drivenWheelSpeed = 0.0f;
  float lastDrivenWheelSpeed = 0.0f;
  float engineForceIntegral = 0.0f;
  float groundSpeed = 0.0f;
  float thrust = 0.0f;
  float thrustWanted = 0.0f;
  bool gearShiftStarted = false;
  float turn = 0.0f;
  float turnWanted = 0.0f;
  float turnIncreaseRate = 1.0f;
  float turnDecreaseRate = 1.0f;
  float turnCenteringRate = 0.0f;
  CarWheelGround wheelGround;
  std::array<float, kWheels> wheelDamage{};
  std::array<float, kWheels> wheelDamageInfluence{};
  Vector3 frontAxleCentre;
  Vector3 backAxleCentre;
  std::array<float, kWheels> wheelFriction{};
  // Per wheel its longitudinal and lateral friction curve of the type.
  std::array<std::pair<const LinCurve1D*, const LinCurve1D*>, kWheels> wheelFrictionCurves{};
  float steeringAngleMax = 0.0f;
  float forceRatioFront = 0.0f;
  float forceRatioBack = 0.0f;
  float brakeForceMax = 0.0f;
  float brakeRatioFront = 0.0f;
  float brakeRatioBack = 0.0f;
  float contactTimer = 0.0f;
  bool driverPhysicsLocal = false;
  // The car's own copy of its type's transmission; null for a type without.
  std::unique_ptr<ManualTransmission> transmission;

 protected:
  // The body states this client's own simulation of the car recorded.
  PredictedBodyRing predictedRing_;

 private:
  bool DrivenByThisMachinesPlayer() const;
  float RpmWantedShare() const;
  void PlaceWheels();
  void MakeWheelMaterials();
  void AddWheels(zrn::BulletVehicleController& vehicle);
  // Steps of SimulateBullet.
  void UpdatePeriods();
  // Marks the car's position for its clients when its step moved it.
  void MarkMovedForClients();
  void SimulateFuelAndRpm(float deltaT, float speed);
  void ReadBackPhysics(const CarVisualState& before);
  void StopEngineWhenDue();
  void SimulateSteering(float deltaT, float speed);
  void SimulateDrive(float deltaT);
  float ThrottleController(float deltaT, float idle, bool accel, float damp);
  void ApplyWheelForces();
  bool SetsOwnControls() const;
  bool DriverControlledHere() const;
  // The driver's analog value in -1 ... 1, 0 for no number.
  float DriverAnalog(InputInterface& input, int32_t action);

  std::array<Vector3, kWheels> wheelPlaces_{};
  bool hasWheelPlaces_ = false;
  WheelTrackSet tracks_;
  std::array<Ref<zrn::BulletPhysicsMaterial>, kWheels> wheelMaterials_{};
  // The brake each wheel was last given, before it became a step's impulse.
  std::array<float, kWheels> wheelBrakes_{};
  LandscapeCarGround ground_;
  CarInputCounts inputCounts_;
  // Where the car stood, and how fast it went, when its position was last
  // marked for its clients.
  Matrix4 placedWhenMarked_;
  Vector3 speedWhenMarked_;
  // No new crash sound is chosen before this time.
  Time crashGraceTime_;
  std::unique_ptr<PlayingSound> gearSoundWave_;
  std::unique_ptr<PlayingSound> hornSound_;
};
