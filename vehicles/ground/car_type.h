#pragma once
// The configuration type of the four-wheeled road vehicle: the suspension
// of its ray-cast wheels, their friction and tyre curves, brakes, the
// throttle controller's gains, the steering and its rates, the manual
// transmission template, the damage textures and the hit points of the
// body, glass, fuel tank and wheels. Wheels are numbered 0 front right,
// 1 back right, 2 front left, 3 back left; 0 and 2 steer.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "config/param_entry_ptr.h"
#include "core/ref_count.h"
#include "entities/entity_ai.h"
#include "entities/lights/plate_infos.h"
#include "objects/damage_wound_sets.h"
#include "vehicles/ground/lin_curve_1d.h"
#include "vehicles/ground/manual_transmission.h"
#include "vehicles/ground/tank_or_car_type.h"

class CarType : public TankOrCarType {
 public:
  static constexpr int kWheels = 4;
  // The tyre curves, in the order of the "anisotropicFriction" keys.
  enum TyreCurve : int {
    kLongitudinalFront,
    kLongitudinalBack,
    kLateralFront,
    kLateralBack,
    kRimLongFront,
    kRimLongBack,
    kRimLatFront,
    kRimLatBack,
    kTyreCurveCount
  };
  static constexpr const char* kTyreCurveNames[kTyreCurveCount] = {
      "longitudinalFront", "longitudinalBack", "lateralFront", "lateralBack",
      "rimLongFront",      "rimLongBack",      "rimLatFront",  "rimLatBack"};

  explicit CarType(const ParamEntryPtr& entry, int32_t variantCode = 0);

  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  void InitShape() override;
  void InitLevel(int32_t level) override;
  void DeinitLevel(int32_t level) override;
  // The wheels' rotations and dampers by name; others are the land
  // vehicle's.
  Ref<AnimationSource> GetAnimationSource(const AnimationType& animation, const InternedString& word) override;
  Object* CreateEntity(bool flag) override;
  Ref<ObjectVisualState> CreateVisualState() const override;
  size_t GetMemorySize() const override { return sizeof(CarType); }

  // The wheel radius at that wheel damage: the damage curve's when the
  // class gives one, else from the wheel circumference.
  float WheelRadius(float damage) const;
  // Whether the wheel is a front (steering) wheel.
  static bool IsFrontWheel(int wheel) { return wheel == 0 || wheel == 2; }
  // The wound stage a body damage shows: 2 from 0.6, 1 from 0.3, else 0.
  static int32_t WoundStage(float bodyDamage);
  // The wheel an animation source name reads (-1 for none) and whether it
  // reads the damper; a "wheel" name is matched before a "damper" one.
  struct WheelSource {
    int wheel = -1;
    bool damper = false;
  };
  static WheelSource WheelSourceOf(const char* name);

  // What the agents hear of a running engine ("NoiseCarEngine"; its
  // "strength" and "continuousRange" replace these).
  static constexpr NoiseTemplate kEngineNoise{30.0f, 150.0f};
  NoiseTemplate engineNoise = kEngineNoise;
  float centerOfMassVerticalOffset = 0.0f;
  float wheelRimRadius = 0.0f;
  LinCurve1D wheelRadiusByDamage;
  bool hasWheelRadiusByDamage = false;
  float wheelFrictionFront = 0.0f;
  float wheelFrictionBack = 0.0f;
  float wheelRimFrictionFront = 0.0f;
  float wheelRimFrictionBack = 0.0f;
  std::array<LinCurve1D, kTyreCurveCount> tyreCurves{LinCurve1D(), LinCurve1D(), LinCurve1D(), LinCurve1D(),
                                                     LinCurve1D(), LinCurve1D(), LinCurve1D(), LinCurve1D()};
  float forceRatioFront = 0.0f;
  float forceRatioBack = 0.0f;
  float brakeForceMax = 0.0f;
  float brakeRatioFront = 0.0f;
  float brakeRatioBack = 0.0f;
  float throttleProportionalGain = 0.0f;
  float throttleIntegralCoeff = 0.0f;
  float throttleDerivativeCoeff = 0.0f;
  float steeringAngleMax = 0.0f;
  LinCurve1D turnIncreaseSpeed;
  LinCurve1D turnDecreaseSpeed;
  LinCurve1D turnCenteringSpeed;
  float suspensionRestLength = 0.0f;
  float maxSuspensionTravel = 0.0f;
  float suspensionStiffness = 0.0f;
  float suspensionCompression = 0.0f;
  float suspensionDamping = 0.0f;
  float maxSuspensionForce = 0.0f;
  LinCurve1D wheelDamageInfluence{1.0f};
  // Null when the class has no usable "ManualTransmission".
  std::unique_ptr<ManualTransmission> manualTransmission;
  // "dammageHalf" and "dammageFull".
  DamageWoundSets wounds;
  // Where the number plate shows: "PlateInfos" of the class.
  PlateInfos plateInfos;
  int32_t hitGlass2 = -1;
  int32_t hitGlass1 = -1;
  int32_t hitBody = -1;
  int32_t hitFuel = -1;
  // "HitWheel_1_1", "HitWheel_2_1", "HitWheel_1_4", "HitWheel_1_3",
  // "HitWheel_2_3", "HitWheel_1_2", "HitWheel_2_2".
  int32_t hitWheel11 = -1;
  int32_t hitWheel21 = -1;
  int32_t hitWheel14 = -1;
  int32_t hitWheel13 = -1;
  int32_t hitWheel23 = -1;
  int32_t hitWheel12 = -1;
  int32_t hitWheel22 = -1;
  // Each wheel's hit point, by wheel number.
  std::array<int32_t, kWheels> wheelHitPoints{-1, -1, -1, -1};

 private:
  void LoadSteering(const ParamEntryPtr& entry);
  void LoadSuspension(const ParamEntryPtr& entry);
  void LoadTyres(const ParamEntryPtr& entry);
  void LoadTransmission(const ParamEntryPtr& entry);
  void LoadEngineNoise(const ParamEntryPtr& entry);
  // A value that is no number reads as 0; the keys are gathered for one
  // line naming the class.
  float Finite(float value, const char* key);
  void ReportNonFiniteKeys();

  std::string nonFiniteKeys_;
};

void RegisterCarType();
