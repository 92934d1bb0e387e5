#include "resources/ptc_resource.h"

#include "src/base_world/particles/particle_system.h"

namespace zrn {

const TypeInfo PTCResource::kTypeInfo{"ParticleEffect"};

bool PTCResource::LoadFromStream(CInputStream& stream) {
  if (effect_ == nullptr) {
    effect_ = std::make_shared<ParticleEffect>(system_, Name().Name() != nullptr ? Name().Name() : "");
    visual_.emplace(effect_);
  }
  return effect_->LoadFromStream(stream);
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
