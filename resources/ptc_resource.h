#pragma once
// Particle effects as managed resources: the "ptc" loader makes an effect
// of the current particle system, which an entity shows through its visual
// resource. The effect is made when it loads, once its name is known; a
// material that is not found (on the server none is) leaves the effect
// loaded, undrawn.

#include <cstdint>
#include <memory>
#include <optional>

#include "resources/counted_ref.h"
#include "resources/resource_object.h"
#include "src/base_world/particles/particle_effect.h"
#include "src/base_world/particles/particle_effect_instance.h"
#include "src/base_world/particles/particle_system.h"
#include "resources/vobject.h"

namespace zrn {

class PTCResource final : public VObject {
 public:
  static const TypeInfo kTypeInfo;

  // Holds a reference of the system: the engine may release its module
  // before the manager lets the effect go, and the emitters' pages live in
  // the system.
  explicit PTCResource(ParticleSystem& system);

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || VObject::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "ParticleEffect"; }

  bool LoadFromStream(CInputStream& stream) override;
  // An object load on the loader thread: the effect's own loader job.
  std::unique_ptr<LoadResource> CreateLoadRequest() override;
  void Unload() override;
  uint64_t GetMemorySize() const override;
  // Null before the effect has loaded.
  std::unique_ptr<VisualObject> CreateVisualObject(Entity& entity, const char* options) override;

  const std::shared_ptr<ParticleEffect>& Effect() const { return effect_; }

 private:
  // The effect goes before the system.
  ~PTCResource() override;
  // Once the name is known.
  void MakeEffect();

  CountedRef<ParticleSystem> system_;
  std::shared_ptr<ParticleEffect> effect_;
  std::optional<ParticleEffectResource> visual_;
};

// Makes effects of the current particle system; none without one.
class PTCResourceLoader final : public ResourceLoader {
 public:
  ResourceObject* CreateResource() override;
};

}  // namespace zrn
