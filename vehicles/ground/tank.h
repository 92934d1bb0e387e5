#pragma once
// The tracked vehicle: a land vehicle driven by two tracks whose thrusts
// follow the driver's wishes, with its own rigid-body step over the
// landscape's ground and water contacts (track forces, track friction,
// buoyancy when it floats, drowning when it does not), its driver's input
// and its two updates. The server owns every tank: only its driver's own
// input steps steer it, and a client's position update never moves it.

#include <cstdint>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "core/time.h"
#include "static_objects/marks.h"
#include "vehicles/ground/tank_or_car.h"
#include "vehicles/ground/tank_type.h"

class InputInterface;
class ParamArchive;

class Tank : public TankOrCar {
 public:
  // Simulation periods while the step runs its contacts and otherwise.
  static constexpr float kContactPeriod = 1.0f / 15.0f;
  static constexpr float kPeriod = 0.2f;
  // Below this depth of water a tank that cannot float drowns.
  static constexpr float kDrowningDepth = 1.8f;

  Tank(TankType* type, bool flag);
  ~Tank() override;

  size_t MemorySize() const override { return sizeof(Tank); }
  const TankType& Type() const;

  // --- the step (tank_simulate.cpp) ---
  // On a server a tank with a driver is stepped only by its player's input
  // steps (importance 5, stepped as 0).
  void Simulate(float deltaT, int32_t importance) override;
  // The engine's rpm and fuel, the crewless and broken-hull rules and the
  // brake rules of one step (stages before the drive).
  void SimulateEngine(float deltaT);
  // The track thrusts towards their wanted values, each change limited to
  // dt (2 dt when a track reverses), both kept in proportion.
  void StepThrusts(float deltaT);
  // The wanted hull turn's decay towards 0.
  void DecayTurn(float deltaT);

  // --- the driver (tank_input.cpp) ---
  // The driver's player's input of the step; a passenger's moves nothing.
  void ApplyDriverInput(Person& unit, float deltaT) override;
  // The controls from one step of the driver's input: drive, brake
  // latches, steering and the pilot brake. Analog values outside -1 ... 1
  // are cut to it and values that are no number are not taken.
  void ApplyDriverControls(InputInterface& input, float deltaT);
  void ResetDriverControls(Person& unit, float deltaT) override;
  // The driver's view leans into a turn; nobody else's.
  Vector3 DriverViewOffset(const Person& person) const;
  // After a received orientation replaced the tank's, the wanted turn is
  // re-expressed in the new frame, then the turrets follow.
  void ReconcileTurn(const Matrix4& oldTransform, const Matrix4& newTransform);

  // --- the updates (tank_messages.cpp) ---
  // 65 for the generic class, 66 for the position, else the land vehicle's.
  int32_t GetNMType(int32_t updateClass) const override;
  // The position carries the wanted rpm and thrusts; a server never takes
  // them (it drives its tanks from the drivers' input).
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;

  // --- answers of the bases (tank.cpp) ---
  // A broken hull, or (unless crews may sit in immobile vehicles) a broken
  // track or engine, keeps the crew out.
  bool CanBeEntered() const override;
  bool CanBeEnteredAtAll() const override;
  // The gunner's view is free of his gun while the driver sits turned out
  // of a hull whose turret is locked then (or at a position without a
  // turret), and while the gunner sits turned out where he may not fire.
  bool IsFreeViewOfVehicle(const TurretContextEx& context) const override;
  // A turret whose gun or body is broken fires nothing; otherwise as any
  // crewed vehicle's position.
  bool MayContextFire(const TurretContextEx& context) override;
  // Turned to the slope as any vehicle, then raised or lowered until the
  // bottom of its land contact (else of its geometry), under its centre of
  // mass, rests on the ground beneath plus 0.075 m over the ground's up
  // slope; a model with neither level is reported and rests its origin.
  void PlaceOnSurface(Matrix4& transform, bool ignoreWater) const override;
  // The weapons' muzzle flash only just after a shot, then the land
  // vehicle's animation; the bounds widen for the turret and gun that
  // swing beyond the hull (x three times, y and z by a fifth, the radius
  // two and a half times, about the level's centre).
  void Animate(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) override;
  // Half the geometry level's horizontal diagonal (the model's bounding
  // radius without that level), unscaled.
  float GroundRadius() const;
  // A walker near the tank steers around its ground radius and 2 m more.
  bool GetAvoidanceCircle(const Vector3& point, float distance, Vector3& centre, float& radius) const override;
  // A unit within half a metre (beyond its radius) of a track's line is
  // pushed off it, away from the line's nearest point, at 5 m/s within
  // an eighth of a metre and less the farther it stands; none while the
  // tank has no land contact or its model marks no tracks.
  bool GetTrackPush(const Vector3& point, float radius, Vector3& push) const override;
  // The gunner's countermeasures are the type's ("gunnerHasFlares"); the
  // other seats' as any crewed vehicle's.
  bool HasCountermeasures(CrewPositionKind kind) const override;
  float GetThrust() const override;
  float GetThrustWanted() const override;
  Vector3 GetAngularVelocity() const override { return AngularVelocity(); }
  // A hit point's damage by kind: 0 hull, 1 engine, 2 left track, 3 right
  // track, 4 the main turret's gun, 5 its body; other kinds 0.
  float GetHitPointDamageByKind(int32_t kind) const;
  // The text the AI's diagnostics show after the entity's.
  RString DiagnosticsText() const;
  void ResetInput();

  float engineSoundFactor = 1.0f;
  Time lastObjectContact;
  bool brakingFromReverse = false;
  bool brakingFromForward = false;
  bool stoppedByBrake = false;
  bool gearChanged = false;
  float thrustLWanted = 0.0f;
  float thrustRWanted = 0.0f;
  float thrustL = 0.0f;
  float thrustR = 0.0f;
  float turnSpeedWanted = 0.0f;
  Time lastTurnInput;
  // Kept by the AI class before each step.
  bool tippedOver = false;
  bool destroyedFlag = false;
  // The deepest water the last step's contacts reached.
  float deepestWater = 0.0f;
  // The two track lines left on the ground near the track scene's camera.
  TrackPairSet trackMarks;

 private:
  float DriverAnalog(InputInterface& input, int32_t action);
  // Stages 9 to 17: the drive, the contacts and the integration.
  void SimulateDrive(float deltaT, int32_t importance);
};

// The class the type makes: it keeps the tipped-over and destroyed flags
// before each step and saves the tank's drive state.
class TankWithAI final : public Tank {
 public:
  TankWithAI(TankType* type, bool flag) : Tank(type, flag) {}
  size_t MemorySize() const override { return sizeof(TankWithAI); }
  void Simulate(float deltaT, int32_t importance) override;
  LSError Serialize(ParamArchive& archive) override;
};
