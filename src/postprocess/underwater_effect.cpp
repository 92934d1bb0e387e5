/*
 * Draws the underwater pass as a render item. CollectItem queues the item with the effect and its
 * parameter block; when the item is drawn, MatUnderWater::DrawItem takes both out again and calls
 * RenderUnderWater. That turns the camera frustum, the lighting and the block into shader
 * constants, binds the frame copy and the depth, and draws the screen. The block is made by
 * CreateBinding, filled by SetUnderWaterParams and freed by DestroyBinding.
 */
#include "src/postprocess/underwater_effect.h"

#include <algorithm>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "src/base_world/render_list.h"
#include "src/postprocess/effect_support.h"
#include "src/postprocess/ssao_effect.h"
#include "src/render/pipeline/render_view.h"

namespace zrn {

const TypeInfo UnderWaterEffect::kTypeInfo{"UnderWaterEffect"};

namespace {

// ln(0.01): exp(z * d2) falls to 0.01 at the block's distance d2.
constexpr float kLogOfOnePercent = -4.6051701859881f;

void WriteVector(float* out, const Vector3& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

}  // namespace

// The pointer is cast unchecked, so it must come from this effect's CreateBinding. All eleven
// values are replaced at once.
bool SetUnderWaterParams(void* binding, const std::array<float, 11>& values) {
  if (binding == nullptr) return false;
  static_cast<UnderWaterParams*>(binding)->d = values;
  return true;
}

void* UnderWaterEffect::CreateBinding(Material*, BaseWorld*, int32_t) {
  return new UnderWaterParams();
}

// The cast gives delete the type that CreateBinding allocated; deleting through void* would be
// undefined.
void UnderWaterEffect::DestroyBinding(void* binding) {
  delete static_cast<UnderWaterParams*>(binding);
}

bool UnderWaterEffect::IsActive(int32_t, BaseWorld* world, void* binding,
                                Material* material) const {
  return binding != nullptr && material != nullptr && AcceptsMaterial(material, world, binding);
}

void UnderWaterEffect::CollectItem(RenderList* list, int32_t row, int32_t listMode, bool enabled,
                                   void* binding, Material* material) {
  if (listMode == kListWithoutPostProcessItems || !enabled || binding == nullptr) return;
  AddEffectItem(list, row, material, kSortValue, kPassKindPostProcess, this, binding);
}

// The light is a quarter of the sun's diffuse plus the ambient: 0.8 and 0.1 give 0.3. d3 to d5
// scale it in the third row, d7 to d10 in the fourth. The seventh value is the falloff rate: d2 =
// 50 gives about -0.0921, and exp(-0.0921 * 50) is 0.01. The order of the sixteen values is the
// layout the pixel shader reads.
std::array<float, 16> UnderWaterPixelRows(const ViewLighting& lighting, const ViewFrustum& frustum,
                                          float depthRange, const UnderWaterParams& block) {
  const auto& d = block.d;
  float c[4];
  for (int i = 0; i < 4; ++i) c[i] = 0.25f * lighting.sunDiffuse[i] + lighting.ambient[i];
  return {frustum.eye.x,
          frustum.eye.y,
          frustum.eye.z,
          frustum.nearPlane,
          d[0],
          depthRange,
          kLogOfOnePercent / d[2],
          d[1],
          c[0] * d[3],
          c[1] * d[4],
          c[2] * d[5],
          d[2],
          c[0] * d[7],
          c[1] * d[8],
          c[2] * d[9],
          c[3] * d[10]};
}

void UnderWaterEffect::RenderUnderWater(int32_t context, const PostProcessView& view,
                                        const UnderWaterParams& block, Material& material) {
  MaterialRenderer* const renderer = EffectRenderer();
  if (renderer == nullptr || !AcceptsMaterial(&material, nullptr, nullptr)) return;
  const auto& materialClass = static_cast<const MatUnderWater&>(*material.GetClass());
  Texture* const image = FrameCopy();
  if (!BindScreenTriangles(*renderer, context, materialClass.SharedDeclaration())) return;
  BeginPass(*renderer, context);

  const PassFrame frame = FrameOf(view, renderer, context);
  const float depthRange = materialClass.Owner().VariableFloat(kMvDepthRange);
  const ViewFrustum frustum = CurrentViewFrustum();
  float vertexRows[64] = {};
  FillCornerCoords(frame.width, frame.height, vertexRows, &frame.viewport);
  const std::array<Vector3, 4> rays = CornerRays(frustum, depthRange);
  // Scales a corner ray from the depth range down to the near plane: 0.1 over 1000 gives 0.0001. A
  // range of zero or less gives 0, which puts all four near points on the eye.
  const float toNear = depthRange > 0 ? frustum.nearPlane / depthRange : 0.0f;
  for (size_t k = 0; k < rays.size(); ++k) {
    // Rows 8 to 11 take the near points and rows 12 to 15 the rays, four floats a row: k = 1
    // writes at 36 and 52.
    WriteVector(&vertexRows[4 * (8 + k)], frustum.eye + rays[k] * toNear);
    WriteVector(&vertexRows[4 * (12 + k)], rays[k]);
  }
  renderer->SetConstants(context, 1, 2, vertexRows, 16);
  const ViewLighting lighting = view.view != nullptr ? view.view->lighting : ViewLighting();
  const std::array<float, 16> pixel = UnderWaterPixelRows(lighting, frustum, depthRange, block);
  renderer->SetConstants(context, 0, 0, pixel.data(), 4);
  renderer->SetPixelTexture(context, 0, image);
  SetSampler(*renderer, context, 0, AddressMode::kClamp, SamplerFilterKind::kTrilinear);
  renderer->SetPixelTexture(context, 1, view.depth);
  // Point sampling keeps the depths of neighbouring pixels from blending into one that no surface
  // has.
  SetSampler(*renderer, context, 1, AddressMode::kClamp, SamplerFilterKind::kPoint);
  if (materialClass.VertexShader() == nullptr || materialClass.PixelShader() == nullptr) return;
  renderer->SetShaders(context, materialClass.VertexShader(), materialClass.PixelShader());
  DrawScreenTriangles(*renderer, context);
  MarkFrameCopyStale();
}

MatUnderWater::~MatUnderWater() {
  ReleaseShader(vertex_);
  ReleaseShader(pixel_);
}

void MatUnderWater::CreateShaders() {
  LoadSharedShaders(kSharedDeclaration);
  Load(pixel_, "postprocess/ps_UnderWater", 4, nullptr, nullptr);
  Load(vertex_, "postprocess/vs_UnderWater", 3, nullptr, nullptr);
}

bool MatUnderWater::DrawItem(int32_t context, const PostProcessView& view, int32_t listMode,
                             Material& material, const RenderItem& item) const {
  if (listMode > kLastListModeWithEffectItems || item.extra == nullptr) return false;
  const auto* const record = static_cast<const EffectItemRecord*>(item.extra);
  // The record only names a PostProcessEffect, so the kind is tested before the cast below.
  PostProcessEffect* const owner = record->effect;
  if (owner == nullptr || record->block == nullptr ||
      !owner->IsKindOf(&UnderWaterEffect::kTypeInfo))
    return false;
  static_cast<UnderWaterEffect*>(owner)->RenderUnderWater(
      context, view, *static_cast<const UnderWaterParams*>(record->block), material);
  return true;
}

}  // namespace zrn
