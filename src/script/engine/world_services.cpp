// The installed world services; each is null until its layer installs it.

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "src/script/engine/base_world.h"
#include "src/script/engine/debug_shapes.h"
#include "src/script/engine/entity_operations.h"
#include "src/script/engine/landscape.h"
#include "src/script/engine/material_manager.h"
#include "src/script/engine/resource_manager.h"

namespace zrn {
namespace {

std::atomic<EntityOperations*> gEntityOperations{nullptr};
std::atomic<BaseWorld*> gCurrentWorld{nullptr};
std::atomic<BaseWorld*> gLandscape{nullptr};
std::atomic<ResourceManager*> gResourceManager{nullptr};
std::atomic<ShapeFactory*> gShapeFactory{nullptr};
std::atomic<MaterialManager*> gMaterialManager{nullptr};

std::mutex gWorldsLock;
std::vector<const BaseWorld*> gKnownWorlds;

void RememberWorld(const BaseWorld* world) {
  if (world == nullptr) return;
  const std::lock_guard<std::mutex> lock(gWorldsLock);
  if (std::find(gKnownWorlds.begin(), gKnownWorlds.end(), world) == gKnownWorlds.end())
    gKnownWorlds.push_back(world);
}

std::mutex gLandMarkLock;
LandMarkParams gLandMarkParams;

}  // namespace

EntityOperations* GetEntityOperations() {
  return gEntityOperations.load(std::memory_order_acquire);
}
void SetEntityOperations(EntityOperations* operations) {
  gEntityOperations.store(operations, std::memory_order_release);
}

BaseWorld* SetCurrentWorld(BaseWorld* world) {
  RememberWorld(world);
  return gCurrentWorld.exchange(world, std::memory_order_acq_rel);
}
BaseWorld* CurrentWorld() {
  return gCurrentWorld.load(std::memory_order_acquire);
}

BaseWorld* GetLandscape() {
  return gLandscape.load(std::memory_order_acquire);
}
void SetLandscape(BaseWorld* landscape) {
  RememberWorld(landscape);
  gLandscape.store(landscape, std::memory_order_release);
}

bool IsKnownWorld(const BaseWorld* world) {
  if (world == nullptr) return false;
  const std::lock_guard<std::mutex> lock(gWorldsLock);
  return std::find(gKnownWorlds.begin(), gKnownWorlds.end(), world) != gKnownWorlds.end();
}

void ForgetWorld(const BaseWorld* world) {
  if (world == nullptr) return;
  BaseWorld* expected = const_cast<BaseWorld*>(world);
  gCurrentWorld.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
  expected = const_cast<BaseWorld*>(world);
  gLandscape.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
  const std::lock_guard<std::mutex> lock(gWorldsLock);
  gKnownWorlds.erase(std::remove(gKnownWorlds.begin(), gKnownWorlds.end(), world),
                     gKnownWorlds.end());
}

LandMarkParams GetLandMarkParams() {
  const std::lock_guard<std::mutex> lock(gLandMarkLock);
  return gLandMarkParams;
}
void SetLandMarkParams(const LandMarkParams& params) {
  const std::lock_guard<std::mutex> lock(gLandMarkLock);
  gLandMarkParams = params;
}

ResourceManager* GetResourceManager() {
  return gResourceManager.load(std::memory_order_acquire);
}
void SetResourceManager(ResourceManager* manager) {
  gResourceManager.store(manager, std::memory_order_release);
}

ShapeFactory* GetShapeFactory() {
  return gShapeFactory.load(std::memory_order_acquire);
}
void SetShapeFactory(ShapeFactory* factory) {
  gShapeFactory.store(factory, std::memory_order_release);
}

MaterialManager* GetMaterialManager() {
  return gMaterialManager.load(std::memory_order_acquire);
}
void SetMaterialManager(MaterialManager* manager) {
  gMaterialManager.store(manager, std::memory_order_release);
}

Matrix4 Shape::IdentityTransform() {
  Matrix4 identity;
  identity.SetIdentity();
  return identity;
}

bool Shape::SetTransform(const Matrix4& transform) {
  transform_ = transform;
  const bool identity = transform == IdentityTransform();
  if (identity) {
    flags_ |= kIdentityTransform;
  } else {
    flags_ &= ~kIdentityTransform;
  }
  return identity;
}

}  // namespace zrn
