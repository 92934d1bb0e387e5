/*
 * Draws the depth pre-pass, the rain mask, textured quads and a stencil view, and holds the maths
 * that goes with them. SetupRainView has to come first for rain: RenderRainMaskPass draws with the
 * view it fills, and the RainMask functions turn the same view into shader values. Both textured
 * draws end in DrawQuad, which sends its constants through WriteConstants and answers a variant
 * number.
 */
#include "src/render/pipeline/pipeline_passes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/profiler/profiler.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"
#include "src/render/zrn_rendstate.h"
#include "src/render/zrn_rendstates.h"

namespace zrn {
namespace {

constexpr float kRainViewSize = 512;
constexpr float kRainDeeperThan = 0.1f;
// Keep the current depth view and viewport when binding the scene depth.
constexpr uint32_t kKeepDepthAndViewport = 6;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

Vector3 Rotate(const std::array<Vector3, 3>& rows, const Vector3& v) {
  return {rows[0].Dot(v), rows[1].Dot(v), rows[2].Dot(v)};
}

// Multiplies by the transpose, which undoes Rotate only while the rows are unit length and at
// right angles to each other.
Vector3 Unrotate(const std::array<Vector3, 3>& rows, const Vector3& v) {
  return rows[0] * v.x + rows[1] * v.y + rows[2] * v.z;
}

float Snap(float value, float step) {
  return std::trunc(value / step + 0.5f) * step;
}

// Writes a constant block through the renderer's cache.
void WriteConstants(IRenderer& renderer, uint32_t slot, const void* data, uint32_t bytes) {
  uint8_t* const at = renderer.ConstantBuffers().Lock(RenderState::kVertexStage, bytes, slot, 1);
  if (at == nullptr) return;
  std::memcpy(at, data, bytes);
  renderer.ConstantBuffers().Unlock(nullptr);
}

// Gauss-Jordan elimination with the identity beside the matrix: once the left half has become the
// identity, the right half holds the inverse. Each column takes its largest remaining value as
// pivot, to avoid dividing by a tiny one. On false, out is untouched.
bool Invert(const std::array<std::array<float, 4>, 4>& m,
            std::array<std::array<float, 4>, 4>& out) {
  double a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 8; ++c) a[r][c] = c < 4 ? m[r][c] : (c - 4 == r ? 1 : 0);
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    if (std::fabs(a[pivot][c]) < 1e-12) return false;
    std::swap(a[c], a[pivot]);
    const double scale = a[c][c];
    for (double& v : a[c]) v /= scale;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      const double factor = a[r][c];
      for (int k = 0; k < 8; ++k) a[r][k] -= factor * a[c][k];
    }
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r][c] = static_cast<float>(a[r][c + 4]);
  return true;
}

// The states the quad changes, put back when it is done.
class SavedQuadState {
 public:
  // Reads the current values on construction, so it must exist before the quad's first SetValue.
  // Textures, sampler filters and constants are not put back.
  explicit SavedQuadState(RenderState& state)
      : state_(state),
        writeMask_(state.values[kValueWriteMask0]),
        preset_(state.depthStencilPreset),
        reference_(state.stencilReference) {}
  ~SavedQuadState() {
    state_.SetValue(kValueWriteMask0, writeMask_);
    state_.SetDepthStencil(preset_, reference_);
  }
  SavedQuadState(const SavedQuadState&) = delete;
  SavedQuadState& operator=(const SavedQuadState&) = delete;

 private:
  RenderState& state_;
  const uint32_t writeMask_;
  const int32_t preset_;
  const uint32_t reference_;
};

// Shared end of both textured draws. Slot 1 gets the viewport and slot 2 the cube corners, which
// leaves slot 0 to the caller's transform.
uint32_t DrawQuad(PassContext& context, Texture* texture, const QuadRect& rect,
                  const TextureQuadOptions& options, const ShaderSteps& steps, Texture* sceneColour,
                  uint32_t base) {
  IRenderer& renderer = context.renderer;
  RenderState& state = renderer.State();
  const SavedQuadState saved(state);
  state.SetValue(kValueWriteMask0, 15);
  renderer.SetSamplerFilter(context.renderContext, 0,
                            options.linear ? FilterBilinear : FilterPoint);
  renderer.SetTexture(context.renderContext, 0, texture, 0);
  if (options.sceneColour) {
    renderer.SetTexture(context.renderContext, 1, sceneColour, 0);
    renderer.SetSamplerFilter(context.renderContext, 1, FilterBilinear);
  }
  std::array<float, 20> viewport{};
  viewport[0] = static_cast<float>(state.viewport.left);
  viewport[1] = static_cast<float>(state.viewport.top);
  viewport[2] = static_cast<float>(state.viewport.width);
  viewport[3] = static_cast<float>(state.viewport.height);
  WriteConstants(renderer, 1, viewport.data(), sizeof viewport);
  if (options.cubeFace >= 0) {
    const auto corners = CubeFaceCorners(options.cubeFace);
    WriteConstants(renderer, 2, corners.data(), sizeof corners);
  }
  const float strip[4][4] = {{rect.x0, rect.y1, 0, 1},
                             {rect.x0, rect.y0, 0, 0},
                             {rect.x1, rect.y1, 1, 1},
                             {rect.x1, rect.y0, 1, 0}};
  renderer.DrawUserPrimitives(context.renderContext, kTriangleStrip, 2, strip, sizeof strip[0]);
  return TextureQuadVariant(base, options, steps);
}

}  // namespace

// Builds an orthographic view looking along the fall, placed upstream of the camera volume. The
// set flag goes false first and true last, so an early return leaves a view that
// RenderRainMaskPass skips.
void SetupRainView(RainView& view, const RainSetup& setup, const PipelineCamera& camera) {
  view.fall = setup.fall;
  view.set = false;
  // The divisor is tested before it divides. The integer quotient must be at least 1, since step
  // divides by it later: maskSize 3 over divisor 4 gives 0 and stops here.
  if (setup.aspect <= 0 || setup.divisor == 0 || setup.maskSize / setup.divisor == 0) return;
  const Vector3 d = QuantiseSunDirection(setup.fall.Normalized());
  const Vector3 x{1, 0, 0};
  // For a unit d this is x - d * (d . x), the part of the world x axis at right angles to the
  // fall. With d = (0, -1, 0), row 1 is (1, 0, 0), row 0 is (0, 0, -1) and row 2 is (0, 1, 0).
  view.orientation[1] = (-(d.Cross(d.Cross(x)))).Normalized();
  view.orientation[0] = view.orientation[1].Cross(d).Normalized();
  view.orientation[2] = -d;

  std::array<Vector3, 8> corners{};
  const uint32_t count = CameraVolumeCorners(camera, setup.shadowDistance, corners);
  float zmin = INFINITY, zmax = -INFINITY;
  for (uint32_t i = 0; i < count; ++i) {
    corners[i] = Rotate(view.orientation, corners[i]);
    zmin = std::min(zmin, corners[i].z);
    zmax = std::max(zmax, corners[i].z);
  }
  // Larger z lies further upstream. With corners from z 0 to 60 and a margin of 80, span is 140:
  // corners more than 0.1 above the lowest move to z 140, so the box also takes in occluders
  // upstream of the camera volume.
  const float span = (zmax - zmin) + setup.margin;
  Box3 box{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
  for (uint32_t i = 0; i < count; ++i) {
    Vector3& p = corners[i];
    if (p.z - zmin > kRainDeeperThan) p.z = zmin + span;
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
  }
  view.width = view.height = kRainViewSize;
  view.depth = std::max(setup.shadowDistance, box.max.z - box.min.z);
  // The eye sits in the middle of the box's upstream face. The corners count as relative to the
  // camera, so its position is added last, in world axes.
  const Vector3 centre{(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, box.max.z};
  Vector3 position = Unrotate(view.orientation, centre) + camera.position;
  // One mask texel in world units: maskSize 1024 and divisor 2 give 512 texels over 512 units, a
  // step of 1. Only x and z are snapped; y stays exact.
  const float step = kRainViewSize / static_cast<float>(setup.maskSize / setup.divisor);
  position.x = Snap(position.x, step);
  position.z = Snap(position.z, step);
  view.position = position;
  view.set = true;
}

void RenderDepthPass(PassContext& context, const PipelineThreadData& merged) {
  const ProfilerScope scope("PIP_RenderDepthPass", "zrn::DefaultPipeline::RenderDepthPass");
  if (context.targets.sceneDepth == nullptr) return;
  const BoundTarget target(context.renderer, context.targets.sceneDepth, 0, kKeepDepthAndViewport);
  context.renderer.Clear(context.renderContext, kClearColour, nullptr, kWhite, 1.0f, 0);
  context.renderer.State().SetValue(kValueWriteMask0, 15);
  for (uint32_t layer = 0; layer < PipelineThreadData::kLayers; ++layer)
    DrawItemList(context.draw, DrawVariant::kDepthPrePass, kPassDepthPrePass,
                 merged.lists[PipelineThreadData::DepthTestedList(layer)], nullptr);
  context.targets.sceneDepth->Resolve();
}

void RenderRainMaskPass(PassContext& context, const RainView& view, const MeshItemSet& rainList) {
  const ProfilerScope scope("PIP_RenderRainMask", "zrn::DefaultPipeline::RenderRainMaskPass");
  // Comes before Empty and the draw, as a sort still running on a render thread would be changing
  // the list while it is read.
  rainList.WaitSorted();
  if (!view.set || view.rainValue <= 0 || rainList.Empty() || context.targets.rainMask == nullptr)
    return;
  {
    // The enclosing block ends before Resolve, so the target is already popped when it is
    // resolved.
    const BoundTarget target(context.renderer, context.targets.rainMask);
    context.renderer.Clear(context.renderContext, kClearColour | kClearDepth, nullptr, kWhite, 1.0f,
                           0);
    PassView rain;
    rain.position = view.position;
    for (int row = 0; row < 3; ++row)
      rain.orientation.SetColumn(row, view.orientation[static_cast<size_t>(row)]);
    rain.orthographic = true;
    rain.width = view.width;
    rain.height = view.height;
    rain.farDistance = view.depth;
    const bool viewport = context.materials.PushViewport(rain);
    const bool pushed = context.materials.PushView(rain);
    {
      // The origin goes back before the view is popped, and the view before the viewport. A push
      // that answered false gets no pop.
      const OriginAt origin(context.materials, view.position);
      DrawItemList(context.draw, DrawVariant::kGeneric, kPassDepthOnly, rainList, nullptr);
    }
    if (pushed) context.materials.PopView();
    if (viewport) context.materials.PopViewport();
  }
  context.targets.rainMask->Resolve();
}

std::array<float, 4> RainMaskDepthInfo(const RainView& view, uint32_t targetWidth,
                                       uint32_t targetHeight) {
  return {view.depth, 0, targetWidth != 0 ? 1.0f / static_cast<float>(targetWidth) : 0,
          targetHeight != 0 ? 1.0f / static_cast<float>(targetHeight) : 0};
}

std::array<float, 4> RainMaskUvTransform(const RainView& view, uint32_t targetWidth,
                                         uint32_t targetHeight) {
  if (view.width == 0 || view.height == 0) return {};
  const float halfTexelX = targetWidth != 0 ? 0.5f / static_cast<float>(targetWidth) : 0;
  const float halfTexelY = targetHeight != 0 ? 0.5f / static_cast<float>(targetHeight) : 0;
  // World x pairs with height and z with width, because for rain falling straight down row 1 of
  // the view lies on the x axis and row 0 on the z axis. The view's own x lands half a texel below
  // the middle: with a target 1024 wide, 0.5 - 0.5 / 1024 is about 0.4995.
  return {1 / view.height, 1 / view.width, 0.5f - view.position.x / view.height - halfTexelX,
          0.5f - view.position.z / view.width - halfTexelY};
}

std::array<float, 9> RainViewOrientation(const RainView& view) {
  std::array<float, 9> rows{};
  for (size_t r = 0; r < 3; ++r) {
    rows[3 * r] = view.orientation[r].x;
    rows[3 * r + 1] = view.orientation[r].y;
    rows[3 * r + 2] = view.orientation[r].z;
  }
  return rows;
}

std::array<float, 4> SunLightColour(const SkyLightRecord* sky, float sunIntensity) {
  // The grey also stands for a null record. Intensity scales the fourth value too: grey at 1.5
  // gives 0.75 in all four, at 3 it clamps to 1.
  std::array<float, 4> colour{0.5f, 0.5f, 0.5f, 0.5f};
  if (sky != nullptr && sky->kind == 1)
    colour = {sky->colour[0], sky->colour[1], sky->colour[2], sky->fourth};
  if (sky != nullptr && sky->kind == 2) colour = sky->colour;
  for (float& value : colour) value = std::clamp(value * sunIntensity, 0.0f, 1.0f);
  return colour;
}

Vector3 ProjectPoint(const ViewProjection& view, const Vector3& point) {
  const Vector3 d = point - view.eye;
  const float v[4] = {view.rotation.Row(0).Dot(d), view.rotation.Row(1).Dot(d),
                      view.rotation.Row(2).Dot(d), 1};
  float clip[4];
  for (int r = 0; r < 4; ++r)
    clip[r] = view.projection[r][0] * v[0] + view.projection[r][1] * v[1] +
              view.projection[r][2] * v[2] + view.projection[r][3] * v[3];
  if (clip[3] == 0) return {};
  // Dividing z by |w| keeps the sign of clip z for points behind the eye, while x and y flip: clip
  // (2, 4, 3, -2) gives (-1, -2, 1.5).
  return {clip[0] / clip[3], clip[1] / clip[3], clip[2] / std::fabs(clip[3])};
}

Vector3 UnprojectPoint(const ViewProjection& view, const Vector3& projected) {
  std::array<std::array<float, 4>, 4> inverse{};
  // A projection that cannot be inverted, such as the default of all 0s, answers the eye, as does
  // a w of 0 below.
  if (!Invert(view.projection, inverse)) return view.eye;
  const float clip[4] = {projected.x, projected.y, projected.z, 1};
  float v[4];
  for (int r = 0; r < 4; ++r)
    v[r] = inverse[r][0] * clip[0] + inverse[r][1] * clip[1] + inverse[r][2] * clip[2] +
           inverse[r][3] * clip[3];
  if (v[3] == 0) return view.eye;
  const Vector3 local{v[0] / v[3], v[1] / v[3], v[2] / v[3]};
  // Summing the scaled rows applies the transposed rotation, which undoes ProjectPoint's as long
  // as the rows are orthonormal.
  return view.rotation.Row(0) * local.x + view.rotation.Row(1) * local.y +
         view.rotation.Row(2) * local.z + view.eye;
}

uint32_t TextureQuadVariant(uint32_t base, const TextureQuadOptions& options,
                            const ShaderSteps& steps) {
  // With base 1 and steps of 2 and 4, a cube face gives 3, scene colour 5 and both 7.
  return base + (options.cubeFace >= 0 ? steps.cubeFace : 0) +
         (options.sceneColour ? steps.sceneColour : 0);
}

std::array<std::array<float, 4>, 4> CubeFaceCorners(int32_t face) {
  using Corners = std::array<std::array<float, 4>, 4>;
  // Faces 0 to 5 are -x, -y, +x, +y, -z and +z, with face 0 in the default branch. Corners 0 and 3
  // are diagonal opposites, as in a strip.
  switch (face) {
    case 1:
      return Corners{{{1, -1, -1, 0}, {-1, -1, -1, 0}, {1, -1, 1, 0}, {-1, -1, 1, 0}}};
    case 2:
      return Corners{{{1, 1, -1, 0}, {1, -1, -1, 0}, {1, 1, 1, 0}, {1, -1, 1, 0}}};
    case 3:
      return Corners{{{-1, 1, -1, 0}, {1, 1, -1, 0}, {-1, 1, 1, 0}, {1, 1, 1, 0}}};
    case 4:
      return Corners{{{1, 1, -1, 0}, {-1, 1, -1, 0}, {1, -1, -1, 0}, {-1, -1, -1, 0}}};
    case 5:
      return Corners{{{1, -1, 1, 0}, {-1, -1, 1, 0}, {1, 1, 1, 0}, {-1, 1, 1, 0}}};
    default:
      return Corners{{{-1, -1, -1, 0}, {-1, 1, -1, 0}, {-1, -1, 1, 0}, {-1, 1, 1, 0}}};
  }
}

uint32_t DrawTexture(PassContext& context, Texture* texture, const QuadRect& rect,
                     const TextureQuadOptions& options, const ShaderSteps& steps,
                     Texture* sceneColour) {
  return DrawQuad(context, texture, rect, options, steps, sceneColour, 1);
}

uint32_t DrawTextureWithTransform(PassContext& context, const std::array<float, 16>& matrix,
                                  const std::array<float, 4>& vector, Texture* texture,
                                  const QuadRect& rect, const TextureQuadOptions& options,
                                  const ShaderSteps& steps, Texture* sceneColour) {
  float block[20];
  std::copy(matrix.begin(), matrix.end(), block);
  std::copy(vector.begin(), vector.end(), block + 16);
  // 16 matrix floats, then 4 vector floats, 80 bytes in all. DrawQuad writes only slots 1 and 2,
  // so this block in slot 0 is still there when it draws.
  WriteConstants(context.renderer, 0, block, sizeof block);
  return DrawQuad(context, texture, rect, options, steps, sceneColour, 0);
}

void DrawStencilDebug(PassContext& context, const std::array<int32_t, 5>& stencilPresets,
                      int32_t defaultPreset) {
  static constexpr float kColours[5][4] = {{0.125f, 0.125f, 0.125f, 1},
                                           {0.25f, 0.25f, 0.25f, 1},
                                           {0.5f, 0.5f, 0.5f, 1},
                                           {0, 0.5f, 0, 1},
                                           {0.5f, 0, 0, 1}};
  static constexpr float kScreen[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
  IRenderer& renderer = context.renderer;
  RenderState& state = renderer.State();
  state.SetValue(kValueWriteMask0, 15);
  const std::array<float, 32> zeros{};
  WriteConstants(renderer, 0, zeros.data(), sizeof zeros);
  // Each quad covers the whole screen and the stencil test picks its pixels. Where several presets
  // pass, the later quad covers the earlier one unless blending is on.
  for (size_t bit = 0; bit < stencilPresets.size(); ++bit) {
    state.SetDepthStencil(stencilPresets[bit], 0);
    WriteConstants(renderer, 1, kColours[bit], sizeof kColours[bit]);
    renderer.DrawUserPrimitives(context.renderContext, kTriangleStrip, 2, kScreen,
                                sizeof kScreen[0]);
  }
  state.SetDepthStencil(defaultPreset, 0);
}

}  // namespace zrn
