#include "src/postprocess/effect_support.h"

#include <cmath>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"

namespace zrn {

bool ReadFinite(const Material& material, uint32_t row, float& value) {
  const float read = material.GetParamFloat(row, value);
  if (!std::isfinite(read)) return false;
  value = read;
  return true;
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

}  // namespace zrn
