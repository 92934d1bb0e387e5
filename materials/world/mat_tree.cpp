#include "materials/world/mat_tree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_settings.h"
#include "materials/material_system.h"
#include "materials/matrix34_concatenate.h"
#include "materials/world/mat_object_classes.h"
#include "src/render/pipeline/render_view.h"
#include "src/system/shared_random_state.h"

namespace zrn {
namespace {

void DefaultUnset(Material& material, std::initializer_list<uint32_t> rows) {
  for (const uint32_t row : rows)
    if (material.Value(row) == nullptr) material.SetParamDefault(row);
}

float ClampUnit(float value) {
  return std::clamp(value, 0.0f, 1.0f);
}

bool CoversPass(int32_t pass) {
  return pass == 1 || pass == 4 || pass == 5 || pass == 6;
}

// The wrap of a sample coordinate into [0, P].
float WrapCoordinate(float x, float p) {
  const float c = x * (1.0f / p);
  const float d = c - std::trunc(c);
  if (x >= p && std::fabs(d) < 1e-8f * p) return p;
  return c < 0 ? (d + 1) * p : d * p;
}

// Copies row r of a block into a writer row, its w scaled.
void CopyRow(ConstantRowWriter& out, const MaterialConstants& from, uint32_t r, float wScale = 1) {
  out.Floats(from.Float(r, 0), from.Float(r, 1), from.Float(r, 2), from.Float(r, 3) * wScale);
}

void CopyIntRow(ConstantRowWriter& out, const MaterialConstants& from, uint32_t r) {
  out.Ints(from.Int(r, 0), from.Int(r, 1), from.Int(r, 2), from.Int(r, 3));
}

// The two-row operand of a UV product completed to 3x4.
void CompleteRows(float (&out)[12], const float* rows) {
  std::memcpy(out, rows, 8 * sizeof(float));
  out[8] = 0;
  out[9] = 0;
  out[10] = 1;
  out[11] = 0;
}

// The face fade's cosines, computed once per process.
struct FaceFadeCosines {
  float at54, at65;
};
const FaceFadeCosines& FadeCosines() {
  static const FaceFadeCosines cosines{static_cast<float>(std::cos(54.0 * M_PI / 180.0)),
                                       static_cast<float>(std::cos(65.0 * M_PI / 180.0))};
  return cosines;
}

// The UV set a texture slot reads, out of the hidden extra matrix.
constexpr uint32_t kSlotUvSetIndex[8] = {0, 1, 2, 3, 8, 9, 10, 11};

}  // namespace

// ---- the noise textures ----

MatTreeTrunk::RandNoiseTexture::RandNoiseTexture(TextureDevice& device)
    : ProceduralTexture(device, kSize, kSize, 1, kNoiseFormat, true, false,
                        ResourceName::FromName("TreeRandNoiseTexture")) {}

void MatTreeTrunk::RandNoiseTexture::FillLevel(uint8_t* out, const uint8_t* top, uint32_t w,
                                               uint32_t h, uint32_t W, uint32_t H, uint32_t level,
                                               uint32_t levels) {
  if (level == 0) {
    for (uint32_t i = 0; i < w * h; ++i) {
      const float r = static_cast<float>(SharedRandomDraw()) / 32767.0f;
      out[i] = static_cast<uint8_t>(static_cast<int32_t>(128.0f + 127.0f * r));
    }
    return;
  }
  if (w == 1 && h == 1) {
    out[0] = 128;
    return;
  }
  const float px = static_cast<float>(W - 1);
  const float py = static_cast<float>(H - 1);
  for (uint32_t i = 0; i < h; ++i)
    for (uint32_t j = 0; j < w; ++j) {
      float x = static_cast<float>(j) * (static_cast<float>(W) / static_cast<float>(w)) + 0.5f;
      float y = static_cast<float>(i) * (static_cast<float>(H) / static_cast<float>(h)) + 0.5f;
      x = px > 0 ? WrapCoordinate(x, px) : 0;
      y = py > 0 ? WrapCoordinate(y, py) : 0;
      const auto x0 = std::min(static_cast<uint32_t>(x), W - 1);
      const auto y0 = std::min(static_cast<uint32_t>(y), H - 1);
      const float fx = x - static_cast<float>(x0);
      const float fy = y - static_cast<float>(y0);
      const uint32_t x1 = W >= 2 && x0 > W - 2 ? 0 : std::min(x0 + 1, W - 1);
      const uint32_t y1 = H >= 2 && y0 > H - 2 ? 0 : std::min(y0 + 1, H - 1);
      const auto t = [&](uint32_t row, uint32_t column) {
        return static_cast<float>(top[row * W + column]);
      };
      const float v = (t(y0, x0) * (1 - fx) + t(y0, x1) * fx) * (1 - fy) +
                      (t(y1, x0) * (1 - fx) + t(y1, x1) * fx) * fy;
      const int32_t low = static_cast<int32_t>(v) & 0xFF;
      const float faded = static_cast<float>(low - 128) * static_cast<float>(levels - level) /
                              static_cast<float>(levels) +
                          128.0f;
      out[i * w + j] = static_cast<uint8_t>(static_cast<int32_t>(faded));
    }
}

void MatTreeTrunk::RandNoiseTexture::GenerateLevel(const ProceduralLevel& level) {
  uint32_t levels = 1;
  for (uint32_t size = kSize; size > 1; size /= 2) ++levels;
  std::vector<uint8_t> packed(static_cast<size_t>(level.width) * level.height);
  if (level.mip == 0) top_.assign(packed.size(), 128);
  FillLevel(packed.data(), top_.data(), level.width, level.height, kSize, kSize, level.mip, levels);
  if (level.mip == 0) top_ = packed;
  for (uint32_t row = 0; row < level.height; ++row)
    std::memcpy(level.data + row * level.rowBytes, packed.data() + row * level.width, level.width);
}

MatTreeTrunk::DisolveTexture::DisolveTexture(TextureDevice& device)
    : ProceduralTexture(device, kSize, kSize, 1, kNoiseFormat, false, false,
                        ResourceName::FromName("TreeDisolveTexture")) {}

void MatTreeTrunk::DisolveTexture::FillLevel(uint8_t* out, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    out[i] = static_cast<uint8_t>(255u * SharedRandomDraw() / 32767u);
}

void MatTreeTrunk::DisolveTexture::GenerateLevel(const ProceduralLevel& level) {
  for (uint32_t row = 0; row < level.height; ++row)
    FillLevel(level.data + row * level.rowBytes, level.width);
}

// ---- MatTreeTrunk ----

MatTreeTrunk::Rows MatTreeTrunk::rows_{};

MatTreeTrunk::MatTreeTrunk(IMaterialSystem& owner) : MatGeneric(owner) {
  wind_.LoadTexture(owner);
  Rows& r = rows_;
  r.normalMap =
      AddTextureRow("NormalMap", 2, "Normal texture in QW format, rgba = xyz0 || rgba = 0yz(1-x)");
  r.uvSrcNormalMap = AddUvSourceRow("UVSrcNormalMap", "UV source of texture");
  r.macroMap = AddTextureRow("MacroMap", 6 | kSrgbTexture,
                             "Macro texture, if MacroMapHasAO=false, alpha defines lerp between "
                             "albedo and macro map RGB");
  r.uvSrcMacroMap = AddUvSourceRow("UVSrcMacroMap", "UV source of texture");
  r.worldColorizeMap = AddTextureRow("WorldColorizeMap", 8,
                                     "Colorize texture based on world positions, 0.5 = no change");
  r.worldColorizeMapSize = AddSliderRow(*this, "WorldColorizeMapSize", "0 1 0.01", "100",
                                        "Colorize texture size in meters");
  r.colorizeHeightOffset = AddSliderRow(*this, "ColorizeHeightOffset", "-20 20 0.01", "0",
                                        "Height offset of center for color lerp");
  r.colorizeDir =
      AddSliderRow(*this, "ColorizeDir", "-10 10 0.01", "0.25",
                   "Direction of main mask for lerp. The full direction is random, this "
                   "value affects the size in Y dir before normalization");
  r.colorizeMaskLerp = AddSliderRow(*this, "ColorizeMaskLerp", "0.1 20 0.01", "5",
                                    "Lerp in meter between mask and normal color");
  r.volumeShadowMul = AddSliderRow(*this, "VolumeShadowMul", "0 5 0.01", "0",
                                   "Fake global volumetric shadow of tree multiplicator");
  r.volumeShadowBias = AddSliderRow(*this, "VolumeShadowBias", "-5 5 0.01", "0.3",
                                    "Fake global volumetric shadow of tree bias");
  r.specAmbColor = AddColourRow(*this, "SpecAmbColor", "0 0 0 0",
                                "Ambient specular color modificator. Zero = no effect");
  r.specAmbColorInt = AddSliderRow(*this, "SpecAmbColorInt", "0 5 0.01", "0",
                                   "Intensity of ambient specular color modificator");
  r.backCoef =
      AddSliderRow(*this, "BackCoef", "0 1 0.01", "1", "Coefficient of back lighting", "scalar");
  r.fresnel = AddSliderRow(*this, "Fresnel", "0 1 0.01", "0.8", "Fresnel coeficient", "scalar");
  r.modifMacroMap =
      AddSliderRow(*this, "ModifMacroMap", "0 10 0.01", "0",
                   "Lerp/mul of ambient shadow map (old tree lerp, new tree mul)", "scalar");
  r.windStiffness =
      AddSliderRow(*this, "WindStiffness", "0 1 0.001", "0.1", "How much wind affects move");
  r.windPerlinDirAff = AddSliderRow(*this, "WindPerlinDirAff", "0 1 0.001", "0.5",
                                    "Directional affection of perlin noise, 1 = full, 0 = no "
                                    "affection, only global wind");
  r.windLocalSpeed =
      AddSliderRow(*this, "WindLocalSpeed", "0 1 0.001", "0.1", "Local movement speed");
  r.windSmoothness = AddSliderRow(*this, "WindSmoothness", "0 1 0.001", "0.5",
                                  "How much is perlin noise smoothed");
  r.windLocalBranchSpeed = AddSliderRow(*this, "WindLocalBranchSpeed", "0 1 0.001", "0.0",
                                        "Local speed of branches, 0 = disable");
  r.windLocalBranchLength = AddSliderRow(*this, "WindLocalBranchLength", "0 1 0.001", "0.0",
                                         "Local length of branches move, 0 = disable");
  const uint32_t slots[] = {WorldRows().albedoMap, r.normalMap, r.macroMap, r.worldColorizeMap};
  for (uint32_t slot = 0; slot < 4; ++slot)
    SetTextureSlotRow(slot, static_cast<int32_t>(slots[slot]));
  SetCreationMask(kCreationMask);
  SetCrossFade(true);
  wind_.AddParameters(*this);
}

MatTreeTrunk::~MatTreeTrunk() {
  noise_.reset();
  dissolve_.reset();
  wind_.ReleaseTexture();
}

bool MatTreeTrunk::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatTreeTrunk") || MatGeneric::IsKindOf(name);
}

void MatTreeTrunk::ReleaseResources() {
  wind_.ReleaseTexture();
  MatGeneric::ReleaseResources();
}

int32_t MatTreeTrunk::CreateDeviceResources(const TiXmlElement* settings) {
  MatGeneric::CreateDeviceResources(settings);
  MaterialRenderer* const renderer = Owner().Renderer();
  TextureDevice* const device = renderer != nullptr ? renderer->ProceduralTextureDevice() : nullptr;
  if (device == nullptr) return 0;
  noise_ = std::make_unique<RandNoiseTexture>(*device);
  dissolve_ = std::make_unique<DisolveTexture>(*device);
  noise_->Generate();
  dissolve_->Generate();
  return 0;
}

void MatTreeTrunk::CreateShaders() {
  static constexpr SetRow kSets[] = {{kDefNormalUV2, 5}, {kDefNormal, 5}};
  ShaderSources sources{"world/vs_tree", "world/ps_tree", kSets, 2};
  sources.depthVertex = "world/vs_TreeDepth";
  sources.depthPixel = "world/ps_treeDepth";
  sources.pixelDefine = "TRUNK";
  sources.depthVertexDefine = "TRUNK";
  BuildShaders(sources);
}

void MatTreeTrunk::FillDefaults(Material& material) {
  MatGeneric::FillDefaults(material);
  const Rows& r = rows_;
  DefaultUnset(material,
               {r.volumeShadowMul, r.volumeShadowBias, r.specAmbColor, r.specAmbColorInt, r.fresnel,
                r.modifMacroMap, r.backCoef, r.windStiffness, r.windPerlinDirAff, r.windLocalSpeed,
                r.windSmoothness, r.windLocalBranchSpeed, r.windLocalBranchLength});
  // A material that says nothing of colourisation has it pushed 1000 m away.
  if (material.Value(r.colorizeDir) == nullptr &&
      material.Value(r.colorizeHeightOffset) == nullptr &&
      material.Value(r.colorizeMaskLerp) == nullptr) {
    material.SetParamFloat(r.colorizeDir, 1.0f);
    material.SetParamFloat(r.colorizeHeightOffset, 1000.0f);
    material.SetParamFloat(r.colorizeMaskLerp, 1.0f);
  }
  DefaultUnset(material, {r.colorizeDir, r.colorizeHeightOffset, r.colorizeMaskLerp});
  DefaultTexture(material, r.macroMap, kMvDefMacroTex);
  DefaultTexture(material, r.normalMap, kMvDefNormalTex);
  DefaultTexture(material, r.worldColorizeMap, kMvDefDetailTex);
  // Row 19 divides by the size: anything below 1 (or not a number) is 100.
  const float size = material.GetParamFloat(r.worldColorizeMapSize, 0.0f);
  if (material.Value(r.worldColorizeMapSize) == nullptr || !(size >= 1.0f)) {
    // A stored NaN is never overwritten in place: the record goes first.
    material.FreeValue(r.worldColorizeMapSize);
    material.SetParamFloat(r.worldColorizeMapSize, 100.0f);
  }
  material.SetParamInt(GenericRows().blendMode, kBlendOff);
  material.SetFlags(material.GetFlags() & ~kGenericAlphaTestFlag);
  wind_.ResetParameters(material);
}

void MatTreeTrunk::BeginPass(int32_t context, const RenderView* view, int32_t pass) {
  MatGeneric::BeginPass(context, view, pass);
  BindConstants(context, 0, 1, FadeConstants());
  if (dissolve_ != nullptr && dissolve_->NeedsGeneration()) dissolve_->Generate();
  BindConstants(context, 1, 2, DissolveConstants());
  BindTreeTextures(context);
}

void MatTreeTrunk::BindTreeTextures(int32_t context) {
  MaterialRenderer* const renderer = Owner().Renderer();
  if (renderer == nullptr) return;
  Texture* const noise = noise_ != nullptr ? noise_->GetTexture() : nullptr;
  Texture* const dissolve = dissolve_ != nullptr ? dissolve_->GetTexture() : nullptr;
  const uint32_t wrap = renderer->AddressState(AddressMode::kWrap);
  const uint32_t linear = renderer->FilterState(FilterPreset::kLinear);
  const uint32_t point = renderer->FilterState(FilterPreset::kPoint);
  const auto sampler = [&](uint32_t slot, uint32_t filter) {
    if (renderer->SamplerAddress(context, slot) != wrap)
      renderer->SetSamplerAddress(context, slot, wrap);
    if (renderer->SamplerFilter(context, slot) != filter)
      renderer->SetSamplerFilter(context, slot, filter);
  };
  renderer->SetPixelTexture(context, 3, noise);
  sampler(3, linear);
  renderer->SetPixelTexture(context, 4, dissolve);
  sampler(4, point);
  renderer->SetVertexTexture(context, 0, wind_.Perlin(), linear, wrap);
  renderer->SetVertexTexture(context, 4, noise, linear, wrap);
}

int32_t MatTreeTrunk::BindMaterial(int32_t context, int32_t pass, Material& material,
                                   const LightList* lights) {
  MatGeneric::BindMaterial(context, pass, material, lights);
  if (pass == 4 || pass == 5) BindConstants(context, 0, 0, ColorConstants(material));
  if (pass == 6) {
    const WorldLightCounts counts =
        lights != nullptr ? BindLights(context, View(), *lights) : WorldLightCounts{};
    BindConstants(context, 0, 0, LightConstants(material, counts));
    BindShadowTexture(context, View());
  }
  AdvanceWind(material);
  BindConstants(context, 1, 3, VertexConstants(material));
  return 0;
}

bool MatTreeTrunk::AdvanceWind(Material& material) const {
  const auto stamp = static_cast<int32_t>(frame_.frame);
  if (material.GetParamInt(wind_.frameStampRow, 0) == stamp) return false;
  material.SetParamInt(wind_.frameStampRow, stamp);
  const float s = frame_.speed;
  const float dt = frame_.timeStep;
  const float slow = material.GetParamFloat(wind_.slowPhaseRow, 0.0f) +
                     (0.025f * ClampUnit(0.1f * s) + 0.0005f) * dt;
  const float fast =
      material.GetParamFloat(wind_.fastPhaseRow, 0.0f) + (5.0f * ClampUnit(0.025f * s) + 0.5f) * dt;
  // A non-finite step leaves the phases where they were rather than
  // poisoning every later frame.
  if (!std::isfinite(slow) || !std::isfinite(fast)) return false;
  material.SetParamFloat(wind_.slowPhaseRow, slow);
  material.SetParamFloat(wind_.fastPhaseRow, fast);
  return true;
}

void MatTreeTrunk::DirectionWeights(float affection, float& d1, float& d2) {
  if (affection < 0.5f) {
    d1 = 1.0f / (0.1f + 1.8f * affection);
    d2 = 1.0f - d1;
  } else {
    d2 = 1.8f * (affection - 0.5f);
    d1 = 1.0f - d2;
  }
}

MaterialConstants MatTreeTrunk::BaseColorRows(const Material& material) const {
  return FillMaterialConstants(ObjectClassKind::kBasic, 4, material, ViewLighting(), {},
                               Owner().VariableFloat(kMvTime));
}

MaterialConstants MatTreeTrunk::BaseLightRows(const Material& material,
                                              const WorldLightCounts& counts) const {
  return FillMaterialConstants(ObjectClassKind::kBasic, 6, material, ViewLighting(), counts,
                               Owner().VariableFloat(kMvTime));
}

MaterialConstants MatTreeTrunk::ColorConstants(const Material& material) const {
  const MaterialConstants base = BaseColorRows(material);
  MaterialConstants constants;
  ConstantRowWriter out(constants);
  for (uint32_t r = 0; r < 9; ++r) CopyRow(out, base, r);
  const Rows& t = rows_;
  out.Floats(material.GetParamFloat(t.modifMacroMap, 0), material.GetParamFloat(t.fresnel, 0.8f),
             material.GetParamFloat(t.backCoef, 1), 0);
  float specular[4];
  const float none[4] = {0, 0, 0, 0};
  material.GetParamColor(specular, t.specAmbColor, none);
  const float intensity = material.GetParamFloat(t.specAmbColorInt, 0);
  out.Floats(specular[0] * intensity, specular[1] * intensity, specular[2] * intensity, 0);
  out.Done();
  return constants;
}

MaterialConstants MatTreeTrunk::LightConstants(const Material& material,
                                               const WorldLightCounts& counts) const {
  const MaterialConstants base = BaseLightRows(material, counts);
  MaterialConstants constants;
  ConstantRowWriter out(constants);
  CopyRow(out, base, 0);
  CopyRow(out, base, 1);
  for (uint32_t r = 2; r < 7; ++r) CopyIntRow(out, base, r);
  const auto& g = GenericRows();
  float s[4];
  const float white[4] = {1, 1, 1, 1};
  material.GetParamColor(s, g.specular, white);
  const float pow = material.GetParamFloat(g.specularPow, 128.0f);
  const float j = SpecularNormalisation(pow);
  const float mul = 0.5f * j * material.GetParamFloat(g.specularMul, 1.0f);
  out.Floats(mul * s[0], mul * s[1], mul * s[2], pow);
  out.Floats(material.GetParamFloat(rows_.modifMacroMap, 0),
             material.GetParamFloat(rows_.fresnel, 0.8f), 0, 0);
  out.Done();
  return constants;
}

MaterialConstants MatTreeTrunk::VertexConstants(const Material& material) const {
  MaterialConstants constants;
  ConstantRowWriter out(constants);
  const auto& g = GenericRows();
  float extra[16];
  material.GetParamMatrix(extra, g.extraMatrix);
  out.Floats(extra[0], extra[1], extra[2], extra[3]);
  out.Floats(extra[4], extra[5], extra[6], extra[7]);
  // The UV matrices of the texture slots: two rows per slot.
  constexpr uint32_t kFull = std::min(kTextureSlotCount / 2, 4u);
  constexpr bool kOdd = (kTextureSlotCount & 1) != 0 && kFull < 4;
  float matrices[5][16] = {};
  for (uint32_t i = 0; i < kFull + (kOdd ? 1 : 0); ++i)
    material.GetParamMatrix(matrices[i], g.uvMatrix[i]);
  const bool modified = material.ModifierCount() != 0;
  float sets[2][8] = {};
  if (modified) material.BuildTexCoordMatrices(sets[0], sets[1]);
  const auto uvSet = [&](uint32_t slot) {
    const float value = slot < 8 ? extra[kSlotUvSetIndex[slot]] : 0.0f;
    return std::nearbyint(value) >= 1.0f ? 1u : 0u;
  };
  const auto writeProduct = [&](uint32_t set, const float* uvRows) {
    float a[12], b[12], product[12];
    CompleteRows(a, sets[set]);
    CompleteRows(b, uvRows);
    Matrix34Concatenate(product, a, b);
    out.Floats(product[0], product[1], product[2], product[3]);
    out.Floats(product[4], product[5], product[6], product[7]);
  };
  for (uint32_t i = 0; i < kFull; ++i) {
    if (!modified) {
      for (uint32_t r = 0; r < 4; ++r)
        out.Floats(matrices[i][r * 4], matrices[i][r * 4 + 1], matrices[i][r * 4 + 2],
                   matrices[i][r * 4 + 3]);
      continue;
    }
    writeProduct(uvSet(2 * i), &matrices[i][0]);
    writeProduct(uvSet(2 * i + 1), &matrices[i][8]);
  }
  if (kOdd) {
    if (!modified) {
      for (uint32_t r = 0; r < 2; ++r)
        out.Floats(matrices[kFull][r * 4], matrices[kFull][r * 4 + 1], matrices[kFull][r * 4 + 2],
                   matrices[kFull][r * 4 + 3]);
    } else {
      writeProduct(uvSet(2 * kFull), &matrices[kFull][0]);
    }
  }
  while (out.Rows() < 18) out.Skip();
  const Rows& t = rows_;
  const auto value = [&](uint32_t row, float fallback) {
    return material.GetParamFloat(row, fallback);
  };
  const float branchSpeed = value(t.windLocalBranchSpeed, 0);
  const float branchLength = value(t.windLocalBranchLength, 0);
  const float stiffness = value(t.windStiffness, 0.1f);
  out.Floats(10 * value(t.volumeShadowMul, 0), 10 * value(t.volumeShadowBias, 0.3f) - 5,
             5 * branchSpeed, branchLength);
  out.Floats(value(t.colorizeDir, 0.25f), value(t.colorizeHeightOffset, 0),
             1.0f / value(t.colorizeMaskLerp, 5), 1.0f / value(t.worldColorizeMapSize, 100));
  const float h = ClampUnit(0.05f * frame_.speed);
  out.Floats(frame_.directionX, frame_.directionZ, h,
             0.2f * h * value(t.windLocalSpeed, 0.1f) + 0.0015f);
  out.Floats(material.GetParamFloat(wind_.slowPhaseRow, 0),
             material.GetParamFloat(wind_.fastPhaseRow, 0), 0, 0);
  float d1, d2;
  DirectionWeights(value(t.windPerlinDirAff, 0.5f), d1, d2);
  out.Floats(stiffness, d1, d2,
             static_cast<float>(wind_.PerlinLevels()) * value(t.windSmoothness, 0.5f));
  out.Ints(stiffness > 0.001f ? 1 : 0, branchLength > 0.001f ? 1 : 0, 0, 0);
  out.Done();
  return constants;
}

MaterialConstants MatTreeTrunk::FadeConstants() const {
  MaterialConstants constants;
  ConstantRowWriter out(constants);
  const float* const eye = Owner().VariableVector(kMvEyeDir);
  out.Floats(eye[0], eye[1], eye[2], eye[3]);
  const float n = Owner().VariableFloat(kMvNearPlane);
  const float g = CoverageInUse() ? 2.0f : 1.0f;
  const FaceFadeCosines& c = FadeCosines();
  const float span = g * c.at65 - g * c.at54;
  out.Floats(-2.5f, 2.5f * (n + 0.4f), 1.0f / span, -g * c.at54 / span);
  out.Done();
  return constants;
}

MaterialConstants MatTreeTrunk::DissolveConstants() const {
  MaterialConstants constants;
  ConstantRowWriter out(constants);
  float x = 1.0f, y = 1.0f;
  const Texture* const texture = dissolve_ != nullptr ? dissolve_->GetTexture() : nullptr;
  const MaterialRenderer* const renderer = Owner().Renderer();
  if (texture != nullptr && renderer != nullptr && texture->Width() > 0 && texture->Height() > 0) {
    x = static_cast<float>(renderer->OutputWidth()) / static_cast<float>(texture->Width());
    y = static_cast<float>(renderer->OutputHeight()) / static_cast<float>(texture->Height());
  }
  out.Floats(x, y, 0, 0);
  out.Done();
  return constants;
}

// ---- MatTreeCrown ----

MatTreeCrown::Rows MatTreeCrown::rows_{};

MatTreeCrown::MatTreeCrown(IMaterialSystem& owner) : MatTreeTrunk(owner) {
  SetNoCullInPass3(false);
  SetCreationMask(kCreationMask);
  SetCrossFade(true);
  Rows& r = rows_;
  r.treeMoveMap = AddTextureRow("TreeMoveMap", 8, "Texture used for tree movement");
  r.fadeFaces =
      AddCheckboxRow(*this, "FadeFaces", "1", "Fading of planes paralell to camera direction");
  r.pixelShadowMul = AddSliderRow(*this, "PixelShadowMul", "0 5 0.01", "0",
                                  "Fake local shadow of tree multiplicator");
  r.pixelShadowBias =
      AddSliderRow(*this, "PixelShadowBias", "-5 5 0.01", "1", "Fake local shadow of tree bias");
  const char* const volumetric = "Fake local volumetric shadow of tree multiplicator";
  r.transparencyMul = AddSliderRow(*this, "TransparencyMul", "0 5 0.01", "0", volumetric);
  r.transparencyBias = AddSliderRow(*this, "TransparencyBias", "0 5 0.01", "0", volumetric);
  r.crownAOMul = AddSliderRow(*this, "CrownAOMul", "0 5 0.01", "0", volumetric);
  r.crownAOBias = AddSliderRow(*this, "CrownAOBias", "0 5 0.01", "0", volumetric);
  r.transColor = AddColourRow(*this, "TransColor", "0.5 0.5 0.5 0", "Translucency color for sky");
  r.sunTransMul = AddSliderRow(*this, "SunTransMul", "0 10 0.01", "1",
                               "Translucency color modificator for sun (based on TransColor)");
  r.oldTree = AddCheckboxRow(*this, "OldTree", "0", "Old tree (original Tree shader)");
}

bool MatTreeCrown::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatTreeCrown") || MatTreeTrunk::IsKindOf(name);
}

void MatTreeCrown::CreateShaders() {
  static constexpr SetRow kSets[] = {{kDefNormalUV2, 5}, {kDefNormal, 5}};
  ShaderSources sources{"world/vs_tree", "world/ps_tree", kSets, 2};
  sources.depthVertex = "world/vs_treeDepth";
  sources.depthPixel = "world/ps_treeDepth";
  BuildShaders(sources);
}

bool MatTreeCrown::ApplySettings(const TiXmlElement* settings) {
  const char* const text =
      MaterialSettingText(const_cast<TiXmlElement*>(settings), "video", "atoc", "0");
  // strtol, not atol: an out-of-range number saturates instead of being
  // undefined.
  alphaToCoverage_ = (std::strtol(text, nullptr, 10) & 6) != 0;
  return true;
}

void MatTreeCrown::FillDefaults(Material& material) {
  MatTreeTrunk::FillDefaults(material);
  const Rows& r = rows_;
  const MatTreeTrunk::Rows& t = TreeRows();
  DefaultTexture(material, r.treeMoveMap, kMvBlackTexture);
  DefaultUnset(material, {r.fadeFaces, r.pixelShadowMul, r.pixelShadowBias, r.transparencyMul,
                          r.transparencyBias, r.crownAOMul, r.crownAOBias, r.transColor,
                          r.sunTransMul, t.modifMacroMap, r.oldTree, t.backCoef, t.fresnel});
  const uint32_t slots[] = {WorldRows().albedoMap, t.normalMap, t.macroMap, t.worldColorizeMap,
                            r.treeMoveMap};
  for (uint32_t slot = 0; slot < 5; ++slot)
    SetTextureSlotRow(slot, static_cast<int32_t>(slots[slot]));
}

void MatTreeCrown::BeginPass(int32_t context, const RenderView* view, int32_t pass) {
  MatTreeTrunk::BeginPass(context, view, pass);
  coverageSwitched_ = CoverageInUse() && CoversPass(pass);
  if (coverageSwitched_) Owner().SetAlphaToCoverage(context, 0xFFFFFFFFu, 1);
}

void MatTreeCrown::ResetRenderState(int32_t context) {
  MatTreeTrunk::ResetRenderState(context);
  if (coverageSwitched_) Owner().ResetAlphaToCoverage(context);
  coverageSwitched_ = false;
}

int32_t MatTreeCrown::BindMaterial(int32_t context, int32_t pass, Material& material,
                                   const LightList* lights) {
  MatGeneric::BindMaterial(context, pass, material, lights);
  switch (pass) {
    case 1:
    case 2:
    case 3:
    case 8:
      BindConstants(context, 0, 0, DepthConstants(pass, material));
      break;
    case 4:
    case 5:
      BindConstants(context, 0, 0, ColorConstants(material));
      break;
    case 6: {
      const WorldLightCounts counts =
          lights != nullptr ? BindLights(context, View(), *lights) : WorldLightCounts{};
      BindConstants(context, 0, 0, LightConstants(material, counts));
      BindShadowTexture(context, View());
      break;
    }
    default:
      break;
  }
  AdvanceWind(material);
  BindConstants(context, 1, 3, VertexConstants(material));
  return 0;
}

MaterialConstants MatTreeCrown::ColorConstants(const Material& material) const {
  const MaterialConstants base = BaseColorRows(material);
  const MatTreeTrunk::Rows& t = TreeRows();
  const Rows& r = rows_;
  const auto value = [&](uint32_t row, float fallback) {
    return material.GetParamFloat(row, fallback);
  };
  MaterialConstants constants;
  ConstantRowWriter out(constants);
  CopyRow(out, base, 0);
  CopyRow(out, base, 1, CoverageFactor());
  for (uint32_t row = 2; row < 7; ++row) CopyRow(out, base, row);
  const float back = value(t.backCoef, 1);
  out.Floats(back * base.Float(5, 0), back * base.Float(5, 1), back * base.Float(5, 2), back);
  CopyRow(out, base, 8);
  const float pixelMul = value(r.pixelShadowMul, 0);
  out.Floats(value(t.volumeShadowMul, 0), value(t.volumeShadowBias, 0.3f), 1 - pixelMul,
             value(r.pixelShadowBias, 1) + pixelMul);
  out.Floats(-2 * value(r.transparencyMul, 0), 2 * value(r.transparencyBias, 0) - 1,
             10 * value(r.crownAOMul, 0), 5 * value(r.crownAOBias, 0) - 2.5f);
  float trans[4], specular[4];
  const float grey[4] = {0.5f, 0.5f, 0.5f, 0};
  const float none[4] = {0, 0, 0, 0};
  material.GetParamColor(trans, r.transColor, grey);
  material.GetParamColor(specular, t.specAmbColor, none);
  out.Floats(trans[0], trans[1], trans[2], back);
  const float sun = 2 * value(r.sunTransMul, 1);
  out.Floats(sun * trans[0], sun * trans[1], sun * trans[2], value(t.modifMacroMap, 0));
  const float intensity = value(t.specAmbColorInt, 0);
  out.Floats(specular[0] * intensity, specular[1] * intensity, specular[2] * intensity, value(t.fresnel, 0.8f));
  out.Ints(material.GetParamBool(r.fadeFaces) != 0, material.GetParamBool(r.oldTree) != 0, 0, 0);
  out.Done();
  return constants;
}

MaterialConstants MatTreeCrown::LightConstants(const Material& material,
                                               const WorldLightCounts& counts) const {
  MaterialConstants constants = MatTreeTrunk::LightConstants(material, counts);
  constants.words[1 * 4 + 3] = std::bit_cast<uint32_t>(constants.Float(1, 3) * CoverageFactor());
  ConstantRowWriter out(constants);
  for (uint32_t row = 0; row < 9; ++row) CopyIntRow(out, constants, row);
  out.Ints(material.GetParamBool(rows_.fadeFaces) != 0, material.GetParamBool(rows_.oldTree) != 0,
           0, 0);
  out.Done();
  return constants;
}

MaterialConstants MatTreeCrown::DepthConstants(int32_t pass, const Material& material) const {
  MaterialConstants constants;
  if (pass != 1 && pass != 2 && pass != 3 && pass != 8) return constants;
  const MaterialConstants base = BaseColorRows(material);
  ConstantRowWriter out(constants);
  float alpha = material.GetParamFloat(GenericRows().alphaTest, 0.0f);
  if (material.SortGroup() == kSortTranslucent) alpha = std::max(alpha, 0.99607843f);
  const float reference = alpha > 0.999f ? 0.9980392f : alpha;
  out.Floats(base.Float(0, 0), base.Float(0, 1), base.Float(0, 2), reference);
  CopyRow(out, base, 1, pass == 1 ? CoverageFactor() : 1.5f);
  if (pass == 1)
    out.Ints(material.GetParamBool(rows_.fadeFaces) != 0, material.GetParamBool(rows_.oldTree) != 0,
             0, 0);
  else
    out.Skip();
  out.Done();
  return constants;
}

}  // namespace zrn
