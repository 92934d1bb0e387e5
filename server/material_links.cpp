#include "server/material_links.h"

#include "materials/material.h"
#include "materials/material_system.h"
#include "src/base_world/post_process.h"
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

class WorldMaterials final : public zrn::WorldMaterialLoader {
 public:
  std::shared_ptr<zrn::Material> LoadMaterial(const char* name) override {
    zrn::IMaterialSystem* const system = zrn::IMaterialSystem::Current();
    if (system == nullptr || name == nullptr || name[0] == '\0') return nullptr;
    zrn::Material* const material = system->GetMaterial(zrn::ResourceName::FromName(name), 0, true);
    if (material == nullptr) return nullptr;
    material->AcquireUse();
    return std::shared_ptr<zrn::Material>(material, [](zrn::Material* held) {
      held->ReleaseUse();
      held->Release();
    });
  }
};

}  // namespace

zrn::WorldMaterialLoader& ServerWorldMaterials() {
  static WorldMaterials loader;
  return loader;
}

zrn::MaterialManager& ServerMaterialManager() {
  static SystemMaterials manager;
  return manager;
}

void InstallServerMaterialLinks() {
  zrn::SetMaterialManager(&ServerMaterialManager());
  zrn::InstallWorldMaterialLoader(&ServerWorldMaterials());
}
