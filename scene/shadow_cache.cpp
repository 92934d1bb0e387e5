/*
 * Keeps cut copies of object levels so that a shadow can reuse them while the object stands still.
 * Split looks in the object's slot table first, and either refreshes the entry there or makes a
 * new one and puts it in both the table and the aged list. The list owns the entries while the
 * table holds plain pointers, so an entry's slot must be cleared before the entry is let go. Step,
 * FreeOneItem, RemoveObject and Clear are the ways out.
 */
#include "scene/shadow_cache.h"

#include "core/memory/free_on_demand.h"
#include "core/profiler/profiler.h"
#include "models/level_choice_links.h"
#include "models/lod_shape.h"
#include "models/model_engine_link.h"
#include "models/shape.h"
#include "models/shape_bank_hooks.h"
#include "models/shape_ref.h"
#include "models/surface_heights.h"
#include "objects/object.h"

namespace shadow_cache {

// Buffer kinds of split copies: small ones get their own kind.
constexpr int32_t kSplitKind = 6;
constexpr int32_t kSmallSplitKind = 7;
constexpr int32_t kSmallSplitVertices = 256;
constexpr uint64_t kEntryBytes = 128;
// Special flags: the level asks for the cut; the copy lies on the surface.
// ClearSpecialFlags keeps the bits of its mask.
constexpr uint32_t kOnSurfaceRequest = 2;
constexpr uint32_t kOnSurface = 4;

// The limit is inclusive: 256 vertices give kind 7, 257 give kind 6.
int32_t BufferKind(const Shape& split) {
  return split.VertexCount() <= kSmallSplitVertices ? kSmallSplitKind : kSplitKind;
}

// The copy's vertex buffer for the object's model and level: made when it
// has none, refreshed when it has. Only a side that draws levels keeps
// buffers; the server would read the copy's geometry for nothing.
void ConvertToBuffer(Shape& split, const LODShape* model, int32_t level) {
  if (!GetLevelChoiceLinks().DrawsLevels()) return;
  split.ConvertToVBuffer(BufferKind(split), const_cast<LODShape*>(model), level);
}

// Adds the squares of the nine orientation terms and of the three position terms. A pure shift of
// 0.01 gives 1e-4, below kMoveThreshold, and one of 0.03 gives 9e-4, above it.
float SquaredDifference(const Matrix4& a, const Matrix4& b) {
  float sum = 0.0f;
  for (int k = 0; k < 9; ++k) {
    const float d = a.orientation.m[k] - b.orientation.m[k];
    sum += d * d;
  }
  const Vector3 d = a.position - b.position;
  return sum + d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace shadow_cache

// --- one remembered split ---------------------------------------------------------------------

void RememberSplit::InitSplit(const Object& object, int32_t level, uint32_t flags,
                              const ShadowSplitGround& ground) {
  namespace sc = shadow_cache;
  const ProfilerScope scope("shdIn", "RememberSplit::InitSplit");
  // Held unlocked: a static object's link then pins no landscape cell.
  object_ = ObjectLink(const_cast<Object*>(&object));
  object_.Unlock();
  const FrameBase& state = object.GetVisualState();
  // MovedFrom compares against this transform, so slow drift adds up from the last split and not
  // from the last frame.
  transform_ = state.Transform();
  level_ = level;
  // Freed before the early returns, so a failed remake cannot leave the old copy behind.
  split_.Free();

  const LODShape* const model = object.GetShape();
  // An entry left without a copy still counts as ready, so the empty answer is remembered until
  // the object moves.
  if (model == nullptr || level < 0 || level >= model->LevelCount()) return;
  {
    const ProfilerScope copyScope("shdSO", "RememberSplit::InitSplit copy");
    ShapeRef* const reference = model->LevelRef(level);
    const ShapeRefLock levelLock(reference);
    Shape* const source = levelLock.GetShape();
    if (source == nullptr) return;
    const GeometryHold geometry(source, reference);
    split_ = new Shape(*source, false, false, false);
  }
  if ((flags & kSplitFlag) != 0) {
    const ProfilerScope splitScope("shdSS", "RememberSplit::InitSplit split");
    // Without ground to lay it on, a copy meant for the ground is not drawn.
    if (ground.ground == nullptr) {
      split_.Free();
      return;
    }
    split_->SurfaceSplit(*ground.ground, transform_, ground.bias, state.Scale(), nullptr, false, 0,
                         model->name.CStr());
    split_->RecalculateBounds();
    // The inverted mask drops just the request bit: flags 3 become 1, and adding kOnSurface makes
    // them 5.
    split_->ClearSpecialFlags(~sc::kOnSurfaceRequest);
    split_->AddSpecialFlags(sc::kOnSurface);
  }
  const ProfilerScope bufferScope("shdVB", "RememberSplit::InitSplit buffer");
  // With no buffer left, ConvertToBuffer makes one from the final geometry instead of refreshing
  // one.
  split_->ReleaseVertexBuffer(true);
  sc::ConvertToBuffer(*split_, model, level);
  split_->Compact();
}

bool RememberSplit::IsReady() const {
  return split_ == nullptr || split_->VertexBuffer() != nullptr || split_->VertexCount() == 0 ||
         !GetLevelChoiceLinks().DrawsLevels();
}

bool RememberSplit::MovedFrom(const Matrix4& transform) const {
  return shadow_cache::SquaredDifference(transform, transform_) > kMoveThreshold;
}

uint64_t RememberSplit::Size() const {
  return shadow_cache::kEntryBytes + (split_ != nullptr ? split_->MemoryUsed(true) : 0);
}

// The link stays locked after the return, even when the result is null, so each call is paired
// with UnlockObject.
Object* RememberSplit::LockedObject() {
  object_.Lock();
  return object_.Get();
}

// --- the cache --------------------------------------------------------------------------------

ShadowCache::ShadowCache(bool registerFreeOnDemand)
    : list_(static_cast<FramedIdleList<RememberSplit>::Stamp>(FreeOnDemandFrameNumber())) {
  if (registerFreeOnDemand) RegisterFreeOnDemand(this);
}

ShadowCache::~ShadowCache() {
  // Objects may outlive the cache; clearing here takes its entries out of their tables.
  Clear();
}

void ShadowCache::GetName(RString& out) const {
  out = "Shadows";
}

size_t ShadowCache::Release(RememberSplit& entry) {
  if (Object* const object = entry.LockedObject()) {
    ObjectShadowCacheEntry* const table = object->ShadowSplits();
    const int32_t level = entry.Level();
    // The slot may by now name another cache's entry, which must stay. The table itself goes with
    // its last used slot.
    if (table != nullptr && level >= 0 && level < kLevels &&
        table->slots[static_cast<size_t>(level)] == &entry) {
      table->slots[static_cast<size_t>(level)] = nullptr;
      if (--table->used <= 0) object->FreeShadowSplits();
    }
  }
  entry.UnlockObject();
  // The list is left first, because dropping the reference may destroy the entry; the byte count
  // is what FreeOneItem reports.
  const size_t bytes = list_.Leave(entry);
  entry.Release();
  return bytes;
}

size_t ShadowCache::FreeOneItem() {
  for (RememberSplit* entry = list_.Oldest(); entry != nullptr; entry = list_.After(*entry)) {
    // Held elsewhere: a reader still uses it.
    if (entry->RefCounter() > 1) continue;
    return Release(*entry);
  }
  return 0;
}

void ShadowCache::RemakeIfStale(const Object& object, RememberSplit& entry, uint32_t flags,
                                const ShadowSplitGround& ground) {
  bool redo = !entry.IsReady();
  if (!redo) redo = entry.MovedFrom(object.GetVisualState().Transform());
  if (redo) {
    // The entry leaves the list before the remake and enters again after it, because the list
    // accounts for its size and the new copy may take a different amount of memory.
    list_.Leave(entry);
    entry.InitSplit(object, entry.Level(), flags, ground);
    list_.Enter(entry, entry.Size());
  } else {
    list_.Use(entry, [&entry] { return entry.Size(); });
  }
}

Shape* ShadowCache::Split(const Object& object, int32_t level, uint32_t flags,
                          const ShadowSplitGround& ground) {
  const ProfilerScope scope("shadow", "ShadowCache::Split");
  if (level < 0 || level >= kLevels) return nullptr;
  const size_t slot = static_cast<size_t>(level);
  // An entry of another cache in this slot is not reused: its owner differs, so a new entry is
  // made below.
  ObjectShadowCacheEntry* table = object.ShadowSplits();
  RememberSplit* const existing = table != nullptr ? table->slots[slot] : nullptr;
  if (existing != nullptr && existing->Owner() == this) {
    RemakeIfStale(object, *existing, flags, ground);
    if (Shape* const split = existing->SplitModel())
      shadow_cache::ConvertToBuffer(*split, object.GetShape(), level);
    return existing->SplitModel();
  }
  // The list holds the entry's one reference.
  RememberSplit* const entry = new RememberSplit(*this);
  entry->AddRef();
  entry->InitSplit(object, level, flags, ground);
  list_.Enter(*entry, entry->Size());
  object.NoteInShadowCache();
  // Read again, since the object may have had no table before NoteInShadowCache.
  table = object.ShadowSplits();
  // A slot held by another scene's cache is taken over; that cache clears
  // only slots that still name its own entry.
  if (table->slots[slot] == nullptr) table->used += 1;
  // Taking over a filled slot leaves the used count alone, as it counts filled slots and not
  // entries.
  table->slots[slot] = entry;
  return entry->SplitModel();
}

void ShadowCache::RemoveObject(const Object& object) {
  ObjectShadowCacheEntry* const table = object.ShadowSplits();
  if (table == nullptr) return;
  for (RememberSplit*& slot : table->slots) {
    RememberSplit* const entry = slot;
    if (entry == nullptr || entry->Owner() != this) continue;
    // The used count is not lowered here, since the table is freed as a whole after the loop.
    slot = nullptr;
    list_.Leave(*entry);
    entry->Release();
  }
  object.FreeShadowSplits();
}

void ShadowCache::Step() {
  while (RememberSplit* const entry = list_.Oldest()) {
    const bool present = entry->LockedObject() != nullptr;
    entry->UnlockObject();
    // A good oldest entry ends the step, so a stale one behind it waits until it becomes the
    // oldest, or until Split remakes it.
    if (present && entry->IsReady()) return;
    Release(*entry);
  }
}

void ShadowCache::Clear() {
  while (RememberSplit* const entry = list_.Oldest()) {
    // Release drops only the list's reference, so the buffer is given back here even if someone
    // else still holds the entry.
    if (Shape* const split = entry->SplitModel()) split->ReleaseVertexBuffer(true);
    Release(*entry);
  }
}
