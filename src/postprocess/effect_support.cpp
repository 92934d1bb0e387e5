/*
 * Gathers the steps that screen effects share: checking material values, choosing shader variants,
 * setting samplers and drawing a full pass. FrameOf settles the sizes and viewport that
 * DrawFramePass then turns into constants and a quad. The renderer and the frame copy are looked
 * up through the current material system at each call, so both can be null. Drawing marks the
 * frame copy stale, which ties the order of effects together.
 */
#include "src/postprocess/effect_support.h"

#include <cmath>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"
#include "src/render/zrn_rendstates.h"

namespace zrn {

// The caller's value serves as the fallback for the read and is left untouched when the result is
// infinite or not a number.
bool ReadFinite(const Material& material, uint32_t row, float& value) {
  const float read = material.GetParamFloat(row, value);
  if (!std::isfinite(read)) return false;
  value = read;
  return true;
}

bool RowsFinite(const Material& material, std::initializer_list<uint32_t> rows) {
  for (const uint32_t row : rows)
    if (!std::isfinite(material.GetParamFloat(row, 0))) return false;
  return true;
}

// Each flag that is on adds its dimension's stride. With strides 1, 2 and 4, the flags on, off, on
// give index 5. Flags beyond the family's dimensions are ignored, and an index out of range gives
// null.
RendererShader* Variant(const ISuperShader* family, std::initializer_list<bool> values) {
  if (family == nullptr || !family->VariantsAllocated()) return nullptr;
  uint32_t index = 0;
  size_t dimension = 0;
  for (const bool on : values) {
    if (dimension >= family->Dimensions().size()) break;
    index += on ? static_cast<uint32_t>(family->Stride(dimension)) : 0u;
    ++dimension;
  }
  return index < family->VariantCount() ? family->GetVariant(index) : nullptr;
}

MaterialRenderer* EffectRenderer() {
  IMaterialSystem* const system = IMaterialSystem::Current();
  return system != nullptr ? system->Renderer() : nullptr;
}

uint32_t FilterKeyOf(SamplerFilterKind kind) {
  switch (kind) {
    case SamplerFilterKind::kPoint:
      return MakeFilterKey(0, 0, 0, 1, 1);
    case SamplerFilterKind::kLinear:
      return MakeFilterKey(1, 1, 0, 1, 1);
    case SamplerFilterKind::kTrilinear:
      break;
  }
  // Trilinear and any unlisted kind end here; the third argument is what sets this key apart from
  // the linear one.
  return MakeFilterKey(1, 1, 1, 1, 1);
}

void SetSamplerAddress(MaterialRenderer& renderer, int32_t context, uint32_t slot,
                       AddressMode mode) {
  const uint32_t address = renderer.AddressState(mode);
  // Comparing with the current state first avoids setting a sampler to what it already holds.
  if (renderer.SamplerAddress(context, slot) != address)
    renderer.SetSamplerAddress(context, slot, address);
}

void SetSampler(MaterialRenderer& renderer, int32_t context, uint32_t slot, AddressMode mode,
                SamplerFilterKind filter) {
  SetSamplerAddress(renderer, context, slot, mode);
  const uint32_t key = FilterKeyOf(filter);
  if (renderer.SamplerFilter(context, slot) != key) renderer.SetSamplerFilter(context, slot, key);
}

Texture* FrameCopy() {
  IMaterialSystem* const system = IMaterialSystem::Current();
  return system != nullptr ? system->GetFrameCopy() : nullptr;
}

void MarkFrameCopyStale() {
  if (IMaterialSystem* const system = IMaterialSystem::Current()) system->MarkFrameCopyStale();
}

PassFrame FrameOf(const PostProcessView& view, const MaterialRenderer* renderer, int32_t context) {
  PassFrame frame;
  frame.width = view.width;
  frame.height = view.height;
  // One bad side replaces both, so width and height come from the same source: a view of 0 by 600
  // takes the renderer's whole output size.
  if ((frame.width <= 0 || frame.height <= 0) && renderer != nullptr) {
    frame.width = static_cast<float>(renderer->OutputWidth());
    frame.height = static_cast<float>(renderer->OutputHeight());
  }
  frame.viewport = {0, 0, frame.width, frame.height};
  if (renderer != nullptr) {
    const PassViewport current = renderer->CurrentViewport(context);
    // An empty current viewport is ignored, leaving the full frame set above.
    if (current.width > 0 && current.height > 0)
      frame.viewport = {static_cast<float>(current.x), static_cast<float>(current.y),
                        static_cast<float>(current.width), static_cast<float>(current.height)};
  }
  return frame;
}

void DrawFramePass(MaterialRenderer& renderer, int32_t context, const PassFrame& frame,
                   const QuadPass& pass) {
  PostProcessEffect::BeginPass(renderer, context);
  // Slot 0 is set before the checks below, so a pass that uses no frame image clears it even if
  // nothing is drawn.
  renderer.SetPixelTexture(context, 0, pass.frameImage ? FrameCopy() : nullptr);
  if (pass.frameImage) SetSampler(renderer, context, 0, AddressMode::kClamp, pass.filter);
  if (pass.vertex == nullptr || pass.pixel == nullptr || frame.width <= 0 || frame.height <= 0)
    return;
  if (pass.vertexConstants != nullptr) {
    renderer.SetConstants(context, 1, 2, pass.vertexConstants, pass.vertexRegisters);
  } else {
    // Nine registers of four floats, used when the pass brings no vertex constants of its own.
    float screen[36] = {};
    FillScreenConstants(screen, frame.width, frame.height, frame.viewport, frame.viewport, 1, 1,
                        nullptr);
    renderer.SetConstants(context, 1, 2, screen, 9);
  }
  if (pass.pixelConstants != nullptr)
    renderer.SetConstants(context, 0, 0, pass.pixelConstants, pass.pixelRegisters);
  renderer.SetShaders(context, pass.vertex, pass.pixel);
  renderer.DrawQuad(context);
  // Reached only after a draw; the early return leaves the copy valid because the output has not
  // changed.
  MarkFrameCopyStale();
}

}  // namespace zrn
