/*
 * Builds and tears down the shared state of the graph system: the current-core pointer, the name
 * buffer, the file loaders, the node types, the debugger and the evaluator pool. Names enter
 * through InternName or InternNameN, become offsets in IdOf, and turn back into text in NameText.
 * Evaluators circulate between the pool and their users by way of AcquireEvaluator and
 * ReleaseEvaluator, under a lock. Graph control calls are passed on to free functions of the same
 * names.
 */
#include "animation/anim_core.h"

#include <cstring>
#include <utility>

#include "animation/animation_log.h"
#include "animation/animation_system.h"
#include "animation/authored/anim_authored_loaders.h"
#include "animation/authored/anim_evaluator.h"
#include "animation/authored/anim_node_types.h"
#include "animation/compiled/anim_debugger.h"
#include "resources/resource_manager.h"

namespace zrn {
namespace anim_core {

std::atomic<AnimCore*> gCurrentCore{nullptr};

// A half turn about the vertical axis: the debugger's root correction.
constexpr AnimTransform34 kHalfTurn = {{{-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
                                       {0.0f, 0.0f, 0.0f}};

}  // namespace anim_core

const char* AnimFileKindExtension(int32_t kind) {
  if (kind < 0 || kind >= static_cast<int32_t>(kAnimFileKindExtensions.size())) return nullptr;
  return kAnimFileKindExtensions[static_cast<size_t>(kind)];
}

std::span<const AnimNodeTypeEntry> StaticAnimNodeTypes() {
  // The graph node kinds come with the authored graphs; none is built yet.
  return {};
}

std::unique_ptr<AnimCore> AnimCore::Create(Engine* engine, int32_t creationFlag) {
  return std::make_unique<AnimCore>(engine, creationFlag);
}

void AnimCore::Destroy(std::unique_ptr<AnimCore> core) {
  core.reset();
}

AnimCore* AnimCore::Current() {
  return anim_core::gCurrentCore.load(std::memory_order_acquire);
}

AnimCore::AnimCore(Engine* engine, int32_t creationFlag)
    : engine_(engine),
      creationFlag_(creationFlag),
      system_(new AnimationSystem()),
      allocator_(&IAnimAllocatorGlobal::Instance()),
      names_(kNameBufferSize, true) {
  AnimCore* expected = nullptr;
  // The exchange succeeds only while the pointer is null, so a later core leaves the first one
  // current.
  anim_core::gCurrentCore.compare_exchange_strong(expected, this);
  RegisterAnimNodeTypes();
  // Kinds 1 to 6 by number, in the order workspace, set template, set
  // instance, graph, event table, sync table.
  if (IResourceManager* const manager = CurrentResourceManager()) {
    loaderManager_ = manager;
    for (const int32_t kind : {1, 2, 3, 4, 6, 5}) {
      CountedRef<ResourceLoader> loader = MakeAuthoredAnimLoader(kind, *allocator_, creationFlag_);
      ResourceLoader* const kept = loader.Get();
      if (kept == nullptr) continue;
      // The move below gives the loader's first reference away, so the core takes a second one for
      // its own list. It is dropped at once if registration is refused, otherwise in the
      // destructor.
      kept->AddRef();
      if (manager->RegisterLoader(AnimFileKindExtension(kind), std::move(loader))) {
        authoredLoaders_.push_back(kept);
      } else {
        kept->Release();
      }
    }
  }
  for (const AnimNodeTypeEntry& entry : StaticAnimNodeTypes())
    nodeTypes_.push_back({entry.factory, InternName(entry.name)});
  // The pool starts with this single evaluator and AcquireEvaluator makes no more, so a second
  // user gets null until the first gives it back.
  pool_.push_back(std::make_unique<IAnimEvaluator>(this, *allocator_));
}

AnimCore::~AnimCore() {
  // Evaluators and the debugger were made with a pointer or reference to this core, so they go
  // while its members still exist. An evaluator still on loan is not in the pool and is not
  // deleted here.
  pool_.clear();
  SetDebugMode(0);
  // The manager may have been replaced or gone before the core. The stored pointer is therefore
  // only compared with the current one, and used only when they match; the core's own loader
  // references are released either way.
  const bool managerLives = loaderManager_ != nullptr && CurrentResourceManager() == loaderManager_;
  for (auto loader = authoredLoaders_.rbegin(); loader != authoredLoaders_.rend(); ++loader) {
    if (managerLives) loaderManager_->UnregisterLoader(*loader);
    (*loader)->Release();
  }
  AnimCore* expected = this;
  anim_core::gCurrentCore.compare_exchange_strong(expected, nullptr);
  if (holdsSystem_) system_->Release();
}

// The reference changes hands once: a further call returns the same pointer but carries no new
// reference.
AnimationSystem* AnimCore::ReleaseSystem() {
  holdsSystem_ = false;
  return system_;
}

void AnimCore::SetDebugMode(int32_t mode) {
  // Only the engine's animation-debugging switch asks for 1 to 3; the
  // dedicated server's start-up passes 0.
  if (mode == 0) {
    debugger_.reset();
  } else if (mode >= 1 && mode <= 3 && debugger_ == nullptr) {
    debugger_ = std::make_unique<RemoteAnimDebugger>(mode - 1, *this);
    debugger_->Update();
  }
  debugMode_ = mode;
  debugTransform_ = &anim_core::kHalfTurn;
}

void AnimCore::AttachDebugger(std::unique_ptr<IAnimDebugger> debugger) {
  if (debugger_ != nullptr || debugger == nullptr) return;
  debugger_ = std::move(debugger);
  debugger_->Update();
}

// The callers turn away null and empty texts beforehand, so null here means the buffer had no
// room. The exchange lets just one thread log it. Otherwise the id is the distance from the
// buffer's empty text: a name stored 17 bytes after it gets id 17.
int32_t AnimCore::IdOf(const char* interned) {
  if (interned == nullptr) {
    if (!reportedFull_.exchange(true))
      AnimLog(kAnimLogError, "Animation name buffer is full (%u bytes): further names get no id",
              kNameBufferSize);
    return -1;
  }
  return static_cast<int32_t>(interned - names_.EmptyText());
}

int32_t AnimCore::InternName(const char* text) {
  if (text == nullptr || text[0] == '\0') return -1;
  return IdOf(names_.Intern(text));
}

int32_t AnimCore::InternNameN(const char* text, uint32_t length) {
  if (text == nullptr) return -1;
  // The text may end before the length.
  const auto stored = static_cast<uint32_t>(strnlen(text, length));
  if (stored == 0) return -1;
  return IdOf(names_.InternN(text, stored));
}

int32_t AnimCore::FindName(const char* text) {
  if (text == nullptr) return -1;
  if (text[0] == '\0') return 0;
  const char* const found = names_.Find(text);
  return found != nullptr ? static_cast<int32_t>(found - names_.EmptyText()) : -1;
}

const char* AnimCore::NameText(int32_t id) const {
  // This checks the range only. An id that points into the middle of a name yields the tail of
  // that name, so pass only ids that interning or FindName returned.
  if (id < 0 || static_cast<uint32_t>(id) >= names_.Used()) return nullptr;
  return names_.EmptyText() + id;
}

IAnimGraphControl* AnimCore::CreateGraphControl(IAnimGraph* graph, int32_t index, void* owner) {
  return zrn::CreateGraphControl(graph, index, owner, *allocator_);
}

void AnimCore::DestroyGraphControl(IAnimGraphControl* control) {
  zrn::DestroyGraphControl(control, *allocator_);
}

bool AnimCore::ReadGraphControlState(IAnimGraphControl* control, AnimBlockReader& reader) {
  return zrn::ReadGraphControlState(control, reader);
}

bool AnimCore::WriteGraphControlState(const IAnimGraphControl* control, AnimBlockWriter& writer) {
  return zrn::WriteGraphControlState(control, writer);
}

AnimEvaluator* AnimCore::AcquireEvaluator() {
  std::unique_ptr<AnimEvaluator> evaluator;
  {
    // The lock covers just the pool; BeginUse runs after it is dropped. Ownership leaves as a raw
    // pointer, and the caller must hand it back through ReleaseEvaluator.
    const std::lock_guard<std::mutex> lock(poolLock_);
    if (pool_.empty()) return nullptr;
    evaluator = std::move(pool_.back());
    pool_.pop_back();
  }
  evaluator->BeginUse();
  return evaluator.release();
}

void AnimCore::ReleaseEvaluator(AnimEvaluator* evaluator) {
  if (evaluator == nullptr) return;
  // EndUse has to finish before the evaluator is back in the pool, where another thread could take
  // it. Releasing the same one twice would give it two owners.
  evaluator->EndUse();
  const std::lock_guard<std::mutex> lock(poolLock_);
  pool_.emplace_back(evaluator);
}

}  // namespace zrn
