#include "src/base_world/particles/particle_system.h"

namespace zrn {

const ReflectedClass* ParticleSystem::FindClass(std::string_view name) const {
  if (name == effectClass_.Name()) return &effectClass_;
  if (name == emitorClass_.Name()) return &emitorClass_;
  return nullptr;
}

void ParticleSystem::SetTextureDevice(ParamsTextureDevice* device) {
  atlas_.SetDevice(device != nullptr ? *device : noDevice_);
}

}  // namespace zrn
