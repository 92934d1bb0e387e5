#pragma once
// The configured lights of one entity (reflectors and point lights that
// follow its model, blink, flicker and break with their hit point) and, per
// group, the one aggregated light the scene's secondary list receives.

#include <cstdint>
#include <vector>

#include "core/ref_count.h"
#include "entities/lights/entity_light_config.h"
#include "entities/lights/light_point_visible.h"
#include "entities/lights/light_reflector_on_vehicle.h"

class AnimationContext;
class Entity;
class EntityAI;
class Matrix4;

struct EntityLightGroup {
  std::vector<Ref<LightReflectorOnVehicle>> reflectors;
  Ref<LightReflectorOnVehicle> aggregatedReflector;
  std::vector<Ref<LightPointOnVehicle>> pointLights;
  Ref<LightPointOnVehicle> aggregatedPointLight;
};

class EntityLightGroups {
 public:
  // A light is broken at this damage of its hit point.
  static constexpr float kBrokenDamage = 0.9f;

  bool HasGroups() const { return !groups_.empty(); }
  const std::vector<EntityLightGroup>& Groups() const { return groups_; }
  // One group per reflector group, then one per point light; the lights
  // are made only when a scene is there. A light that follows the entity
  // (a movable entity, or a blinking light) is attached to it; the others
  // are placed once at the entity's transform.
  void Create(EntityAI& entity, const EntityLightConfig& config);
  // The lights' positions, directions and flare points from the model's
  // animated memory points.
  void UpdatePositions(Entity& entity, const EntityLightConfig& config);
  // Each light on while `on`, its hit point not broken and its blink phase
  // lit; the lit ones with a fire effect flicker.
  void UpdateBlinking(bool on, Entity& entity, const EntityLightConfig& config);
  // Per group with reflectors, the average of its shining reflectors (all
  // zero and off without one), and the first shining point light.
  void Aggregate(Entity& entity);
  void SetTransform(const Matrix4& transform);
  // Each lamp's selection shown in the level while the entity's lights are
  // on there and its hit point holds; hidden otherwise. The turret's form
  // shows its reflectors by the turret's own switch.
  void UpdateSelections(AnimationContext& context, int32_t level, const EntityAI& entity,
                        const EntityLightConfig& config) const;
  void UpdateTurretSelections(AnimationContext& context, int32_t level, const EntityAI& entity, bool turretLightsOn,
                              const EntityLightConfig& config) const;
  // Every light's on bit, the aggregates' too.
  void SetOn(bool on);

 private:
  std::vector<EntityLightGroup> groups_;
};

namespace entity_light_groups {
// Whether a light blinking at that frequency and duty is in its lit phase
// at game time t (seconds); a frequency of 0 or below never goes dark.
bool BlinkPhaseLit(float frequency, float duty, float timeSeconds);
}  // namespace entity_light_groups
