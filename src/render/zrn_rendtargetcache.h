#pragma once
// The cache of temporary render targets: 64 slots keyed by their
// description, so passes reuse the same targets frame after frame. A
// handle holds a use of its slot until released; a released slot is
// taken again by the next acquire of its description or, when all 64 are
// in use, evicted for another description, the least recently used first.
//
// Invariant: the key index holds one entry per filled slot, sorted by the
// key and then the slot.

#include <array>
#include <compare>
#include <cstdint>
#include <vector>

namespace zrn {

class IRenderer;
class RenderTarget;

// (slot + 1, target); slot 0 is no handle.
struct CachedTargetHandle {
  int32_t slot = 0;
  RenderTarget* target = nullptr;
  // Gives the use back to the current renderer's cache.
  void Reset();
};

struct CachedTargetKey {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t format = 0;
  uint32_t depthFormat = 0;
  uint32_t multisample = 0;
  uint32_t targetFlags = 0;
  auto operator<=>(const CachedTargetKey&) const = default;
};

class RenderTargetCache {
 public:
  static constexpr uint32_t kSlots = 64;

  explicit RenderTargetCache(IRenderer& renderer) : renderer_(renderer) {}
  RenderTargetCache(const RenderTargetCache&) = delete;
  RenderTargetCache& operator=(const RenderTargetCache&) = delete;
  ~RenderTargetCache() { Clear(); }

  // The empty handle when every slot is held.
  CachedTargetHandle Acquire(const CachedTargetKey& key, uint32_t textureFlags);
  void Release(int32_t handleSlot);
  // Drops every slot's target.
  void Clear();

  uint32_t SlotsInUse() const { return inUse_; }
  int32_t UseCount(int32_t handleSlot) const;

 private:
  struct IndexEntry {
    CachedTargetKey key;
    uint32_t slot = 0;
    auto operator<=>(const IndexEntry&) const = default;
  };
  struct Slot {
    uint32_t lastUse = 0;
    int32_t uses = 0;
    RenderTarget* target = nullptr;
  };

  CachedTargetHandle Take(uint32_t slot);
  int32_t ChooseSlot();
  void DropTarget(Slot& slot);

  IRenderer& renderer_;
  std::array<Slot, kSlots> slots_{};
  uint32_t inUse_ = 0;
  std::vector<IndexEntry> index_;
};

}  // namespace zrn
