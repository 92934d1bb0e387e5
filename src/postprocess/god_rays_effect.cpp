/*
 * Draws the sun's light shafts as one quad that reads two textures, the frame copy and the shared
 * sun mask. IsActive judges the material and gives the mask's use back when the effect is off;
 * Render then projects the sun, gets the mask for the viewport's size, sets the constants and
 * draws. MatGodRays supplies the parameters and the shader pair. Its Row values are the indices by
 * which the other functions read the material, so the enum and the order of rows must change
 * together.
 */
#include "src/postprocess/god_rays_effect.h"

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "src/postprocess/effect_support.h"
#include "src/render/zrn_rendrendertarget.h"

namespace zrn {

const TypeInfo GodRaysEffect::kTypeInfo{"GodRaysEffect"};

namespace {

constexpr float kLeastGodRaysIntensity = 0.05f;
constexpr float kFullToMaskRatio = 4.0f;

}  // namespace

GodRaysEffect::GodRaysEffect() {
  InitQuad(kQuadDeclaration | kQuadBuffer);
}

bool GodRaysEffect::IsActive(int32_t, BaseWorld* world, void* binding, Material* material) const {
  // PassesCommonChecks must come first: it refuses a null material, which the next two conditions
  // dereference. An intensity of exactly 0.05 still counts as active.
  const bool active =
      PassesCommonChecks(world, binding, material) &&
      !material->GetParamResource(MatGodRays::kSunMaskMat).IsNull() &&
      !(material->GetParamFloat(MatGodRays::kIntensity, 0.8f) < kLeastGodRaysIntensity);
  if (!active) GiveSunMaskBack();
  return active;
}

std::array<float, 16> GodRaysPixelConstants(const SunScreen& sun, float viewportHeight,
                                            const Material& material,
                                            const std::array<float, 3>& sunColour) {
  const float start = material.GetParamFloat(MatGodRays::kOverBurnStart, 0);
  const float end = material.GetParamFloat(MatGodRays::kOverBurnEnd, 0);
  // f and -end * f are the slope and offset of a line that is 1 at start and 0 at end. Start 0.75
  // and end 0.25 give 2 and -0.5, so 0.75 maps to 1 and 0.25 to 0.
  const float f = 1.0f / (start - end);
  std::array<float, 16> out{};
  out[0] = sun.u;
  out[1] = sun.v;
  out[2] = kFullToMaskRatio;
  out[3] = 1.0f / viewportHeight;
  out[8] = material.GetParamFloat(MatGodRays::kOverBurnIntensity, 0);
  out[9] = f;
  out[10] = -end * f;
  out[12] = sunColour[0];
  out[13] = sunColour[1];
  out[14] = sunColour[2];
  out[15] = material.GetParamFloat(MatGodRays::kSunVisible, 1);
  return out;
}

void GodRaysEffect::Render(int32_t context, int32_t, const PostProcessView& view, int32_t,
                           BaseWorld* world, void* binding, Material* material) {
  MaterialRenderer* const renderer = EffectRenderer();
  if (!AcceptsMaterial(material, world, binding) || SunMask() == nullptr) return;
  SunView sun;
  if (!ReadSunView(view, sun)) return;
  const SunScreen screen = ProjectSun(sun);
  if (!screen.visible) return;
  SunMask()->SetMaterial(material->GetParamResource(MatGodRays::kSunMaskMat));
  if (renderer == nullptr) return;
  Texture* const frameCopy = FrameCopy();
  const PassFrame frame = FrameOf(view, renderer, context);
  RenderTarget* const mask = SunMask()->GetTexture(static_cast<uint32_t>(frame.viewport.w),
                                                   static_cast<uint32_t>(frame.viewport.h));
  if (mask == nullptr) return;
  // The cast relies on AcceptsMaterial above, which has checked that the class answers to this
  // effect's class name.
  const auto& shaders = static_cast<const MatGodRays&>(*material->GetClass());
  BeginPass(*renderer, context);
  renderer->SetPixelTexture(context, 0, frameCopy);
  SetSampler(*renderer, context, 0, AddressMode::kClamp, SamplerFilterKind::kPoint);
  renderer->SetPixelTexture(context, 1, mask);
  SetSampler(*renderer, context, 1, AddressMode::kClamp, SamplerFilterKind::kLinear);
  // Nine registers are sent but one texture fills only the first two, so the zero initialiser
  // gives the other seven a defined value.
  float screenConstants[36] = {};
  FillScreenConstants(screenConstants, frame.width, frame.height, frame.viewport, frame.viewport, 1,
                      1, nullptr);
  renderer->SetConstants(context, 1, 2, screenConstants, 9);
  const std::array<float, 16> pixel =
      GodRaysPixelConstants(screen, frame.viewport.h, *material, sun.colour);
  renderer->SetConstants(context, 0, 0, pixel.data(), 4);
  if (shaders.VertexShader() != nullptr && shaders.PixelShader() != nullptr) {
    renderer->SetShaders(context, shaders.VertexShader(), shaders.PixelShader());
    renderer->DrawQuad(context);
  }
  // Reached even when a shader is missing and no quad was drawn; the early returns above do not
  // mark the copy.
  MarkFrameCopyStale();
}

MatGodRays::MatGodRays(IMaterialSystem& owner) : MatPostprocess(owner) {
  const auto floatRow = [this](const char* name, const char* range, const char* value,
                               const char* tooltip) {
    AddParameter(MaterialVarDef(1, 0, name, 4, value, "slider", range, tooltip));
  };
  // Rows are added in the order of the Row enum, from kIntensity to kSunMaskMat.
  floatRow("Intensity", "0 1 0.0005", "0.8", "Intensity of god rays effect");
  floatRow("SunVisible", "0 1 0.001", "1", "Visibility of Sun through clouds. Driven by Engine.");
  floatRow("OverBurnIntensity", "0 1 0.0005", "0.0", "Over burn intensity");
  floatRow("OverBurnStart", "0 1 0.0005", "0.0", "Over burn start");
  floatRow("OverBurnEnd", "0 1 0.0005", "0.0", "Over burn end");
  AddParameter(
      MaterialVarDef(15, 0, "SunMaskMat", 0, "", "editbox", "emat", "Sun Mask material name"));
}

MatGodRays::~MatGodRays() {
  ReleaseShader(vertex_);
  ReleaseShader(pixel_);
  ReleaseShader(unused_);
}

void MatGodRays::CreateShaders() {
  LoadSharedShaders(kSharedDeclaration | kSharedDownsize | kSharedFilter | kSharedScreenSpace);
  // Bit 1 alone is set, so only the screen vertex shader with OUT_TEX 1 is loaded.
  LoadScreenVertexShaders(1u << 1);
  Load(vertex_, "postprocess/vs_Godrays", 3, "OUT_TEX", "1");
  Load(pixel_, "postprocess/ps_Godrays", 4, nullptr, nullptr);
}

void MatGodRays::FillDefaults(Material& material) {
  MatPostprocess::FillDefaults(material);
  material.SetSortGroup(kScreenEffectPassValue);
  // The AND can only clear bits of the pass mask, never set one.
  material.SetPassMask(static_cast<uint16_t>(material.PassMask() & kScreenEffectPassBits));
}

}  // namespace zrn
