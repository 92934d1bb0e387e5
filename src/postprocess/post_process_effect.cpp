/*
 * Holds the drawing steps that post-process effects share and the arithmetic behind their shader
 * constants. An effect checks its material, sets the pass state, binds the screen triangles and
 * then calls RenderPass directly or through Downsize and SeparableFilter, which choose shaders and
 * fill the constants first. Intermediate targets come from the renderer's cache in sizes picked by
 * ChooseTargetSize, and PPSharedRenderTarget lets several users hold one of them by count. The
 * free functions at the end only compute numbers and touch no renderer.
 */
#include "src/postprocess/post_process_effect.h"

#include <cmath>
#include <new>

#include "materials/material.h"
#include "materials/material_class.h"
#include "materials/material_renderer.h"
#include "materials/super_shader.h"
#include "src/postprocess/effect_support.h"
#include "src/postprocess/mat_postprocess.h"
#include "src/postprocess/post_process_manager.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"

namespace zrn {

const TypeInfo PostProcessEffect::kTypeInfo{"PostProcessEffect"};

const std::array<float, 8> kUnitQuad = {0, 1, 0, 0, 1, 1, 1, 0};
// Two triangles over the whole of clip space. The fourth value numbers the corner, in the same
// order in which WriteCorners writes its rows. The triangles wind in opposite directions, so
// culling by winding would drop one of them.
const std::array<std::array<float, 4>, 6> kScreenTriangles = {{
    {-1, -1, 1, 0},
    {-1, 1, 1, 1},
    {1, -1, 1, 2},
    {-1, 1, 1, 1},
    {1, -1, 1, 2},
    {1, 1, 1, 3},
}};

bool PostProcessEffect::AcceptsMaterial(Material* material, BaseWorld*, void*) const {
  // A material without a class is refused like a null one, since the class is what decides the
  // match.
  if (material == nullptr || material->GetClass() == nullptr) return false;
  return material->GetClass()->IsKindOf(GetClassName());
}

bool PostProcessEffect::PassesCommonChecks(BaseWorld* world, void* binding,
                                           Material* material) const {
  // Without a manager the quality counts as 0, so only an effect whose minimum is 0 or less can
  // pass.
  const int32_t quality = Owner() != nullptr ? Owner()->PostProcessQuality() : 0;
  if (quality < MinimumQuality() || material == nullptr) return false;
  return AcceptsMaterial(material, world, binding);
}

void PostProcessEffect::BeginPass(MaterialRenderer& renderer, int32_t context) {
  // States are read first and written only when they differ, which spares redundant changes.
  const auto set = [&](uint32_t index, uint32_t value) {
    if (renderer.RenderState(context, index) != value)
      renderer.SetRenderState(context, index, value);
  };
  set(kStateColorWriteMask, 15);
  set(kStateMaterialReset, 0);
  set(kStateCullMode, 0);
  if (renderer.Blend(context) != PassBlend::kOff) renderer.SetBlend(context, PassBlend::kOff);
  // Depth off: no test, no write (state 0), stencil reference 0.
  if (renderer.DepthState(context) != 0 || renderer.StencilReference(context) != 0)
    renderer.SetRasterValues(context, 0, 0);
}

CachedTargetHandle PostProcessEffect::AcquireTarget(uint32_t format, uint32_t wantedWidth,
                                                    uint32_t wantedHeight, uint32_t fullWidth,
                                                    uint32_t fullHeight, uint32_t flags) {
  IRenderer* const renderer = CurrentRenderer();
  if (renderer == nullptr) return {};
  // The target can be larger than asked for, so callers must draw with their own viewport and not
  // rely on the target's size.
  const TargetSize size = ChooseTargetSize(wantedWidth, wantedHeight, fullWidth, fullHeight);
  return renderer->AcquireCachedTarget(size.width, size.height, format, 0, 0, flags, 0);
}

namespace {

constexpr uint32_t kScreenVertexStride = sizeof(kScreenTriangles[0]);
constexpr uint32_t kScreenVertexCount = kScreenTriangles.size();
// The filter taps the shared filter shaders take.
constexpr uint32_t kMaxFilterTaps = 18;

PassViewport ViewportOf(const PixelRect& rect) {
  // The casts drop fractions, so a width of 10.9 becomes 10.
  return {static_cast<int32_t>(rect.x),
          static_cast<int32_t>(rect.y),
          static_cast<int32_t>(rect.w),
          static_cast<int32_t>(rect.h),
          0.0f,
          1.0f};
}

TextureSize SizeOf(const Texture& texture) {
  return {static_cast<float>(texture.Width()), static_cast<float>(texture.Height())};
}

bool Covers(const TextureSize& size, const PixelRect& rect) {
  // An exact comparison: a rectangle one pixel smaller than the texture already selects the
  // clamped shaders.
  return size.width == rect.w && size.height == rect.h;
}

// The provider's variant for the taps per axis, plus the clamp's weight.
RendererShader* ProvidedDownsizeShader(const DownSizeShaders& provider, uint32_t taps, bool clamp) {
  const ISuperShader* const family = provider.Family();
  // Two dimensions are required because the index uses the strides of both, taps and clamp.
  if (family == nullptr || !family->VariantsAllocated() || family->Dimensions().size() < 2)
    return nullptr;
  // Computed in 64 bits so that a large product cannot wrap into the valid range before the check
  // against the variant count.
  const uint64_t index = static_cast<uint64_t>(taps) * static_cast<uint64_t>(family->Stride(0)) +
                         (clamp ? static_cast<uint64_t>(family->Stride(1)) : 0u);
  return index < family->VariantCount() ? family->GetVariant(static_cast<uint32_t>(index))
                                        : nullptr;
}

}  // namespace

bool PostProcessEffect::BindScreenTriangles(MaterialRenderer& renderer, int32_t context,
                                            uint32_t declaration) {
  if (!renderer.BindCachedVertices(context, screenTriangles_, kScreenTriangles.data(),
                                   kScreenVertexCount, kScreenVertexStride, declaration))
    return false;
  // Converts the cached buffer's byte offset into a vertex number: with 16 bytes per vertex,
  // offset 96 is vertex 6. A failed bind leaves the earlier number in place.
  startVertex_ = static_cast<int32_t>(screenTriangles_.byteOffset / kScreenVertexStride);
  return true;
}

void PostProcessEffect::DrawScreenTriangles(MaterialRenderer& renderer, int32_t context,
                                            int32_t startVertex) const {
  // A start vertex of 0 or more overrides the bound one; a negative argument uses what
  // BindScreenTriangles stored. If that is negative too, nothing is drawn.
  const int32_t first = startVertex >= 0 ? startVertex : startVertex_;
  if (first < 0) return;
  MaterialGeometry geometry;
  geometry.primitiveType = 4;
  geometry.elementCount = kScreenVertexCount / 3;
  geometry.firstVertex = static_cast<uint32_t>(first);
  renderer.Draw(context, geometry, false);
}

void PostProcessEffect::DrawBuffer(MaterialRenderer& renderer, int32_t context,
                                   RendererShader* vertex, RendererShader* pixel,
                                   uint32_t declaration, VertexBuffer* buffer, uint32_t stride,
                                   uint32_t primitives) {
  if (vertex == nullptr || pixel == nullptr || buffer == nullptr) return;
  renderer.SetShaders(context, vertex, pixel);
  renderer.DrawStrip(context, declaration, buffer, stride, primitives);
}

void PostProcessEffect::RenderPass(MaterialRenderer& renderer, int32_t context, Texture* source,
                                   RenderTarget* target, const PassViewport& viewport,
                                   RendererShader* pixel, RendererShader* vertex) const {
  // The caller must already have bound the screen triangles and set constants and sampler. A null
  // target means drawing into whatever target is current.
  if (pixel == nullptr || vertex == nullptr) return;
  renderer.SetPixelTexture(context, 0, source);
  renderer.SetShaders(context, vertex, pixel);
  // Read before the pass replaces it, and put back after the target is popped, so the caller goes
  // on with the viewport it had.
  const PassViewport saved = renderer.CurrentViewport(context);
  const auto apply = [&](const PassViewport& v) {
    renderer.SetViewport(context, v.x, v.y, v.width, v.height, v.minDepth, v.maxDepth);
  };
  apply(viewport);
  if (target != nullptr) renderer.PushTarget(context, target);
  DrawScreenTriangles(renderer, context);
  if (target != nullptr) renderer.PopTarget(context);
  // A renderer that does not tell its viewport keeps the pass's.
  if (saved.width > 0) apply(saved);
}

bool PostProcessEffect::SeparableFilter(MaterialRenderer& renderer, int32_t context,
                                        const MatPostprocess& shaders, RendererShader* pixel,
                                        RendererShader* clampedPixel, RenderTarget* target,
                                        const PixelRect& rect, uint32_t fullWidth,
                                        uint32_t fullHeight, const float* weights, uint32_t count,
                                        Texture* source, const float* offsets) const {
  // Without a source the target is filtered in place: the first pass reads it into the temporary
  // and the second writes it back. Without a target the second pass draws into the current one,
  // and the source supplies the size for offsets and clamping.
  Texture* const first = source != nullptr ? source : target;
  Texture* const scaled = target != nullptr ? target : source;
  if (first == nullptr || weights == nullptr || count == 0 || count > kMaxFilterTaps ||
      rect.w < 1 || rect.h < 1)
    return false;
  const TextureSize size = SizeOf(*scaled);
  // Clamped taps only where the rectangle leaves part of the texture out.
  const bool clamping = !Covers(size, rect);
  RendererShader* const shader = clamping ? clampedPixel : pixel;
  RendererShader* const vertex = shaders.ScreenSpaceShader(1);
  if (shader == nullptr || vertex == nullptr) return false;
  // A texture cannot be read while it is being written, so the horizontal result needs a target of
  // its own. The failure returns up to here come before any change to the renderer's constants or
  // sampler.
  const HeldTarget temporary(AcquireTarget(first->Format(), static_cast<uint32_t>(rect.w),
                                           static_cast<uint32_t>(rect.h), fullWidth, fullHeight,
                                           0));
  if (temporary.Get() == nullptr) return false;

  const TextureSize firstSize = SizeOf(*first);
  float corners[32];
  FillSampleCornerCoords(&firstSize, 1, 0, corners, &rect, 1, nullptr);
  renderer.SetConstants(context, 1, 2, corners, 8);
  SetSamplerAddress(renderer, context, 0, AddressMode::kClamp);

  const std::array<float, 4> clamp = ComputeClampRect(size, rect);
  const std::array<float, 4>* const clampRow = clamping ? &clamp : nullptr;
  const PassViewport viewport = ViewportOf(rect);
  // Both passes use the same registers from 0 on, so each set of constants has to be sent just
  // before its own pass.
  const std::vector<float> across =
      FilterConstants(weights, count, offsets, size.width, true, clampRow);
  renderer.SetConstants(context, 0, 0, across.data(), static_cast<uint32_t>(across.size() / 4));
  RenderPass(renderer, context, first, temporary.Get(), viewport, shader, vertex);
  const std::vector<float> down =
      FilterConstants(weights, count, offsets, size.height, false, clampRow);
  renderer.SetConstants(context, 0, 0, down.data(), static_cast<uint32_t>(down.size() / 4));
  RenderPass(renderer, context, temporary.Get(), target, viewport, shader, vertex);
  return true;
}

bool PostProcessEffect::Downsize(MaterialRenderer& renderer, int32_t context,
                                 const MatPostprocess& shaders, Texture* source,
                                 RenderTarget* target, uint32_t factor, const PixelRect& sourceRect,
                                 const PixelRect& targetRect, uint32_t mode, bool bilinear,
                                 const DownSizeShaders* provider) const {
  if (source == nullptr) return false;
  // The plan turns the factor into taps per axis; 0 taps means the factor is not supported and
  // nothing is drawn. Factor 4 with bilinear, for instance, becomes 2 taps with linear sampling.
  const DownsizePlan plan = PlanDownsize(factor, bilinear);
  if (plan.taps == 0) return false;
  const TextureSize size = SizeOf(*source);
  const bool clamping = !Covers(size, sourceRect);
  RendererShader* const pixel = provider != nullptr
                                    ? ProvidedDownsizeShader(*provider, plan.taps, clamping)
                                    : shaders.DownsizeShader(mode, plan.taps, clamping);
  RendererShader* const vertex = shaders.ScreenSpaceShader(1);
  if (pixel == nullptr || vertex == nullptr) return false;

  float corners[32];
  // Linear sampling needs the half-texel shift of mode 1, so that each fetch falls between texels
  // and averages them. The target rectangle serves as the clip that rounds the source's size.
  FillSampleCornerCoords(&size, 1, plan.bilinear ? 1 : 0, corners, &sourceRect, 1, &targetRect);
  renderer.SetConstants(context, 1, 2, corners, 8);
  const std::array<float, 4> clamp = ComputeClampRect(size, sourceRect);
  const std::vector<float> taps = DownsizeConstants(plan.taps, size, clamping ? &clamp : nullptr);
  renderer.SetConstants(context, 0, 0, taps.data(), static_cast<uint32_t>(taps.size() / 4));
  SetSampler(renderer, context, 0, AddressMode::kClamp,
             plan.bilinear ? SamplerFilterKind::kLinear : SamplerFilterKind::kPoint);
  RenderPass(renderer, context, source, target, ViewportOf(targetRect), pixel, vertex);
  return true;
}

void PostProcessEffect::AddRenderItem(RenderList* list, int32_t row, int32_t listMode,
                                      Material* material, uint32_t sortValue) {
  // The sign of row is tested before the cast, which would turn a negative row into a huge number.
  if (list == nullptr || listMode == kListWithoutPostProcessItems || material == nullptr ||
      material->GetClass() == nullptr || row < 0 || static_cast<uint32_t>(row) >= list->PassCount())
    return;
  // Asks for extra bytes behind the item, where the record is built below.
  auto* const item = static_cast<RenderItem*>(list->AllocItem(sizeof(PostProcessItemRecord)));
  // The record lies in the item's own room, so it lives as long as the
  // list's frame; the renderer computes the sort key from the material and
  // the value.
  auto* const record = new (item + 1) PostProcessItemRecord{{material, 0}, this};
  // The binding points into the record and the record holds this effect's pointer, so the effect
  // has to outlive the list's use of the item.
  list->PushItem(*item, static_cast<uint32_t>(row), &record->binding, sortValue);
  item->extra = record;
  item->state[0] = kPostProcessItemKind;
}

CachedTargetHandle PPSharedRenderTarget::Acquire(uint32_t format, uint32_t wantedWidth,
                                                 uint32_t wantedHeight, uint32_t fullWidth,
                                                 uint32_t fullHeight, uint32_t flags,
                                                 bool& created) {
  // The user is counted even if no target can be had, so every Acquire needs its Release. While a
  // target is held, later callers share it and their format and sizes are not looked at; created
  // is true only for the call that obtained it.
  ++users_;
  created = false;
  if (handle_.slot == 0) {
    handle_ = PostProcessEffect::AcquireTarget(format, wantedWidth, wantedHeight, fullWidth,
                                               fullHeight, flags);
    created = handle_.slot != 0;
  }
  return handle_;
}

void PPSharedRenderTarget::Release() {
  // The count stops at 0, so a surplus Release cannot wrap it. The target goes back when the last
  // user leaves.
  if (users_ > 0) --users_;
  if (users_ == 0 && handle_.slot != 0) handle_.Reset();
}

void FillScreenConstants(float* out, float width, float height, const PixelRect& viewport,
                         const PixelRect& source, uint32_t count, uint32_t mask,
                         const float* pixelOffsets) {
  // Scale and offset from 0..1 to clip space with y flipped: (0, 0) goes to (-1, 1) and (1, 1) to
  // (1, -1).
  out[0] = 2;
  out[1] = -2;
  out[2] = -1;
  out[3] = 1;
  // One row per texture, at most eight, so out needs 4 * (count + 1) floats and 36 at the limit.
  // Rows past count are left untouched.
  for (uint32_t j = 0; j < count && j < 8; ++j) {
    float* const row = out + 4 * (j + 1);
    const float offsetX = pixelOffsets != nullptr ? pixelOffsets[2 * j] / source.w : 0.0f;
    const float offsetY = pixelOffsets != nullptr ? pixelOffsets[2 * j + 1] / source.h : 0.0f;
    if ((mask >> j) & 1u) {
      // A 960x540 viewport at (960, 0) of a 1920x1080 frame gives 0.5, 0.5, 0.5, 0. The offset is
      // multiplied by the scale because it is a share of the source, not of the whole frame.
      row[0] = viewport.w / width;
      row[1] = viewport.h / height;
      row[2] = viewport.x / width + offsetX * row[0];
      row[3] = viewport.y / height + offsetY * row[1];
    } else {
      row[0] = 1;
      row[1] = 1;
      row[2] = offsetX;
      row[3] = offsetY;
    }
  }
}

namespace {

struct CornerSpan {
  float u0, u1, v0, v1;
};

void WriteCorners(float* out, uint32_t component, const CornerSpan& span) {
  // Corners run bottom left, top left, bottom right, top right. The first four registers hold u
  // and the next four v, with one component per texture, so four textures fit in the same eight
  // registers.
  const float u[4] = {span.u0, span.u0, span.u1, span.u1};
  const float v[4] = {span.v1, span.v0, span.v1, span.v0};
  for (uint32_t corner = 0; corner < 4; ++corner) {
    out[4 * corner + component] = u[corner];
    out[4 * (corner + 4) + component] = v[corner];
  }
}

// A rectangle's size rounded against the clip's as down-sizing needs: a
// larger one down to a multiple of the clip, a smaller one less one.
float ClipRounded(float size, float clip) {
  // The test for a clip of 0 or less also prevents a division by zero. Against a clip of 480, a
  // size of 1921 becomes 1920 and a size of 300 becomes 299.
  if (clip <= 0 || size == clip) return size;
  if (size > clip) return std::floor(size / clip) * clip;
  return size - 1;
}

}  // namespace

void FillCornerCoords(float width, float height, float* out, const PixelRect* rect) {
  for (uint32_t i = 0; i < 32; ++i) out[i] = 0;
  // Without a rectangle the span covers the whole texture.
  CornerSpan span{0, 1, 0, 1};
  if (rect != nullptr)
    span = {rect->x / width, (rect->x + rect->w) / width, rect->y / height,
            (rect->y + rect->h) / height};
  WriteCorners(out, 0, span);
}

void FillSampleCornerCoords(const TextureSize* textures, uint32_t textureCount, int32_t shiftMode,
                            float* out, const PixelRect* rects, uint32_t rectCount,
                            const PixelRect* clip) {
  for (uint32_t i = 0; i < 32; ++i) out[i] = 0;
  // The shift is in texels: half a texel for mode 1, -0.375 for mode 2, none otherwise. Dividing
  // by each texture's size below turns it into texture coordinates.
  const float shift = shiftMode == 1 ? 0.5f : shiftMode == 2 ? 0.5f * -0.75f : 0.0f;
  for (uint32_t i = 0; i < textureCount && i < 4; ++i) {
    const float du = shift / textures[i].width;
    const float dv = shift / textures[i].height;
    CornerSpan span{du, 1 + du, dv, 1 + dv};
    // Textures without a rectangle of their own keep the full span set above.
    if (i < rectCount) {
      PixelRect rect = rects[i];
      if (clip != nullptr) {
        rect.w = ClipRounded(rect.w, clip->w);
        rect.h = ClipRounded(rect.h, clip->h);
      }
      span = {rect.x / textures[i].width + du, (rect.x + rect.w) / textures[i].width + du,
              rect.y / textures[i].height + dv, (rect.y + rect.h) / textures[i].height + dv};
    }
    WriteCorners(out, i, span);
  }
}

std::array<float, 4> ComputeClampRect(const TextureSize& texture, const PixelRect& rect) {
  // The order is right, bottom, left, top. Each edge lies half a texel inside the rectangle, so a
  // linear fetch at the limit takes in no texel from outside. For 512 pixels from 0 in a width of
  // 1024 the limits are 511.5 / 1024 and 0.5 / 1024.
  return {(rect.x + rect.w - 0.5f) / texture.width, (rect.y + rect.h - 0.5f) / texture.height,
          (rect.x + 0.5f) / texture.width, (rect.y + 0.5f) / texture.height};
}

namespace {

uint32_t PowerOfTwoDivisor(uint32_t full, uint32_t wanted) {
  // Finds the largest power of two not above full / wanted. A wanted size of 0 is treated as 1,
  // and one larger than full gives a quotient of 0 and so the divisor 1.
  const uint32_t quotient = wanted != 0 ? full / wanted : full;
  uint32_t k = 1;
  while (quotient != 0 && k * 2 <= quotient) k *= 2;
  return k;
}

}  // namespace

TargetSize ChooseTargetSize(uint32_t wantedWidth, uint32_t wantedHeight, uint32_t fullWidth,
                            uint32_t fullHeight) {
  // Only halvings of the full size come out, so similar requests share a size: of 1920, both 500
  // and 600 give 960. The result falls below the wanted size only if that exceeds the full size.
  return {fullWidth / PowerOfTwoDivisor(fullWidth, wantedWidth),
          fullHeight / PowerOfTwoDivisor(fullHeight, wantedHeight)};
}

DownsizePlan PlanDownsize(uint32_t factor, bool bilinear) {
  if (!bilinear) {
    const bool known = factor == 1 || factor == 2 || factor == 3 || factor == 4 || factor == 8;
    return {known ? factor : 0u, false};
  }
  // One linear fetch between texels averages two per axis, so the even factors need half as many
  // taps. Factor 3 gets two taps with the flag off, which makes Downsize use point sampling
  // without the shift.
  switch (factor) {
    case 2:
      return {1, true};
    case 3:
      return {2, false};
    case 4:
      return {2, true};
    case 8:
      return {4, true};
    default:
      return {0, true};
  }
}

std::vector<float> DownsizeConstants(uint32_t taps, const TextureSize& source,
                                     const std::array<float, 4>* clamp) {
  std::vector<float> out;
  if (taps == 0) return out;
  // One register for the clamp and two taps to each of the rest; the last 1 makes room for the odd
  // tap when taps * taps is odd. Three taps give 6 registers, or 24 floats, of which 4 + 18 are
  // used.
  const uint32_t registers = 1 + taps * taps / 2 + 1;
  out.assign(4 * registers, 0.0f);
  if (clamp != nullptr)
    for (uint32_t i = 0; i < 4; ++i) out[i] = (*clamp)[i];
  uint32_t at = 4;
  for (uint32_t j = 0; j < taps; ++j)
    for (uint32_t i = 0; i < taps; ++i) {
      out[at++] = static_cast<float>(i) / source.width;
      out[at++] = static_cast<float>(j) / source.height;
    }
  return out;
}

std::vector<float> FilterConstants(const float* weights, uint32_t count, const float* offsets,
                                   float size, bool horizontal, const std::array<float, 4>* clamp) {
  // Register 0 takes the clamp, register 1 stays zero and the taps start at register 2, so 18 taps
  // need 20 registers.
  std::vector<float> out(4 * (2 + count), 0.0f);
  if (clamp != nullptr)
    for (uint32_t i = 0; i < 4; ++i) out[i] = (*clamp)[i];
  for (uint32_t i = 0; i < count; ++i) {
    const float offset =
        offsets != nullptr
            ? offsets[i]
            : static_cast<float>(static_cast<int32_t>(i) - static_cast<int32_t>(count / 2));
    float* const row = out.data() + 4 * (2 + i);
    // The offset goes to x or y by direction and the other stays 0, so one shader serves both
    // passes.
    row[horizontal ? 0 : 1] = offset / size;
    row[3] = weights[i];
  }
  return out;
}

}  // namespace zrn
