// The installed world services the natives reach; each is null until its
// layer installs it.

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "src/script/engine/debug_shapes.h"
#include "src/script/engine/landmark_params.h"
#include "src/script/engine/material_manager.h"

namespace zrn {
namespace {

std::atomic<ShapeFactory*> gShapeFactory{nullptr};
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
