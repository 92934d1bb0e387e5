#pragma once
// The boat: a land vehicle driven by a left and a right engine that floats
// on its water contacts, runs aground on land and sinks once destroyed.
// The driver asks for a thrust per engine and a change of heading; the
// step turns them into the thrust each engine gives, meets objects, water
// and ground with penalty forces, keeps a floating hull upright and
// integrates the sums. ShipWithAI, what the type creates, adds where and
// how the boat is to stop and carries the boat's two updates.

#include <cstdint>
#include <memory>

#include "core/math/matrix3.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/time.h"
#include "entities/entity_effects_link.h"
#include "vehicles/ground/tank_or_car.h"
#include "vehicles/water/ship_type.h"
#include "vehicles/water/ship_visual_state.h"

class InputInterface;

class Ship : public TankOrCar {
 public:
  // A wreck sinks at most this deep below its floating line.
  static constexpr float kMaxSink = 50.0f;
  // Metres per second a wreck sinks, and a floating boat rises back.
  static constexpr float kSinkRate = 0.33f;

  Ship(ShipType* type, bool flag);
  ~Ship() override;

  size_t MemorySize() const override { return sizeof(Ship); }
  const ShipType& Type() const;
  ShipVisualState& ShipState() const;

  // --- the step (ship_simulate.cpp) ---
  // One step a frame; on a server a boat with a driver is stepped only by
  // its player's input steps.
  void Simulate(float deltaT, int32_t importance) override;
  // The heading change still to be made is kept relative to the hull:
  // after the hull turned from `before` to `after` it is re-expressed.
  void ReconcileTurn(const Matrix3& before, const Matrix3& after);
  // The hull's drag and friction in water, model space.
  Vector3 WaterDrag(const Vector3& modelSpeed) const;
  Vector3 WaterFriction(const Vector3& modelSpeed) const;
  // Below 858499.9 kg: a light boat, which floats higher and leans with
  // its speed (not the objects' light test, which other objects ask).
  bool IsLightBoat() const;
  // Set by ShipWithAI before each step.
  bool tippedOver = false;
  bool destroyed = false;

  // --- input (ship_input.cpp) ---
  // The driver's player's replayed input steers the boat on the server;
  // a passenger's input moves nothing.
  void ApplyDriverInput(Person& unit, float deltaT) override;
  // One step of the driver's input: throttle, heading, turning, brake.
  void ApplyDriverControls(InputInterface& input, float deltaT);
  void ResetDriverControls(Person& unit, float deltaT) override;

  // --- answers of the bases (ship.cpp) ---
  LSError Serialize(ParamArchive& archive) override;
  float GetRpmSoundValue(float& value) const override;
  float GetSpeedSoundValue(float& value) const override;
  float GetThrust() const override;
  float GetThrustWanted() const override;
  float GetRpmInstrument(const TransportVisualState& state) const override;
  float GetDrivingWheelInstrument(const TransportVisualState& state) const override;
  float GetRotPos() const override { return ShipState().rotor; }
  // Kind 1: the engine hit point's damage; other kinds 0.
  float DamageForDisplay(int32_t kind) const;
  void Reset() override;
  float GetImpulseFactor() const override { return 0.1f; }
  // The type's values as configured: a boat does not steer as a floating
  // car does.
  float GetSteeringPrecision() const override;
  float GetSteerAheadSimulation() const override;
  float GetSteerAheadPlanning() const override;
  // Twice the geometry radius, at least 20.
  float AIDistance() const;
  const char* GetCategoryName() const override { return "Ground"; }
  // Of the get-in points given, the one over the highest ground, whoever
  // asks from wherever (beside a steep shore a person steps out onto the
  // land, not into the sea); the driver's points when none is given. The
  // point is raised to the surface there, water included.
  GetInTransform NearestGetInPoint(const AutoArray<GetInPoint>& points, const Vector3& place) const override;
  // The driver's steering indicator, in world space; zero for anybody else.
  Vector3 SteeringIndicator(const Person& person) const;

  float engineSoundFactor = 1.0f;
  // -0.5 ... 1 from the driver.
  float thrustLWanted = 0.0f;
  float thrustRWanted = 0.0f;
  // -1 ... 1, relative to the hull.
  float turnSpeedWanted = 0.0f;
  Time lastWheelInputTime;
  // 0 ... 50 m below the floating line.
  float sink = 0.0f;

 private:
  // The driver's analog value, 0 for no number.
  static float DriverAnalog(InputInterface& input, int32_t action);
  // Marks the boat's position for its clients when its step moved it.
  void MarkMovedForClients();

  // Where the boat stood, and how fast it went, when its position was
  // last marked for its clients.
  Matrix4 placedWhenMarked_;
  Vector3 speedWhenMarked_;

  std::unique_ptr<EntityEffectsLink> leftEngineEffects_;
  std::unique_ptr<EntityEffectsLink> rightEngineEffects_;
};

class ShipWithAI : public Ship {
 public:
  enum StopState : int32_t { kStopNone = 0, kStopFindPath = 1, kStopMove = 2, kStopStop = 3 };

  ShipWithAI(ShipType* type, bool flag);

  size_t MemorySize() const override { return sizeof(ShipWithAI); }
  // The tipped-over and destroyed flags, then the boat's step.
  void Simulate(float deltaT, int32_t importance) override;
  LSError Serialize(ParamArchive& archive) override;
  Vector3 PredictPosition() const override;

  // --- the updates (ship_messages.cpp) ---
  // 75 for the generic class, 76 for the position, else the land vehicle's.
  int32_t GetNMType(int32_t updateClass) const override;
  int32_t TransferMsg(NetworkMessageContext& context) override;

  Vector3 stopPosition{0.0f, 0.0f, 0.0f};
  int32_t stopState = kStopNone;
};

// The archive names of the stop states, ended by an empty name.
const EnumName* ShipStopStateNames();
