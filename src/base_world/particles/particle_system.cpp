#include "src/base_world/particles/particle_system.h"

#include <algorithm>
#include <cmath>

#include "src/base_world/entity.h"
#include "src/base_world/particles/particle_effect.h"
#include "src/base_world/particles/particle_effect_instance.h"
#include "src/system/engine.h"
#include "src/system/thread_manager.h"

namespace zrn {

namespace particle_system {

ParticleSystem* gCurrent = nullptr;

struct BufferLayout {
  const char* name;
  uint32_t first;
  uint32_t second;
};
constexpr BufferLayout kBuffers[3] = {
    {"PointSpritesInstances", 8193, 20},
    {"SpritesInstances", 240024, 1},
    {"StreaksInstances", 256032, 1},
};

// The farthest depth an emitter of each level of detail is drawn at.
constexpr int32_t kLodDepths[5] = {0, 256, 128, 64, 32};
constexpr int32_t kMaxDepth = 2047;

}  // namespace particle_system

const TypeInfo ParticleSystem::kTypeInfo{"ParticleSystem"};

ParticleSystem* CurrentParticleSystem() { return particle_system::gCurrent; }

Module* CreateParticleSystem(Engine& engine) {
  auto* const system = new ParticleSystem();
  std::vector<CThreadManager*> managers;
  // A manager whose thread did not start would never run the jobs queued
  // on it.
  for (size_t i = 0; i < Engine::kJobManagerSlots; ++i)
    if (CThreadManager* manager = engine.JobManager(i); manager != nullptr && manager->ThreadId() != 0 && !manager->HasThreadEnded())
      managers.push_back(manager);
  system->Jobs().SetManagers(std::move(managers));
  system->MakeCurrent();
  return system;
}

// ---- ParticleSystem ------------------------------------------------------------------

ParticleSystem::ParticleSystem() : Module("ParticleSystem") {
  RegisterClass(effectClass_);
  RegisterClass(emitorClass_);
}

ParticleSystem::~ParticleSystem() {
  // A frame never flushed: its instances are idle again, or go, before the
  // system does. Its entities may have gone already: none is marked.
  EndFrame(false);
  if (particle_system::gCurrent == this) particle_system::gCurrent = nullptr;
}

void ParticleSystem::MakeCurrent() { particle_system::gCurrent = this; }

const ReflectedClass* ParticleSystem::FindClass(std::string_view name) const {
  return Module::FindClass(name);
}

void ParticleSystem::SetTextureDevice(ParamsTextureDevice* device) {
  atlas_.SetDevice(device != nullptr ? *device : noDevice_);
}

void ParticleSystem::CreateBuffers() {
  for (uint32_t frame = 0; frame < kFrames; ++frame) {
    for (uint32_t kind = 0; kind < 3; ++kind) {
      const particle_system::BufferLayout& layout = particle_system::kBuffers[kind];
      buffers_[frame][kind] = renderer_->CreateBuffer(kBufferKind, layout.first, layout.second, layout.name);
    }
  }
}

void ParticleSystem::BeginFrame() {
  if (frameStarted_) {
    frameIndex_ = (frameIndex_ + 1) % kFrames;
  } else {
    frameStarted_ = true;
  }
  for (const auto& buffer : buffers_[frameIndex_])
    if (buffer != nullptr) buffer->Rewind();
}

void ParticleSystem::KeepUntilFlush(std::shared_ptr<ParticleEffectInstance> instance) {
  keptUntilFlush_.push_back(std::move(instance));
}

void ParticleSystem::ForgetPending(const ParticleEffectInstance& instance) {
  if (pending_.empty()) return;
  if (feed_.HasFilling()) HandOver();
  for (size_t batch = 0; batch < batchEnds_.size(); ++batch) feed_.WaitFor(batch);
  for (PendingUpdate& update : pending_)
    if (update.instance == &instance) update.instance = nullptr;
}

void ParticleSystem::QueueUpdate(BaseWorld* world, const ParticleWind* wind, const ParticleUpdateOrder& order) {
  // A batch's orders share one world and wind.
  if (!feed_.Fits(world, wind)) HandOver();
  pending_.push_back({order.instance, order.entity});
  if (feed_.Add(world, wind, order) || jobs_.ThreadCount() == 0) HandOver();
}

void ParticleSystem::HandOver() {
  batchEnds_.push_back(pending_.size());
  feed_.Publish();
}

void ParticleSystem::FinishPending(size_t from, size_t to, const ParticleUpdateBatch& batch, bool markEntities) {
  // The instances and entities of a frame are more than the main thread's
  // caches hold: the lines a few entries on are asked for early, so that
  // they come while the ones before are finished instead of one after
  // another (each finish is a locked instruction, which waits for them).
  constexpr size_t kAhead = 6;
  for (size_t i = from; i < to && i < from + kAhead && i < pending_.size(); ++i) {
    PrefetchForWriting(pending_[i].instance);
    if (markEntities) PrefetchForWriting(pending_[i].entity);
  }
  for (size_t i = from; i < to; ++i) {
    if (i + kAhead < pending_.size()) {
      PrefetchForWriting(pending_[i + kAhead].instance);
      if (markEntities) PrefetchForWriting(pending_[i + kAhead].entity);
    }
    const PendingUpdate& update = pending_[i];
    // An instance released while its job ran goes at the end of the flush.
    if (update.instance != nullptr && update.instance->FinishJob()) {
      update.instance->result.store(batch.finished[i - from], std::memory_order_relaxed);
      // Setting a flag that is already set changes nothing.
      if (markEntities && update.entity != nullptr && (update.entity->Flags() & EntityFlags::kDirty) == 0)
        update.entity->SetFlags(EntityFlags::kDirty, false);
    }
  }
}

void ParticleSystem::FlushUpdates() {
  EndFrame(true);
  renderContext_ = nullptr;
}

void ParticleSystem::EndFrame(bool markEntities) {
  if (!pending_.empty()) {
    if (feed_.HasFilling()) HandOver();
    feed_.Close();
    size_t finished = 0;
    for (size_t batch = 0; batch < batchEnds_.size(); ++batch) {
      feed_.WaitFor(batch);
      FinishPending(finished, batchEnds_[batch], feed_.Batch(batch), markEntities);
      finished = batchEnds_[batch];
    }
    feed_.End();
    pending_.clear();
    batchEnds_.clear();
    // Their destructors may look at the pending list: it is empty by now.
    std::vector<std::shared_ptr<ParticleEffectInstance>> released;
    released.swap(keptUntilFlush_);
    released.clear();
  }
}

void ParticleSystem::ClearDrawLists() {
  for (auto& list : drawLists_) list.clear();
}

void ParticleSystem::AddToRenderList(uint32_t list, const ParticleView& view, Entity& entity) {
  if (list >= kDrawLists) return;
  VisualObject* const visual = entity.GetVisualObject();
  auto* const effectVisual = dynamic_cast<ParticleEffectVisual*>(visual);
  if (effectVisual == nullptr) return;
  ParticleEffectInstance& instance = effectVisual->Instance();
  ParticleEffect& effect = *instance.EffectPtr();
  effect.RefreshRenderKeys(renderer_->MaterialStamp());

  const Bounds world = instance.GetWorldBounds(entity.GetTransform());
  float sum = 0;
  for (int a = 0; a < 3; ++a) {
    const float nearest = std::clamp(view.cameraPosition[a], world.mins[a], world.maxs[a]);
    sum += view.viewDirection[a] * (std::trunc(nearest / 3) - view.cameraCell[a]);
  }
  // Behind the eye counts as 0: the depth's 11 bits must not spill into
  // the rest of the key.
  const float rounded = std::nearbyint(sum);
  const int32_t depth = rounded > 0 ? static_cast<int32_t>(std::min(rounded, 2047.0f)) : 0;

  for (uint32_t i = 0; i < effect.EmitorCount() && i < instance.StateCount(); ++i) {
    const ParticleEmitor& emitor = effect.Emitor(i);
    if (emitor.material == nullptr || instance.State(i).alive == 0) continue;
    if (emitor.lod >= 1 && emitor.lod <= 4 && depth > particle_system::kLodDepths[emitor.lod]) continue;
    drawLists_[list].push_back(
        {emitor.renderKey | static_cast<uint32_t>(particle_system::kMaxDepth - depth) << 19, i, &entity});
  }
}

}  // namespace zrn
