#pragma once
// The shadow resources the video settings ask for: the four sun cascade
// maps with their size and depth format, the spot and omni maps of local
// lights, and the light and reflection levels. Without graphics (the
// server) nothing is read or made.

#include <array>
#include <cstdint>
#include <memory>

class TiXmlElement;

namespace zrn {

class IRenderer;
class RenderTarget;
class Texture;
struct PipelineDesc;

// Depth formats (DXGI numbers) in the orders the settings choose from.
inline constexpr uint32_t kDepthFormatD24S8 = 45;
inline constexpr uint32_t kDepthFormatD32Float = 40;
inline constexpr uint32_t kDepthFormatD16 = 55;

// Texture flags of the maps: the depth readable as a shader resource
// (0x40) and 0x80; omni maps are cubes (0x800) as well.
inline constexpr uint32_t kShadowMapFlags = 192;
inline constexpr uint32_t kOmniShadowMapFlags = 2240;

struct ReleaseRenderTarget {
  void operator()(RenderTarget* target) const;
};
using RenderTargetRef = std::unique_ptr<RenderTarget, ReleaseRenderTarget>;

struct ShadowMaps {
  std::array<RenderTargetRef, 4> cascades;
  std::array<RenderTargetRef, 4> spots;
  // Map g * 4 + l: group g, size level l.
  std::array<RenderTargetRef, 16> omni;
  // Omni map 0, or the material system's default texture without it.
  Texture* omniBinding = nullptr;
  // The cascade maps' format; 0 when none could be made.
  uint32_t depthFormat = 0;
};

// Reads "shadow", "shadowcascades", "omnishadow" and "llevel" of the
// settings' "video" node and "reflections" of its "render" node, keeps the
// results in the desc and remakes the maps when their size changed or
// cascade map 0 is missing. A missing value takes its default; a text that
// is no number counts as 0. Always true.
bool ConfigureShadowMaps(IRenderer& renderer, const TiXmlElement* settings, PipelineDesc& desc,
                         ShadowMaps& maps);

}  // namespace zrn
