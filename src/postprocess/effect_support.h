#pragma once
// What the drawn effects share beside their base: reading a material's
// float rows with non-finite values refused, the viewport of a pass, and
// the class-name helpers of the effect and material class pairs.

#include <cstdint>
#include <initializer_list>

#include "src/postprocess/post_process_effect.h"
#include "src/system/shared_random_state.h"

namespace zrn {

class ISuperShader;
class Material;
class MaterialRenderer;
class RendererShader;
class Texture;

// The row's value, or the fallback; false (value untouched) when the value
// is not finite, which makes an effect inactive rather than reaching its
// constants.
bool ReadFinite(const Material& material, uint32_t row, float& value);
// Whether every one of the float rows is finite.
bool RowsFinite(const Material& material, std::initializer_list<uint32_t> rows);

// The renderer the effects draw through: the current material system's,
// null on a server without a device.
MaterialRenderer* EffectRenderer();

// The compiled variant of the family for the dimension values given in
// order; null when the family or the variant is missing.
RendererShader* Variant(const ISuperShader* family, std::initializer_list<bool> values);

// The sampler filters the passes choose, as the renderer's filter keys.
enum class SamplerFilterKind { kPoint, kLinear, kTrilinear };
uint32_t FilterKeyOf(SamplerFilterKind kind);
// A pixel sampler slot's addressing (and filter), each written only when
// it differs.
void SetSamplerAddress(MaterialRenderer& renderer, int32_t context, uint32_t slot,
                       AddressMode mode);
void SetSampler(MaterialRenderer& renderer, int32_t context, uint32_t slot, AddressMode mode,
                SamplerFilterKind filter);
// The material system's frame copy, and marking it stale after a pass drew
// over the image (the next reader copies it again); null and nothing
// without a material system.
Texture* FrameCopy();
void MarkFrameCopyStale();

// The size of the view (the view's when it gives one, else the renderer's
// output size) and the context's current viewport (the whole view when
// the renderer does not tell it).
struct PassFrame {
  float width = 0;
  float height = 0;
  PixelRect viewport;
};
PassFrame FrameOf(const PostProcessView& view, const MaterialRenderer* renderer, int32_t context);

// One full-screen quad over the frame image: the pass's states, the image
// on pixel slot 0 clamped, the screen constants of the frame (vertex slot
// 2), the effect's pixel constants (slot 0) and its shaders. Nothing is
// drawn without both shaders.
struct QuadPass {
  RendererShader* vertex = nullptr;
  RendererShader* pixel = nullptr;
  const float* pixelConstants = nullptr;
  uint32_t pixelRegisters = 0;
  // Null: the screen constants of the frame.
  const float* vertexConstants = nullptr;
  uint32_t vertexRegisters = 0;
  // False: slot 0 stays empty (the pass blends over the current image).
  bool frameImage = true;
  SamplerFilterKind filter = SamplerFilterKind::kLinear;
};
// The frame copy is marked stale after the quad.
void DrawFramePass(MaterialRenderer& renderer, int32_t context, const PassFrame& frame,
                   const QuadPass& pass);

}  // namespace zrn
