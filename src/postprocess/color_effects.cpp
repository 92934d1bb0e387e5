/*
 * Three full-screen colour passes and the material classes that hold their parameters and shaders.
 * An effect's IsActive reads the material and skips settings too weak to matter; its Render packs
 * the parameters into pixel constants through the free functions here and draws one pass over the
 * frame. The colour grading class also owns an identity table, created with the device resources
 * and filled on first use, for materials that name no table.
 */
#include "src/postprocess/color_effects.h"

#include <cmath>
#include <cstring>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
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
  // A value that cannot be read as a finite number turns the effect off, so the comparisons below
  // do not have to deal with NaN.
  if (!ReadFinite(*material, MatChromAber::kPowerX, x) ||
      !ReadFinite(*material, MatChromAber::kPowerY, y))
    return false;
  // One axis at the threshold is enough: powers of 0 and 0.0005 draw the pass, 0.0004 on both axes
  // does not.
  return x >= kChromAberThreshold || y >= kChromAberThreshold;
}

void ChromAberEffect::Render(int32_t context, int32_t, const PostProcessView& view, int32_t,
                             BaseWorld* world, void* binding, Material* material) {
  MaterialRenderer* const renderer = EffectRenderer();
  if (renderer == nullptr || !AcceptsMaterial(material, world, binding)) return;
  const PassFrame frame = FrameOf(view, renderer, context);
  const auto constants = ChromAberConstants(material->GetParamFloat(MatChromAber::kPowerX, 0),
                                            material->GetParamFloat(MatChromAber::kPowerY, 0),
                                            frame.viewport, frame.width, frame.height);
  // The unchecked cast relies on AcceptsMaterial having passed above; the same holds for the other
  // Render methods.
  const auto& materialClass = static_cast<const MatChromAber&>(*material->GetClass());
  DrawFramePass(*renderer, context, frame,
                {.vertex = materialClass.ScreenVertexShader(1),
                 .pixel = materialClass.PixelShader(),
                 .pixelConstants = constants.data(),
                 .pixelRegisters = 1,
                 .filter = SamplerFilterKind::kLinear});
}

void ColorGradingEffect::Render(int32_t context, int32_t, const PostProcessView& view, int32_t,
                                BaseWorld* world, void* binding, Material* material) {
  MaterialRenderer* const renderer = EffectRenderer();
  if (renderer == nullptr || !AcceptsMaterial(material, world, binding)) return;
  const PassFrame frame = FrameOf(view, renderer, context);
  auto& materialClass = static_cast<MatColorGrading&>(*material->GetClass());
  const TextureEntry* const entry =
      material->GetParamTexture(MatColorGrading::kColorTable, nullptr, nullptr);
  // Without a table of its own the identity table: the image stays as it is.
  Texture* table = entry != nullptr ? entry->texture : nullptr;
  // This can still be null when no identity table could be created, so the width below is guarded.
  if (table == nullptr) table = materialClass.IdentityTable();
  // A null table or one of width 0 takes the identity size instead, which keeps
  // ColorGradingConstants from dividing by zero.
  const auto constants = ColorGradingConstants(
      table != nullptr && table->Width() != 0 ? static_cast<float>(table->Width())
                                              : static_cast<float>(MatColorGrading::kIdentitySize));
  // The table goes to stage 1 and must be bound before the draw. Clamping keeps the outermost
  // colours from wrapping to the opposite side of the table, and the filter blends between
  // neighbouring entries.
  renderer->SetPixelTexture(context, 1, table);
  SetSampler(*renderer, context, 1, AddressMode::kClamp, SamplerFilterKind::kTrilinear);
  DrawFramePass(*renderer, context, frame,
                {.vertex = materialClass.ScreenVertexShader(1),
                 .pixel = materialClass.PixelShader(),
                 .pixelConstants = constants.data(),
                 .pixelRegisters = 1,
                 .filter = SamplerFilterKind::kLinear});
}

bool ColorsEffect::IsActive(int32_t, BaseWorld* world, void* binding, Material* material) const {
  if (!PassesCommonChecks(world, binding, material)) return false;
  // These are the neutral settings, at which the pass would have nothing to change.
  float brightness = 1, contrast = 1, offset = 0, overlay = 0, saturation = 1;
  if (!ReadFinite(*material, MatColors::kBrightness, brightness) ||
      !ReadFinite(*material, MatColors::kContrast, contrast) ||
      !ReadFinite(*material, MatColors::kOffset, offset) ||
      !ReadFinite(*material, MatColors::kOverlayFactor, overlay) ||
      !ReadFinite(*material, MatColors::kSaturation, saturation))
    return false;
  // Brightness and contrast count by their distance from 1 and offset by its distance from 0, in
  // either direction: a brightness of 1.004 is still neutral, 0.99 is not. Overlay counts only
  // upwards, and saturation only when it is 0.995 or less.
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
  // Four registers match the 16 floats of ColorsConstants, four to a register; the two other
  // effects pass a single one.
  DrawFramePass(*renderer, context, FrameOf(view, renderer, context),
                {.vertex = materialClass.ScreenVertexShader(1),
                 .pixel = materialClass.PixelShader(),
                 .pixelConstants = constants.data(),
                 .pixelRegisters = 4,
                 .filter = SamplerFilterKind::kPoint});
}

std::array<float, 4> ChromAberConstants(float powerX, float powerY, const PixelRect& viewport,
                                        float targetWidth, float targetHeight) {
  // The last two values are the viewport's centre as a fraction of the target. A viewport at x 640
  // with width 640 in a target 1280 wide gives (320 + 640) / 1280 = 0.75. The target sizes must
  // not be zero.
  return {powerX, powerY, (viewport.w * 0.5f + viewport.x) / targetWidth,
          (viewport.h * 0.5f + viewport.y) / targetHeight};
}

std::array<float, 4> ColorGradingConstants(float tableWidth) {
  // Scale and offset that map a colour of 0 to 1 onto the centres of the first and last texel. For
  // a width of 16 they are 0.9375 and 0.03125, so 0 lands on 0.03125 and 1 on 0.96875. Without
  // them the ends of the range would fall on the table's outer edges.
  return {(tableWidth - 1) / tableWidth, 0.5f / tableWidth, 0, 0};
}

// Fills a table whose entries equal their own position, four bytes per texel, with columns running
// fastest, then rows, then slices. The result is tightly packed, and a dimension of zero gives an
// empty vector.
std::vector<uint8_t> IdentityColorTable(uint32_t width, uint32_t height, uint32_t depth) {
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * depth * 4);
  const auto step = [](uint32_t i, uint32_t size) {
    // Spreads the indices over 0 to 255 with integer division: with size 16, index 1 gives 17 and
    // index 15 gives 255. A size of 1, as in the smallest level of a mip chain, gives 0 instead of
    // dividing by zero.
    return static_cast<uint8_t>(size > 1 ? i * 255 / (size - 1) : 0);
  };
  size_t at = 0;
  for (uint32_t s = 0; s < depth; ++s)
    for (uint32_t r = 0; r < height; ++r)
      for (uint32_t c = 0; c < width; ++c) {
        // The slice goes into the first byte and the column into the third. This order has to
        // agree with the texture format and with the axes the shader looks up, or colour channels
        // would be swapped.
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
  // Each row of four floats is one shader register, and the order is a contract with the pixel
  // shader. The fourth component of the second register carries the overlay factor and that of the
  // third the saturation, so the alphas of the two colours are not passed on.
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

namespace {

// The identity table as a texture: each level's slices and rows written at
// the level's pitches.
class IdentityColorTableTexture final : public ProceduralTexture {
 public:
  explicit IdentityColorTableTexture(TextureDevice& device)
      : ProceduralTexture(device, MatColorGrading::kIdentitySize, MatColorGrading::kIdentitySize,
                          MatColorGrading::kIdentitySize, MatColorGrading::kIdentityFormat, false,
                          false, ResourceName::FromName("ColorTableIdentityTexture")) {}

 protected:
  void GenerateLevel(const ProceduralLevel& level) override {
    const std::vector<uint8_t> texels = IdentityColorTable(level.width, level.height, level.depth);
    const size_t row = static_cast<size_t>(level.width) * 4;
    // A level whose rows are too short for the texels is left unwritten, as the copy would run
    // past each row.
    if (level.rowBytes < row) return;
    for (uint32_t s = 0; s < level.depth; ++s)
      for (uint32_t r = 0; r < level.height; ++r)
        std::memcpy(level.data + s * static_cast<size_t>(level.sliceBytes) +
                        r * static_cast<size_t>(level.rowBytes),
                    texels.data() + (static_cast<size_t>(s) * level.height + r) * row, row);
  }
};

}  // namespace

int32_t MatColorGrading::CreateDeviceResources(const TiXmlElement*) {
  MaterialRenderer* const renderer = Owner().Renderer();
  TextureDevice* const device = renderer != nullptr ? renderer->ProceduralTextureDevice() : nullptr;
  // The old table goes first, even when there is no device to make a new one. Success is reported
  // either way; IdentityTable then answers null.
  ReleaseResources();
  if (device != nullptr) identity_ = std::make_unique<IdentityColorTableTexture>(*device);
  return 0;
}

void MatColorGrading::ReleaseResources() {
  identity_.reset();
  // Cleared together with the texture, since a table created later starts without contents and
  // must be generated again.
  identityFilled_ = false;
}

Texture* MatColorGrading::IdentityTable() {
  if (identity_ == nullptr || identity_->GetTexture() == nullptr) return nullptr;
  // Generation waits until a draw needs the table, and is repeated whenever the texture asks for
  // it. The pointer returned belongs to this class and is good only until ReleaseResources.
  if (!identityFilled_ || identity_->NeedsGeneration()) {
    identity_->Generate();
    identityFilled_ = true;
  }
  return identity_->GetTexture();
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
  // The three default weights add up to 1, so a grey pixel keeps its brightness when it is
  // weighted by them.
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
