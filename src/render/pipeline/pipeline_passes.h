#pragma once
// The pipeline's smaller passes: the depth pre-pass that fills the scene
// depth the shadow resolves read, the rain mask (a depth map seen along the
// falling rain that tells rain effects which places are covered), and the
// utilities that draw a texture or show the stencil bits.
//
// The rain view is 512 x 512 units, its position snapped so the mask does
// not swim as the camera moves; a rain mask size of 0 (or a divisor of 0)
// leaves it unset.

#include <array>
#include <cstdint>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "src/render/pipeline/pipeline_cascades.h"
#include "src/render/pipeline/pipeline_items.h"
#include "src/render/pipeline/pipeline_pass_context.h"

namespace zrn {

class Texture;

struct RainView {
  bool set = false;
  float width = 0;
  float height = 0;
  float depth = 0;
  Vector3 position;
  // Rows; row 2 is the quantised fall direction negated.
  std::array<Vector3, 3> orientation{};
  Vector3 fall;
  // Above 0 when rain occluders are drawn; set by the weather.
  float rainValue = 0;
};

struct RainSetup {
  Vector3 fall;
  float margin = 80;
  uint32_t maskSize = 0;
  uint32_t divisor = 0;
  float aspect = 0;
  float shadowDistance = 0;
};

void SetupRainView(RainView& view, const RainSetup& setup, const PipelineCamera& camera);

// Draws the eight layers' depth-tested lists with the depth pre-pass.
void RenderDepthPass(PassContext& context, const PipelineThreadData& merged);
// Draws the rain occluders into the rain mask; nothing without rain.
void RenderRainMaskPass(PassContext& context, const RainView& view, const MeshItemSet& rainList);

// For post effects and materials: (depth, 0, 1 / target width, 1 / target
// height); the view's position; world x and z to mask coordinates; the
// orientation rows.
std::array<float, 4> RainMaskDepthInfo(const RainView& view, uint32_t targetWidth,
                                       uint32_t targetHeight);
std::array<float, 4> RainMaskUvTransform(const RainView& view, uint32_t targetWidth,
                                         uint32_t targetHeight);
std::array<float, 9> RainViewOrientation(const RainView& view);

// The view's sky light: kind 1 a colour and a separate fourth value, kind
// 2 a colour with alpha, any other kind grey; times the sun's intensity,
// each clamped to 0 ... 1.
struct SkyLightRecord {
  int32_t kind = 0;
  std::array<float, 4> colour{};
  float fourth = 0;
};
std::array<float, 4> SunLightColour(const SkyLightRecord* sky, float sunIntensity);

// A view's rotation (world to view rows) and 4 x 4 projection (rows).
struct ViewProjection {
  Vector3 eye;
  Matrix3 rotation = kIdentityMatrix3;
  std::array<std::array<float, 4>, 4> projection{};
};
// (x / w, y / w, z / |w|); w = 0 gives 0s.
Vector3 ProjectPoint(const ViewProjection& view, const Vector3& point);
// The world point of projected (x, y, z); the reverse of ProjectPoint for
// points in front of the view.
Vector3 UnprojectPoint(const ViewProjection& view, const Vector3& projected);

struct TextureQuadOptions {
  bool linear = false;
  // 0 to 5 for a cube face, -1 for none.
  int32_t cubeFace = -1;
  bool sceneColour = false;
};
struct ShaderSteps {
  uint32_t cubeFace = 0;
  uint32_t sceneColour = 0;
};
// The quad's shader variant: the base plus the steps its options ask.
uint32_t TextureQuadVariant(uint32_t base, const TextureQuadOptions& options,
                            const ShaderSteps& steps);
// The four corner directions of a cube face (w = 0); faces above 5 as 0.
std::array<std::array<float, 4>, 4> CubeFaceCorners(int32_t face);

struct QuadRect {
  float x0, y0, x1, y1;
};
// Draws the texture over the rectangle; answers the shader variant used.
uint32_t DrawTexture(PassContext& context, Texture* texture, const QuadRect& rect,
                     const TextureQuadOptions& options, const ShaderSteps& steps,
                     Texture* sceneColour);
uint32_t DrawTextureWithTransform(PassContext& context, const std::array<float, 16>& matrix,
                                  const std::array<float, 4>& vector, Texture* texture,
                                  const QuadRect& rect, const TextureQuadOptions& options,
                                  const ShaderSteps& steps, Texture* sceneColour);
// Shows each of the five stencil bits in its own shade; the presets are the
// pipeline's stencil tests, bit 0 to 4.
void DrawStencilDebug(PassContext& context, const std::array<int32_t, 5>& stencilPresets,
                      int32_t defaultPreset);

}  // namespace zrn
