/*
 * Draws three full-screen effects: a blur of adjustable strength, animated film grain and FXAA
 * edge smoothing. Each pairs an effect class, whose Render reads the material's rows and draws,
 * with a material class that declares those rows and owns the shader families. The numbers come
 * from free functions such as PlanDynamicBlur, AdvanceGrainClock and FxaaConstants, which need no
 * renderer. Render picks a shader variant by flags or an index that must agree with the dimensions
 * named in CreateShaders. Film grain also keeps a clock and a noise offset in the material from
 * frame to frame.
 */
#include "src/postprocess/screen_blur_effects.h"

#include <algorithm>
#include <cmath>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"
#include "src/base_world/base_world.h"
#include "src/postprocess/effect_support.h"
#include "src/render/zrn_rendrendertarget.h"

namespace zrn {

const TypeInfo DynamicBlurEffect::kTypeInfo{"DynamicBlurEffect"};
const TypeInfo FilmGrainEffect::kTypeInfo{"FilmGrainEffect"};
const TypeInfo FXAAEffect::kTypeInfo{"FXAAEffect"};

namespace {

constexpr float kGrainThreshold = 0.001f;
constexpr float kBlurSigma = 2.8f;
constexpr float kPi = 3.14159265358979f;
// The world's frame step the grain clock takes, at most.
constexpr double kLongestGrainStep = 0.1;

// The texel size the shader sees without a noise texture.
constexpr float kNoNoiseTexel = 0.000001f;

// Takes the pointer by reference and clears it, so releasing twice does nothing the second time.
void ReleaseFamily(ISuperShader*& family) {
  if (family != nullptr) family->Release();
  family = nullptr;
}

// Takes over the caller's reference to the new family and drops the old one, so CreateShaders can
// run again without leaking. A null family is stored as it is and skips Precompile.
void ReplaceFamily(ISuperShader*& slot, ISuperShader* made) {
  ReleaseFamily(slot);
  slot = made;
  if (slot != nullptr) slot->Precompile();
}

// Gives 16 for 20 and 1 for 0. The value must stay below 2^31, since power * 2 would otherwise
// wrap to zero and the loop would not end; PlanDynamicBlur caps it at one million.
uint32_t LargestPowerOfTwoNotAbove(uint32_t value) {
  uint32_t power = 1;
  while (power * 2 <= value) power *= 2;
  return power;
}

}  // namespace

namespace {

// The two blur directions (unit vectors at about 26.6 and 116.6 degrees).
constexpr float kBlurDirection[2][2] = {{0.8944272f, 0.4472136f}, {-0.4472136f, 0.8944272f}};

}  // namespace

// Shrinks the frame copy into a small target, blurs that target along two perpendicular directions
// and mixes it with the sharp image. Targets, shaders and vertices are checked before the first
// draw, so a failure there leaves the image as it was.
void DynamicBlurEffect::Render(int32_t context, int32_t, const PostProcessView& view, int32_t,
                               BaseWorld* world, void* binding, Material* material) {
  MaterialRenderer* const renderer = EffectRenderer();
  if (renderer == nullptr || !AcceptsMaterial(material, world, binding)) return;
  const auto& materialClass = static_cast<const MatDynamicBlur&>(*material->GetClass());
  BeginPass(*renderer, context);
  Texture* const image = FrameCopy();
  const PassFrame frame = FrameOf(view, renderer, context);
  const PixelRect& viewport = frame.viewport;
  float blurriness = 20;
  if (image == nullptr || viewport.w < 1 || viewport.h < 1 ||
      !ReadFinite(*material, MatDynamicBlur::kBlurriness, blurriness))
    return;
  const DynamicBlurPlan plan = PlanDynamicBlur(blurriness, viewport.w, viewport.h);
  // A viewport narrower than the reduction still keeps one texel.
  const uint32_t smallWidth = std::max(plan.smallWidth, 1u);
  const uint32_t smallHeight = std::max(plan.smallHeight, 1u);
  const PixelRect smallRect{0, 0, static_cast<float>(smallWidth), static_cast<float>(smallHeight)};
  const auto fullWidth = static_cast<uint32_t>(viewport.w);
  const auto fullHeight = static_cast<uint32_t>(viewport.h);
  const HeldTarget reduced(
      AcquireTarget(kBlurFormat, smallWidth, smallHeight, fullWidth, fullHeight, 0));
  RendererShader* const vertex = materialClass.ScreenVertexShader(1);
  // The flag selects the FINAL_PASS value of the family: false blurs, true mixes the sharp and the
  // blurred image.
  RendererShader* const blurPass = Variant(materialClass.Family(), {false});
  RendererShader* const finalPass = Variant(materialClass.Family(), {true});
  if (reduced.Get() == nullptr || vertex == nullptr || blurPass == nullptr ||
      finalPass == nullptr ||
      !BindScreenTriangles(*renderer, context, materialClass.SharedDeclaration()))
    return;
  Downsize(*renderer, context, materialClass, image, reduced.Get(), plan.downsizeFactor, viewport,
           smallRect, 0, true, nullptr);

  if (plan.blurPasses) {
    const HeldTarget other(
        AcquireTarget(kBlurFormat, smallWidth, smallHeight, fullWidth, fullHeight, 0));
    // Without a second target the blur passes are skipped and the final pass uses the reduced
    // image unblurred.
    if (other.Get() != nullptr) {
      float screen[36] = {};
      // Both rectangles are the small one, because these passes read and write targets of the
      // reduced size.
      FillScreenConstants(screen, smallRect.w, smallRect.h, smallRect, smallRect, 1, 1, nullptr);
      renderer->SetConstants(context, 1, 2, screen, 9);
      const std::array<float, 6> weights = DynamicBlurWeights();
      RenderTarget* const from[2] = {reduced.Get(), other.Get()};
      for (int32_t pass = 0; pass < 2; ++pass) {
        // The radius is a fraction of the width, and the aspect turns its vertical part into a
        // fraction of the height. For blurriness 20 at 1280 x 720 the radius is 19 / 1280, and
        // times 16 / 9 it becomes 19 / 720, so both stand for 19 pixels.
        float constants[28] = {std::clamp(blurriness, 0.0f, 1.0f),
                               kBlurDirection[pass][0] * plan.radius,
                               kBlurDirection[pass][1] * plan.radius * plan.aspect, 0};
        // One weight goes into the first float of each register after the leading one, which makes
        // 4 + 6 * 4 = 28 floats or 7 registers.
        for (size_t j = 0; j < weights.size(); ++j) constants[4 * (j + 1)] = weights[j];
        renderer->SetConstants(context, 0, 0, constants, 7);
        // The first pass goes from reduced to other and the second back again, so the result ends
        // in reduced, where the final pass reads it. The number of passes must stay even for that.
        BlurInto(*renderer, context, from[pass], from[1 - pass], vertex, blurPass);
      }
    }
  }

  float screen[36] = {};
  // The constants are filled again, because the final pass covers the frame's viewport and not the
  // small target.
  FillScreenConstants(screen, frame.width, frame.height, viewport, smallRect, 1, 1, nullptr);
  renderer->SetConstants(context, 1, 2, screen, 9);
  const float blend[4] = {plan.finalFactor, 0, 0, 0};
  renderer->SetConstants(context, 0, 0, blend, 1);
  renderer->SetPixelTexture(context, 0, image);
  SetSampler(*renderer, context, 0, AddressMode::kClamp, SamplerFilterKind::kLinear);
  renderer->SetPixelTexture(context, 1, reduced.Get());
  SetSampler(*renderer, context, 1, AddressMode::kClamp, SamplerFilterKind::kLinear);
  renderer->SetShaders(context, vertex, finalPass);
  renderer->DrawQuad(context);
  // The pass has changed the image, so the frame copy no longer matches it and a later effect
  // needs a new one.
  MarkFrameCopyStale();
}

// Draws one pass from source into target. The two must differ, since a texture cannot be reliably
// read while it is being written.
void DynamicBlurEffect::BlurInto(MaterialRenderer& renderer, int32_t context, RenderTarget* source,
                                 RenderTarget* target, RendererShader* vertex,
                                 RendererShader* pixel) {
  renderer.SetPixelTexture(context, 0, source);
  SetSampler(renderer, context, 0, AddressMode::kClamp, SamplerFilterKind::kLinear);
  // The viewport is changed to the target's size below, so the caller's is saved here and set
  // again once PopTarget has brought back the outer target. A saved width of 0 means there is
  // nothing to restore.
  const PassViewport saved = renderer.CurrentViewport(context);
  renderer.PushTarget(context, target);
  renderer.SetViewport(context, 0, 0, static_cast<int32_t>(target->Width()),
                       static_cast<int32_t>(target->Height()), 0.0f, 1.0f);
  renderer.ClearTarget(context, 0);
  renderer.SetShaders(context, vertex, pixel);
  renderer.DrawQuad(context);
  renderer.PopTarget(context);
  if (saved.width > 0)
    renderer.SetViewport(context, saved.x, saved.y, saved.width, saved.height, saved.minDepth,
                         saved.maxDepth);
}

// Besides a visible intensity, the rows that feed the shader constants and the clock must be
// finite, so that no NaN reaches the image.
bool FilmGrainEffect::IsActive(int32_t, BaseWorld* world, void* binding, Material* material) const {
  if (!PassesCommonChecks(world, binding, material)) return false;
  float intensity = 0;
  return ReadFinite(*material, MatFilmGrain::kIntensity, intensity) &&
         intensity >= kGrainThreshold &&
         RowsFinite(*material,
                    {MatFilmGrain::kSharpness, MatFilmGrain::kGrainSize, MatFilmGrain::kIntensityX0,
                     MatFilmGrain::kIntensityX1, MatFilmGrain::kFrequency});
}

void FilmGrainEffect::Render(int32_t context, int32_t, const PostProcessView& view, int32_t,
                             BaseWorld* world, void* binding, Material* material) {
  if (!AcceptsMaterial(material, world, binding)) return;
  // The clock and offset advance only with a noise texture.
  float phase = 0;
  float h = kNoNoiseTexel;
  float g = kNoNoiseTexel;
  const TextureEntry* const noise =
      material->GetParamTexture(MatFilmGrain::kNoiseMap, nullptr, nullptr);
  float frequency = 50;
  float clock = 0;
  // The size checks also protect the divisions by width and height below.
  if (noise != nullptr && noise->texture != nullptr && noise->texture->Width() != 0 &&
      noise->texture->Height() != 0 && ReadFinite(*material, MatFilmGrain::kFrequency, frequency) &&
      ReadFinite(*material, MatFilmGrain::kNoiseClock, clock)) {
    float offset[4];
    material->GetParamVector(offset, MatFilmGrain::kNoiseOffset);
    // The step is capped in seconds and then passed in milliseconds, the unit of Frequency: a
    // stall of 0.25 s counts as 100 ms.
    const double step = world != nullptr ? std::min(world->FrameStep(), kLongestGrainStep) : 0.0;
    const GrainClock next = AdvanceGrainClock(clock, frequency, static_cast<float>(step * 1000.0),
                                              noise->texture->Width(), noise->texture->Height(),
                                              offset[0], offset[1], SharedRandomState());
    // The offset is written back before FilmGrainConstants runs, because that function reads it
    // from the material again. The last two floats go back as they were read.
    if (next.moved) {
      offset[0] = next.offsetX;
      offset[1] = next.offsetY;
      material->SetParamVector(MatFilmGrain::kNoiseOffset, offset);
    }
    // Saved even when no renderer is found below, so the grain keeps its pace while nothing is
    // drawn.
    material->SetParamFloat(MatFilmGrain::kNoiseClock, next.clock);
    phase = next.phase;
    h = 1.0f / noise->texture->Width();
    g = 1.0f / noise->texture->Height();
  }
  MaterialRenderer* const renderer = EffectRenderer();
  if (renderer == nullptr) return;
  const PassFrame frame = FrameOf(view, renderer, context);
  const auto& materialClass = static_cast<const MatFilmGrain&>(*material->GetClass());
  const bool simple = material->GetParamBool(MatFilmGrain::kSimple) != 0;
  BeginPass(*renderer, context);
  // The simple mode lets alpha blending combine the noise with the target, so it needs no frame
  // copy in slot 0. The other modes read the image and combine it in the shader.
  if (simple) {
    // The noise is blended over the current image.
    renderer->SetPixelTexture(context, 0, nullptr);
    renderer->SetBlend(context, PassBlend::kAlpha);
  } else {
    renderer->SetPixelTexture(context, 0, FrameCopy());
    SetSampler(*renderer, context, 0, AddressMode::kClamp, SamplerFilterKind::kLinear);
  }
  renderer->SetPixelTexture(context, 1, noise != nullptr ? noise->texture : nullptr);
  // Wrapping lets the noise repeat over the screen and continue past its edge when the random
  // offset shifts it.
  SetSampler(*renderer, context, 1, AddressMode::kWrap, SamplerFilterKind::kTrilinear);
  const std::array<float, 16> constants = FilmGrainConstants(*material, phase, h, g);
  renderer->SetConstants(context, 0, 0, constants.data(), 4);
  float corners[32];
  FillCornerCoords(frame.width, frame.height, corners, &frame.viewport);
  renderer->SetConstants(context, 1, 2, corners, 8);
  // A sharpness within 0.01 of 1 counts as unsharpened and takes the simpler variant.
  const bool sharpen = std::fabs(material->GetParamFloat(MatFilmGrain::kSharpness, 1) - 1) > 0.01f;
  // Distort takes precedence over the monochromatic and simple flags here. The flags stand in the
  // order of the dimension names in CreateShaders; changing one list without the other would
  // select the wrong variant.
  RendererShader* const pixel =
      material->GetParamBool(MatFilmGrain::kDistort) != 0
          ? Variant(materialClass.DistortFamily(), {sharpen})
          : Variant(materialClass.GrainFamily(),
                    {sharpen, material->GetParamBool(MatFilmGrain::kMonochromatic) != 0, simple});
  RendererShader* const vertex = materialClass.ScreenSpaceShader(simple ? 0 : 1);
  if (pixel == nullptr || vertex == nullptr ||
      !BindScreenTriangles(*renderer, context, materialClass.SharedDeclaration()))
    return;
  renderer->SetShaders(context, vertex, pixel);
  DrawScreenTriangles(*renderer, context);
  MarkFrameCopyStale();
}

// Packs four registers: strength and phase, the brightness ramp, then two pairs of texel size and
// noise offset. Rows that may have changed in this frame, such as the offset, must be stored in
// the material beforehand.
std::array<float, 16> FilmGrainConstants(const Material& material, float phase, float h, float g) {
  float offset[4];
  material.GetParamVector(offset, MatFilmGrain::kNoiseOffset);
  const float x0 = material.GetParamFloat(MatFilmGrain::kIntensityX0, 0.1f);
  const float x1 = material.GetParamFloat(MatFilmGrain::kIntensityX1, 1.0f);
  // The ramp is kept as slope and start: x0 = 0.1 and x1 = 1 give 0.9 and 0.1, so slope *
  // brightness + start runs from x0 at black to x1 at white. Offsets count texels, and adding 0.5
  // aims at the texel's centre: offset 10 in a 256-texel noise gives 10.5 / 256 = 0.041.
  return {material.GetParamFloat(MatFilmGrain::kIntensity, 0),
          material.GetParamFloat(MatFilmGrain::kSharpness, 1),
          material.GetParamFloat(MatFilmGrain::kGrainSize, 1) - 1,
          phase,
          x1 - x0,
          x0,
          0,
          0,
          h,
          g,
          (offset[0] + 0.5f) * h,
          (offset[1] + 0.5f) * g,
          h,
          g,
          (offset[2] + 0.5f) * h,
          (offset[3] + 0.5f) * g};
}

void FXAAEffect::Render(int32_t context, int32_t, const PostProcessView& view, int32_t,
                        BaseWorld* world, void* binding, Material* material) {
  MaterialRenderer* const renderer = EffectRenderer();
  if (renderer == nullptr || !AcceptsMaterial(material, world, binding)) return;
  const PassFrame frame = FrameOf(view, renderer, context);
  // The preset is used as a variant index and also selects the constants, so it is held to the six
  // values that PRESET[6] declares.
  const int32_t preset = std::clamp(material->GetParamInt(MatFXAA::kPreset, 0), 0, 5);
  Texture* const image = FrameCopy();
  // The shader steps by whole texels of the image it samples, so the copy's own size is preferred
  // and the frame's size is the fallback.
  const std::vector<float> constants =
      FxaaConstants(preset, image != nullptr ? static_cast<float>(image->Width()) : frame.width,
                    image != nullptr ? static_cast<float>(image->Height()) : frame.height);
  const auto& materialClass = static_cast<const MatFXAA&>(*material->GetClass());
  ISuperShader* const family = materialClass.Family();
  // The variant is asked for only when the family exists, has its variants allocated and covers
  // the preset; otherwise the pass gets a null pixel shader.
  RendererShader* const pixel = family != nullptr && family->VariantsAllocated() &&
                                        preset < static_cast<int32_t>(family->VariantCount())
                                    ? family->GetVariant(static_cast<uint32_t>(preset))
                                    : nullptr;
  // The second read of the image samples single texels.
  renderer->SetPixelTexture(context, 1, FrameCopy());
  SetSampler(*renderer, context, 1, AddressMode::kClamp, SamplerFilterKind::kPoint);
  // Presets above 0 add four more offsets, so the register count follows from the list: 8 floats
  // make 2 registers and 16 make 4.
  DrawFramePass(*renderer, context, frame,
                {.vertex = materialClass.ScreenVertexShader(1),
                 .pixel = pixel,
                 .pixelConstants = constants.data(),
                 .pixelRegisters = static_cast<uint32_t>(constants.size() / 4),
                 .filter = SamplerFilterKind::kLinear});
}

// Derives the sizes and strengths of a blur. Blurriness 20 at 1280 x 720 gives a reduction of 16,
// a downsize factor capped at 8, a small image of 80 x 45 and a final factor of 1. A narrow
// viewport can yield a size of 0, which Render raises to 1.
DynamicBlurPlan PlanDynamicBlur(float blurriness, float viewportWidth, float viewportHeight) {
  DynamicBlurPlan plan;
  // A NaN or infinite value counts as no blur, and the upper limit keeps the conversion to an
  // integer in range.
  const float b = std::isfinite(blurriness) ? std::clamp(blurriness, 0.0f, 1.0e6f) : 0.0f;
  const uint32_t whole = static_cast<uint32_t>(b);
  // The reduction is at least 2, so even a weak blur has a half-size image to mix in.
  plan.reduction = LargestPowerOfTwoNotAbove(std::max(whole, 2u));
  plan.downsizeFactor = std::min(plan.reduction, 8u);
  plan.smallWidth = static_cast<uint32_t>(viewportWidth) / plan.reduction;
  plan.smallHeight = static_cast<uint32_t>(viewportHeight) / plan.reduction;
  // Below 1 the effect comes from the reduced image alone; at exactly 1 the passes run with radius
  // 0.
  plan.blurPasses = b >= 1;
  plan.radius = viewportWidth > 0 ? std::max((b - 1) / viewportWidth, 0.0f) : 0.0f;
  plan.aspect = viewportHeight > 0 ? viewportWidth / viewportHeight : 1.0f;
  // The blurred image fades in with the strength: 0.5 mixes in a quarter, and from 2 upwards it
  // replaces the sharp one.
  plan.finalFactor = std::min(b * 0.5f, 1.0f);
  return plan;
}

// Builds one half of a symmetric Gaussian kernel: the centre and five steps to one side. The
// weights fall from about 0.150 at the centre to 0.030 at the last step.
std::array<float, 6> DynamicBlurWeights() {
  std::array<float, 6> weights{};
  const float norm = 1.0f / std::sqrt(2 * kPi * kBlurSigma * kBlurSigma);
  for (int32_t j = 0; j < 6; ++j)
    weights[j] = std::exp(-static_cast<float>(j * j) / (2 * kBlurSigma * kBlurSigma)) * norm;
  // Each weight but the centre counts twice, once per side. Dividing by this sum makes the whole
  // kernel add up to 1, so the blur keeps the brightness.
  float sum = weights[0];
  for (int32_t j = 1; j < 6; ++j) sum += 2 * weights[j];
  for (float& weight : weights) weight /= sum;
  return weights;
}

// A linear congruential generator that advances the caller's state, with unsigned overflow as its
// modulus, and returns 0 to 32767. It uses bits 16 to 30 because the low bits of such a generator
// repeat after short cycles. State 1 becomes 2745024 and returns 41.
uint32_t NextRandom15(uint32_t& state) {
  state = state * 214013u + 2531011u;
  return (state >> 16) & 0x7fffu;
}

// Advances the noise clock by one frame, in milliseconds, and jumps to a new random offset once a
// period has passed. With clock 45, step 16 and frequency 50 it reaches 61: the offset changes,
// the clock goes on from 11 and the phase is 0.22. At most one new offset is drawn per call.
GrainClock AdvanceGrainClock(float clock, float frequency, float stepMs, float noiseWidth,
                             float noiseHeight, float offsetX, float offsetY,
                             uint32_t& randomState) {
  GrainClock next;
  next.clock = clock + stepMs;
  next.offsetX = offsetX;
  next.offsetY = offsetY;
  // Kept from before the subtraction below, so the phase is worked out from the full time reached.
  const float reached = next.clock;
  if (next.clock > frequency) {
    // Scales the draw to a whole texel inside the noise: 16384 with a width of 256 gives 128, and
    // the largest draw gives 255. The horizontal offset takes the first draw and the vertical one
    // the second.
    next.offsetX = static_cast<float>(static_cast<int32_t>(
        static_cast<float>(NextRandom15(randomState)) * noiseWidth / 32768.0f));
    next.offsetY = static_cast<float>(static_cast<int32_t>(
        static_cast<float>(NextRandom15(randomState)) * noiseHeight / 32768.0f));
    next.clock -= frequency;
    next.moved = true;
  }
  // A frequency of 0 gives phase 0 instead of a division by zero. Negative or non-finite quotients
  // end the same way on the next line, so the phase stays within 0 and 1.
  const float quotient = frequency != 0 ? reached / frequency : 0.0f;
  next.phase = quotient < 0 || !std::isfinite(quotient) ? 0.0f : quotient - std::floor(quotient);
  return next;
}

// Lists sampling offsets of one texel as (x, y) pairs: first the four diagonal neighbours, then
// for presets above 0 also left, right and the two vertical ones. Width and height must not be 0.
// At 1280 x 720 a step is 0.00078 by 0.00139.
std::vector<float> FxaaConstants(int32_t preset, float width, float height) {
  const float x = 1.0f / width;
  const float y = 1.0f / height;
  std::vector<float> out = {-x, y, x, y, -x, -y, x, -y};
  if (preset != 0) out.insert(out.end(), {-x, 0, x, 0, 0, -y, 0, y});
  return out;
}

MatDynamicBlur::MatDynamicBlur(IMaterialSystem& owner) : MatPostprocess(owner) {
  AddParameter(MaterialVarDef(1, 0, "Blurriness", 4, "20", "slider", "0 30 0.1", "Amount of blur"));
}

MatDynamicBlur::~MatDynamicBlur() {
  ReleaseFamily(family_);
}

void MatDynamicBlur::CreateShaders() {
  static const char* const kDimensions[] = {"FINAL_PASS[2]", nullptr};
  // The kernel size must match the six values of DynamicBlurWeights, which Render uploads one per
  // register.
  static const char* const kFixed[] = {"KERNEL_SIZE=6", nullptr};
  ReplaceFamily(family_,
                Owner().CreateSuperShader("postprocess/ps_DynamicBlur", 4, kDimensions, kFixed));
  LoadScreenVertexShaders(2);
  LoadSharedShaders(kSharedDeclaration | kSharedDownsize | kSharedFilter | kSharedScreenSpace);
}

// The rows are addressed by their position, so the order of these calls has to agree with the
// material's row constants.
MatFilmGrain::MatFilmGrain(IMaterialSystem& owner) : MatPostprocess(owner) {
  AddParameter(
      MaterialVarDef(1, 0, "Intensity", 4, "0.0", "slider", "0 1 0.001", "Intensity of effect"));
  AddParameter(MaterialVarDef(1, 0, "Sharpness", 4, "1.0", "slider", "0 20 0.01",
                              "Sharpness of noise, use 1 if not wanted (simpler shader)"));
  AddParameter(
      MaterialVarDef(1, 0, "GrainSize", 4, "1.0", "slider", "1 9 0.001", "Size of film grain"));
  AddParameter(MaterialVarDef(1, 0, "IntensityX0", 4, "0.1", "slider", "-100 100 0.001",
                              "Intensity modificator of effect of black pixels"));
  AddParameter(MaterialVarDef(1, 0, "IntensityX1", 4, "1.0", "slider", "-100 100 0.01",
                              "Intensity modificator of effect of white pixels"));
  AddParameter(MaterialVarDef(10, 0, "Monochromatic", 0, "true", "checkbox", nullptr,
                              "Use monochromatic noise or color noise"));
  AddParameter(
      MaterialVarDef(10, 0, "Simple", 0, "false", "checkbox", nullptr,
                     "Simple effect, noise is just blended with intensity to final screen"));
  AddParameter(MaterialVarDef(
      10, 0, "Distort", 0, "false", "checkbox", nullptr,
      "Distorsion noise effect, noise is used as bias to sample the original texture"));
  AddParameter(MaterialVarDef(1, 0, "Frequency", 4, "50", "slider", "1 1000 1",
                              "Time in ms of noise change"));
  // No default file: the name the table gives ("system/textures/noise")
  // has no extension, which the resource manager refuses with an error at
  // every load; a material naming none takes the engine's black texture.
  AddParameter(MaterialVarDef(9, 16, "NoiseMap", 0, nullptr, "texture", nullptr,
                              "Noise texture"));
  // The two unnamed rows hold state and not settings: the noise clock as a float and the noise
  // offset as a vector. FillDefaults gives them their first values.
  AddParameter(MaterialVarDef(1, 0, "", 4, nullptr, "", nullptr, nullptr));
  AddParameter(MaterialVarDef(4, 0, "", 4, nullptr, "", nullptr, nullptr));
}

MatFilmGrain::~MatFilmGrain() {
  ReleaseFamily(grain_);
  ReleaseFamily(distort_);
}

void MatFilmGrain::FillDefaults(Material& material) {
  MatPostprocess::FillDefaults(material);
  // A noise map that is already set is left alone; the black texture merely fills an empty row.
  if (material.Value(kNoiseMap) == nullptr) {
    IMaterialSystem& system = Owner();
    // The material takes a reference of its own; the system keeps its own.
    if (Texture* const black = system.VariableTexture(kMvBlackTexture)) {
      black->AddRef();
      material.SetParamTexture(kNoiseMap, black, 0);
    }
  }
  material.SetParamFloat(kNoiseClock, 0);
  // The second pair stays at 0.5, so FilmGrainConstants turns it into (0.5 + 0.5) texels, a shift
  // of exactly one texel.
  material.SetParamVector(kNoiseOffset, {0, 0, 0.5f, 0.5f});
}

void MatFilmGrain::CreateShaders() {
  LoadSharedShaders(kSharedDeclaration | kSharedScreenSpace);
  static const char* const kGrain[] = {"USE_SHARPNESS", "MONOCHROMATIC", "SIMPLE", nullptr};
  // The distortion family is built from the same shader source with DISTORT fixed. It varies in
  // sharpness alone, which is why Render passes it one flag and the grain family three.
  static const char* const kDistortDimensions[] = {"USE_SHARPNESS", nullptr};
  static const char* const kDistortFixed[] = {"DISTORT", nullptr};
  ReplaceFamily(grain_, Owner().CreateSuperShader("postprocess/ps_Filmgrain", 4, kGrain, nullptr));
  ReplaceFamily(distort_, Owner().CreateSuperShader("postprocess/ps_Filmgrain", 4,
                                                    kDistortDimensions, kDistortFixed));
}

MatFXAA::MatFXAA(IMaterialSystem& owner) : MatPostprocess(owner) {
  AddParameter(MaterialVarDef(8, 0, "Preset", 0, "0", "slider", "0 5 1",
                              "Setting of effect, higher = better = slower"));
}

MatFXAA::~MatFXAA() {
  ReleaseFamily(family_);
}

void MatFXAA::CreateShaders() {
  // The six presets match the slider's range of 0 to 5 and the clamp in Render; all three have to
  // change together.
  static const char* const kDimensions[] = {"PRESET[6]", nullptr};
  ReplaceFamily(family_, Owner().CreateSuperShader("postprocess/ps_FXAA", 4, kDimensions, nullptr));
  LoadScreenVertexShaders(2);
}

}  // namespace zrn
