#pragma once
// What the world needs of the post-process layer and the material system:
// the manager module that makes effects by name, the effects bound to a
// camera's slots, and where materials are loaded from. Until those layers
// exist no manager is registered, so nothing can be bound.

#include <cstdint>
#include <memory>

#include "core/zrn/module.h"

namespace zrn {

class BaseWorld;
class Material;
class RenderTarget;

class PostProcessEffect {
 public:
  virtual ~PostProcessEffect() = default;
  // The per-slot handle the effect keeps for a material, world and camera.
  virtual void* CreateSlotHandle(Material& material, BaseWorld& world, int32_t camera) = 0;
  virtual void DestroySlotHandle(void* handle) = 0;
  virtual bool IsActive(int32_t camera, BaseWorld& world, void* handle, Material& material) = 0;
  // position: 0 for the first effect of the chain, 2 for the last, 1 between.
  virtual void RenderFirst(RenderTarget* target, void* handle, int32_t position) = 0;
  virtual void RenderSecond(RenderTarget* target, void* handle, int32_t position) = 0;
};

class PostProcessManager : public Module {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Module::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "PostProcessManager"; }

  // Null for an unknown effect.
  virtual std::shared_ptr<PostProcessEffect> CreateEffect(const char* name) = 0;
};

// Where the world loads materials from by resource name.
class WorldMaterialLoader {
 public:
  virtual ~WorldMaterialLoader() = default;
  // Null when the material cannot be loaded.
  virtual std::shared_ptr<Material> LoadMaterial(const char* name) = 0;
};

// Installs the material loader (null: none) and returns the previous one.
// Without one, no material loads.
WorldMaterialLoader* InstallWorldMaterialLoader(WorldMaterialLoader* loader);

// One bound effect of a camera.
struct PostProcessSlot {
  std::shared_ptr<PostProcessEffect> effect;
  std::shared_ptr<Material> material;
  void* handle = nullptr;

  PostProcessSlot() = default;
  PostProcessSlot(const PostProcessSlot&) = delete;
  PostProcessSlot& operator=(const PostProcessSlot&) = delete;
  ~PostProcessSlot() { Release(); }
  // The effect destroys its handle; the references go.
  void Release();
};

}  // namespace zrn
