#include "src/postprocess/color_effects.h"

#include <cmath>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "src/postprocess/effect_support.h"

namespace zrn {

const TypeInfo ChromAberEffect::kTypeInfo{"ChromAberEffect"};
const TypeInfo ColorGradingEffect::kTypeInfo{"ColorGradingEffect"};
const TypeInfo ColorsEffect::kTypeInfo{"ColorsEffect"};

namespace {

constexpr float kChromAberThreshold = 0.0005f;
constexpr float kColorsThreshold = 0.005f;
constexpr float kSaturationLimit = 0.995f;

}  // namespace

bool ChromAberEffect::IsActive(int32_t, BaseWorld* world, void* binding, Material* material) const {
  if (!PassesCommonChecks(world, binding, material)) return false;
  float x = 0;
  float y = 0;
  if (!ReadFinite(*material, MatChromAber::kPowerX, x) ||
      !ReadFinite(*material, MatChromAber::kPowerY, y))
    return false;
  return x >= kChromAberThreshold || y >= kChromAberThreshold;
}

void ChromAberEffect::Render(int32_t context, int32_t, const PostProcessView& view, int32_t,
                             BaseWorld* world, void* binding, Material* material) {
  MaterialRenderer* const renderer = EffectRenderer();
  if (renderer == nullptr || !AcceptsMaterial(material, world, binding)) return;
  const PassFrame frame = FrameOf(view, renderer);
  const auto constants = ChromAberConstants(material->GetParamFloat(MatChromAber::kPowerX, 0),
                                            material->GetParamFloat(MatChromAber::kPowerY, 0),
                                            frame.viewport, frame.width, frame.height);
  const auto& materialClass = static_cast<const MatChromAber&>(*material->GetClass());
  DrawFramePass(
      *renderer, context, frame,
      {materialClass.ScreenVertexShader(1), materialClass.PixelShader(), constants.data(), 1});
}

void ColorGradingEffect::Render(int32_t context, int32_t, const PostProcessView& view, int32_t,
                                BaseWorld* world, void* binding, Material* material) {
  MaterialRenderer* const renderer = EffectRenderer();
  if (renderer == nullptr || !AcceptsMaterial(material, world, binding)) return;
  const PassFrame frame = FrameOf(view, renderer);
  const TextureEntry* const entry =
      material->GetParamTexture(MatColorGrading::kColorTable, nullptr, nullptr);
  Texture* const table = entry != nullptr ? entry->texture : nullptr;
  // Without a table of its own the identity table's size.
  const auto constants =
      ColorGradingConstants(table != nullptr ? static_cast<float>(table->Width()) : 16.0f);
  renderer->SetPixelTexture(context, 1, table);
  const auto& materialClass = static_cast<const MatColorGrading&>(*material->GetClass());
  DrawFramePass(
      *renderer, context, frame,
      {materialClass.ScreenVertexShader(1), materialClass.PixelShader(), constants.data(), 1});
}

bool ColorsEffect::IsActive(int32_t, BaseWorld* world, void* binding, Material* material) const {
  if (!PassesCommonChecks(world, binding, material)) return false;
  float brightness = 1, contrast = 1, offset = 0, overlay = 0, saturation = 1;
  if (!ReadFinite(*material, MatColors::kBrightness, brightness) ||
      !ReadFinite(*material, MatColors::kContrast, contrast) ||
      !ReadFinite(*material, MatColors::kOffset, offset) ||
      !ReadFinite(*material, MatColors::kOverlayFactor, overlay) ||
      !ReadFinite(*material, MatColors::kSaturation, saturation))
    return false;
  return std::fabs(brightness - 1) >= kColorsThreshold ||
         std::fabs(contrast - 1) >= kColorsThreshold || std::fabs(offset) >= kColorsThreshold ||
         overlay >= kColorsThreshold || !(saturation > kSaturationLimit);
}

void ColorsEffect::Render(int32_t context, int32_t, const PostProcessView& view, int32_t,
                          BaseWorld* world, void* binding, Material* material) {
  MaterialRenderer* const renderer = EffectRenderer();
  if (renderer == nullptr || !AcceptsMaterial(material, world, binding)) return;
  const auto constants = ColorsConstants(*material);
  const auto& materialClass = static_cast<const MatColors&>(*material->GetClass());
  DrawFramePass(
      *renderer, context, FrameOf(view, renderer),
      {materialClass.ScreenVertexShader(1), materialClass.PixelShader(), constants.data(), 4});
}

std::array<float, 4> ChromAberConstants(float powerX, float powerY, const PixelRect& viewport,
                                        float targetWidth, float targetHeight) {
  return {powerX, powerY, (viewport.w * 0.5f + viewport.x) / targetWidth,
          (viewport.h * 0.5f + viewport.y) / targetHeight};
}

std::array<float, 4> ColorGradingConstants(float tableWidth) {
  return {(tableWidth - 1) / tableWidth, 0.5f / tableWidth, 0, 0};
}

std::vector<uint8_t> IdentityColorTable(uint32_t width, uint32_t height, uint32_t depth) {
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * depth * 4);
  const auto step = [](uint32_t i, uint32_t size) {
    return static_cast<uint8_t>(size > 1 ? i * 255 / (size - 1) : 0);
  };
  size_t at = 0;
  for (uint32_t s = 0; s < depth; ++s)
    for (uint32_t r = 0; r < height; ++r)
      for (uint32_t c = 0; c < width; ++c) {
        bytes[at++] = step(s, depth);
        bytes[at++] = step(r, height);
        bytes[at++] = step(c, width);
        bytes[at++] = 255;
      }
  return bytes;
}

std::array<float, 16> ColorsConstants(const Material& material) {
  const float white[4] = {1, 1, 1, 0};
  float overlay[4];
  float colorization[4];
  float weights[4];
  material.GetParamColor(overlay, MatColors::kOverlayColor, white);
  material.GetParamColor(colorization, MatColors::kColorizationColor, white);
  material.GetParamVector(weights, MatColors::kDesaturationWeights);
  return {material.GetParamFloat(MatColors::kBrightness, 1),
          material.GetParamFloat(MatColors::kContrast, 1),
          material.GetParamFloat(MatColors::kOffset, 0),
          0,
          overlay[0],
          overlay[1],
          overlay[2],
          material.GetParamFloat(MatColors::kOverlayFactor, 0),
          colorization[0],
          colorization[1],
          colorization[2],
          material.GetParamFloat(MatColors::kSaturation, 1),
          weights[0],
          weights[1],
          weights[2],
          0};
}

MatChromAber::MatChromAber(IMaterialSystem& owner) : MatPostprocess(owner) {
  AddParameter(MaterialVarDef(1, 0, "PowerX", 4, "0.005", "slider", "0 0.05 0.0005",
                              "Blur power in x direction"));
  AddParameter(MaterialVarDef(1, 0, "PowerY", 4, "0.005", "slider", "0 0.05 0.0005",
                              "Blur power in y direction"));
}

MatChromAber::~MatChromAber() {
  ReleaseShader(pixel_);
}

void MatChromAber::CreateShaders() {
  Load(pixel_, "postprocess/ps_ChromAber", 4, nullptr, nullptr);
  LoadScreenVertexShaders(2);
}

MatColorGrading::MatColorGrading(IMaterialSystem& owner) : MatPostprocess(owner) {
  AddParameter(MaterialVarDef(9, 16, "ColorTable", 0, "", "texture", nullptr,
                              "Volume texture defining translation table"));
}

MatColorGrading::~MatColorGrading() {
  ReleaseShader(pixel_);
}

void MatColorGrading::CreateShaders() {
  Load(pixel_, "postprocess/ps_ColorGrading", 4, nullptr, nullptr);
  LoadScreenVertexShaders(2);
}

MatColors::MatColors(IMaterialSystem& owner) : MatPostprocess(owner) {
  AddParameter(
      MaterialVarDef(1, 0, "Brightness", 4, "1", "slider", "0 2 0.005", "Image brightness"));
  AddParameter(MaterialVarDef(1, 0, "Contrast", 4, "1", "slider", "0 2 0.005", "Image contrast"));
  AddParameter(MaterialVarDef(1, 0, "Offset", 4, "0", "slider", "-1 1 0.005", "Contrast offset"));
  AddParameter(MaterialVarDef(1, 0, "OverlayFactor", 4, "0", "slider", "0 1 0.005",
                              "Overlay color blend factor"));
  AddParameter(
      MaterialVarDef(7, 0, "OverlayColor", 3, "1 1 1 0", "color", nullptr, "Overlay color"));
  AddParameter(
      MaterialVarDef(1, 0, "Saturation", 4, "1", "slider", "0 1 0.005", "Image saturation"));
  AddParameter(MaterialVarDef(7, 0, "ColorizationColor", 3, "1 1 1 0", "color", nullptr,
                              "Colorization color"));
  AddParameter(MaterialVarDef(4, 0, "DesaturationWeights", 4, "0.299 0.587 0.114 0", "vector",
                              nullptr, "Desaturation weights"));
}

MatColors::~MatColors() {
  ReleaseShader(pixel_);
}

void MatColors::CreateShaders() {
  Load(pixel_, "postprocess/ps_Colors", 4, nullptr, nullptr);
  LoadScreenVertexShaders(2);
}

}  // namespace zrn
