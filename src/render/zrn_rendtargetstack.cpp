/*
 * Binds render targets into a RenderState and restores the earlier bindings on pop. Push saves the
 * slot's present binding in an entry and then shares TakeTarget with Set, which saves nothing; Pop
 * copies the entry back. Slot 0 carries more than the others, as size, viewport and depth view
 * travel with it. Entries hold plain pointers and take no reference, so a target has to outlive
 * any entry that saved it.
 */
#include "src/render/zrn_rendtargetstack.h"

#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace {

// The mips of one face lie together: with 5 mips, face 2 mip 1 is view 11.
uint32_t ViewIndex(const Texture& texture, uint32_t face, uint32_t mip) {
  return mip + face * texture.MipCount();
}

bool IsSrgbTarget(uint32_t format) {
  return format == 91 || format == 93;
}

uint8_t SlotFlagsOf(const RenderTarget* target) {
  if (target == nullptr) return 0;
  return static_cast<uint8_t>((IsSrgbTarget(target->Format()) ? RenderState::kSlotSrgb : 0) |
                              (target->SampleCount() >= 2 ? RenderState::kSlotMultisampled : 0));
}

// Slot 0 takes the target's size and, unless kept, a viewport over it.
void TakeTargetSize(RenderState& state, RenderTarget& target, uint32_t flags) {
  if ((flags & RenderTargetStack::kKeepViewport) == 0)
    state.SetViewport({0, 0, target.Width(), target.Height(), 0.0f, 1.0f});
  target.StampUse(RenderUseStamp());
  state.targetWidth = target.Width();
  state.targetHeight = target.Height();
}

void TakeTarget(RenderState& state, uint32_t slot, RenderTarget* target, uint32_t face,
                uint32_t mip, uint32_t flags) {
  // With kKeepColour the view, target, sub-target and flags all stay, so they go on describing the
  // same target.
  if ((flags & RenderTargetStack::kKeepColour) == 0) {
    state.targetViews[slot] = target != nullptr ? TargetColourView(*target, face, mip) : nullptr;
    state.targets[slot] = target;
    // Face in the low 16 bits, mip above them: face 2, mip 3 gives 0x00030002.
    state.subTargets[slot] = (face & 0xFFFF) | (mip << 16);
    if (target != nullptr) state.slotFlags[slot] = SlotFlagsOf(target);
  }
  // Depth follows slot 0 alone; a null target there leaves the bound depth view in place.
  if (slot == 0 && target != nullptr && (flags & RenderTargetStack::kKeepDepth) == 0)
    state.depthView = TargetDepthView(*target, face, mip);
  state.dirty |= kStateDirtyTargets;
}

}  // namespace

DeviceView* TargetColourView(const RenderTarget& target, uint32_t face, uint32_t mip) {
  if (target.GetDeviceTexture() == nullptr) return nullptr;
  if (target.RenderTargetViewCount() < 2) return target.ColourView();
  return target.RenderTargetView(ViewIndex(target, face, mip));
}

DeviceView* TargetDepthView(const RenderTarget& target, uint32_t face, uint32_t mip) {
  if (target.DepthViewCount() < 2) return target.DepthView(0);
  return target.DepthView(ViewIndex(target, face, mip));
}

void RenderTargetStack::Push(RenderState& state, uint32_t slot, RenderTarget* target, uint32_t face,
                             uint32_t mip, uint32_t flags) {
  if (slot >= kSlots) return;
  SlotStack& stack = slots_[slot];
  if (stack.depth == kDepth) {
    // A refused push binds nothing: after eight entries, a ninth push leaves the eighth's target
    // in place and the next pop just lowers this count.
    ++stack.refused;
    if (!stack.reported) {
      stack.reported = true;
      EngineLog(kLogError, kRenderLogChannel,
                "PushRenderTarget: the stack of slot %u is full (%u entries); push refused", slot,
                kDepth);
    }
    return;
  }
  Entry& entry = stack.entries[stack.depth++];
  // Size and viewport must be saved before TakeTargetSize overwrites them. The depth view changes
  // later, in TakeTarget, so saving it after that call is still in time.
  if (slot == 0) {
    entry.width = state.targetWidth;
    entry.height = state.targetHeight;
    entry.viewport = state.viewport;
    if (target != nullptr) TakeTargetSize(state, *target, flags);
    entry.depthView = state.depthView;
  }
  // The depth was raised above, so 1 means the first push. Slots other than 0 then save an empty
  // binding, and the last pop leaves them empty even when Set had bound a target before the push.
  if (slot != 0 && stack.depth == 1) {
    entry.view = nullptr;
    entry.target = nullptr;
    entry.subTarget = 0;
  } else {
    entry.view = state.targetViews[slot];
    entry.target = state.targets[slot];
    entry.subTarget = state.subTargets[slot];
  }
  TakeTarget(state, slot, target, face, mip, flags);
}

void RenderTargetStack::Set(RenderState& state, uint32_t slot, RenderTarget* target, uint32_t face,
                            uint32_t mip, uint32_t flags) {
  if (slot >= kSlots) return;
  if (slot == 0 && target != nullptr) TakeTargetSize(state, *target, flags);
  TakeTarget(state, slot, target, face, mip, flags);
}

void RenderTargetStack::Pop(RenderState& state, uint32_t slot) {
  if (slot >= kSlots) return;
  SlotStack& stack = slots_[slot];
  // Pops undo the newest push first, and refused pushes are newer than any saved entry, so they
  // are paid off before one is restored.
  if (stack.refused > 0) {
    --stack.refused;
    return;
  }
  if (stack.depth == 0) return;
  const Entry& entry = stack.entries[--stack.depth];
  if (slot == 0) {
    // Restored whatever flags the push had, so a viewport the pass set for itself is undone too.
    state.SetViewport(entry.viewport);
    state.targetWidth = entry.width;
    state.targetHeight = entry.height;
  }
  state.targetViews[slot] = entry.view;
  state.targets[slot] = entry.target;
  state.subTargets[slot] = entry.subTarget;
  // Only render targets are pushed, so a restored target is one.
  state.slotFlags[slot] = SlotFlagsOf(static_cast<const RenderTarget*>(entry.target));
  if (slot == 0) state.depthView = entry.depthView;
  state.dirty |= kStateDirtyTargets;
}

// ---- the renderer's stack ---------------------------------------------------------------

void IRenderer::PushRenderTarget(uint32_t slot, RenderTarget* target, uint32_t face, uint32_t mip,
                                 uint32_t flags) {
  targetStack_.Push(state_, slot, target, face, mip, flags);
}

void IRenderer::SetRenderTarget(uint32_t slot, RenderTarget* target, uint32_t face, uint32_t mip,
                                uint32_t flags) {
  targetStack_.Set(state_, slot, target, face, mip, flags);
}

void IRenderer::PopRenderTarget(uint32_t slot) {
  targetStack_.Pop(state_, slot);
}

// Reads the state block, so it answers with the result of the latest push, set or pop.
RenderTarget* IRenderer::GetRenderTarget(uint32_t slot) {
  if (slot >= RenderState::kTargets) return nullptr;
  // Only render targets reach the slots.
  return const_cast<RenderTarget*>(static_cast<const RenderTarget*>(state_.targets[slot]));
}

}  // namespace zrn
