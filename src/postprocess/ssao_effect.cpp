/*
 * Computes screen-space ambient occlusion from the depth image and writes it into the blue channel
 * of the view's shadow texture. The effect does not draw when collected: CollectItem puts an item
 * in the render list, with a record behind it naming the effect, and MatSSAO::DrawItem later reads
 * that record and calls RenderSSAO. That method draws occlusion into a target of its own, blurs it
 * back and forth with a second target, then draws the result into the shadow texture. MatSSAO owns
 * the shaders and the noise texture, so CreateShaders and CreateDeviceResources must come before
 * drawing.
 */
#include "src/postprocess/ssao_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/math/matrix4.h"
#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"
#include "src/base_world/render_list.h"
#include "src/postprocess/effect_support.h"
#include "src/render/pipeline/default_pipeline.h"
#include "src/render/pipeline/render_view.h"
#include "src/render/zrn_rendrendertarget.h"

namespace zrn {

const TypeInfo SSAOEffect::kTypeInfo{"SSAOEffect"};

namespace {

// Compared inclusively in IsActive: an intensity of 0.01 runs the effect, 0.009 does not.
constexpr float kSsaoThreshold = 0.01f;
// Used with AND in FillDefaults, so it clears pass bits 1, 2, 3, 4, 6 and 8 and leaves the others
// as the base class set them.
constexpr uint16_t kSsaoPassMask = 0xFEA1;
constexpr uint32_t kNoiseSize = 32;
constexpr uint32_t kNoiseFormat = 49;
// The range 2 to 7 gives six counts, which must match the six SSAO_PASSES_BIAS variants and the
// MIN_SSAO_PASSES=2 define in CreateShaders.
constexpr int32_t kFewestPasses = 2;
constexpr int32_t kMostPasses = 7;
constexpr int32_t kMostSsaoBlurPasses = 8;
// Write-mask bits run red 1, green 2, blue 4, alpha 8, so 15 opens all four channels.
constexpr uint32_t kColourWriteBlue = 4;
constexpr uint32_t kColourWriteAll = 15;
constexpr int32_t kBlendOffPreset = 0;

// The old family is released before the new one is stored and precompiled; a null argument only
// empties the slot.
void ReplaceSsaoFamily(ISuperShader*& slot, ISuperShader* made) {
  if (slot != nullptr) slot->Release();
  slot = made;
  if (slot != nullptr) slot->Precompile();
}

// Null stands for a missing family, unallocated variants or an index out of range.
RendererShader* SsaoVariantAt(const ISuperShader* family, uint32_t index) {
  if (family == nullptr || !family->VariantsAllocated() || index >= family->VariantCount())
    return nullptr;
  return family->GetVariant(index);
}

// Writes three floats and leaves the fourth of the register alone, so a caller can pack another
// value there, as SsaoPixelRows does behind the eye position.
void WriteRow(float* out, const Vector3& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// Screen constants for one transform over the whole target.
void FillSsaoScreen(float* out, float width, float height) {
  const PixelRect whole{0, 0, width, height};
  FillScreenConstants(out, width, height, whole, whole, 1, 1, nullptr);
}

// The target is not cleared, as the quad is drawn over the whole of it. Constants, textures and
// samplers must be set beforehand; only the shaders are set here.
void DrawSsaoInto(MaterialRenderer& renderer, int32_t context, RenderTarget* target,
                  RendererShader* vertex, RendererShader* pixel) {
  renderer.PushTarget(context, target);
  renderer.SetShaders(context, vertex, pixel);
  renderer.DrawQuad(context);
  target->Resolve();
  renderer.PopTarget(context);
}

}  // namespace

// Only the item itself is zeroed. The extra bytes behind it stay as allocated, for the caller to
// construct something in.
RenderItem* TakeRenderItem(RenderList* list, uint32_t extra) {
  if (list == nullptr) return nullptr;
  auto* const item = static_cast<RenderItem*>(list->AllocItem(extra));
  std::memset(item, 0, sizeof(RenderItem));
  return item;
}

// Returns false and pushes nothing when the list, material or material class is missing, or when
// the row lies outside 0 to PassCount() - 1. The negative test comes first because the cast would
// turn -1 into a huge unsigned number.
bool AddEffectItem(RenderList* list, int32_t row, Material* material, uint32_t sortValue,
                   int32_t passKind, PostProcessEffect* owner, void* block) {
  if (list == nullptr || material == nullptr || material->GetClass() == nullptr || row < 0 ||
      static_cast<uint32_t>(row) >= list->PassCount())
    return false;
  // The extra room is exactly one EffectItemRecord, which is then constructed directly behind the
  // item.
  RenderItem* const item = TakeRenderItem(list, sizeof(EffectItemRecord));
  if (item == nullptr) return false;
  std::memcpy(item->transform, &kIdentityMatrix4, sizeof(item->transform));
  // The record lies in the item's own room, so it lives as long as the
  // list's frame.
  auto* const record =
      new (item + 1) EffectItemRecord{{{material, 0}, owner}, owner, passKind, block};
  // The binding passed is the one inside the record, not a local, so the pointer stays good as
  // long as the item does.
  list->PushItem(*item, static_cast<uint32_t>(row), &record->item.binding, sortValue);
  // DrawItem finds the effect again through this pointer and refuses an item without it.
  item->extra = record;
  item->state[0] = kPostProcessItemKind;
  return true;
}

// Reads the camera from the material system's current variables, so the result holds only for the
// view set at the time of the call. Without a system the default frustum comes back.
ViewFrustum CurrentViewFrustum() {
  ViewFrustum frustum;
  const IMaterialSystem* const system = IMaterialSystem::Current();
  if (system == nullptr) return frustum;
  const Matrix44f& camera = system->VariableMatrix44(kMvCameraMatrix);
  // The camera matrix keeps its axes in rows: 0 aside, 1 up, 2 direction, and the position in row
  // 3.
  frustum.aside = {camera.m[0][0], camera.m[0][1], camera.m[0][2]};
  frustum.up = {camera.m[1][0], camera.m[1][1], camera.m[1][2]};
  frustum.direction = {camera.m[2][0], camera.m[2][1], camera.m[2][2]};
  frustum.eye = {camera.m[3][0], camera.m[3][1], camera.m[3][2]};
  const float scaleY = system->VariableMatrix44(kMvProject).m[1][1];
  const float aspect = system->VariableFloat(kMvAspect);
  // The projection's vertical scale is the cotangent of half the view angle, so its inverse is the
  // tangent. A scale of 2 with an aspect of 1.6 gives tanY 0.5 and tanX 0.8. A scale that is not
  // positive keeps the default tanY, and such an aspect counts as 1.
  if (scaleY > 0) frustum.tanY = 1.0f / scaleY;
  frustum.tanX = frustum.tanY * (aspect > 0 ? aspect : 1.0f);
  frustum.nearPlane = system->VariableFloat(kMvNearPlane);
  frustum.farPlane = system->VariableFloat(kMvFarPlane);
  return frustum;
}

// The order is top left, bottom right, top right, bottom left, and both the vertex and the pixel
// constants depend on it.
std::array<Vector3, 4> CornerRays(const ViewFrustum& f, float depthRange) {
  // Far corner minus near corner, scaled to reach depth D: D times the
  // corner's direction at unit depth.
  const auto ray = [&](float sx, float sy) {
    // With tanX 0.8, tanY 0.5 and a depth range of 100, the top left ray is 100 direction - 80
    // aside + 50 up. The rays are not unit vectors: each reaches the depth range along the view
    // direction.
    return (f.direction + f.aside * (sx * f.tanX) + f.up * (sy * f.tanY)) * depthRange;
  };
  return {ray(-1, 1), ray(1, -1), ray(1, 1), ray(-1, -1)};
}

// Turns the texel position into a whole number of radians and stores that angle's sine and cosine,
// moved from -1..1 to 0..255. For i = 1, j = 0 the sum 6.9 is cut to 6, giving 91 and 249. No
// random state is involved, so each generation yields the same pattern.
std::array<uint8_t, 2> SsaoNoiseTexel(uint32_t i, uint32_t j) {
  const auto fi = static_cast<float>(i);
  const auto fj = static_cast<float>(j);
  const float sum = ((fi + fj) * 1.3f + (fj * 2.7f + fi * 4.1f)) + fj * 1.1f + fi * 1.5f;
  const auto a = static_cast<float>(static_cast<int32_t>(sum));
  return {static_cast<uint8_t>((std::sin(a) + 1.0f) * 0.5f * 255.0f),
          static_cast<uint8_t>((std::cos(a) + 1.0f) * 0.5f * 255.0f)};
}

// Clamps first, then counts from the smallest: 2 gives variant 0, and 9 is clamped to 7 and gives
// 5.
uint32_t SsaoOcclusionVariant(int32_t numPasses) {
  return static_cast<uint32_t>(std::clamp(numPasses, kFewestPasses, kMostPasses) - kFewestPasses);
}

// Packs ten registers of four floats. The fallbacks repeat the defaults declared in the MatSSAO
// constructor, so the two places should change together.
std::array<float, 40> SsaoPixelRows(const Material& m, const ViewFrustum& frustum, float depthRange,
                                    float width, float height) {
  const auto value = [&](MatSSAO::Row row, float fallback) {
    return m.GetParamFloat(row, fallback);
  };
  const float radiusNear = value(MatSSAO::kRadiusNear, 60);
  const float radiusFar = value(MatSSAO::kRadiusFar, 5);
  const float cos0 = value(MatSSAO::kCosAngle0, 0.1f);
  const float cos1 = value(MatSSAO::kCosAngle1, 1.0f);
  const float intensity = value(MatSSAO::kIntensity, 15);
  const float nearIntensity = value(MatSSAO::kNearIntensity, 0.2f);
  const float d = depthRange;
  std::array<float, 40> rows{};
  rows[0] = d;
  rows[1] = frustum.nearPlane / d;
  rows[2] = 1 / width;
  rows[3] = 1 / height;
  const std::array<Vector3, 4> rays = CornerRays(frustum, d);
  // The four rays fill registers 1 to 4, leaving each fourth float zero; the eye follows in
  // register 5 with the inverse far distance behind it.
  for (size_t k = 0; k < rays.size(); ++k) WriteRow(&rows[4 * (k + 1)], rays[k]);
  WriteRow(&rows[20], frustum.eye);
  rows[23] = 1 / frustum.farPlane;
  rows[24] = 1 / width;
  rows[25] = 1 / height;
  // At the defaults and a width of 1920 this is 60 * 5 / 1920 = 0.15625, the near radius times the
  // far one in units of the target's width.
  rows[26] = radiusNear * radiusFar / width;
  rows[27] = radiusNear * radiusFar / height;
  // Equal cosines put infinities here, which the shader bears.
  rows[28] = radiusNear - radiusFar;
  rows[29] = radiusFar;
  // Scale and offset of the line that takes the first cosine to 0 and the second to 1. For 0.1 and
  // 1.0 they are about 1.111 and -0.111.
  rows[30] = 1 / (cos1 - cos0);
  rows[31] = -cos0 / (cos1 - cos0);
  rows[32] = 99 / value(MatSSAO::kMaxDistance, 1.5f);
  rows[33] = 1.0f;
  // The near weight splits the overall intensity. With 15, 0.2 and a far intensity of 5, the near
  // term is 3 and the far term 15 * 5 * 0.8 = 60.
  rows[34] = intensity * nearIntensity;
  rows[35] = intensity * value(MatSSAO::kFarIntensity, 5) * (1 - nearIntensity);
  rows[36] = 99 * d / value(MatSSAO::kMaxBlurDistance, 0.2f);
  rows[37] = value(MatSSAO::kFarIntensityDistance, 20) / d;
  return rows;
}

// An intensity that ReadFinite rejects turns the effect off, just as one below the threshold does.
bool SSAOEffect::IsActive(int32_t, BaseWorld* world, void* binding, Material* material) const {
  if (!PassesCommonChecks(world, binding, material)) return false;
  float intensity = 0;
  return ReadFinite(*material, MatSSAO::kIntensity, intensity) && intensity >= kSsaoThreshold;
}

// Nothing is drawn here; the item carries this effect as its owner and the ambient occlusion pass
// kind, the two things DrawItem checks. The list therefore must not outlive the effect.
void SSAOEffect::CollectItem(RenderList* list, int32_t row, int32_t listMode, bool enabled,
                             Material* material) {
  if (listMode == kListWithoutPostProcessItems || !enabled) return;
  AddEffectItem(list, row, material, kSortValue, kPassKindAmbientOcclusion, this, nullptr);
}

void SSAOEffect::RenderSSAO(int32_t context, const PostProcessView& view, Material& material,
                            const DefaultPipeline* pipeline) const {
  MaterialRenderer* const renderer = EffectRenderer();
  if (renderer == nullptr || !AcceptsMaterial(&material, nullptr, nullptr)) return;
  const auto& materialClass = static_cast<const MatSSAO&>(*material.GetClass());
  BeginPass(*renderer, context);
  Texture* const noise = materialClass.Noise();
  const PassFrame frame = FrameOf(view, renderer, context);
  // Kept at 1 or more, because the constants divide by both sizes.
  const float width = std::max(frame.width, 1.0f);
  const float height = std::max(frame.height, 1.0f);
  const auto w = static_cast<uint32_t>(width);
  const auto h = static_cast<uint32_t>(height);
  const HeldTarget occlusion(AcquireTarget(kOcclusionFormat, w, h, w, h, 0));
  // Without this target there is nothing to composite, so the method leaves before touching the
  // shadow texture or the frame copy's state.
  if (occlusion.Get() == nullptr) return;

  const IMaterialSystem& system = materialClass.Owner();
  const float depthRange = system.VariableFloat(kMvDepthRange);
  const ViewFrustum frustum = CurrentViewFrustum();
  float vertexRows[28] = {};
  FillSsaoScreen(vertexRows, width, height);
  const std::array<Vector3, 4> rays = CornerRays(frustum, depthRange);
  // The rays follow the three screen registers, taking registers 3 to 6 of the seven uploaded.
  for (size_t k = 0; k < rays.size(); ++k) WriteRow(&vertexRows[4 * (k + 3)], rays[k]);
  renderer->SetConstants(context, 1, 2, vertexRows, 7);
  float pixelRows[56] = {};
  const std::array<float, 40> rows = SsaoPixelRows(material, frustum, depthRange, width, height);
  std::copy(rows.begin(), rows.end(), pixelRows);
  // Fog fills the last four of the 14 pixel registers; with no pipeline they stay zero.
  if (pipeline != nullptr) {
    float fog[16];
    pipeline->FillFogConstants(fog, kBlendOffPreset, frustum.eye.y);
    std::copy(std::begin(fog), std::end(fog), pixelRows + 40);
  }
  renderer->SetConstants(context, 0, 0, pixelRows, 14);
  renderer->SetPixelTexture(context, 0, view.depth);
  SetSampler(*renderer, context, 0, AddressMode::kClamp, SamplerFilterKind::kTrilinear);
  renderer->SetPixelTexture(context, 1, noise);
  // Wrapping repeats the small noise tile across the screen, and point sampling keeps neighbouring
  // texels, which hold unrelated angles, from being averaged.
  SetSampler(*renderer, context, 1, AddressMode::kWrap, SamplerFilterKind::kPoint);
  DrawSsaoInto(*renderer, context, occlusion.Get(), materialClass.OcclusionVertex(),
               SsaoVariantAt(materialClass.OcclusionFamily(),
                             SsaoOcclusionVariant(material.GetParamInt(MatSSAO::kNumPasses, 2))));

  // A material file may name any count; the slider's range bounds the work.
  const int32_t blurPasses =
      std::clamp(material.GetParamInt(MatSSAO::kNumBlurPasses, 1), 0, kMostSsaoBlurPasses);
  // Zero passes, or no second target, leaves the occlusion unblurred and the final draw goes ahead
  // with it.
  if (blurPasses > 0) {
    const HeldTarget other(AcquireTarget(kOcclusionFormat, w, h, w, h, 0));
    if (other.Get() != nullptr) {
      // The same depth factor as in SsaoPixelRows, now uploaded to register 0, over the occlusion
      // pass's constants.
      const float blurPixel[4] = {
          99 * depthRange / material.GetParamFloat(MatSSAO::kMaxBlurDistance, 0.2f), 0, 0, 0};
      renderer->SetConstants(context, 0, 0, blurPixel, 1);
      renderer->SetPixelTexture(context, 0, view.depth);
      SetSampler(*renderer, context, 0, AddressMode::kClamp, SamplerFilterKind::kPoint);
      SetSampler(*renderer, context, 1, AddressMode::kWrap, SamplerFilterKind::kPoint);
      RendererShader* const blur =
          materialClass.BlurPixel(material.GetParamInt(MatSSAO::kBlurSize, 1));
      float blurRows[12] = {};
      FillSsaoScreen(blurRows, width, height);
      // Each round blurs sideways into the second target, then vertically back into the first, so
      // the result is always in the occlusion target for the final draw. The step is half a texel:
      // 0.5 / 1920 sideways and 0.5 / 1080 vertically at that size. The step must be uploaded
      // again before each draw, as only one axis is non-zero at a time.
      for (int32_t pass = 0; pass < blurPasses; ++pass) {
        blurRows[8] = 0.5f / width;
        blurRows[9] = 0;
        renderer->SetConstants(context, 1, 2, blurRows, 3);
        renderer->SetPixelTexture(context, 1, occlusion.Get());
        DrawSsaoInto(*renderer, context, other.Get(), materialClass.BlurVertex(), blur);
        blurRows[8] = 0;
        blurRows[9] = 0.5f / height;
        renderer->SetConstants(context, 1, 2, blurRows, 3);
        renderer->SetPixelTexture(context, 1, other.Get());
        DrawSsaoInto(*renderer, context, occlusion.Get(), materialClass.BlurVertex(), blur);
      }
    }
  }

  // Larger than the screen constants need: nine registers are uploaded, and those FillSsaoScreen
  // leaves alone are zero.
  float finalRows[36] = {};
  FillSsaoScreen(finalRows, width, height);
  renderer->SetConstants(context, 1, 2, finalRows, 9);
  const float finalPixel[4] = {material.GetParamFloat(MatSSAO::kColorAmount, 0.5f),
                               material.GetParamFloat(MatSSAO::kColorSsaoAmount, 0.25f), 0, 0};
  renderer->SetConstants(context, 0, 0, finalPixel, 1);
  // Slot 1 last held a blur source or the noise, so the finished occlusion is bound here along
  // with a clamping sampler.
  renderer->SetPixelTexture(context, 1, occlusion.Get());
  SetSampler(*renderer, context, 1, AddressMode::kClamp, SamplerFilterKind::kPoint);
  Texture* const shadowTexture = view.view != nullptr ? view.view->shadowTexture : nullptr;
  // Only a drawn target takes the blue channel.
  RenderTarget* const shadow =
      shadowTexture != nullptr && shadowTexture->IsKindOf(&RenderTarget::kTypeInfo)
          ? static_cast<RenderTarget*>(shadowTexture)
          : nullptr;
  if (shadow != nullptr) {
    renderer->PushTarget(context, shadow);
    // Only blue is written, so whatever the other channels of the shadow texture hold survives.
    // The full mask must be restored afterwards, or later draws would also write blue alone.
    renderer->SetRenderState(context, kStateColorWriteMask, kColourWriteBlue);
    renderer->SetShaders(context, materialClass.OcclusionVertex(),
                         SsaoVariantAt(materialClass.FinalFamily(), 0));
    renderer->DrawQuad(context);
    shadow->Resolve();
    renderer->SetRenderState(context, kStateColorWriteMask, kColourWriteAll);
    renderer->PopTarget(context);
  }
  MarkFrameCopyStale();
}

MatSSAO::SemiRandNoiseTexture::SemiRandNoiseTexture(TextureDevice& device)
    : ProceduralTexture(device, kNoiseSize, kNoiseSize, 1, kNoiseFormat, false, false,
                        ResourceName::FromName("SemiRandNoiseTexture")) {}

// Rows are addressed through rowBytes, which may exceed the texel data. Each texel takes two
// bytes, so a level 32 wide needs at least 64 bytes a row; with less, nothing is written.
void MatSSAO::SemiRandNoiseTexture::GenerateLevel(const ProceduralLevel& level) {
  if (level.rowBytes < 2 * level.width) return;
  for (uint32_t i = 0; i < level.height; ++i)
    for (uint32_t j = 0; j < level.width; ++j) {
      const std::array<uint8_t, 2> texel = SsaoNoiseTexel(i, j);
      unsigned char* const at = level.data + static_cast<size_t>(i) * level.rowBytes + 2 * j;
      at[0] = texel[0];
      at[1] = texel[1];
    }
}

// The values are read back by MatSSAO::Row, so a parameter moved or inserted here shifts the rows
// after it unless the enum follows.
MatSSAO::MatSSAO(IMaterialSystem& owner) : MatPostprocess(owner) {
  const auto floatRow = [&](const char* name, const char* value, const char* range,
                            const char* tooltip) {
    AddParameter(MaterialVarDef(kTypeFloat, 0, name, 4, value, "slider", range, tooltip));
  };
  const auto intRow = [&](const char* name, const char* value, const char* range,
                          const char* tooltip) {
    AddParameter(MaterialVarDef(kTypeInt, 0, name, 0, value, "slider", range, tooltip));
  };
  intRow("NumPasses", "2", "2 8 1", "Number of SSAO passes (pass = 4 samples)");
  floatRow("Intensity", "15.0", "0 100 0.01", "Intensity of overall effect");
  floatRow("RadiusNear", "60.0", "0 200 1.0", "Radius of SSAO kernel near camera");
  floatRow("RadiusFar", "5.0", "0 200 1.0", "Radius of SSAO kernel far from kamera");
  floatRow("CosAngle0", "0.1", "0 2 0.0005", "Cosinus of angle 0");
  floatRow("CosAngle1", "1.0", "0 2 0.0005", "Cosinus of angle 1");
  floatRow("MaxDistance", "1.5", "0 10000 0.05", "Max distance for overall effect");
  floatRow("MaxBlurDistance", "0.2", "0 10 0.005", "Blur distance");
  floatRow("NearIntensity", "0.2", "0 1 0.01", "Intensity near camera");
  floatRow("FarIntensity", "5", "0 20 0.05", "Intensity far from camera");
  floatRow("FarIntensityDistance", "20.0", "0 1000 0.05",
           "Depth in meters where intensity is at FarIntensity");
  intRow("NumBlurPasses", "1", "0 8 1", "Number of blur passes");
  intRow("BlurSize", "1", "1 4 1",
         "Blur size (separated kernel, 1 = 2x2, 2 = 4x4, 3 = 6x6, 4 = 8x8)");
  floatRow("ColorAmount", "0.5", "0 1 0.001", "Amount of color in ssao colorization");
  floatRow("ColorSsaoAmount", "0.25", "0 1 0.001", "Amount of SSAO in ssao colorization");
}

MatSSAO::~MatSSAO() {
  noise_.reset();
  for (RendererShader*& shader : blurPixel_) ReleaseShader(shader);
  ReleaseShader(blurVertex_);
  ReplaceSsaoFamily(final_, nullptr);
  ReplaceSsaoFamily(occlusion_, nullptr);
  ReleaseShader(vertex_);
}

// The old texture goes before a new one is made. Without a renderer or device the noise stays
// empty, Noise() then returns null, and the result is still 0.
int32_t MatSSAO::CreateDeviceResources(const TiXmlElement*) {
  MaterialRenderer* const renderer = Owner().Renderer();
  TextureDevice* const device = renderer != nullptr ? renderer->ProceduralTextureDevice() : nullptr;
  noise_.reset();
  if (device != nullptr) noise_ = std::make_unique<SemiRandNoiseTexture>(*device);
  return 0;
}

// The texels are generated on first use, or again when the texture asks for it, rather than at
// creation. Null means no texture exists.
Texture* MatSSAO::Noise() const {
  if (noise_ == nullptr || noise_->GetTexture() == nullptr) return nullptr;
  if (noise_->GeneratedVersion() == 0 || noise_->NeedsGeneration()) noise_->Generate();
  return noise_->GetTexture();
}

void MatSSAO::CreateShaders() {
  LoadSharedShaders(kSharedDeclaration | kSharedDownsize | kSharedFilter | kSharedScreenSpace);
  Load(vertex_, "postprocess/vs_SSAO", 3, "OUT_TEX", "4");
  char passes[32];
  // Six variants, for 2 to 7 passes; SsaoOcclusionVariant supplies the matching index from 0 to 5.
  std::snprintf(passes, sizeof passes, "SSAO_PASSES_BIAS[%d]", 6);
  const char* const occlusionDimensions[] = {passes, nullptr};
  static const char* const kOcclusionFixed[] = {"MIN_SSAO_PASSES=2", nullptr};
  ReplaceSsaoFamily(occlusion_, Owner().CreateSuperShader("postprocess/ps_SSAO", 4,
                                                          occlusionDimensions, kOcclusionFixed));
  static const char* const kNoDimensions[] = {nullptr};
  static const char* const kFinalFixed[] = {"AO_MASK", nullptr};
  ReplaceSsaoFamily(
      final_, Owner().CreateSuperShader("postprocess/ps_SSAOFinal", 4, kNoDimensions, kFinalFixed));
  Load(blurVertex_, "postprocess/vs_SSAOBlur", 3, "OUT_TEX", "2");
  static const char* const kSizes[] = {"2", "4", "6", "8"};
  // Entry i holds kernel size 2 * (i + 1), the order BlurPixel counts on. The array must not have
  // more entries than kSizes.
  for (size_t i = 0; i < blurPixel_.size(); ++i)
    Load(blurPixel_[i], "postprocess/ps_SSAOBlur", 4, "SIZE", kSizes[i]);
}

// The base class runs first, since the mask is narrowed from the value it leaves.
void MatSSAO::FillDefaults(Material& material) {
  MatPostprocess::FillDefaults(material);
  material.SetSortGroup(0);
  material.SetPassMask(static_cast<uint16_t>(material.PassMask() & kSsaoPassMask));
}

// The parameter counts from 1 and the array from 0: a blur size of 3 picks entry 2, the 6x6
// kernel. Anything outside the range gives null.
RendererShader* MatSSAO::BlurPixel(int32_t blurSize) const {
  if (blurSize < 1 || blurSize > static_cast<int32_t>(blurPixel_.size())) return nullptr;
  return blurPixel_[static_cast<size_t>(blurSize - 1)];
}

// True means the item was handled here. A list mode past the last one with effect items, another
// pass kind, or an item without a record gives false and draws nothing.
bool MatSSAO::DrawItem(int32_t context, const PostProcessView& view, int32_t passKind,
                       int32_t listMode, Material& material, const RenderItem& item,
                       const DefaultPipeline* pipeline) const {
  if (listMode > kLastListModeWithEffectItems || passKind != kPassKindAmbientOcclusion ||
      item.extra == nullptr)
    return false;
  const auto* const record = static_cast<const EffectItemRecord*>(item.extra);
  // The type test must precede the cast below, because the record stores only the base effect
  // pointer.
  if (record->effect == nullptr || !record->effect->IsKindOf(&SSAOEffect::kTypeInfo)) return false;
  static_cast<const SSAOEffect*>(record->effect)->RenderSSAO(context, view, material, pipeline);
  return true;
}

}  // namespace zrn
