#pragma once
// What every particle effect of the process shares: the two reflected
// classes the .ptc reader builds containers of, the parameter pages, and
// the seams to the material system and the renderer's textures.

#include <string_view>

#include "src/base_world/particles/emitor_params.h"
#include "src/base_world/particles/particle_classes.h"
#include "src/base_world/particles/particle_seams.h"

namespace zrn {

class ParticleSystem {
 public:
  ParticleSystem() = default;
  ParticleSystem(const ParticleSystem&) = delete;
  ParticleSystem& operator=(const ParticleSystem&) = delete;

  // The class of that name ("EffectDef", "EmitorDef"), or null.
  const ReflectedClass* FindClass(std::string_view name) const;
  const ParticleEffectClass& EffectClass() const { return effectClass_; }
  const ParticleEmitorClass& EmitorClass() const { return emitorClass_; }

  EmitorParamsAtlas& ParamsAtlas() { return atlas_; }
  const EmitorParamsAtlas& ParamsAtlas() const { return atlas_; }
  // The texture of the slot's page, uploaded first when the page changed;
  // null without a device texture.
  ParamsTexture* GetParamsTexture(uint16_t slotId) { return atlas_.Texture(slotId); }

  // Null puts the stand-in back.
  void SetMaterialSource(ParticleMaterialSource* source) {
    materials_ = source != nullptr ? source : &noMaterials_;
  }
  ParticleMaterialSource& Materials() const { return *materials_; }
  void SetTextureDevice(ParamsTextureDevice* device);

 private:
  ParticleEffectClass effectClass_;
  ParticleEmitorClass emitorClass_;
  ParticleMaterialSource noMaterials_;
  ParticleMaterialSource* materials_ = &noMaterials_;
  ParamsTextureDevice noDevice_;
  EmitorParamsAtlas atlas_{noDevice_};
};

}  // namespace zrn
