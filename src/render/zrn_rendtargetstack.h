#pragma once
// The render-target stack of a drawing context: passes push a target on a
// slot and pop it after, so nested passes get back the target, the depth
// view and (slot 0) the viewport and size of the pass around them. Pushes
// and pops only change the render-state block and mark its target group.
//
// Invariant: a slot holds at most kDepth saved entries; a push past them is
// refused (reported once per slot) and counted, and the matching pop then
// only lowers that count, so pushes and pops stay paired.

#include <array>
#include <cstdint>

#include "src/render/zrn_rendstate.h"

namespace zrn {

class RenderTarget;

class RenderTargetStack {
 public:
  static constexpr uint32_t kDepth = 8;
  // Push and set flags: keep the slot's colour view, its depth view, the
  // viewport.
  static constexpr uint32_t kKeepColour = 1;
  static constexpr uint32_t kKeepDepth = 2;
  static constexpr uint32_t kKeepViewport = 4;

  void Push(RenderState& state, uint32_t slot, RenderTarget* target, uint32_t face, uint32_t mip,
            uint32_t flags);
  // As a push that saves nothing; a null target empties the slot.
  void Set(RenderState& state, uint32_t slot, RenderTarget* target, uint32_t face, uint32_t mip,
           uint32_t flags);
  void Pop(RenderState& state, uint32_t slot);
  uint32_t Depth(uint32_t slot) const { return slot < kSlots ? slots_[slot].depth : 0; }

 private:
  static constexpr uint32_t kSlots = RenderState::kTargets;
  struct Entry {
    uint32_t width = 0;
    uint32_t height = 0;
    StateViewport viewport;
    DeviceView* depthView = nullptr;
    DeviceView* view = nullptr;
    const DeviceResource* target = nullptr;
    uint32_t subTarget = 0;
  };
  struct SlotStack {
    std::array<Entry, kDepth> entries;
    uint32_t depth = 0;
    uint32_t refused = 0;
    bool reported = false;
  };

  std::array<SlotStack, kSlots> slots_;
};

// A target's view for (face, mip): index mip + face x its mip count, the
// one view when it has fewer than two; null without a device texture.
DeviceView* TargetColourView(const RenderTarget& target, uint32_t face, uint32_t mip);
DeviceView* TargetDepthView(const RenderTarget& target, uint32_t face, uint32_t mip);

}  // namespace zrn
