#pragma once
// The continuous effects an owner (a vehicle, a fireplace, a smoke shell)
// lists in its configuration: lights whose place and colours follow the
// owner's effect variables every step, particle sources and sounds. The
// expressions are compiled once against one effect-variable set; the owner
// hands over that set's values each step.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "effects/particles/effect_particle_source.h"
#include "effects/particles/particle_source_type.h"
#include "entities/effect_variables.h"
#include "entities/dyn_sound_source.h"
#include "entities/entity_effects_link.h"
#include "entities/lights/light_point.h"
#include "objects/object_link.h"

class Entity;
class ParamEntry;

class EffectLightSource {
 public:
  // A white light, registered with the scene and off until the first
  // update, driven by the "CfgLights" class of that name.
  void Load(const RString& type, int32_t kind);
  // Evaluates the expressions (each failure is logged and the step goes
  // on), places the light on the owner's render transform and switches it
  // on or off.
  void Update(Entity& owner, float deltaT, int32_t level, const float* values, int32_t valueCount, bool enabled);

  const LightPoint* Light() const { return light_.Get(); }

 private:
  Ref<LightPoint> light_;
  VectorExpression position_;
  ColorExpression diffuse_;
  ColorExpression ambient_;
  SimpleExpressionCode brightness_;
};

class EntityEffects {
 public:
  // Each member class is an entry: "simulation" "light", "particles" or
  // "sound" with its "type"; other members are skipped. A second load adds
  // to the lists; a null owner loads nothing.
  void Load(const ParamEntry& effects, Entity* owner, int32_t kind);
  // One step with the set's values; disabled, the lights are evaluated and
  // off and nothing else steps.
  void Simulate(float deltaT, int32_t level, const float* values, int32_t valueCount, bool enabled);

  const std::vector<EffectLightSource>& Lights() const { return lights_; }
  const std::vector<EffectParticleSource>& Particles() const { return particles_; }
  size_t SoundCount() const { return sounds_.size(); }

 private:
  ObjectLink owner_;
  // The owner as the entity it was given as; read only while the link
  // still has it.
  Entity* ownerEntity_ = nullptr;
  int32_t kind_ = 0;
  // The owner's values of each step, in the set's order.
  EffectVariables stepValues_{0, 0.0f};
  std::vector<EffectLightSource> lights_;
  std::vector<EffectParticleSource> particles_;
  std::vector<std::unique_ptr<DynSoundObject>> sounds_;
};

// What the entity layer's owners get through their effects link: a list
// loaded at its first step, when the owner is known.
class EntityEffectsMaker final : public EntityEffectsFactory {
 public:
  std::unique_ptr<EntityEffectsLink> Create(const ParamEntryPtr& effects, int32_t variableSet) override;
};
