#pragma once
// The configuration type of a parachute: the crewed vehicle's keys, the
// pilot's point (from the pilot view's level, else the memory level) and,
// for a model with a skeleton, the canopy's opening and drop animations.
// It answers the path planner's costs and the display units, and makes
// parachutes that fall under their canopy.

#include <cstdint>

#include "config/param_entry_ptr.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "vehicles/transport/transport_type.h"

class AnimationRT;

class ParachuteType : public TransportType {
 public:
  static constexpr float kKmhToMs = 0.2777778f;
  // The model level the pilot looks from.
  static constexpr float kPilotViewResolution = 1100.0f;

  explicit ParachuteType(const ParamEntryPtr& entry, int32_t variantCode = 0);
  ~ParachuteType() override;

  // The crewed vehicle's, then the canopy is animated by its skeleton.
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  void InitShape() override;
  void DeinitShape() override;
  Ref<ObjectVisualState> CreateVisualState() const override;
  Object* CreateEntity(bool flag) override;
  size_t GetMemorySize() const override { return sizeof(ParachuteType); }

  // Seconds per metre over a map field of those flags: 3.6 over the
  // maximum speed, by the gradient class of the field with gradients.
  float FieldCost(uint32_t flags, bool withGradient) const;
  // A distance for display: kilometres above 1000 m, else metres, with
  // metric units (an option of 0 or below); nautical miles from 1853 m,
  // else feet, with imperial ones.
  static float DisplayDistance(float metres, int32_t unitOption);
  // maxSpeed in m/s.
  float MaxSpeedMs() const;

  const AnimationRT* OpenAnimation() const { return openAnimation_.Get(); }
  const AnimationRT* DropAnimation() const { return dropAnimation_.Get(); }
  bool HasDropAnimation() const { return dropAnimation_.Get() != nullptr; }

  Vector3 pilotPosition{0.0f, 0.0f, 0.0f};

 private:
  void ReadPilotPosition();
  void ReadCanopyAnimations();
  void ReleaseCanopyAnimations();

  Ref<AnimationRT> openAnimation_;
  Ref<AnimationRT> dropAnimation_;
};

// Binds the simulation word "parachute" to this type.
void RegisterParachuteType();
