#include "resources/resources_start_up.h"

#include <atomic>

#include "resources/material_link.h"
#include "resources/resource_manager.h"
#include "resources/server_materials.h"
#include "resources/textures/null_texture_device.h"
#include "resources/textures/params_texture_device.h"
#include "src/base_world/particles/particle_system.h"
#include "src/system/engine_start_up.h"

namespace zrn {
namespace {

// The server's texture device, which has no graphics device, and the
// particle parameter pages made on it: they outlive every module.
NullTextureDevice& ServerTextureDevice() {
  static NullTextureDevice device;
  return device;
}

TextureParamsDevice& ServerParamsDevice() {
  // The argument finishes the texture device first, so at exit params is destroyed before the
  // device it was built on.
  static TextureParamsDevice params(ServerTextureDevice());
  return params;
}

std::atomic<TextureDevice* (*)()> gTextureDeviceSource{nullptr};
std::atomic<ParticleMaterialSource*> gParticleMaterials{nullptr};
std::atomic<ParticleRenderer*> gParticleRenderer{nullptr};

Module* CreateResourceManager(Engine& /*engine*/) {
  TextureDevice* (*const source)() = gTextureDeviceSource.load();
  // Asked once for each manager made; a source that answers null leads to the server's device just
  // as a missing source does.
  TextureDevice* const device = source != nullptr ? source() : nullptr;
  auto* const manager = new IResourceManager(device != nullptr ? device : &ServerTextureDevice());
  manager->MakeCurrent();
  return manager;
}

// The particle system, with its parameter pages on textures and the
// server's materials.
Module* CreateParticleSystemOnTextures(Engine& engine) {
  Module* const module = CreateParticleSystem(engine);
  // Only a module that is itself the current particle system is set up; any other result, null
  // included, is returned as it came.
  if (ParticleSystem* const system = CurrentParticleSystem();
      system != nullptr && module == system) {
    system->SetTextureDevice(&ServerParamsDevice());
    ParticleMaterialSource* const materials = gParticleMaterials.load();
    system->SetMaterialSource(materials != nullptr ? materials : &ServerParticleMaterials());
    system->SetRenderer(gParticleRenderer.load());
  }
  return module;
}

void UpdateCurrentResourceManager(int64_t startTicks, double budgetMs) {
  // The manager is looked up on each call, so an update without a current one does nothing.
  if (IResourceManager* const manager = CurrentResourceManager()) manager->Update(startTicks, budgetMs);
}

}  // namespace

void SetTextureDeviceSource(TextureDevice* (*source)()) {
  gTextureDeviceSource.store(source);
}

void SetParticleMaterialSource(ParticleMaterialSource* source) {
  gParticleMaterials.store(source);
}

void SetParticleRenderer(ParticleRenderer* renderer) {
  gParticleRenderer.store(renderer);
}

void InstallResourceManager() {
  SetStandardModuleFactory(StandardModule::kResourceManager, &CreateResourceManager);
  SetResourceFrameUpdate(&UpdateCurrentResourceManager);
  InstallMaterialLink(&ServerMaterialLink());
  SetStandardModuleFactory(StandardModule::kParticleSystem, &CreateParticleSystemOnTextures);
}

}  // namespace zrn
