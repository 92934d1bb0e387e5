#pragma once
// The screen effects a world binds to its cameras' slots: the base every
// effect derives from, the module that hands effects out by class name, and
// where the world loads materials from. The effects and their manager live
// in a higher layer; the world knows only these operations.
//
// An effect is counted: every holder (a slot, a caller between GetEffect
// and its release) owns one reference. The owner pointer names the manager
// whose set lists the effect; it is no reference.

#include <cstdint>
#include <memory>

#include "core/zrn/module.h"

namespace zrn {

class BaseWorld;
class Material;
class PostProcessEffectSource;
class PostProcessManager;
class RenderList;
class RenderTarget;
class Texture;
struct CameraParams;
struct RenderView;

// What a camera pass hands its effects: the view the renderer drew and the
// target it drew into. A zero size means the renderer's output size.
struct PostProcessView {
  const RenderView* view = nullptr;
  RenderTarget* target = nullptr;
  float width = 0;
  float height = 0;
  Texture* depth = nullptr;
  // The camera the view was drawn with; null: not known.
  const CameraParams* camera = nullptr;
};

class PostProcessEffectBase : public Item {
 public:
  static const TypeInfo kTypeInfo;

  PostProcessEffectBase() = default;
  PostProcessEffectBase(const PostProcessEffectBase&) = delete;
  PostProcessEffectBase& operator=(const PostProcessEffectBase&) = delete;
  // Leaves the owner's set first.
  ~PostProcessEffectBase() override;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Item::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "PostProcessEffectBase"; }

  // The per-slot context kept beside a binding; null in the base.
  virtual void* CreateBinding(Material* material, BaseWorld* world, int32_t camera) {
    return nullptr;
  }
  // Called with a non-null context when the slot is cleared.
  virtual void DestroyBinding(void* context) {}
  virtual bool ApplySettings(const TiXmlElement* settings) { return true; }
  virtual void ReloadShaders() {}
  virtual void CollectRenderItems(RenderList* list, int32_t row, bool enabled) {}
  // position: 0 for the first effect of the chain, 2 for the last, 1 between;
  // a single effect is 0.
  virtual void Render(int32_t context, int32_t position, const PostProcessView& view,
                      int32_t camera, BaseWorld* world, void* binding, Material* material) {}
  virtual void AfterRender(int32_t position, const PostProcessView& view, int32_t camera,
                           BaseWorld* world, void* binding, Material* material) {}
  virtual bool AcceptsMaterial(Material* material, BaseWorld* world, void* binding) const {
    return false;
  }
  virtual bool IsActive(int32_t camera, BaseWorld* world, void* binding,
                        Material* material) const = 0;

  PostProcessManager* Owner() const { return owner_; }
  // The manager as it lists the effect, under both of its names.
  void SetOwner(PostProcessManager* owner, PostProcessEffectSource* set) {
    owner_ = owner;
    ownerSet_ = set;
  }
  // The effect runs only while the manager's quality is at least this.
  int32_t MinimumQuality() const { return minimumQuality_; }
  void SetIntParam(int32_t value) { minimumQuality_ = value; }

 private:
  PostProcessManager* owner_ = nullptr;
  PostProcessEffectSource* ownerSet_ = nullptr;
  int32_t minimumQuality_ = 0;
};

// The reference an effect holder owns, released by it.
struct EffectRelease {
  void operator()(PostProcessEffectBase* effect) const {
    if (effect != nullptr) effect->Release();
  }
};
using EffectRef = std::unique_ptr<PostProcessEffectBase, EffectRelease>;

// The module that makes effects by class name: one effect per name, each
// answer one reference for the caller.
class PostProcessEffectSource : public Module {
 public:
  static const TypeInfo kTypeInfo;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Module::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "PostProcessManager"; }

  // Null for an unknown name.
  virtual EffectRef GetEffect(const char* name) = 0;
  // False when the effect is not this manager's.
  virtual bool RemoveEffect(PostProcessEffectBase* effect) = 0;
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
  std::shared_ptr<PostProcessEffectBase> effect;
  std::shared_ptr<Material> material;
  void* binding = nullptr;

  PostProcessSlot() = default;
  PostProcessSlot(const PostProcessSlot&) = delete;
  PostProcessSlot& operator=(const PostProcessSlot&) = delete;
  ~PostProcessSlot() { Release(); }
  // The effect destroys its binding; the references go.
  void Release();
};

}  // namespace zrn
