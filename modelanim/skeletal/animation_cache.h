#pragma once
// The animations whose further phases are loaded, oldest first, within
// limits of count and bytes; the free-on-demand passes evict from it too.
// Uses are noted from any thread on a lock-free list and loaded once per
// world frame by PerformLoading; everything else runs on the main thread.

#include <cstddef>
#include <cstdint>

#include "core/links/tlink_bidir.h"
#include "core/memory/memory_free_on_demand.h"
#include "modelanim/skeletal/animation_pending_list.h"

class AnimationRT;

// An animation's place in the cache's recency list, with the bytes the
// cache counted for it when it entered.
class AnimationCacheLink : public TLinkBidir {
 public:
  explicit AnimationCacheLink(AnimationRT& owner) : owner_(owner) {}
  AnimationCacheLink(const AnimationCacheLink&) = delete;
  AnimationCacheLink& operator=(const AnimationCacheLink&) = delete;

  AnimationRT& Owner() const { return owner_; }

 private:
  friend class AnimationRTCache;
  AnimationRT& owner_;
  int64_t bytes_ = 0;
};

class AnimationRTCache final : public MemoryFreeOnDemandHelper {
 public:
  static constexpr int32_t kMaxAnimations = 8192;
  static constexpr int64_t kMaxBytes = 14680064;

  AnimationRTCache() = default;
  // Unlinks every listed animation; pending uses are dropped.
  ~AnimationRTCache() override;

  // Enters an animation that has just loaded, evicting the oldest one
  // first when the cache is over a limit; the cache keeps a load reference.
  void Add(AnimationRT& animation);
  // Gives up the cache's load reference and unlinks the animation.
  void Remove(AnimationRT& animation);
  // An animation that dies while listed leaves without an unload.
  void Forget(AnimationRT& animation);
  // Any thread: the animation is loaded at the next PerformLoading.
  void NoteUse(const AnimationRT& animation);
  // Loads every noted animation (not forced) and drops the notes.
  void PerformLoading();
  // Drops the notes without loading.
  void DropPending();

  int32_t Count() const { return count_; }
  int64_t Bytes() const { return bytes_; }
  // Oldest first; null past the end.
  AnimationRT* Oldest() const;
  AnimationRT* Newer(const AnimationRT& animation) const;

  // Free-on-demand.
  size_t FreeOneItem() override;
  float Priority() const override { return 0.1953125f; }
  void GetName(RString& out) const override { out = "Anim"; }
  size_t MemoryControlled() const override { return static_cast<size_t>(bytes_); }

 private:
  TListBidirHead recency_;
  AnimationPendingList pending_;
  int32_t count_ = 0;
  int64_t bytes_ = 0;
};

// The process's cache, registered with the free-on-demand passes when it
// is first asked for (at start-up).
AnimationRTCache& GAnimationRTCache();

// The World frame's loading step over the process's cache.
void PerformAnimationRTLoading();
