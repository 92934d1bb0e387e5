/*
 * Turns one intensity into a blur by choosing a sigma and a size level together, so that wide
 * blurs run on a smaller image instead of with a longer kernel. Render gets the kernel from the
 * material class, which also stores the level in the material. It then filters the frame copy
 * directly at level 0, or shrinks it, filters the small image and stretches the result over the
 * viewport. Kernels are cached by material address, so an entry has to go when its material does.
 */
#include "src/postprocess/gauss_filter_effect.h"

#include <algorithm>
#include <cmath>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "src/postprocess/effect_support.h"
#include "src/render/zrn_rendrendertarget.h"

namespace zrn {

const TypeInfo GaussFilterEffect::kTypeInfo{"GaussFilterEffect"};

namespace {

constexpr float kGaussThreshold = 0.001f;
constexpr uint32_t kGaussMaxTaps = 18;
constexpr float kGaussCutOff = 0.05f;
constexpr uint32_t kGaussDeepestLevel = 3;

struct GaussKernelRow {
  float threshold;
  float sigmaLow;
  float sigmaHigh;
};
// A row's threshold is the upper end of its band; row 0 only supplies the lower end of the first
// band. The sigmas count pixels of the reduced image, which keeps the blur nearly continuous
// across a band edge: just below 0.5 it is 3.0 at half size, at 0.5 it is 1.5 at quarter size,
// both 6 full-size pixels.
constexpr GaussKernelRow kGaussRows[] = {
    {0, 0, 0}, {0.25f, 0.42f, 2.2f}, {0.5f, 1.0f, 3.0f}, {0.75f, 1.5f, 3.5f}, {1.0f, 1.7f, 4.2f}};

PixelRect GaussLevelRect(uint32_t width, uint32_t height) {
  return {0, 0, static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace

// The bands are 0.25 wide, so the factor 4 stretches the position inside one to 0..1. Intensity
// 0.3 stops at i = 2 with t = 0.2, giving sigma 1.0 + 2.0 * 0.2 = 1.4 at level 1. Above 1 the
// clamp holds the result at sigma 4.2 and level 3.
GaussFilterChoice ChooseGaussFilter(float intensity) {
  uint32_t i = 1;
  while (i < 4 && intensity >= kGaussRows[i].threshold) ++i;
  const float t = std::clamp((intensity - kGaussRows[i - 1].threshold) * 4.0f, 0.0f, 1.0f);
  const GaussKernelRow& row = kGaussRows[i];
  return {std::min(i - 1, kGaussDeepestLevel), row.sigmaLow + (row.sigmaHigh - row.sigmaLow) * t};
}

bool GaussFilterEffect::IsActive(int32_t, BaseWorld* world, void* binding,
                                 Material* material) const {
  if (!PassesCommonChecks(world, binding, material)) return false;
  float intensity = 0;
  return ReadFinite(*material, MatGaussImageFilter::kIntensity, intensity) &&
         intensity >= kGaussThreshold;
}

void GaussFilterEffect::Render(int32_t context, int32_t, const PostProcessView& view, int32_t,
                               BaseWorld* world, void* binding, Material* material) {
  if (!AcceptsMaterial(material, world, binding)) return;
  auto& materialClass = static_cast<MatGaussImageFilter&>(*material->GetClass());
  bool rebuilt = false;
  const GaussKernel* const kernel = materialClass.PrepareKernel(*material, rebuilt);
  MaterialRenderer* const renderer = EffectRenderer();
  if (renderer == nullptr || kernel == nullptr) return;
  // Read only after PrepareKernel, which writes this row when it rebuilds. The mask keeps the
  // shift further down within 0 to 3.
  const auto level =
      static_cast<uint32_t>(material->GetParamInt(MatGaussImageFilter::kLevel, 0)) & 3u;

  BeginPass(*renderer, context);
  Texture* const image = FrameCopy();
  if (image == nullptr ||
      !BindScreenTriangles(*renderer, context, materialClass.SharedDeclaration()))
    return;
  // A single tap has no neighbour to merge with, so it becomes one sample at offset 0, with weight
  // 1 when the kernel holds no taps at all.
  const bool linear = kernel->tapCount > 1;
  const float single[1] = {kernel->taps.empty() ? 1.0f : kernel->taps[0]};
  const float zero[1] = {0};
  const float* const weights = linear ? kernel->linearWeights.data() : single;
  const float* const offsets = linear ? kernel->linearOffsets.data() : zero;
  const uint32_t count = linear ? kernel->linearCount : 1;
  // Merged taps are fetched between two texels, so their weights only hold with linear filtering.
  SetSampler(*renderer, context, 0, AddressMode::kClamp, SamplerFilterKind::kLinear);
  RendererShader* const filter = materialClass.FilterShader(count, false);
  RendererShader* const clamped = materialClass.FilterShader(count, true);

  const PassFrame frame = FrameOf(view, renderer, context);
  const PixelRect& viewport = frame.viewport;
  // Converting a negative float to an unsigned integer is undefined, so the size is raised to 0
  // first.
  const auto fullWidth = static_cast<uint32_t>(std::max(viewport.w, 0.0f));
  const auto fullHeight = static_cast<uint32_t>(std::max(viewport.h, 0.0f));
  if (level == 0) {
    SeparableFilter(*renderer, context, materialClass, filter, clamped, nullptr, viewport,
                    fullWidth, fullHeight, weights, count, image, offsets);
    MarkFrameCopyStale();
    return;
  }
  const uint32_t k = 1u << level;
  // At level 3 a width of 1920 becomes 240, while a width of 5 would divide to 0; the floor of 1
  // keeps the targets from being empty.
  const uint32_t width = std::max(1u, fullWidth / k);
  const uint32_t height = std::max(1u, fullHeight / k);
  const PixelRect small = GaussLevelRect(width, height);
  const HeldTarget reduced(AcquireTarget(image->Format(), width, height, fullWidth, fullHeight, 0));
  const HeldTarget blurred(AcquireTarget(image->Format(), width, height, fullWidth, fullHeight, 0));
  if (reduced.Get() != nullptr && blurred.Get() != nullptr) {
    Downsize(*renderer, context, materialClass, image, reduced.Get(), k, viewport, small, 0, false,
             nullptr);
    // Downsize may leave slot 0 with another sampler state, and the blur depends on the linear
    // one.
    SetSampler(*renderer, context, 0, AddressMode::kClamp, SamplerFilterKind::kLinear);
    SeparableFilter(*renderer, context, materialClass, filter, clamped, blurred.Get(), small, width,
                    height, weights, count, reduced.Get(), offsets);
    const TextureSize size{static_cast<float>(blurred.Get()->Width()),
                           static_cast<float>(blurred.Get()->Height())};
    float corners[32];
    FillSampleCornerCoords(&size, 1, level == 1 ? 0 : 2, corners, &small, 1, nullptr);
    renderer->SetConstants(context, 1, 2, corners, 8);
    const PassViewport whole{static_cast<int32_t>(viewport.x),
                             static_cast<int32_t>(viewport.y),
                             static_cast<int32_t>(viewport.w),
                             static_cast<int32_t>(viewport.h),
                             0.0f,
                             1.0f};
    RenderPass(*renderer, context, blurred.Get(), nullptr, whole, materialClass.CopyShader(),
               materialClass.ScreenSpaceShader(1));
  }
  // Also reached when a target could not be had and nothing was drawn; the cost is then one extra
  // copy of the frame.
  MarkFrameCopyStale();
}

// Rows are numbered by the order of these calls, which has to stay that of the Row enum.
MatGaussImageFilter::MatGaussImageFilter(IMaterialSystem& owner) : MatPostprocess(owner) {
  AddParameter(MaterialVarDef(kTypeFloat, 0, "Intensity", 4, "0.0", "slider", "0 1 0.001",
                              "Intensity of effect"));
  AddParameter(MaterialVarDef(kTypeFloat, 0, "", 4, nullptr, "", nullptr, nullptr));
  AddParameter(MaterialVarDef(kTypePointer, 0, "", 0, nullptr, "editbox", nullptr, nullptr));
  AddParameter(MaterialVarDef(kTypeInt, 0, "", 0, nullptr, "", nullptr, nullptr));
}

MatGaussImageFilter::~MatGaussImageFilter() {
  ReleaseShader(copy_);
}

void MatGaussImageFilter::CreateShaders() {
  LoadSharedShaders(kSharedDeclaration | kSharedDownsize | kSharedFilter | kSharedScreenSpace);
  Load(copy_, "postprocess/ps_CopyColor", 4, nullptr, nullptr);
}

// The old kernel is dropped before the state rows are reset. A built-for value of -1 lies outside
// the slider's 0 to 1, so it matches no intensity set there.
void MatGaussImageFilter::FillDefaults(Material& material) {
  MatPostprocess::FillDefaults(material);
  OnMaterialDestroyed(material);
  material.SetParamFloat(kBuiltFor, -1.0f);
  material.SetParamInt(kLevel, 0);
}

void MatGaussImageFilter::OnMaterialDestroyed(Material& material) {
  kernels_.erase(&material);
  material.SetParamPointer(kKernel, nullptr);
}

// The comparison is exact, so even the smallest change of intensity rebuilds. A rebuild refills
// the same object, which leaves the address in the pointer row valid until OnMaterialDestroyed
// erases the entry.
const GaussKernel* MatGaussImageFilter::PrepareKernel(Material& material, bool& rebuilt) {
  rebuilt = false;
  const float intensity = material.GetParamFloat(kIntensity, 0);
  std::unique_ptr<GaussKernel>& kernel = kernels_[&material];
  if (kernel != nullptr && material.GetParamFloat(kBuiltFor, -1.0f) == intensity)
    return kernel.get();
  if (kernel == nullptr) kernel = std::make_unique<GaussKernel>();
  const GaussFilterChoice choice = ChooseGaussFilter(intensity);
  BuildGaussianKernelByThreshold(*kernel, kGaussCutOff, kGaussMaxTaps, 0.0f, choice.sigma,
                                 kGaussDivideBySum);
  BuildLinearSampling(*kernel);
  material.SetParamFloat(kBuiltFor, intensity);
  material.SetParamPointer(kKernel, kernel.get());
  material.SetParamInt(kLevel, static_cast<int32_t>(choice.level));
  rebuilt = true;
  return kernel.get();
}

}  // namespace zrn
