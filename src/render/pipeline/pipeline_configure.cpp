/*
 * Turns the video and render settings into the pipeline description's shadow, light and reflection
 * values, and builds the depth maps they ask for. Cascade maps come first, because the format that
 * works for them is reused for the spot and omni maps. A changed cascade size or a missing first
 * cascade map remakes the whole set; otherwise the maps stay and only the description is updated.
 */
#include "src/render/pipeline/pipeline_configure.h"

#include <tinyxml.h>

#include <algorithm>

#include "core/zrn/property_value.h"
#include "src/render/pipeline/pipeline.h"
#include "src/render/pipeline/pipeline_materials.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"

namespace zrn {
namespace {

constexpr uint32_t kCascadeSizes[5] = {64, 512, 1024, 2048, 4096};
constexpr uint32_t kLocalLightSizes[4] = {64, 512, 1024, 2048};
constexpr std::array<uint32_t, 3> kHighPrecisionOrder = {kDepthFormatD24S8, kDepthFormatD32Float,
                                                         kDepthFormatD16};
constexpr std::array<uint32_t, 3> kPlainOrder = {kDepthFormatD16, kDepthFormatD24S8,
                                                 kDepthFormatD32Float};
// Local-light maps are made only while the size is above this.
constexpr uint32_t kSmallestLocalLightSize = 128;

// The fallback is text so that a missing section or attribute takes the same conversion as a
// stored value; settings may be null.
int32_t ReadSetting(const TiXmlElement* settings, const char* node, const char* key,
                    const char* fallback) {
  const TiXmlElement* const element =
      settings != nullptr ? settings->FirstChildElement(node) : nullptr;
  const char* const text = element != nullptr ? element->Attribute(key) : nullptr;
  return PropertyIntFromText(text != nullptr ? text : fallback);
}

RenderTargetRef MakeDepthMap(IRenderer& renderer, uint32_t side, uint32_t format, uint32_t flags,
                             const char* name) {
  return RenderTargetRef(renderer.CreateRenderTarget(side, side, 0, format, 0, 0, flags, name));
}

// Cascade map 0 in the first format that works, then maps 1 to 3 in it.
void MakeCascadeMaps(IRenderer& renderer, uint32_t side, const std::array<uint32_t, 3>& order,
                     ShadowMaps& maps) {
  // 0 means no working format and is what MakeLocalLightMaps tests, so the format of an earlier
  // set must not survive a failed attempt.
  maps.depthFormat = 0;
  for (const uint32_t format : order) {
    maps.cascades[0] =
        MakeDepthMap(renderer, side, format, kShadowMapFlags, "RealtimeShadowMapCascade0");
    if (maps.cascades[0]) {
      maps.depthFormat = format;
      break;
    }
  }
  if (maps.depthFormat == 0) return;
  for (size_t cascade = 1; cascade < maps.cascades.size(); ++cascade)
    maps.cascades[cascade] = MakeDepthMap(renderer, side, maps.depthFormat, kShadowMapFlags,
                                          "RealtimeShadowMapCascade123");
}

// Only maps still missing are made, each try at half the size of the
// last, so a map that failed is retried smaller. Without a cascade format
// there is none to make them in.
void MakeLocalLightMaps(IRenderer& renderer, uint32_t size, ShadowMaps& maps) {
  if (maps.depthFormat == 0) return;
  for (uint32_t side = size; side > kSmallestLocalLightSize; side /= 2) {
    for (uint32_t group = 0; group < 4; ++group) {
      for (uint32_t level = 0; level < 4; ++level) {
        // A group's levels are 1/4, 1/8, 1/16 and 1/32 of the side: 256, 128, 64 and 32 for 1024.
        RenderTargetRef& omni = maps.omni[group * 4 + level];
        if (!omni)
          omni = MakeDepthMap(renderer, side / (4u << level), maps.depthFormat, kOmniShadowMapFlags,
                              "OmniShadowMap");
      }
      if (!maps.spots[group])
        maps.spots[group] =
            MakeDepthMap(renderer, side, maps.depthFormat, kShadowMapFlags, "SpotShadowMap");
    }
  }
}

}  // namespace

void ReleaseRenderTarget::operator()(RenderTarget* target) const {
  if (target != nullptr) target->Release();
}

bool ConfigureShadowMaps(IRenderer& renderer, const TiXmlElement* settings, PipelineDesc& desc,
                         ShadowMaps& maps) {
  const int32_t shadow = ReadSetting(settings, "video", "shadow", "2");
  const int32_t cascades = ReadSetting(settings, "video", "shadowcascades", "4");
  // The low four bits pick the size, and a setting above 16 selects the high-precision order: 18
  // gives quality 2, so 1024 texels with D24S8 tried first. Zero cascades force quality 0.
  const uint32_t quality = cascades != 0 ? static_cast<uint32_t>(shadow) & 15u : 0u;
  const uint32_t side = kCascadeSizes[std::min(quality, 4u)];
  const bool highPrecision = static_cast<uint32_t>(cascades != 0 ? shadow : 0) > 16u;
  const uint32_t omniSetting =
      static_cast<uint32_t>(ReadSetting(settings, "video", "omnishadow", "0"));
  // The unsigned cast makes a negative count huge, so it ends at 4 just as 5 and above do.
  desc.cascadeCount = static_cast<uint32_t>(cascades) < 5u ? static_cast<uint32_t>(cascades) : 4u;

  if (side != desc.shadowMapSize || !maps.cascades[0]) {
    for (RenderTargetRef& map : maps.cascades) map.reset();
    MakeCascadeMaps(renderer, side, highPrecision ? kHighPrecisionOrder : kPlainOrder, maps);
    desc.shadowMapSize = quality != 0 ? side : 0;
    // Spot and omni slots must be emptied before MakeLocalLightMaps, which fills only empty ones
    // and would keep maps of the old size and format.
    for (RenderTargetRef& map : maps.spots) map.reset();
    for (RenderTargetRef& map : maps.omni) map.reset();
    // Setting 0 follows the cascades at half their side; a side of 64 gives 32, too small for the
    // loop, so no local maps are made.
    const uint32_t localSize =
        omniSetting != 0 ? kLocalLightSizes[std::min(omniSetting, 3u)] : side / 2;
    MakeLocalLightMaps(renderer, localSize, maps);
    // The binding holds a plain pointer into the set, so it has to be renewed whenever the omni
    // maps are replaced.
    maps.omniBinding =
        maps.omni[0] ? maps.omni[0].get() : CurrentPipelineMaterials().DefaultTexture();
  }

  desc.lightLevel =
      static_cast<uint32_t>(std::clamp(ReadSetting(settings, "video", "llevel", "2"), 0, 2));
  desc.reflectionLevel =
      static_cast<uint32_t>(std::clamp(ReadSetting(settings, "render", "reflections", "0"), 0, 3));
  return true;
}

}  // namespace zrn
