#include "resources/ptc_resource.h"

#include "src/base_world/particles/particle_system.h"
#include "src/base_world/particles/ptc_reader.h"

namespace zrn {

const TypeInfo PTCResource::kTypeInfo{"ParticleEffect"};

PTCResource::PTCResource(ParticleSystem& system)
    : system_(CountedRef<ParticleSystem>::Share(&system)) {}

PTCResource::~PTCResource() {
  visual_.reset();
  effect_.reset();
}

void PTCResource::MakeEffect() {
  if (effect_ != nullptr) return;
  effect_ = std::make_shared<ParticleEffect>(*system_, Name().Name() != nullptr ? Name().Name() : "");
  visual_.emplace(effect_);
}

std::unique_ptr<LoadResource> PTCResource::CreateLoadRequest() {
  MakeEffect();
  return std::make_unique<LoadParticleEffectVObject>(*this, std::make_unique<LoadParticleEffectResource>(effect_));
}

bool PTCResource::LoadFromStream(CInputStream& stream) {
  MakeEffect();
  // The effect's own load also fails when a material is missing, which on
  // a server without a material system is every material: the effect is
  // built all the same, so only a file that is no effect fails here.
  const ContainerPtr container = ReadParticleEffectFile(*system_, stream, effect_->ResourceName().c_str());
  if (container == nullptr || container->Class() != &system_->EffectClass()) return false;
  effect_->Build(*container);
  return true;
}

void PTCResource::Unload() {
  if (effect_ != nullptr) effect_->Unload();
}

uint64_t PTCResource::GetMemorySize() const {
  return effect_ != nullptr ? effect_->GetMemorySize() : 0;
}

std::unique_ptr<VisualObject> PTCResource::CreateVisualObject(Entity& entity, const char* options) {
  return visual_.has_value() ? visual_->CreateVisualObject(entity, options) : nullptr;
}

ResourceObject* PTCResourceLoader::CreateResource() {
  ParticleSystem* const system = CurrentParticleSystem();
  return system != nullptr ? new PTCResource(*system) : nullptr;
}

}  // namespace zrn
