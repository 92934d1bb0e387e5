#include "resources/resources_start_up.h"

#include "resources/resource_manager.h"
#include "src/system/engine_start_up.h"

namespace zrn {
namespace {

Module* CreateResourceManager(Engine& /*engine*/) {
  auto* const manager = new IResourceManager();
  manager->MakeCurrent();
  return manager;
}

void UpdateCurrentResourceManager(int64_t startTicks, double budgetMs) {
  if (IResourceManager* const manager = CurrentResourceManager()) manager->Update(startTicks, budgetMs);
}

}  // namespace

void InstallResourceManager() {
  SetStandardModuleFactory(StandardModule::kResourceManager, &CreateResourceManager);
  SetResourceFrameUpdate(&UpdateCurrentResourceManager);
}

}  // namespace zrn
