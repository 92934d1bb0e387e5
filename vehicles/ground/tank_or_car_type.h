#pragma once
// The configuration type of the land vehicles: the engine's rpm range and
// thrusts, the three fluids with their capacities and leak curves, the
// electric system, the dust, water and exhaust effects and the points
// vehicle weapons launch from. Read from the vehicle's class and, for the
// model data, from its memory and hit-points levels.

#include <cstdint>
#include <string>

#include "config/param_entry_ptr.h"
#include "config/readers/sound_pars.h"
#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "models/animation_sections.h"
#include "vehicles/ground/lin_curve_1d.h"
#include "vehicles/transport/transport_type.h"

class MemoryPoints;

struct ExhaustInfo {
  Vector3 position;
  Vector3 direction;
  RString effect;
};

class TankOrCarType : public TransportType {
 public:
  explicit TankOrCarType(const ParamEntryPtr& entry, int32_t variantCode = 0);

  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  void InitShape() override;
  // The brake lights' and the tracks' selections of the level.
  void InitLevel(int32_t level) override;
  void DeinitLevel(int32_t level) override;
  Ref<ObjectVisualState> CreateVisualState() const override;
  // "wheell", "wheelr", "brakefluid", "oil", "coolant", "electricpower",
  // "enginerun" and "rpmspeed" read the land vehicle's state; any other
  // name is the crewed vehicle's.
  Ref<AnimationSource> GetAnimationSource(const AnimationType& animation,
                                          const InternedString& word) override;
  size_t GetMemorySize() const override { return sizeof(TankOrCarType); }

  // A fluid or the battery's charge over its capacity; 0 when the capacity
  // is not positive.
  static float Fraction(float amount, float capacity) {
    return capacity > 0.0f ? amount / capacity : 0.0f;
  }

  Vector3 cameraOffset{0.0f, 0.0f, 0.0f};
  AutoArray<ExhaustInfo> exhausts;
  RString leftDustEffect;
  RString rightDustEffect;
  RString leftWaterEffect;
  RString rightWaterEffect;
  Vector3 leftWaterEffectPos{0.0f, 0.0f, 0.0f};
  Vector3 rightWaterEffectPos{0.0f, 0.0f, 0.0f};
  Vector3 enginePos{0.0f, 0.9f, 0.0f};
  SoundPars gearSound;
  AnimationSection brakeLights;
  float defaultThrust = 0.0f;
  float gentleThrust = 0.0f;
  float rpmMin = 0.0f;
  float rpmMax = 0.0f;
  float brakeFluidCapacity = 0.0f;
  float oilCapacity = 0.0f;
  float coolantCapacity = 0.0f;
  LinCurve1D brakeFluidLeakDebit;
  LinCurve1D oilLeakDebit;
  LinCurve1D coolantLeakDebit;
  LinCurve1D brakeFluidForceCoef{1.0f};
  LinCurve1D damageFromOil;
  LinCurve1D damageFromCoolant;
  RString electricPowerResName;
  float electricConsumptionIgnition = 0.0f;
  float electricConsumptionEngine = 0.0f;
  float electricConsumptionLights = 0.0f;
  float electricOutputEngine = 0.0f;
  int32_t batterySlot = -1;
  int32_t engineBeltSlot = -1;
  int32_t hitEngine = -1;
  int32_t hitBrakes = -1;
  int32_t hitOil = -1;
  int32_t hitCoolant = -1;
  float tracksSpeed = 1.0f;
  // The selections whose texture offset the tracks' phases move.
  AnimationSection rightTrackOffset;
  AnimationSection leftTrackOffset;
  bool canFloat = false;
  Vector3 missilePos{0.0f, 0.0f, 0.0f};
  Vector3 missileDir{0.0f, 0.0f, 0.0f};
  AutoArray<Vector3> cmPositions;
  AutoArray<Vector3> cmDirections;

 private:
  void LoadFluids(const ParamEntryPtr& entry);
  void LoadElectric(const ParamEntryPtr& entry);
  void BindMissilePoints(const ParamEntryPtr& entry, const MemoryPoints& memory);
  void BindCountermeasures(const ParamEntryPtr& entry, const MemoryPoints& memory);
  void BindExhausts(const ParamEntryPtr& entry, const MemoryPoints& memory);
  void BindEnginePos();
  // A capacity, debit or electric value that is negative or no number
  // reads as 0; the keys are gathered for one line naming the class.
  float Sane(float value, const char* key);
  void ReportInsaneKeys();

  std::string insaneKeys_;
};
