#pragma once
// The configuration type of a boat: the land vehicle's keys, the two
// engines' wake effects and where they start, and the pilot's and
// commander's points of the model's pilot view. The type also answers
// what the path planner, the unit AI and the HUD ask of a boat: the cost
// of a map field, whether it is a large vessel, its AI distances and how
// its distances and speeds are shown.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "vehicles/ground/tank_or_car_type.h"

class ShipType : public TankOrCarType {
 public:
  // The model's view levels by resolution.
  static constexpr float kGunnerViewResolution = 1000.0f;
  static constexpr float kPilotViewResolution = 1100.0f;
  static constexpr float kCargoViewResolution = 1200.0f;
  // A boat of this geometry radius or more is a large vessel.
  static constexpr float kLargeVesselRadius = 15.0f;
  // A boat of less mass is a light boat.
  static constexpr double kLightBoatMass = 858499.9;
  // What an impassable field costs.
  static constexpr float kImpassable = 1e30f;

  explicit ShipType(const ParamEntryPtr& entry, int32_t variantCode = 0);

  // The land vehicle's keys, then "leftEngineEffect" and
  // "rightEngineEffect" (both required; a missing one reads as empty).
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  // The pilot's and commander's points from the level nearest to the
  // pilot view, the engines' wake points from the memory level.
  void InitShape() override;
  // The gunner view's "pilot" point.
  void InitLevel(int32_t level) override;
  // "rotor", "rotorl" and "rotorr" (any case) read the propellers' turns;
  // others are the land vehicle's.
  Ref<AnimationSource> GetAnimationSource(const AnimationType& animation, const InternedString& word) override;
  Object* CreateEntity(bool flag) override;
  Ref<ObjectVisualState> CreateVisualState() const override;
  size_t GetMemorySize() const override { return sizeof(ShipType); }

  // The model's geometry radius; 0 without a model.
  float GeometryRadius() const;
  // A geometry radius of 15 m or more; a type without a model is not.
  bool IsLargeVessel() const;
  // Seconds per metre over a map field of those cell flags; 1e30 where
  // the boat cannot go.
  float FieldCost(uint32_t flags) const;
  // The distance, and the speed, as the HUD shows them: nautical miles or
  // feet and knots when the profile's "useImperialSystem" is 2, else
  // kilometres or metres and km/h.
  struct ShownValue {
    float value = 0.0f;
    const char* unit = "";
  };
  static ShownValue DisplayDistance(float metres, int32_t imperialSystem);
  static ShownValue DisplaySpeed(float metresPerSecond, int32_t imperialSystem);
  // The near and far distances the unit AI steers by at a speed (km/h),
  // on terrain cells of that size; `answer` gets what the operation
  // answers besides them.
  struct AIDistances {
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    float answer = 0.0f;
  };
  AIDistances GetAIDistances(float speed, float cellSize) const;

  Vector3 pilotPoint{0.0f, 0.0f, 0.0f};
  Vector3 pilotViewPoint{0.0f, 0.0f, 0.0f};
  Vector3 commanderPoint{0.0f, 0.0f, 0.0f};
  RString leftEngineEffect;
  RString rightEngineEffect;
  Vector3 leftEngineEffectPos{0.0f, 0.0f, 0.0f};
  Vector3 rightEngineEffectPos{0.0f, 0.0f, 0.0f};
};

// Binds the simulation word "ship" to this type.
void RegisterShipType();
