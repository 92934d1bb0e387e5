#pragma once
// The configuration type of a fixed-wing aircraft: the crewed vehicle's
// keys, then the gun limits, the heights where the air thins out, the
// gear, cabin and VTOL level, the effect classes, the lift envelope, the
// control gains, the landing speed and what follows from it, flaps, air
// brake and ejection; from the model the propeller selections, the
// weapon, dust and countermeasure points and the hull hit point. The type
// also answers the path planner's costs, the approach distance and the
// lift coefficient the flight model samples.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "models/animation_sections.h"
#include "vehicles/aircraft/flight_envelope.h"
#include "vehicles/transport/transport_type.h"

class Landscape;

class AirplaneType : public TransportType {
 public:
  static constexpr float kKmhToMs = 0.2777778f;
  // The landing speed of a class that gives none is at least this, and the
  // capped landing speed at most the cap (m/s).
  static constexpr float kLandingSpeedFloor = 33.333336f;
  static constexpr float kLandingSpeedCap = 65.0f;
  // Outside input is cut to these many entries, with one report line.
  static constexpr int32_t kMaxEnvelopeEntries = kMaxFlightEnvelopeEntries;
  static constexpr int32_t kMaxCountermeasurePoints = 16;

  explicit AirplaneType(const ParamEntryPtr& entry, int32_t variantCode = 0);

  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  void InitShape() override;
  // The propeller's still and spinning sections of the level.
  void InitLevel(int32_t level) override;
  void DeinitLevel(int32_t level) override;
  // "gear", "flap", "elevator", "rotor", "rudder", "aileront", "aileronb",
  // "aoa", "aileron", "speedbrake", "wheel", "cabin", "thrustvector",
  // "nosewheelturn"; others are the crewed vehicle's.
  Ref<AnimationSource> GetAnimationSource(const AnimationType& animation, const InternedString& word) override;
  Object* CreateEntity(bool flag) override;
  Ref<ObjectVisualState> CreateVisualState() const override;
  size_t GetMemorySize() const override { return sizeof(AirplaneType); }

  // The lift coefficient at a forward speed (m/s) and angle of attack
  // (radians) against a reference speed, with the flaps and the ground
  // effect's bonus.
  float EnvelopeLift(float forwardSpeed, float angleOfAttack, float referenceSpeed, float flaps,
                     float groundEffect) const;
  // Seconds per metre over a map field of those flags.
  float FieldCost(uint32_t flags, bool withGradient) const;
  static float GradientPenalty(float gradient);
  // The planner's factor for flying low over object-grid cell (x, z): 1 to
  // 3 by the tallest fixed objects of the 5 x 5 cells around it.
  static float ObstaclePenalty(const Landscape& landscape, float x, float z);
  float ApproachDistance() const;
  // The VTOL level after the type's speed is known: 0 none, 1, 2 or 3.
  int32_t VtolLevel() const { return vtol; }
  // maxSpeed in m/s.
  float MaxSpeedMs() const;

  // Read by the constructor.
  float gunAimDown = 0.0f;
  Vector3 gunDirection{0.0f, 0.0f, 1.0f};
  Vector3 rocketDirection{0.0f, 0.0f, 1.0f};
  int32_t hitHull = -1;

  // Radians.
  float minGunElev = 0.0f;
  float maxGunElev = 0.0f;
  float minGunTurn = 0.0f;
  float maxGunTurn = 0.0f;
  // Metres above sea level.
  float altFullForce = 5000.0f;
  float altNoForce = 13000.0f;
  bool gearRetracting = false;
  bool cabinOpening = false;
  int32_t vtol = 0;
  bool lightOnGear = false;
  // Per second; 0 for a time that is not above 0.
  float gearDownRate = 0.0f;
  float gearUpRate = 0.0f;
  RString leftDustEffect;
  RString rightDustEffect;
  RString damageEffect;
  RString dustEffect;
  RString waterEffect;
  AutoArray<float> envelope;
  float aileronSensitivity = 0.0f;
  float elevatorSensitivity = 0.0f;
  float wheelSteeringSensitivity = 0.0f;
  // m/s.
  float landingSpeed = 0.0f;
  float landingSpeedCapped = 0.0f;
  float slowFlightSpeed = 0.0f;
  float flapsFrictionCoef = 0.0f;
  bool hasFlaps = false;
  bool hasAirBrake = false;
  float landingAoa = 0.0f;
  float ejectDamageLimit = 0.0f;
  Vector3 ejectSpeed{0.0f, 0.0f, 0.0f};

  // From the model.
  RString selectionRotorStill;
  RString selectionRotorMove;
  AnimationSection rotorStill;
  AnimationSection rotorMove;
  Vector3 gunPosition{0.0f, 0.0f, 0.0f};
  Vector3 leftRocketPosition{0.0f, 0.0f, 0.0f};
  Vector3 rightRocketPosition{0.0f, 0.0f, 0.0f};
  Vector3 leftDustPosition{0.0f, 0.0f, 0.0f};
  Vector3 rightDustPosition{0.0f, 0.0f, 0.0f};
  AutoArray<Vector3> countermeasurePositions;
  AutoArray<Vector3> countermeasureDirections;

  // Computed once, by the first airplane made of the type.
  bool contactExtentComputed = false;
  float contactExtent[4] = {0.0f, 0.0f, 0.0f, 0.0f};

 private:
  void DeriveSpeeds();
};

// Binds the simulation word "airplane" to this type.
void RegisterAirplaneType();
