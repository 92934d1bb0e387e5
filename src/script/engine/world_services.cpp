// The installed world services the natives reach; each is null until its
// layer installs it.

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "src/script/engine/landmark_params.h"
#include "src/script/engine/material_manager.h"

namespace zrn {
namespace {

std::atomic<MaterialManager*> gMaterialManager{nullptr};

std::mutex gLandMarkLock;
LandMarkParams gLandMarkParams;

}  // namespace

LandMarkParams GetLandMarkParams() {
  const std::lock_guard<std::mutex> lock(gLandMarkLock);
  return gLandMarkParams;
}
void SetLandMarkParams(const LandMarkParams& params) {
  const std::lock_guard<std::mutex> lock(gLandMarkLock);
  gLandMarkParams = params;
}

MaterialManager* GetMaterialManager() {
  return gMaterialManager.load(std::memory_order_acquire);
}
void SetMaterialManager(MaterialManager* manager) {
  gMaterialManager.store(manager, std::memory_order_release);
}

}  // namespace zrn
