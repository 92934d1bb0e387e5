#pragma once
// The configuration type of a helicopter: the crewed vehicle's keys, then
// the rotor sweep, the gear and its timing, the rotors' animation speeds,
// the heights where the air thins out, the rotor dive limits, the effect
// classes and the lift envelope; from the model the rotor selections, the
// missile, rocket, gun, countermeasure and pilot points, the hit points
// the flight and damage models read, the wound sets and the exhausts. The
// type also answers the path planner's costs and the display units.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "models/animation_sections.h"
#include "objects/damage_wound_sets.h"
#include "vehicles/aircraft/flight_envelope.h"
#include "vehicles/transport/transport_type.h"

class HelicopterType : public TransportType {
 public:
  static constexpr float kKmhToMs = 0.2777778f;
  // Outside input is cut to these many entries, with one report line.
  static constexpr int32_t kMaxEnvelopeEntries = kMaxFlightEnvelopeEntries;
  static constexpr int32_t kMaxPointListEntries = 16;
  static constexpr int32_t kMaxExhausts = 16;

  struct Exhaust {
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f};
    RString effect;
  };

  explicit HelicopterType(const ParamEntryPtr& entry, int32_t variantCode = 0);

  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  void InitShape() override;
  // The rotor sections and the wound sets of the loaded level, after the
  // crewed vehicle's; released before its.
  void InitLevel(int32_t level) override;
  void DeinitLevel(int32_t level) override;
  // "rotorh", "rotorv", "rotorhdive", "rotorvdive", "gear",
  // "cyclicforward", "cyclicaside" in any letter case; others are the
  // crewed vehicle's.
  Ref<AnimationSource> GetAnimationSource(const AnimationType& animation, const InternedString& word) override;
  Ref<ObjectVisualState> CreateVisualState() const override;
  // Every helicopter of the world flies under its pilot layer.
  Object* CreateEntity(bool flag) override;
  size_t GetMemorySize() const override { return sizeof(HelicopterType); }

  // Seconds per metre over a map field of those flags.
  float FieldCost(uint32_t flags, bool withGradient) const;
  static float GradientPenalty(float gradient);
  // m/s shown as km/h for a unit option of 0 or below, else knots; metres
  // shown as metres, else feet.
  static float DisplaySpeed(float metresPerSecond, int32_t unitOption);
  static float DisplayAltitude(float metres, int32_t unitOption);
  // x minus the integer nearest to x - 0.5 (halves to even): whole turns
  // drop out, 1 only at an odd whole number.
  static float TurnFraction(float turns);
  // maxSpeed in m/s.
  float MaxSpeedMs() const;

  bool enableSweep = false;
  bool gearRetracting = false;
  // Per second; 0 for a time that is not above 0.
  float gearDownRate = 0.0f;
  float gearUpRate = 0.0f;
  // Visual turns per turn of the rotor's position.
  float mainRotorSpeed = 0.0f;
  float backRotorSpeed = 0.0f;
  // Metres above sea level.
  float altFullForce = 1000.0f;
  float altNoForce = 3000.0f;
  // Radians.
  float minMainRotorDive = 0.0f;
  float maxMainRotorDive = 0.0f;
  float neutralMainRotorDive = 0.0f;
  float minBackRotorDive = 0.0f;
  float maxBackRotorDive = 0.0f;
  float neutralBackRotorDive = 0.0f;
  RString dustEffect;
  RString waterEffect;
  RString damageEffect;
  AutoArray<float> envelope;

  // From the model.
  RString selectionMainRotorStill;
  RString selectionMainRotorMove;
  RString selectionBackRotorStill;
  RString selectionBackRotorMove;
  // The model's still and moving rotor sections, which the helicopter
  // swaps as the rotor spins up.
  AnimationSection mainRotorStill;
  AnimationSection mainRotorMove;
  AnimationSection backRotorStill;
  AnimationSection backRotorMove;
  DamageWoundSets wounds;
  Vector3 leftMissilePosition{0.0f, 0.0f, 0.0f};
  Vector3 rightMissilePosition{0.0f, 0.0f, 0.0f};
  Vector3 leftRocketPosition{0.0f, 0.0f, 0.0f};
  Vector3 rightRocketPosition{0.0f, 0.0f, 0.0f};
  // Parallel, at least one element each.
  AutoArray<Vector3> gunPositions;
  AutoArray<Vector3> gunDirections;
  AutoArray<Vector3> countermeasurePositions;
  AutoArray<Vector3> countermeasureDirections;
  Vector3 pilotPosition{0.0f, 0.0f, 0.0f};
  int32_t hitHull = -1;
  int32_t hitEngine = -1;
  int32_t hitMainRotor = -1;
  int32_t hitBackRotor = -1;
  int32_t hitAvionics = -1;
  int32_t hitMissiles = -1;
  int32_t hitRightGlass = -1;
  int32_t hitLeftGlass = -1;
  AutoArray<Exhaust> exhausts;

 private:
  void ReadGunPoints(const ParamEntryPtr& entry);
  void ReadExhausts(const ParamEntryPtr& entry);
};

// Binds the simulation word "helicopter" to this type.
void RegisterHelicopterType();
