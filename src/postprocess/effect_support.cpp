#include "src/postprocess/effect_support.h"

#include <cmath>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"

namespace zrn {

bool ReadFinite(const Material& material, uint32_t row, float& value) {
  const float read = material.GetParamFloat(row, value);
  if (!std::isfinite(read)) return false;
  value = read;
  return true;
}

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

uint32_t& SharedRandomState() {
  static uint32_t state = 1;
  return state;
}

MaterialRenderer* EffectRenderer() {
  IMaterialSystem* const system = IMaterialSystem::Current();
  return system != nullptr ? system->Renderer() : nullptr;
}

PassFrame FrameOf(const PostProcessView& view, const MaterialRenderer* renderer) {
  PassFrame frame;
  frame.width = view.width;
  frame.height = view.height;
  if ((frame.width <= 0 || frame.height <= 0) && renderer != nullptr) {
    frame.width = static_cast<float>(renderer->OutputWidth());
    frame.height = static_cast<float>(renderer->OutputHeight());
  }
  frame.viewport = {0, 0, frame.width, frame.height};
  return frame;
}

void DrawFramePass(MaterialRenderer& renderer, int32_t context, const PassFrame& frame,
                   const QuadPass& pass) {
  PostProcessEffect::BeginPass(renderer, context);
  IMaterialSystem* const system = IMaterialSystem::Current();
  renderer.SetPixelTexture(context, 0,
                           system != nullptr && pass.frameImage ? system->GetFrameCopy() : nullptr);
  const uint32_t clamp = renderer.AddressState(AddressMode::kClamp);
  if (renderer.SamplerAddress(context, 0) != clamp) renderer.SetSamplerAddress(context, 0, clamp);
  if (pass.vertex == nullptr || pass.pixel == nullptr || frame.width <= 0 || frame.height <= 0)
    return;
  if (pass.vertexConstants != nullptr) {
    renderer.SetConstants(context, 1, 2, pass.vertexConstants, pass.vertexRegisters);
  } else {
    float screen[36] = {};
    FillScreenConstants(screen, frame.width, frame.height, frame.viewport, frame.viewport, 1, 1,
                        nullptr);
    renderer.SetConstants(context, 1, 2, screen, 9);
  }
  if (pass.pixelConstants != nullptr)
    renderer.SetConstants(context, 0, 0, pass.pixelConstants, pass.pixelRegisters);
  renderer.SetShaders(context, pass.vertex, pass.pixel);
  renderer.DrawQuad(context);
}

}  // namespace zrn
