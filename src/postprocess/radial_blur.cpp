/*
 * Draws one pass over the frame whose blur is set by four material parameters, once a test on the
 * two powers has found it strong enough. IsActive makes that test; Render then reads the four
 * rows, has RadialBlurConstants join them with the viewport's geometry and passes the result to
 * DrawFramePass with the shaders of MatRadialBlur. The effect finds its parameters by row index,
 * so the material class has to add them in the order of its Row enum.
 */
#include "src/postprocess/radial_blur.h"

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "src/postprocess/effect_support.h"

namespace zrn {

const TypeInfo RadialBlurEffect::kTypeInfo{"RadialBlurEffect"};

namespace {
constexpr float kRadialThreshold = 0.001f;
}  // namespace

bool RadialBlurEffect::IsActive(int32_t, BaseWorld* world, void* binding,
                                Material* material) const {
  if (!PassesCommonChecks(world, binding, material)) return false;
  float x = 0;
  float y = 0;
  if (!ReadFinite(*material, MatRadialBlur::kPowerX, x) ||
      !ReadFinite(*material, MatRadialBlur::kPowerY, y))
    return false;
  // One axis is enough: powers of 0 and 0.002 run the pass, 0.0005 and 0.0009 don't. A negative
  // power counts as off.
  return x >= kRadialThreshold || y >= kRadialThreshold;
}

void RadialBlurEffect::Render(int32_t context, int32_t, const PostProcessView& view, int32_t,
                              BaseWorld* world, void* binding, Material* material) {
  MaterialRenderer* const renderer = EffectRenderer();
  if (renderer == nullptr || !AcceptsMaterial(material, world, binding)) return;
  const PassFrame frame = FrameOf(view, renderer, context);
  const float values[4] = {material->GetParamFloat(MatRadialBlur::kPowerX, 0),
                           material->GetParamFloat(MatRadialBlur::kPowerY, 0),
                           material->GetParamFloat(MatRadialBlur::kOffsetX, 0),
                           material->GetParamFloat(MatRadialBlur::kOffsetY, 0)};
  const auto constants = RadialBlurConstants(values, frame.viewport, frame.width, frame.height);
  // The cast is unchecked and rests on the accepted material's class being a MatRadialBlur.
  const auto& materialClass = static_cast<const MatRadialBlur&>(*material->GetClass());
  DrawFramePass(
      *renderer, context, frame,
      {materialClass.ScreenVertexShader(1), materialClass.PixelShader(), constants.data(), 2});
}

std::array<float, 8> RadialBlurConstants(const float (&values)[4], const PixelRect& viewport,
                                         float renderWidth, float renderHeight) {
  // The centre is relative to the whole render size, not to the viewport: a viewport with x 960
  // and w 960 in a 1920 wide target gives (480 + 960) / 1920 = 0.75. The render size and the
  // viewport's height must not be 0, as they are divisors.
  return {values[0],
          values[1],
          values[2],
          values[3],
          (viewport.w * 0.5f + viewport.x) / renderWidth,
          (viewport.h * 0.5f + viewport.y) / renderHeight,
          viewport.w / viewport.h,
          1.0f};
}

MatRadialBlur::MatRadialBlur(IMaterialSystem& owner) : MatPostprocess(owner) {
  // Rows are numbered by the order of these calls, so a new parameter needs its place here and in
  // Row alike.
  AddParameter(MaterialVarDef(1, 0, "PowerX", 4, "0.0", "slider", "0 0.1 0.001",
                              "Blur power in x direction"));
  AddParameter(MaterialVarDef(1, 0, "PowerY", 4, "0.0", "slider", "0 0.1 0.001",
                              "Blur power in y direction"));
  AddParameter(MaterialVarDef(1, 0, "OffsetX", 4, "0.0", "slider", "0 0.5 0.005",
                              "Size of unblured center area in x direction"));
  AddParameter(MaterialVarDef(1, 0, "OffsetY", 4, "0.0", "slider", "0 0.5 0.005",
                              "Size of unblured center area in y direction"));
}

MatRadialBlur::~MatRadialBlur() {
  ReleaseShader(pixel_);
}

void MatRadialBlur::CreateShaders() {
  Load(pixel_, "postprocess/ps_RadialBlur", 4, nullptr, nullptr);
  LoadScreenVertexShaders(2);
}

}  // namespace zrn
