/*
 * Hands out render targets by description and takes them back for reuse. Acquire searches the
 * sorted index for a matching slot without a use; failing that, ChooseSlot supplies a fresh or
 * evicted slot and a new target is made in it. Both paths end in Take, which counts the use that
 * Release later gives back. The IRenderer methods at the end forward to the renderer's own cache.
 */
#include "src/render/zrn_rendtargetcache.h"

#include <algorithm>

#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"

namespace zrn {

// Zeroing the slot makes a second Reset do nothing, so one handle gives its use back once.
void CachedTargetHandle::Reset() {
  if (slot == 0) return;
  if (IRenderer* const renderer = CurrentRenderer()) renderer->ReleaseCachedTarget(slot);
  slot = 0;
  target = nullptr;
}

CachedTargetHandle RenderTargetCache::Take(uint32_t slot) {
  Slot& taken = slots_[slot];
  taken.lastUse = renderer_.FrameCounter();
  ++taken.uses;
  return {static_cast<int32_t>(slot + 1), taken.target};
}

void RenderTargetCache::DropTarget(Slot& slot) {
  if (slot.target != nullptr) slot.target->Release();
  slot.target = nullptr;
}

// A free slot, else the released slot unused longest (the first in key
// order on a tie), its index entry gone; -1 when every slot is held.
int32_t RenderTargetCache::ChooseSlot() {
  if (inUse_ < kSlots) {
    // Clear leaves uses and lastUse as they were; without this blanking an old use count would
    // keep the slot from eviction.
    slots_[inUse_] = Slot{};
    return static_cast<int32_t>(inUse_++);
  }
  const uint32_t now = renderer_.FrameCounter();
  auto oldest = index_.end();
  uint32_t oldestAge = 0;
  for (auto entry = index_.begin(); entry != index_.end(); ++entry) {
    const Slot& slot = slots_[entry->slot];
    if (slot.uses != 0) continue;
    // Unsigned subtraction keeps the age right when the frame counter wraps: now 2 and lastUse
    // 0xFFFFFFFE give 4.
    const uint32_t age = now - slot.lastUse;
    if (oldest == index_.end() || age > oldestAge) {
      oldest = entry;
      oldestAge = age;
    }
  }
  if (oldest == index_.end()) return -1;
  const uint32_t chosen = oldest->slot;
  index_.erase(oldest);
  DropTarget(slots_[chosen]);
  return static_cast<int32_t>(chosen);
}

CachedTargetHandle RenderTargetCache::Acquire(const CachedTargetKey& key, uint32_t textureFlags) {
  // Slot 0 sorts first among equal keys, so the walk starts at the first slot of this description.
  // The match is by key; textureFlags takes no part in it.
  auto entry = std::lower_bound(index_.begin(), index_.end(), IndexEntry{key, 0});
  for (; entry != index_.end() && entry->key == key; ++entry)
    if (slots_[entry->slot].uses < 1) return Take(entry->slot);

  const int32_t chosen = ChooseSlot();
  if (chosen < 0) return {};
  Slot& slot = slots_[chosen];
  DropTarget(slot);
  slot.target =
      renderer_.CreateRenderTarget(key.width, key.height, key.format, key.depthFormat,
                                   key.multisample, key.targetFlags, textureFlags, "RTCache");
  const IndexEntry added{key, static_cast<uint32_t>(chosen)};
  // ChooseSlot may have erased an index entry, which makes the earlier iterator stale, so the
  // place is searched again, and once more after a reserve.
  const auto at = std::lower_bound(index_.begin(), index_.end(), added);
  if (at == index_.end() || *at != added) {
    if (index_.size() == index_.capacity()) index_.reserve(2 * index_.size() + 1);
    index_.insert(std::lower_bound(index_.begin(), index_.end(), added), added);
  }
  return Take(static_cast<uint32_t>(chosen));
}

void RenderTargetCache::Release(int32_t handleSlot) {
  // Handle 1 is slot 0. After Clear inUse_ is 0, so a handle from before it is refused until slots
  // are filled again.
  if (handleSlot < 1 || static_cast<uint32_t>(handleSlot) > inUse_) return;
  Slot& slot = slots_[handleSlot - 1];
  // A second release of one use must not leave the slot unevictable.
  if (slot.uses > 0) --slot.uses;
}

int32_t RenderTargetCache::UseCount(int32_t handleSlot) const {
  if (handleSlot < 1 || static_cast<uint32_t>(handleSlot) > inUse_) return 0;
  return slots_[handleSlot - 1].uses;
}

void RenderTargetCache::Clear() {
  for (uint32_t i = 0; i < inUse_; ++i) DropTarget(slots_[i]);
  index_.clear();
  inUse_ = 0;
}

CachedTargetHandle IRenderer::AcquireCachedTarget(uint32_t width, uint32_t height,
                                                  uint32_t colourFormat, uint32_t depthFormat,
                                                  uint32_t multisample, uint32_t targetFlags,
                                                  uint32_t textureFlags) {
  return targetCache_.Acquire({width, height, colourFormat, depthFormat, multisample, targetFlags},
                              textureFlags);
}

void IRenderer::ReleaseCachedTarget(int32_t handle) {
  targetCache_.Release(handle);
}

}  // namespace zrn
