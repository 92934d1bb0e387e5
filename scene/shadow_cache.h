#pragma once
// Split copies of objects' model levels for shadows and decals on the
// ground: one copy per object and level, cut along the terrain and laid on
// it, kept until the object moves or the copy loses its vertex buffer.
//
// Entries sit in a frame-aged list the free-on-demand passes release from,
// oldest first and only those nobody else holds. Each object reaches its
// entries through a table of 32 slots, one a level, that the cache makes
// and frees; the cache clears a slot only while it still names the entry,
// so an object's table never holds a released entry. Main thread only.

#include <cstdint>

#include "core/containers/framed_idle_list.h"
#include "core/math/matrix4.h"
#include "core/memory/memory_free_on_demand.h"
#include "core/ref_count.h"
#include "models/shape.h"
#include "objects/object_link.h"

class Object;
class ShadowCache;
class SurfaceHeights;

// What a split is laid on: the ground (null: none, nothing is split) and
// the engine's height bias for faces on the surface.
struct ShadowSplitGround {
  const SurfaceHeights* ground = nullptr;
  float bias = 0.0f;
};

class RememberSplit final : public RefCount, public LinkBidirWithFrameStoreT<FrameStoreTraits> {
 public:
  // Moves of a squared transform difference above this make a new split.
  static constexpr float kMoveThreshold = 4e-4f;
  // The split asks for the terrain cut.
  static constexpr uint32_t kSplitFlag = 2;

  explicit RememberSplit(const ShadowCache& owner) : owner_(&owner) {}

  // Makes the split copy of the object's level at its current transform:
  // cut along the ground with the split flag, else a plain copy.
  void InitSplit(const Object& object, int32_t level, uint32_t flags,
                 const ShadowSplitGround& ground);
  // Null when none could be made.
  Shape* SplitModel() const { return split_.Get(); }
  // A copy that lost its vertex buffer (and has vertices) is not ready
  // where levels are drawn; where none are, a copy needs no buffer.
  bool IsReady() const;
  bool MovedFrom(const Matrix4& transform) const;
  // The bytes the cache counts: 128 plus the copy's memory.
  uint64_t Size() const;
  int32_t Level() const { return level_; }
  const ShadowCache* Owner() const { return owner_; }
  // The object, null once it is gone.
  Object* LockedObject();
  void UnlockObject() { object_.Unlock(); }

 private:
  const ShadowCache* owner_;
  Ref<Shape> split_;
  ObjectLink object_;
  Matrix4 transform_ = kIdentityMatrix4;
  int32_t level_ = -1;
};

class ShadowCache final : public MemoryFreeOnDemandHelper {
 public:
  // The slots of an object's table: levels 0 to 31.
  static constexpr int32_t kLevels = 32;

  // Registers with the free-on-demand passes when asked (the Scene's does).
  explicit ShadowCache(bool registerFreeOnDemand);
  ~ShadowCache() override;
  ShadowCache(const ShadowCache&) = delete;
  ShadowCache& operator=(const ShadowCache&) = delete;

  // The split copy of the object's level, made or reused; null when none
  // can be made. The copy stays alive at least until the next Step.
  Shape* Split(const Object& object, int32_t level, uint32_t flags,
               const ShadowSplitGround& ground);
  // Every entry of the object goes and its table is freed.
  void RemoveObject(const Object& object);
  // Releases the oldest entries whose object is gone or whose copy lost
  // its buffer, up to the first that is still good.
  void Step();
  // Releases every entry.
  void Clear();

  const FramedIdleList<RememberSplit>& List() const { return list_; }

  float Priority() const override { return 0.2f; }
  void GetName(RString& out) const override;
  size_t MemoryControlled() const override { return list_.Bytes(2); }
  size_t MemoryControlledRecent() const override { return list_.Bytes(1); }
  void OnFrame() override { list_.NextFrame(); }
  size_t FreeOneItem() override;

 private:
  // Takes the entry out of the object's table and the list, and lets it go.
  size_t Release(RememberSplit& entry);
  void RemakeIfStale(const Object& object, RememberSplit& entry, uint32_t flags,
                     const ShadowSplitGround& ground);

  FramedIdleList<RememberSplit> list_;
};
