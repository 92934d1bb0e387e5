#pragma once
// Particle effects as managed resources: the "ptc" loader makes an effect
// of the current particle system, which an entity shows through its visual
// resource. The effect is made when it loads, once its name is known.

#include <cstdint>
#include <memory>
#include <optional>

#include "resources/resource_object.h"
#include "src/base_world/particles/particle_effect.h"
#include "src/base_world/particles/particle_effect_instance.h"
#include "src/base_world/visual_object.h"

namespace zrn {

class ParticleSystem;

class PTCResource final : public ResourceObject, public VisualResource {
 public:
  static const TypeInfo kTypeInfo;

  explicit PTCResource(ParticleSystem& system) : system_(system) {}

  bool IsKindOf(const TypeInfo* type) const override { return type == &kTypeInfo; }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "ParticleEffect"; }

  bool LoadFromStream(CInputStream& stream) override;
  void Unload() override;
  uint64_t GetMemorySize() const override;
  // Null before the effect has loaded.
  std::unique_ptr<VisualObject> CreateVisualObject(Entity& entity, const char* options) override;

  const std::shared_ptr<ParticleEffect>& Effect() const { return effect_; }

 private:
  ~PTCResource() override = default;

  ParticleSystem& system_;
  std::shared_ptr<ParticleEffect> effect_;
  std::optional<ParticleEffectResource> visual_;
};

// Makes effects of the current particle system; none without one.
class PTCResourceLoader final : public ResourceLoader {
 public:
  ResourceObject* CreateResource() override;
};

}  // namespace zrn
