/*
 * Keeps recently used animations loaded by holding one load reference on each listed animation,
 * oldest first. Add lists or refreshes an animation, and Remove gives the reference back, which
 * FreeOneItem does for the oldest. NoteUse only queues a request; PerformLoading takes the queue
 * later and does the locking.
 */
#include "modelanim/skeletal/animation_cache.h"

#include "core/memory/free_on_demand.h"
#include "core/profiler/profiler.h"
#include "modelanim/skeletal/animation_rt.h"

AnimationRTCache::~AnimationRTCache() {
  DropPending();
  recency_.Forget();
}

void AnimationRTCache::Add(AnimationRT& animation) {
  AnimationCacheLink& link = animation.CacheLink();
  if (link.IsLinked()) {
    // Already listed: only its place changes, so the totals and the cache's single load reference
    // stay as they were.
    animation.Lock(false);
    recency_.Append(link);
    animation.Unlock();
    return;
  }
  // Tested before the new entry counts, with one removal per call, so a full list settles at
  // kMaxAnimations + 1 entries.
  if (count_ > kMaxAnimations || bytes_ > kMaxBytes) {
    if (AnimationRT* const oldest = Oldest()) Remove(*oldest);
  }
  animation.Lock(false);
  // The size is stored so that removal subtracts exactly what was added here.
  link.bytes_ = animation.CachedBytes();
  recency_.Append(link);
  bytes_ += link.bytes_;
  ++count_;
}

void AnimationRTCache::Remove(AnimationRT& animation) {
  AnimationCacheLink& link = animation.CacheLink();
  if (!link.IsLinked()) return;
  --count_;
  bytes_ -= link.bytes_;
  link.Unlink();
  animation.Unlock();
}

// Does the bookkeeping of Remove but leaves the load reference Add took; the caller has to account
// for it.
void AnimationRTCache::Forget(AnimationRT& animation) {
  AnimationCacheLink& link = animation.CacheLink();
  if (!link.IsLinked()) return;
  --count_;
  bytes_ -= link.bytes_;
  link.Unlink();
}

AnimationRT* AnimationRTCache::Oldest() const {
  TLinkBidir* const first = recency_.First();
  return first != nullptr ? &static_cast<AnimationCacheLink*>(first)->Owner() : nullptr;
}

AnimationRT* AnimationRTCache::Newer(const AnimationRT& animation) const {
  TLinkBidir* const next = recency_.After(&animation.CacheLink());
  return next != nullptr ? &static_cast<AnimationCacheLink*>(next)->Owner() : nullptr;
}

size_t AnimationRTCache::FreeOneItem() {
  AnimationRT* const oldest = Oldest();
  if (oldest == nullptr) return 0;
  const int64_t bytes = oldest->CacheLink().bytes_;
  Remove(*oldest);
  return static_cast<size_t>(bytes);
}

void AnimationRTCache::NoteUse(const AnimationRT& animation) {
  AnimationRTLoadRequested& entry = animation.PendingEntry();
  if (!entry.MarkQueued()) return;
  // The list's reference: the animation lives until its note is taken.
  animation.AddRef();
  pending_.Push(entry);
}

void AnimationRTCache::PerformLoading() {
  const ProfilerScope scope("animLd", "PerformAnimationRTLoading");
  pending_.TakeAll([](AnimationRTLoadRequested& entry) {
    AnimationRT& animation = entry.Owner();
    // Cleared before the lock, so a use noted during the loading can queue again.
    entry.ClearQueued();
    // Only the cache's own load reference stays.
    if (animation.Lock(false) > 0) animation.Unlock();
    animation.Release();
  });
}

void AnimationRTCache::DropPending() {
  pending_.TakeAll([](AnimationRTLoadRequested& entry) {
    AnimationRT& animation = entry.Owner();
    entry.ClearQueued();
    // Comes last because it may delete the animation.
    animation.Release();
  });
}

namespace {

struct RegisteredCache {
  RegisteredCache() { RegisterFreeOnDemand(&cache); }
  AnimationRTCache cache;
};

}  // namespace

AnimationRTCache& GAnimationRTCache() {
  static RegisteredCache process;
  return process.cache;
}

void PerformAnimationRTLoading() { GAnimationRTCache().PerformLoading(); }
