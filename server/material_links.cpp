#include "server/material_links.h"

#include "materials/material.h"
#include "materials/material_system.h"
#include "src/script/engine/material_manager.h"

namespace {

class SystemMaterials final : public zrn::MaterialManager {
 public:
  zrn::Material* Load(const char* name, uint32_t classFlags) override {
    zrn::IMaterialSystem* const system = zrn::IMaterialSystem::Current();
    if (system == nullptr || name == nullptr || name[0] == '\0') return nullptr;
    return system->GetMaterial(zrn::ResourceName::FromName(name), classFlags, true);
  }
  void Release(zrn::Material* material) override {
    if (material != nullptr) material->Release();
  }
  bool IsLive(const zrn::Material* material) const override {
    const zrn::IMaterialSystem* const system = zrn::IMaterialSystem::Current();
    return system != nullptr && system->IsLiveMaterial(material);
  }
};

}  // namespace

zrn::MaterialManager& ServerMaterialManager() {
  static SystemMaterials manager;
  return manager;
}

void InstallServerMaterialLinks() {
  zrn::SetMaterialManager(&ServerMaterialManager());
}
