// Copies of slot 0's render target into another texture: a region, a
// multisample resolve or the whole resource.

#include <algorithm>
#include <array>

#include "resources/images/texture_formats.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"

namespace zrn {
namespace {

bool IsSrgbFormat(uint32_t format) {
  constexpr std::array<uint32_t, 6> kSrgb{72, 75, 78, 91, 93, 99};
  return std::find(kSrgb.begin(), kSrgb.end(), format) != kSrgb.end();
}

// A whole-resource copy needs two textures of one layout.
bool SameLayout(const Texture& a, const Texture& b) {
  // The formats may differ as long as their unit sizes are equal and both or neither are in the
  // sRGB list.
  return a.Width() == b.Width() && a.Height() == b.Height() && a.MipCount() == b.MipCount() &&
         TextureFormatUnitSize(a.Format()) == TextureFormatUnitSize(b.Format()) &&
         IsSrgbFormat(a.Format()) == IsSrgbFormat(b.Format());
}

// A count of 0 is read as 1, so face 0 and mip 0 pass for a texture that reports none.
bool HoldsSubresource(const Texture& texture, uint32_t face, uint32_t mip) {
  return mip < std::max(texture.MipCount(), 1u) && face < std::max(texture.Slices(), 1u);
}

}  // namespace

// The viewport chooses the kind of copy: one that does not cover the target exactly copies a
// region, while a full one resolves a multisampled source or copies the whole resource. True means
// that a copy was issued, since the context calls give no result to check.
bool IRenderer::CopyTexture(Texture* destination, uint32_t face, uint32_t mip) {
  const RenderTarget* const source = GetRenderTarget(0);
  if (destination == nullptr || source == nullptr || context_ == nullptr) return false;
  DeviceTexture* const to = destination->GetDeviceTexture();
  DeviceTexture* const from = source->GetDeviceTexture();
  // The face is in the low 16 bits and the mip in the high 16: 0x00020003 is face 3 of mip 2.
  const uint32_t sourceFace = state_.subTargets[0] & 0xFFFF;
  const uint32_t sourceMip = state_.subTargets[0] >> 16;
  // A sub-resource past either texture would reach past the device's.
  if (to == nullptr || from == nullptr || !HoldsSubresource(*destination, face, mip) ||
      !HoldsSubresource(*source, sourceFace, sourceMip))
    return false;
  const uint32_t sourceIndex = source->SubresourceIndex(sourceFace, sourceMip);
  const uint32_t destinationIndex = destination->SubresourceIndex(face, mip);
  const StateViewport& viewport = state_.viewport;
  const bool whole = viewport.left == 0 && viewport.top == 0 &&
                     viewport.width == state_.targetWidth && viewport.height == state_.targetHeight;
  if (!whole) {
    // The box stays within the source level; an empty one copies nothing.
    DeviceBox box;
    box.left = viewport.left;
    box.top = viewport.top;
    // On a level 256 wide, left 100 and width 200 give a right edge of 256, so 156 columns are
    // copied.
    box.right = std::min(viewport.left + viewport.width, source->LevelWidth(sourceMip));
    box.bottom = std::min(viewport.top + viewport.height, source->LevelHeight(sourceMip));
    box.front = 0;
    box.back = 1;
    if (box.left >= box.right || box.top >= box.bottom) return false;
    const std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
    // The region lands at the destination's origin, not at the viewport's position.
    context_->CopySubresourceRegion(*to, destinationIndex, 0, 0, 0, *from, sourceIndex, box);
    return true;
  }
  // Tested before SameLayout, so a resolve is not held to equal sizes or mip counts. It works on
  // the one sub-resource named by each index.
  if ((state_.slotFlags[0] & RenderState::kSlotMultisampled) != 0) {
    const std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
    context_->ResolveSubresource(*to, destinationIndex, *from, sourceIndex, destination->Format());
    return true;
  }
  if (!SameLayout(*source, *destination)) return false;
  const std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  // This takes all sub-resources, so face and mip matter here only for the range check above.
  context_->CopyResource(*to, *from);
  return true;
}

}  // namespace zrn
