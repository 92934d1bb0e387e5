#pragma once
// The engine module every particle effect of the process shares: the two
// reflected classes the .ptc reader builds containers of, the parameter
// pages, the renderer's instance buffers of the last three frames, the
// instances whose update job is queued, and the draw lists filled while
// the world is drawn; with the seams to the material system, the
// renderer's textures and buffers.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/zrn/module.h"
#include "src/base_world/bounds.h"
#include "src/base_world/particles/emitor_params.h"
#include "src/base_world/particles/particle_classes.h"
#include "src/base_world/particles/particle_emitor_state.h"
#include "src/base_world/particles/particle_seams.h"
#include "src/base_world/particles/particle_update_feed.h"
#include "src/system/thread_manager.h"

namespace zrn {

class BaseWorld;
class Engine;
class Entity;
class ParticleEffectInstance;

// What a draw list needs of the view: the eye, the camera's cell (cells of
// 3 m) and the view direction.
struct ParticleView {
  Vector3 cameraPosition;
  float cameraCell[3] = {0, 0, 0};
  Vector3 viewDirection;
};

class ParticleSystem final : public Module {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr uint32_t kDrawLists = 4;
  static constexpr uint32_t kFrames = 3;
  static constexpr int32_t kBufferKind = 10;

  struct DrawEntry {
    uint32_t key;
    uint32_t emitor;
    Entity* entity;
  };
  // Its instance lives at least until the flush: one released meanwhile is
  // kept (KeepUntilFlush), one that goes without a release is forgotten
  // first (ForgetPending, which leaves null here). The entry holds no
  // reference of its own: taking and dropping one for every instance every
  // frame cost the main thread two locked instructions on a line that
  // its caches no longer held.
  struct PendingUpdate {
    ParticleEffectInstance* instance;
    Entity* entity;
  };

  ParticleSystem();
  ~ParticleSystem() override;
  ParticleSystem(const ParticleSystem&) = delete;
  ParticleSystem& operator=(const ParticleSystem&) = delete;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Module::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "ParticleSystem"; }

  // This becomes the process's current particle system.
  void MakeCurrent();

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
  void SetRenderer(ParticleRenderer* renderer) { renderer_ = renderer != nullptr ? renderer : &noRenderer_; }
  ParticleRenderer& Renderer() const { return *renderer_; }

  // --- frames ---
  // For each of the three frames: the point-sprite, sprite and streak
  // instance buffers, the ones they replace released.
  void CreateBuffers();
  ParticleInstanceBuffer* Buffer(uint32_t frame, uint32_t kind) const { return buffers_[frame][kind].get(); }
  // The first keeps frame 0; then 1, 2, 0 and on. The frame's buffers are
  // written from their start again.
  void BeginFrame();
  uint32_t FrameIndex() const { return frameIndex_; }
  void SetRenderContext(void* context) { renderContext_ = context; }
  void* RenderContext() const { return renderContext_; }

  // --- updates ---
  ParticleJobQueue& Jobs() { return jobs_; }
  // In the editor every update runs on the main thread.
  void SetEditorMode(bool editor) { editorMode_ = editor; }
  bool EditorMode() const { return editorMode_; }
  // Keeps an instance released while its update is queued until the flush.
  void KeepUntilFlush(std::shared_ptr<ParticleEffectInstance> instance);
  // An instance going while its update is queued: waits until every batch
  // handed over has run (the one being filled is handed over first), and
  // drops it from the pending list.
  void ForgetPending(const ParticleEffectInstance& instance);
  // Queues the update of the order's instance, which becomes pending. The
  // updates go to the job threads in batches of
  // ParticleUpdateBatch::kCapacity, the last of a frame at the flush;
  // without job threads each runs at once. The wind is JobWind's.
  void QueueUpdate(BaseWorld* world, const ParticleWind* wind, const ParticleUpdateOrder& order);
  bool UpdatesStarted() const { return !pending_.empty(); }
  // The wind the queued jobs read: copied from the world when a frame's
  // first job is queued and kept until the flush, so the main thread may
  // change the world's wind meanwhile.
  const ParticleWind& JobWind(const BaseWorld& world) {
    // No job runs while nothing is pending: the copy is free to change.
    return pending_.empty() ? jobWind_.Take(world) : jobWind_.Wind();
  }
  const std::vector<PendingUpdate>& Pending() const { return pending_; }
  const ParticleUpdateFeed& UpdateFeed() const { return feed_; }
  // Waits for the job threads, then marks each updated entity dirty and
  // lets go of the instances released meanwhile; clears the render context.
  void FlushUpdates();

  // --- drawing ---
  // Appends the entity's visible emitters to the list (0 to 3).
  void AddToRenderList(uint32_t list, const ParticleView& view, Entity& entity);
  const std::vector<DrawEntry>& DrawList(uint32_t list) const { return drawLists_[list]; }
  void ClearDrawLists();

 private:
  // Hands the batch being filled to the job threads.
  void HandOver();
  // Ends the updates of the pending entries [from, to), which the batch
  // ran.
  void FinishPending(size_t from, size_t to, const ParticleUpdateBatch& batch, bool markEntities);
  // Waits for the frame's batches and ends every pending update, marking
  // the updated entities dirty or not.
  void EndFrame(bool markEntities);

  ParticleEffectClass effectClass_;
  ParticleEmitorClass emitorClass_;
  ParticleMaterialSource noMaterials_;
  ParticleMaterialSource* materials_ = &noMaterials_;
  ParamsTextureDevice noDevice_;
  EmitorParamsAtlas atlas_{noDevice_};
  ParticleRenderer noRenderer_;
  ParticleRenderer* renderer_ = &noRenderer_;
  std::array<std::array<std::shared_ptr<ParticleInstanceBuffer>, 3>, kFrames> buffers_{};
  void* renderContext_ = nullptr;
  uint32_t frameIndex_ = 0;
  bool frameStarted_ = false;
  bool editorMode_ = false;
  std::array<std::vector<DrawEntry>, kDrawLists> drawLists_{};
  std::vector<PendingUpdate> pending_;
  std::vector<std::shared_ptr<ParticleEffectInstance>> keptUntilFlush_;
  // The end of each handed-over batch's instances in the pending list. The
  // flush ends the instances of each batch as soon as it has run, while
  // the job threads still run the later ones.
  std::vector<size_t> batchEnds_;
  ParticleWindCopy jobWind_;
  ParticleJobQueue jobs_;
  // Last: it goes first, waiting for the jobs that read the instances of
  // the pending list and the wind copy.
  ParticleUpdateFeed feed_{jobs_};
};

// The current particle system; null when there is none.
ParticleSystem* CurrentParticleSystem();
// The engine start-up's factory: a new module holding one reference, the
// engine's job managers as its job threads.
Module* CreateParticleSystem(Engine& engine);

}  // namespace zrn
