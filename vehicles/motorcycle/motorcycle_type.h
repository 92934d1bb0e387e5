#pragma once
// The configuration type of the two-wheelers: motorbikes and, with
// "isBicycle", pedal bicycles (which carry no fuel). Besides the land
// vehicle's keys it holds the steering and rough-ground coefficients, the
// dampers of the wheels, the body, glass, fuel and wheel hit points, and
// the AI's path costs over the terrain's fields and gradients. Created for
// the "motorcycle" simulation.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/ref_count.h"
#include "entities/animation_source.h"
#include "entities/animation_source_damper.h"
#include "entities/lights/plate_infos.h"
#include "vehicles/ground/tank_or_car_type.h"

class MotorcycleType : public TankOrCarType {
 public:
  // The impassable cost of the path planner.
  static constexpr float kImpassable = 1e30f;

  explicit MotorcycleType(const ParamEntryPtr& entry, int32_t variantCode = 0);

  // The land vehicle's keys, then "turnCoef", "terrainCoef", "isBicycle"
  // and the three damper keys, each required (reported, then 0); a
  // bicycle's fuel capacity is 0 whatever its class says.
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  // The hit points by name (each missing one reported and -1).
  void InitShape() override;
  void DeinitShape() override;
  // The land-contact level binds the dampers to its points; every level
  // gets its plate faces.
  void InitLevel(int32_t level) override;
  void DeinitLevel(int32_t level) override;
  // A class whose "source" is "damper" (any case) is a damper bound to its
  // "selection".
  Ref<AnimationSource> CreateAnimationSource(const AnimationType& animation, const ParamEntry& entry) override;
  // "support", "pedals" and "wheel" (exactly so) read the bike's state;
  // "damper" (any case) is a damper without a selection; other names are
  // the land vehicle's.
  Ref<AnimationSource> GetAnimationSource(const AnimationType& animation, const InternedString& word) override;
  Object* CreateEntity(bool flag) override;
  Ref<ObjectVisualState> CreateVisualState() const override;
  size_t GetMemorySize() const override { return sizeof(MotorcycleType); }

  // The path planner's cost of a terrain field by its flag word, with or
  // without its terrain factor.
  float FieldCost(uint32_t flags, bool includeTerrain) const;
  // The cost factor of a gradient (its absolute value counts).
  static float GradientCost(float gradient);

  float turnCoef = 0.0f;
  float terrainCoef = 0.0f;
  bool isBicycle = false;
  DamperSet dampers;
  // Whether any land-contact point belongs to a damper.
  bool dampersActive = false;
  // Where the number plate shows: "PlateInfos" of the class.
  PlateInfos plateInfos;
  int32_t hitRGlass = -1;
  int32_t hitLGlass = -1;
  int32_t hitBody = -1;
  int32_t hitFuel = -1;
  int32_t hitFWheel = -1;
  int32_t hitBWheel = -1;
};

// Registers the "motorcycle" simulation.
void RegisterMotorcycleType();
