#pragma once
// The configuration type of the tracked vehicle: the cargo light, the
// gunner's countermeasures, the hull's steering coefficient, the dust the
// main gun raises, the hull and track hit points and the suspension
// ("damper") animation sources; and the AI's path costs over the terrain's
// fields and gradients. Created for the "tank" and "zsu" simulations.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/animation_source.h"
#include "entities/type_config_reads.h"
#include "vehicles/ground/tank_or_car_type.h"

class Landscape;

// How far a damper is pressed in: the walkable surface height under its
// point less the point's height, plus a non-negative bump, kept within
// -0.1 ... 0.3.
float TankDamperPhase(float surfaceHeight, float pointHeight, float bump);

// A suspension animation's source: its phase follows the ground under the
// damper's model-space point (0 while the point is unknown).
class AnimationSourceTankDamper final : public AnimationSource {
 public:
  // The animation is the model's, which outlives the type's sources.
  AnimationSourceTankDamper(RString name, const AnimationType& animation)
      : AnimationSource(std::move(name)), animation_(animation) {}
  float GetPhase(const ObjectVisualState& state, const Entity& entity) const override;
  // Whether the point is long enough to be a damper's (not the origin).
  bool HasPoint() const;
  // The point from the animation's centre in the model level.
  void TakePointFrom(int32_t level);

  Vector3 point{0.0f, 0.0f, 0.0f};

 private:
  const AnimationType& animation_;
};

class TankType : public TankOrCarType {
 public:
  // The impassable cost of the path planner.
  static constexpr float kImpassable = 1e30f;

  explicit TankType(const ParamEntryPtr& entry, int32_t variantCode = 0);

  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  void InitShape() override;
  // The land-contact level gives each damper its animation's point; a
  // damper still without a point takes the animation's axis position.
  void InitLevel(int32_t level) override;
  // "damper" (any case) makes a damper source; other names are the land
  // vehicle's.
  Ref<AnimationSource> GetAnimationSource(const AnimationType& animation, const InternedString& word) override;
  Object* CreateEntity(bool flag) override;
  Ref<ObjectVisualState> CreateVisualState() const override;
  size_t GetMemorySize() const override { return sizeof(TankType); }

  // The path planner's cost of a terrain field by its flag word, with or
  // without its vegetation.
  float FieldCost(uint32_t flags, bool includeVegetation) const;
  // The cost factor of a gradient (its absolute value counts).
  static float GradientCost(float gradient);

  AutoArray<Ref<AnimationSourceTankDamper>> dampers;
  Vector3 cargoLightPos{0.0f, 0.0f, 0.0f};
  ConfigColor cargoLightColor{0.0f, 0.0f, 0.0f, 0.0f};
  ConfigColor cargoLightAmbient{0.0f, 0.0f, 0.0f, 0.0f};
  float cargoLightRadius = 0.0f;
  bool gunnerHasFlares = false;
  float turnCoef = 1.0f;
  int32_t hitHull = -1;
  int32_t hitLTrack = -1;
  int32_t hitRTrack = -1;
  RString fireDustEffect;
};

// Registers the "tank" and "zsu" simulations.
void RegisterTankType();
