/*
 * Composes the final image from the frame copy, an optional blurred bloom image and the exposure
 * of the camera's measure. Render first makes a half-size image, which feeds both the histogram
 * draws and the bloom, and then draws one full-screen quad that tone maps the frame. The exposure
 * values are read before the histogram step updates the measure, so what a frame measures takes
 * effect in a later one. The sizes and constants are worked out in free functions without renderer
 * access, and the material class owns the shaders.
 */
#include "src/postprocess/glow_effect.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "src/base_world/base_world.h"
#include "src/postprocess/effect_support.h"
#include "src/postprocess/hist_aperture_measure.h"
#include "src/render/zrn_rendquery.h"
#include "src/render/zrn_rendrendertarget.h"

namespace zrn {

const TypeInfo GlowEffect::kTypeInfo{"GlowEffect"};

namespace {

constexpr float kBloomKernelRatio = 0.1f;
constexpr float kBloomKernelSigma = 3.5f;
// Picks the filter shader, while the number of weights handed over is the size of the built
// kernel. A change to the ratio, the sigma or the tap limit that alters the kernel's size
// therefore needs a matching value here.
constexpr uint32_t kBloomFilterSize = 15;
// Four 16-bit normalised channels; one 16-bit float channel.
constexpr uint32_t kGlowColourFormat = 11;
constexpr uint32_t kGlowLuminanceFormat = 54;
constexpr uint32_t kHistogramMinWidth = 128;
constexpr uint32_t kHistogramHalvingWidth = 256;
constexpr uint32_t kReducedImageMode = 4;
// In seconds: after a long stall the adaptation advances by at most this much instead of jumping.
constexpr double kLongestAdaptationStep = 0.1;
// The bloom constants divide by 1 minus the threshold, which approaches 0 here.
constexpr float kBloomSkipThreshold = 0.999f;

PixelRect RectOf(uint32_t width, uint32_t height) {
  return {0, 0, static_cast<float>(width), static_cast<float>(height)};
}

void SetPixelConstant(MaterialRenderer& renderer, int32_t context, uint32_t slot,
                      const std::array<float, 4>& values) {
  renderer.SetConstants(context, 0, slot, values.data(), 1);
}

}  // namespace

// The bloom kernel depends on constants alone, so it is built once and shared by all materials and
// cameras this effect draws.
GlowEffect::GlowEffect() {
  BuildGaussianKernelByThreshold(bloomKernel_, kBloomKernelRatio, kBloomTaps, 0.0f,
                                 kBloomKernelSigma, kGaussDivideBySum);
  InitQuad(kQuadDeclaration | kQuadBuffer);
}

// There is no test of the bloom or HDR settings, because the tone mapping still has to be drawn
// with both of them off.
bool GlowEffect::IsActive(int32_t, BaseWorld* world, void* binding, Material* material) const {
  return PassesCommonChecks(world, binding, material);
}

// The measure belongs to the camera but takes its settings from the material on each call, so an
// edited material takes effect without a new measure and without losing the adaptation reached so
// far.
HistApertureMeasure* PrepareGlowMeasure(BaseWorld& world, int32_t camera,
                                        const Material& material) {
  if (world.Camera(camera) == nullptr) return nullptr;
  // A measure of another type fails the cast just like a missing one, and is replaced.
  auto* measure = dynamic_cast<HistApertureMeasure*>(world.GetCameraApertureMeasure(camera));
  if (measure == nullptr) {
    auto made = std::make_unique<HistApertureMeasure>();
    // The raw pointer is taken before the move, which leaves made empty and passes ownership to
    // the world.
    measure = made.get();
    world.SetCameraApertureMeasure(camera, std::move(made), world.DefaultExposure());
  }
  measure->SetFrameSettings(
      material.GetParamFloat(MatGlow::kTargetBrightness, 0.3f) * measure->ExposureScale(),
      material.GetParamFloat(MatGlow::kSpeedDarkToBright, 1.0f),
      material.GetParamFloat(MatGlow::kSpeedBrightToDark, 0.5f),
      material.GetParamFloat(MatGlow::kVisiblePercent, 95.0f) * 0.01f);
  return measure;
}

// A half image of 960 x 540 is reduced by 4 to 240 x 135 and then copied to 128 x 72. One of 2560
// x 1440 is reduced by 8 to 320 x 180 and then halved to 160 x 90. At 1024 x 576 the reduction by
// 8 already gives 128 x 72, so no copy is needed.
GlowHistogramPlan PlanGlowHistogram(uint32_t halfWidth, uint32_t halfHeight) {
  GlowHistogramPlan plan;
  if (halfWidth <= kHistogramMinWidth) {
    plan.width = halfWidth;
    plan.height = halfHeight;
    return plan;
  }
  plan.reduce = true;
  // The largest divisor that leaves at least 128 columns wins. A divisor of 1 fits whenever this
  // point is reached, since the width is above 128.
  for (const uint32_t d : {8u, 4u, 2u, 1u}) {
    if (halfWidth / d >= kHistogramMinWidth) {
      plan.divisor = d;
      break;
    }
  }
  plan.reducedWidth = halfWidth / plan.divisor;
  // Multiplying before dividing matters in integers: 540 * 240 / 960 is 135, whereas 240 / 960
  // taken first would be 0.
  plan.reducedHeight = halfHeight * plan.reducedWidth / halfWidth;
  if (plan.reducedWidth > kHistogramHalvingWidth) {
    plan.width = plan.reducedWidth / 2;
    plan.height = plan.reducedHeight / 2;
  } else {
    plan.width = kHistogramMinWidth;
    plan.height = halfHeight * kHistogramMinWidth / halfWidth;
  }
  plan.copy = plan.width != plan.reducedWidth || plan.height != plan.reducedHeight;
  return plan;
}

// The first two constants are the slope and offset of a line that is 0 at the threshold and equals
// the steepness at 1. Threshold 0.5 and steepness 1 at scale 1 give 2 and -1. At scale 2 the same
// threshold becomes 1.0 and the bloom is skipped; the constants then divide by zero, but Render
// reads them only when run is true.
GlowBloom PlanGlowBloom(float intensity, float threshold, float steepness, float exposureScale) {
  GlowBloom bloom;
  bloom.intensity = intensity / exposureScale;
  bloom.threshold = threshold * exposureScale;
  bloom.steepness = steepness / exposureScale;
  bloom.run = bloom.intensity > 0 && bloom.threshold < kBloomSkipThreshold;
  const float span = 1.0f - bloom.threshold;
  bloom.constants = {bloom.steepness / span, -bloom.steepness * bloom.threshold / span,
                     bloom.threshold, bloom.steepness};
  return bloom;
}

// The last two values map the output range onto 0..1: a range of 0.1 to 0.9 gives scale 1.25 and
// offset -0.125, so 0.1 lands on 0 and 0.9 on 1. In the first, an exposure of 1 EV makes k 0.5,
// which doubles the factor. The two ends of the range must differ.
std::array<float, 4> GlowCompositionConstants(float exposureEV, float exposureScale,
                                              float bloomIntensity,
                                              const std::array<float, 2>& outputRange) {
  const float k = std::exp2(-exposureEV);
  const float span = outputRange[1] - outputRange[0];
  return {1.0f / (k * exposureScale), bloomIntensity, 1.0f / span, -outputRange[0] / span};
}

MatGlow::ShaderSlot GlowCompositionShader(int32_t toneMapping) {
  switch (toneMapping) {
    case 1:
      return MatGlow::kReinhard;
    case 2:
      return MatGlow::kFilmic;
    case 3:
      return MatGlow::kDebug;
    default:
      return MatGlow::kLinear;
  }
}

// Each query is reused over the frames: its earlier result is collected first, then a new
// threshold is drawn under it. The measure is stepped once at the end, after all the results at
// hand have been stored.
void GlowEffect::MeasureHistogram(MaterialRenderer& renderer, int32_t context,
                                  const MatGlow& shaders, HistApertureMeasure& measure,
                                  RenderTarget* half, uint32_t halfWidth, uint32_t halfHeight,
                                  BaseWorld& world) {
  const GlowHistogramPlan plan = PlanGlowHistogram(halfWidth, halfHeight);
  std::optional<HeldTarget> reduced;
  std::optional<HeldTarget> copied;
  RenderTarget* source = nullptr;
  if (plan.reduce) {
    reduced.emplace(AcquireTarget(kGlowLuminanceFormat, plan.reducedWidth, plan.reducedHeight,
                                  plan.reducedWidth, plan.reducedHeight, 0));
    Downsize(renderer, context, shaders, half, reduced->Get(), plan.divisor,
             RectOf(halfWidth, halfHeight), RectOf(plan.reducedWidth, plan.reducedHeight),
             kReducedImageMode, true, nullptr);
    source = reduced->Get();
    if (plan.copy) {
      copied.emplace(
          AcquireTarget(kGlowLuminanceFormat, plan.width, plan.height, plan.width, plan.height, 0));
      float corners[32];
      FillCornerCoords(static_cast<float>(plan.reducedWidth),
                       static_cast<float>(plan.reducedHeight), corners, nullptr);
      renderer.SetConstants(context, 1, 2, corners, 8);
      RenderPass(renderer, context, reduced->Get(), copied->Get(),
                 {0, 0, static_cast<int32_t>(plan.width), static_cast<int32_t>(plan.height), 0, 1},
                 shaders.Shader(MatGlow::kCopy), shaders.ScreenSpaceShader(1));
      source = copied->Get();
      // The reduced image is not read again.
      reduced.reset();
    }
  }
  // Only the query counts are taken from these draws; the contents of this target are not read
  // here. Its size still matters, because it sets how many pixels a draw can count.
  HeldTarget queryTarget(
      AcquireTarget(kGlowLuminanceFormat, plan.width, plan.height, plan.width, plan.height, 0));
  renderer.SetPixelTexture(context, 0, source);
  // Point filtering gives each histogram pixel the brightness of one texel instead of a blend of
  // neighbours.
  const uint32_t filter = FilterKeyOf(SamplerFilterKind::kPoint);
  if (renderer.SamplerFilter(context, 0) != filter) renderer.SetSamplerFilter(context, 0, filter);
  const PixelRect histogramRect = RectOf(plan.width, plan.height);
  float screen[36] = {};
  FillScreenConstants(screen, histogramRect.w, histogramRect.h, histogramRect, histogramRect, 1, 0,
                      nullptr);
  renderer.SetConstants(context, 1, 2, screen, 9);
  renderer.PushTarget(context, queryTarget.Get());
  // The most pixels one quad can cover, handed over with each count as its total.
  const uint32_t pixels = plan.width * plan.height;
  for (uint32_t j = 0; j < HistApertureMeasure::kQueriesPerFrame; ++j) {
    RenderQuery* const query = measure.Query(j);
    uint32_t count = 0;
    // Asked before the query is issued again below, as that starts a new count. A result that is
    // not there yet is skipped, and the measure goes without it this frame.
    if (query != nullptr && query->GetResult(count, false)) measure.StoreQueryResult(count, pixels);
    SetPixelConstant(renderer, context, 0, {measure.NextDrawThreshold(), 0, 0, 0});
    if (query != nullptr) query->Issue(RenderQuery::kIssueBegin);
    RendererShader* const vertex = shaders.ScreenVertexShader(1);
    RendererShader* const pixel = shaders.Shader(MatGlow::kHistogram);
    if (vertex != nullptr && pixel != nullptr) {
      renderer.SetShaders(context, vertex, pixel);
      renderer.DrawQuad(context);
    }
    if (query != nullptr) query->End();
  }
  // Pairs with the push above; an early return added between the two would leave the histogram
  // target bound for the passes that follow.
  renderer.PopTarget(context);
  measure.Update(world.FrameNumber(),
                 static_cast<float>(std::min(world.FrameStep(), kLongestAdaptationStep)));
}

void GlowEffect::Render(int32_t context, int32_t, const PostProcessView& view, int32_t camera,
                        BaseWorld* world, void* binding, Material* material) {
  MaterialRenderer* const renderer = EffectRenderer();
  if (renderer == nullptr || !AcceptsMaterial(material, world, binding)) return;
  const auto& shaders = static_cast<const MatGlow&>(*material->GetClass());
  const bool hdr = material->GetParamBool(MatGlow::kHDR) != 0;
  // Stays null without HDR, without a world or for a camera the world does not know. Every use
  // below tests it, and a measure that is set also means that world is set.
  HistApertureMeasure* const measure =
      hdr && world != nullptr ? PrepareGlowMeasure(*world, camera, *material) : nullptr;
  BeginPass(*renderer, context);
  Texture* const frameCopy = FrameCopy();
  // Without a measure the exposure is neutral, as a fresh measure's.
  const float exposureEV = measure != nullptr ? measure->ExposureEV() : 0.0f;
  const float s = measure != nullptr ? measure->ExposureScale() : 1.0f;
  const std::array<float, 2> outputRange =
      measure != nullptr ? measure->OutputRange() : std::array<float, 2>{0.0f, 1.0f};
  const PassFrame frame = FrameOf(view, renderer, context);
  const auto width = static_cast<uint32_t>(frame.viewport.w);
  const auto height = static_cast<uint32_t>(frame.viewport.h);
  const uint32_t halfWidth = width / 2;
  const uint32_t halfHeight = height / 2;
  // A viewport under 2 pixels in either direction halves to 0, which leaves no image to reduce.
  if (halfWidth == 0 || halfHeight == 0) return;

  auto half = std::make_unique<HeldTarget>(
      AcquireTarget(kGlowColourFormat, halfWidth, halfHeight, width, height, 0));
  BindScreenTriangles(*renderer, context, shaders.SharedDeclaration());
  // The inverse exposure scale for the prepare shaders. The bloom pass puts its own constants in
  // the same slot, so this one has to be set and used before them.
  SetPixelConstant(*renderer, context, 1, {1 / s, 1 / s, 1 / s, 1 / s});
  Downsize(*renderer, context, shaders, frameCopy, half->Get(), 2, frame.viewport,
           RectOf(halfWidth, halfHeight), 0, true, &shaders.PrepareShaders());
  // Runs while the half-size image is still held, and after the exposure values above were read.
  if (measure != nullptr)
    MeasureHistogram(*renderer, context, shaders, *measure, half->Get(), halfWidth, halfHeight,
                     *world);

  const GlowBloom bloom = PlanGlowBloom(material->GetParamFloat(MatGlow::kBloomIntensity, 1),
                                        material->GetParamFloat(MatGlow::kBloomThreshold, 0.5f),
                                        material->GetParamFloat(MatGlow::kBloomSteepness, 1), s);
  // Both stay null when the bloom is skipped, which is how the composition knows to leave its
  // second texture empty.
  std::unique_ptr<HeldTarget> bloomFirst;
  std::unique_ptr<HeldTarget> bloomSecond;
  if (bloom.run) {
    // A quarter of the half size, so an eighth of the frame: 1920 pixels become 960 and then 240.
    const uint32_t bloomWidth = halfWidth / 4;
    const uint32_t bloomHeight = halfHeight / 4;
    bloomFirst = std::make_unique<HeldTarget>(
        AcquireTarget(kGlowColourFormat, bloomWidth, bloomHeight, bloomWidth, bloomHeight, 0));
    bloomSecond = std::make_unique<HeldTarget>(
        AcquireTarget(kGlowColourFormat, bloomWidth, bloomHeight, bloomWidth, bloomHeight, 0));
    renderer->SetPixelTexture(context, 0, half->Get());
    const uint32_t linear = FilterKeyOf(SamplerFilterKind::kLinear);
    if (renderer->SamplerFilter(context, 0) != linear)
      renderer->SetSamplerFilter(context, 0, linear);
    SetPixelConstant(*renderer, context, 1, bloom.constants);
    // The histogram draws may have bound other vertex data since the first reduction, so the
    // triangles are bound again.
    BindScreenTriangles(*renderer, context, shaders.SharedDeclaration());
    Downsize(*renderer, context, shaders, half->Get(), bloomFirst->Get(), 4,
             RectOf(halfWidth, halfHeight), RectOf(bloomWidth, bloomHeight), 0, false,
             &shaders.BloomShaders());
    // Blurs the first bloom image into the second, so the two must be different targets. Unlike
    // the Gauss filter this passes the plain taps and no offsets.
    SeparableFilter(*renderer, context, shaders, shaders.FilterShader(kBloomFilterSize, false),
                    shaders.FilterShader(kBloomFilterSize, true), bloomSecond->Get(),
                    RectOf(bloomWidth, bloomHeight), bloomWidth, bloomHeight,
                    bloomKernel_.taps.data(), static_cast<uint32_t>(bloomKernel_.taps.size()),
                    bloomFirst->Get(), nullptr);
  }
  // The histogram and the bloom reduction were its last readers, so the target is let go before
  // the composition.
  half.reset();

  renderer->SetPixelTexture(context, 0, frameCopy);
  // The frame copy is drawn at its own size and needs no blending between texels; the bloom on
  // slot 1 is enlarged about eight times and is read with linear filtering.
  const uint32_t point = FilterKeyOf(SamplerFilterKind::kPoint);
  if (renderer->SamplerFilter(context, 0) != point) renderer->SetSamplerFilter(context, 0, point);
  renderer->SetPixelTexture(context, 1, bloomSecond != nullptr ? bloomSecond->Get() : nullptr);
  SetSampler(*renderer, context, 1, AddressMode::kClamp, SamplerFilterKind::kLinear);
  // 36 floats fill the 9 registers of four that are set below.
  float screen[36] = {};
  FillScreenConstants(screen, frame.width, frame.height, frame.viewport, frame.viewport, 2, 1,
                      nullptr);
  renderer->SetConstants(context, 1, 2, screen, 9);
  // These use the exposure read at the top of Render, the same scale that went into the reduction
  // and the bloom, so all parts of one frame agree.
  SetPixelConstant(*renderer, context, 0,
                   GlowCompositionConstants(exposureEV, s, bloom.intensity, outputRange));
  RendererShader* const vertex = shaders.ScreenVertexShader(2);
  RendererShader* const pixel =
      shaders.Shader(GlowCompositionShader(material->GetParamInt(MatGlow::kToneMapping, 0)));
  if (vertex != nullptr && pixel != nullptr) {
    renderer->SetShaders(context, vertex, pixel);
    renderer->DrawQuad(context);
  }
  MarkFrameCopyStale();
}

namespace {

// The debug composition, value 3, is not offered here, though GlowCompositionShader accepts it.
// The list is built on the first call and lives until the program ends, so returning a reference
// is fine.
const std::vector<std::pair<std::string, int32_t>>& ToneMappingChoices() {
  static const std::vector<std::pair<std::string, int32_t>> choices = {
      {"Linear", 0}, {"Reinhard", 1}, {"Filmic", 2}};
  return choices;
}

MaterialVarDef GlowFloatRow(const char* name, const char* range, const char* value,
                            const char* tooltip) {
  return MaterialVarDef(1, 0, name, 4, value, "slider", range, tooltip);
}

}  // namespace

// The calls follow the order of the Row enum, through which the values are read back. The defaults
// given here match the fallbacks used when reading them, so change both together.
MatGlow::MatGlow(IMaterialSystem& owner) : MatPostprocess(owner), bloom_(owner), prepare_(owner) {
  AddParameter(GlowFloatRow("VisiblePercent", "1 100 0.1", "95",
                            "Percentage of the histogram -> I want to see VisiblePercent pixels"));
  AddParameter(GlowFloatRow("TargetBrightness", "0.01 1 0.01", "0.30", "Desired scene brightness"));
  AddParameter(GlowFloatRow("SpeedDarkToBright", "0.05 20 0.05", "1.0",
                            "The speed at which the adaptation occurs from a dark environment to "
                            "a bright environment, usually bigger than SpeedBrightToDark"));
  AddParameter(GlowFloatRow("SpeedBrightToDark", "0.05 20 0.05", "0.5",
                            "The speed at which the adaptation occurs from a bright environment "
                            "to a dark environment"));
  AddParameter(GlowFloatRow("BloomThreshold", "0 1 0.01", "0.5",
                            "Pixels brighter than this value are bloomed"));
  AddParameter(GlowFloatRow("BloomSteepness", "0 10 0.01", "1",
                            "Steepness of the bloom effect, 1 = linear response, 2 - overbright"));
  AddParameter(GlowFloatRow("BloomIntensity", "0 4 0.01", "1", "Intensity of bloom effect"));
  AddParameter(MaterialVarDef(8, 0, "ToneMapping", 0, "", "combobox", nullptr,
                              "Tone mapping operator", ToneMappingChoices()));
  AddParameter(MaterialVarDef(10, 0, "HDR", 0, "true", "checkbox", nullptr, "Use automatic HDR "));
}

MatGlow::~MatGlow() {
  for (RendererShader*& shader : shaders_) ReleaseShader(shader);
}

void MatGlow::CreateShaders() {
  LoadSharedShaders(kSharedDeclaration | kSharedDownsize | kSharedFilter | kSharedScreenSpace);
  // One bit for each screen vertex shader number: the histogram draws ask for number 1 and the
  // composition for number 2.
  LoadScreenVertexShaders((1u << 1) | (1u << 2) | (1u << 8));
  static const char* const kBloomDefines[] = {"BLOOM_DOWNSAMPLE", nullptr};
  static const char* const kPrepareDefines[] = {"PREPARE_DOWNSAMPLE", nullptr};
  // The numbers 4 and 2 are the reduction factors Render passes to Downsize along with these sets,
  // and have to stay equal to them.
  bloom_.Create("postprocess/ps_Glow", 4, kBloomDefines);
  prepare_.Create("postprocess/ps_Glow", 2, kPrepareDefines);
  MaterialRenderer* const renderer = Owner().Renderer();
  // Fetches the new shader first and then releases the one in the slot, so running CreateShaders
  // again does not leak. Without a renderer the slot becomes null, and the draws that test for it
  // are left out. The defines count from the front: a null first name means none, whatever the
  // second is.
  const auto load = [&](ShaderSlot which, const char* name, const char* first, const char* second) {
    RendererShader* made = nullptr;
    if (renderer != nullptr) {
      const ShaderDefine defines[] = {{first, nullptr}, {second, nullptr}};
      const uint32_t count = first == nullptr ? 0u : second == nullptr ? 1u : 2u;
      made = renderer->GetShader(name, 4, count != 0 ? defines : nullptr, count);
    }
    ReleaseShader(shaders_[which]);
    shaders_[which] = made;
  };
  load(kHistogram, "postprocess/ps_Glow", "HISTOGRAM", nullptr);
  load(kLinear, "postprocess/ps_Glow", "GLOW", "LINEAR");
  load(kReinhard, "postprocess/ps_Glow", "GLOW", "REINHARD");
  load(kFilmic, "postprocess/ps_Glow", "GLOW", "FILMIC");
  load(kDebug, "postprocess/ps_Glow", "GLOW", "DEBUG");
  load(kCopy, "postprocess/ps_CopyColor", nullptr, nullptr);
  load(kCopyAlphaToRed, "postprocess/ps_CopyColor", "A2R", nullptr);
}

}  // namespace zrn
