// The world's camera passes with their post-process chains, the binding of
// post-process effects, and the loading progress the world reports.

#include <cstdio>

#include "core/clock.h"
#include "src/base_world/base_world.h"
#include "src/base_world/post_process.h"
#include "src/base_world/world_events.h"
#include "src/system/engine.h"
#include "src/system/engine_log.h"

namespace zrn {

// The registered text, "PostProcessManager", differs from the C++ class name. SetPostProcessEffect
// hands this object to Engine::FindModule to find the effect source.
const TypeInfo PostProcessEffectSource::kTypeInfo{"PostProcessManager"};
const TypeInfo PostProcessEffectBase::kTypeInfo{"PostProcessEffectBase"};
const TypeInfo LoadWorldProgressEvent::kTypeInfo{"LoadWorldProgressEvent"};
const TypeInfo WorldEvent::kTypeInfo{"WorldEvent"};
const TypeInfo WorldAfterPostProcessEvent::kTypeInfo{"WorldAfterPostProcessEvent"};

namespace {

// Held as a plain pointer and not freed here, so whoever installs a loader keeps it alive for as
// long as a load may use it.
std::atomic<WorldMaterialLoader*> gMaterialLoader{nullptr};
std::atomic<bool> gToldNoMaterials{false};

std::shared_ptr<Material> LoadMaterial(const char* name) {
  // The acquire load pairs with the release half of the exchange in InstallWorldMaterialLoader: a
  // thread that sees the pointer also sees the loader fully built.
  WorldMaterialLoader* const loader = gMaterialLoader.load(std::memory_order_acquire);
  if (loader == nullptr) {
    // exchange returns the old flag, so when several threads arrive together one of them logs and
    // the rest stay quiet.
    if (!gToldNoMaterials.exchange(true))
      EngineLog(4, 0x8000, "material loading: nothing behind this step yet");
    return nullptr;
  }
  return loader->LoadMaterial(name);
}

double PerformanceMilliseconds() { return GetPerformanceTime(1000.0); }

}  // namespace

// Returns the loader that was installed before, so a caller can put it back. Null is allowed and
// makes every later load return null.
WorldMaterialLoader* InstallWorldMaterialLoader(WorldMaterialLoader* loader) {
  return gMaterialLoader.exchange(loader, std::memory_order_acq_rel);
}

PostProcessEffectBase::~PostProcessEffectBase() {
  if (ownerSet_ != nullptr) ownerSet_->RemoveEffect(this);
}

void PostProcessSlot::Release() {
  // The binding goes back to the effect that made it, so this runs before effect.reset(). The
  // material is dropped after the binding, which was created from a raw pointer to it. A second
  // Release finds nulls and does nothing.
  if (effect != nullptr && binding != nullptr) effect->DestroyBinding(binding);
  binding = nullptr;
  material.reset();
  effect.reset();
}

void BaseWorld::ReleasePostProcess() {
  for (auto& row : postProcess_)
    for (PostProcessSlot& slot : row) slot.Release();
}

// Everything that can return false is checked before the slot is touched, so a failed call leaves
// the earlier effect bound.
bool BaseWorld::SetPostProcessEffect(int32_t camera, int32_t slot, const char* effectName,
                                     const char* materialName) {
  Engine* const engine = GetEngine();
  auto* const manager = engine != nullptr
                            ? static_cast<PostProcessEffectSource*>(
                                  engine->FindModule(PostProcessEffectSource::kTypeInfo))
                            : nullptr;
  if (manager == nullptr) return false;
  if (camera < 0 || camera >= kCameraCount || slot < 0 || slot >= kPostProcessSlots) return false;
  const char* const effectText = effectName != nullptr ? effectName : "";
  const char* const materialText = materialName != nullptr ? materialName : "";
  const std::shared_ptr<Material> material = LoadMaterial(materialText);
  if (material == nullptr) {
    EngineLog(4, 0x8000, "Cannot set PP effect %s as material %s wasn't found", effectText,
              materialText);
    return false;
  }
  const std::shared_ptr<PostProcessEffectBase> effect(manager->GetEffect(effectText).release(),
                                                      EffectRelease());
  if (effect == nullptr) {
    EngineLog(4, 4, "Cannot find PP effect %s, is the name correct?", effectText);
    return false;
  }
  PostProcessSlot& bound = postProcess_[static_cast<size_t>(camera)][static_cast<size_t>(slot)];
  // The new binding is made while the old one still exists, so an effect bound twice to one slot
  // may see CreateBinding before DestroyBinding.
  void* const binding = effect->CreateBinding(material.get(), this, camera);
  bound.Release();
  bound.effect = effect;
  bound.material = material;
  bound.binding = binding;
  return true;
}

// The indices are not checked here: both must lie within the ranges that SetPostProcessEffect
// accepts.
const PostProcessSlot& BaseWorld::PostProcess(int32_t camera, int32_t slot) const {
  return postProcess_[static_cast<size_t>(camera)][static_cast<size_t>(slot)];
}

// Active effects are gathered first, because an effect's position depends on how many take part.
// IsActive is asked once, so both loops below run over the same list.
void BaseWorld::RunPostProcessChain(RenderTarget* target, int32_t camera) {
  PostProcessSlot* active[kPostProcessSlots];
  int32_t count = 0;
  for (PostProcessSlot& slot : postProcess_[static_cast<size_t>(camera)]) {
    if (slot.effect != nullptr &&
        slot.effect->IsActive(camera, this, slot.binding, slot.material.get()))
      active[count++] = &slot;
  }
  PostProcessView view;
  view.target = target;
  view.camera = Camera(camera);
  // 0 is first, 1 is between, 2 is last. Three effects get 0, 1, 2 and two get 0, 2; a lone effect
  // gets 0, not 2.
  const auto position = [&](int32_t i) { return i == 0 ? 0 : i == count - 1 ? 2 : 1; };
  for (int32_t i = 0; i < count; ++i)
    active[i]->effect->Render(0, position(i), view, camera, this, active[i]->binding,
                              active[i]->material.get());
  for (int32_t i = 0; i < count; ++i)
    active[i]->effect->AfterRender(position(i), view, camera, this, active[i]->binding,
                                   active[i]->material.get());
}

bool BaseWorld::RenderCamera(RenderTarget* target, int32_t index) {
  const WorldCamera* const camera = Camera(index);
  if (camera == nullptr || camera->type == kCameraNone) return false;
  ++renderDepth_;
  BaseWorld* const current = CurrentWorld();
  // Another world may be current as long as it is not inside its own RenderCamera; a pass started
  // from within a pass is refused.
  const bool free = current == nullptr || current == this || current->renderNesting_ < 1;
  if (renderNesting_ >= 1 || !free) {
    --renderDepth_;
    return false;
  }
  ++renderNesting_;
  SetCurrentWorld(this);
  passValue_ = 0;
  // Clearing and flushing the target are the renderer's; the server's draws
  // nothing.
  RenderScene(target, index);
  RunPostProcessChain(target, index);
  // Sent while renderNesting_ is still raised, so a listener that calls RenderCamera on this world
  // gets false.
  if (worldEventSink_ != nullptr) worldEventSink_->OnEvent(WorldAfterPostProcessEvent(this, index, target));
  lastRenderedFrame_ = frameNumber_;
  --renderNesting_;
  --renderDepth_;
  return true;
}

void BaseWorld::SetLoadProgressClock(double (*milliseconds)()) {
  loadProgressClock_ = milliseconds != nullptr ? milliseconds : &PerformanceMilliseconds;
}

bool BaseWorld::ReportLoadProgress(float value, bool force) {
  const double now = loadProgressClock_();
  // A skipped report also returns true. A gap of exactly kLoadProgressInterval is still skipped.
  if (!force && now - lastProgressReport_ <= kLoadProgressInterval) return true;
  const double elapsed = now - lastProgressReport_;
  BaseWorld* const current = CurrentWorld();
  // With now at 1000 and listeners that take 40, lastProgressReport_ becomes 1040, so a call at
  // 1050 has waited 10 and not 50.
  const double before = loadProgressClock_();
  if (Engine* const engine = GetEngine()) engine->BroadcastEvent(LoadWorldProgressEvent(this, value, elapsed));
  // Listeners may make another world current, so the one found before the broadcast is put back.
  SetCurrentWorld(current);
  // The listeners' time does not count towards the next interval.
  lastProgressReport_ = now + (loadProgressClock_() - before);
  return true;
}

Vector3 BaseWorld::SetWind(float strength, float extra, float angle) {
  return wind_.Set(strength, extra, angle, engineTime_);
}

}  // namespace zrn
