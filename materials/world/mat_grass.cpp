/*
 * Draws wind-blown grass on top of the generic mesh class. The constructor declares the material
 * rows, CreateShaders builds the shader sets plus a second pixel shader pair for alpha to
 * coverage, and FillDefaults forces the states grass relies on. In a pass, BeginPass sets coverage
 * and the noise texture, BindMaterial steps the wind and uploads the constants, and
 * ResetRenderState undoes the coverage. The wind phases live in rows of each material, so they
 * persist between frames and passes, while the wind input comes from the class's frame record.
 */
#include "materials/world/mat_grass.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_settings.h"
#include "materials/material_system.h"
#include "materials/world/mat_object_classes.h"

namespace zrn {
namespace {

// Written into the alpha-test row by FillDefaults, over whatever value the material had.
constexpr float kGrassAlphaTest = 0.5f;

// Adds a float row shown as a slider from 0 to 1 in steps of 0.001 and returns what AddParameter
// gives back, which the caller must keep to read the value later.
uint32_t WindSliderRow(MaterialClass& owner, const char* name, const char* defaultText,
                       const char* tooltip) {
  return owner.AddParameter(
      MaterialVarDef(kTypeFloat, 0, name, 4, defaultText, "slider", "0 1 0.001", tooltip));
}

// Wider than the passes PixelShaderFor answers for: pass 1 also runs with coverage on, though that
// method has no shader for it.
bool UsesCoverage(int32_t pass) {
  return pass == 1 || pass == 4 || pass == 5 || pass == 6;
}

// Fetches one variant of the grass pixel shader, or null without a renderer. Defines are packed
// from the front, so asking for coverage alone puts ATOC at index 0 with a count of 1. The result
// is held until ReleaseCoverageShaders gives it back.
RendererShader* GrassPixelShader(MaterialRenderer* renderer, bool lights, bool coverage) {
  if (renderer == nullptr) return nullptr;
  ShaderDefine defines[2] = {};
  uint32_t count = 0;
  if (lights) defines[count++] = {"LIGHTS", nullptr};
  if (coverage) defines[count++] = {"ATOC", nullptr};
  return renderer->GetShader("world/ps_grassVorn", 4, defines, count);
}

float Clamp01(float value) {
  return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

// ---- WindNoise ----

void WindNoise::LoadTexture(const IMaterialSystem& system) {
  // A system without a loader leaves the reference empty, which PerlinLevels must then cope with.
  const MaterialTextureLoader load = system.TextureLoader();
  TextureRef loaded =
      load != nullptr ? load(kPerlinName, kPerlinLoadFlags, kPerlinKind) : TextureRef();
  perlin_ = std::move(loaded);
}

// These rows have empty names because they hold running state rather than authored values. Keeping
// them in the material gives each one its own phases, even though one class object serves many
// materials.
void WindNoise::AddParameters(MaterialClass& owner) {
  slowPhaseRow =
      owner.AddParameter(MaterialVarDef(kTypeFloat, 0, "", 4, nullptr, "", nullptr, nullptr));
  fastPhaseRow =
      owner.AddParameter(MaterialVarDef(kTypeFloat, 0, "", 4, nullptr, "", nullptr, nullptr));
  frameStampRow =
      owner.AddParameter(MaterialVarDef(kTypeInt, 0, "", 0, nullptr, "", nullptr, nullptr));
}

void WindNoise::ResetParameters(Material& material) const {
  material.SetParamInt(frameStampRow, 0);
  material.SetParamFloat(slowPhaseRow, 0.0f);
  material.SetParamFloat(fastPhaseRow, 0.0f);
}

// Steps the phases at most once per frame number, however many passes bind the material, and
// returns whether they moved. At speed 10 the slow rate is 1.0 * 0.005 + 0.05 = 0.055 and the fast
// rate 0.25 * 5 + 10 = 11.25 per unit of time. Clamping keeps the rates within 0.05 to 0.055 and
// 10 to 15.
bool WindNoise::Advance(Material& material, const WindFrame& frame) const {
  const auto stamp = static_cast<int32_t>(frame.frame);
  if (material.GetParamInt(frameStampRow, 0) == stamp) return false;
  // Stamped before the checks below, so a frame with unusable input is skipped once and not tried
  // again by later binds of that frame.
  material.SetParamInt(frameStampRow, stamp);
  const float w = frame.speed;
  const float dt = frame.timeStep;
  if (!std::isfinite(w) || !std::isfinite(dt)) return false;
  const float slow =
      material.GetParamFloat(slowPhaseRow, 0.0f) + (Clamp01(0.1f * w) * 0.005f + 0.05f) * dt;
  const float fast =
      material.GetParamFloat(fastPhaseRow, 0.0f) + (Clamp01(0.025f * w) * 5.0f + 10.0f) * dt;
  // A phase run out of range stays where it was rather than poisoning
  // every later frame.
  if (!std::isfinite(slow) || !std::isfinite(fast)) return false;
  material.SetParamFloat(slowPhaseRow, slow);
  material.SetParamFloat(fastPhaseRow, fast);
  return true;
}

// The base-two logarithm of the width, rounded down: 256 has a bit width of 9 and gives 8. No
// texture gives 1. A zero width gives 0 and is tested first, because subtracting 1 from a bit
// width of 0 would yield -1.
uint32_t WindNoise::PerlinLevels() const {
  const Texture* const perlin = perlin_.Get();
  if (perlin == nullptr) return 1;
  const uint32_t width = perlin->Width();
  return width == 0 ? 0 : static_cast<uint32_t>(std::bit_width(width) - 1);
}

// ---- MatGrass ----

MatGrass::Rows MatGrass::rows_{};

// The row record is static, so constructing any grass class, the skinned one included, writes it
// again. The rows must therefore be added unconditionally and in the same order each time, or
// materials of an earlier instance would be read through the wrong indices.
MatGrass::MatGrass(IMaterialSystem& owner) : MatGeneric(owner) {
  wind_.LoadTexture(owner);
  SetNoCullInPass3(false);
  rows_.normalMap =
      AddTextureRow("NormalMap", 2, "Normal texture in QW format, rgba = xyz0 || rgba = 0yz(1-x)");
  rows_.colorizeMap = AddTextureRow("ColorizeMap", 8 | kSrgbTexture,
                                    "Colorization map based on XZ world pos, RGB multiplies "
                                    "albedo map");
  rows_.windMaskMap = AddTextureRow("WindMaskMap", 8, "Wind mask map (r = wind influence");
  rows_.windStiffness = WindSliderRow(*this, "WindStiffness", "0.1", "How much wind affects move");
  rows_.windPerlinDirAff = WindSliderRow(*this, "WindPerlinDirAff", "0.5",
                                         "Directional affection of perlin noise, 1 = full, 0 = no "
                                         "affection, only global wind");
  rows_.windLocalSpeed = WindSliderRow(*this, "WindLocalSpeed", "0.1", "Local movement speed");
  rows_.windSmoothness =
      WindSliderRow(*this, "WindSmoothness", "0.5", "How much is perlin noise smoothed");
  rows_.windLightness =
      WindSliderRow(*this, "WindLightness", "0.1", "Lightness affection dependent on wind");
  rows_.globNormalMap =
      AddTextureRow("GlobNormalMap", 8,
                    "Global normal map used for global lighting of grass in format RGBA = 0Y0X");
  rows_.globNormalMapWorldRect = AddParameter(
      MaterialVarDef(kTypeVector4, 0, "GlobNormalMapWorldRect", 4, "0 0 1 1", "vector", nullptr,
                     "World rect coordinates of global normal map in <minX minZ maxX maxZ>"));
  wind_.AddParameters(*this);
  SetCreationMask(kObjectCreationMask);
  // The position in this array is the texture slot number: 0 albedo, 1 colorize, 2 normal, 3 wind
  // mask, 4 global normal. The loop bound has to follow the array's length.
  const uint32_t slots[] = {WorldRows().albedoMap, rows_.colorizeMap, rows_.normalMap,
                            rows_.windMaskMap, rows_.globNormalMap};
  for (uint32_t slot = 0; slot < 5; ++slot)
    SetTextureSlotRow(slot, static_cast<int32_t>(slots[slot]));
}

MatGrass::~MatGrass() {
  wind_.ReleaseTexture();
  ReleaseCoverageShaders();
}

bool MatGrass::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatGrass") || MatGeneric::IsKindOf(name);
}

// Drops the reference on each shader and nulls the pointer, so CreateShaders and the destructor
// can both call it in any order, with or without shaders present.
void MatGrass::ReleaseCoverageShaders() {
  for (RendererShader** shader : {&coverageUnlit_, &coverageLit_}) {
    if (*shader != nullptr) (*shader)->Release();
    *shader = nullptr;
  }
}

void MatGrass::ReleaseResources() {
  wind_.ReleaseTexture();
  MatGeneric::ReleaseResources();
}

// Mask 7 asks for the plain, skinned and instanced variants of both formats. With sets indexed by
// format * 3 + variant, kDefBasic takes 6 to 8 and kDefBasicUV2 takes 12 to 14, so geometry of
// other formats has no grass set here.
void MatGrass::CreateShaders() {
  static constexpr SetRow kSets[] = {{kDefBasic, 7}, {kDefBasicUV2, 7}};
  // Holds just the terminator, replacing the default list so the grass depth vertex shader gets no
  // ALPHATEST or CROSSFADE variants.
  static constexpr const char* kNoSwitches[] = {nullptr};
  static constexpr const char* kDepthSwitches[] = {"LINEAR", "ATOC", nullptr};
  ShaderSources sources{"world/vs_grassVorn", "world/ps_grassVorn", kSets, 2};
  sources.depthVertex = "world/vs_grassVornDepth";
  sources.depthVertexSwitches = kNoSwitches;
  sources.depthPixel = "world/ps_grassVornDepth";
  sources.depthPixelSwitches = kDepthSwitches;
  BuildShaders(sources);
  MaterialRenderer* const renderer = Owner().Renderer();
  RendererShader* const unlit = GrassPixelShader(renderer, false, true);
  RendererShader* const lit = GrassPixelShader(renderer, true, true);
  // The new pair is fetched before the old one is let go, so a shader common to both keeps a
  // reference throughout.
  ReleaseCoverageShaders();
  coverageUnlit_ = unlit;
  coverageLit_ = lit;
}

// Only the lowest bit of the number counts: "1" and "3" turn coverage on, while "0", "2" and text
// without digits leave it off.
bool MatGrass::ApplySettings(const TiXmlElement* settings) {
  const char* const text =
      MaterialSettingText(const_cast<TiXmlElement*>(settings), "video", "atoc", "0");
  // strtol, not atol: an out-of-range number saturates instead of being
  // undefined.
  alphaToCoverage_ = (std::strtol(text, nullptr, 10) & 1) != 0;
  return true;
}

void MatGrass::FillDefaults(Material& material) {
  MatGeneric::FillDefaults(material);
  DefaultTexture(material, rows_.colorizeMap, kMvWhiteTexture);
  DefaultTexture(material, rows_.normalMap, kMvDefNormalTex);
  DefaultTexture(material, rows_.windMaskMap, kMvWhiteTexture);
  // Only unset rows get their default, so authored values survive. The global normal map is
  // deliberately absent from the fills above: BindClassParameters and WindConstants treat a null
  // value there as having no map.
  for (const uint32_t row :
       {rows_.globNormalMapWorldRect, rows_.windStiffness, rows_.windPerlinDirAff,
        rows_.windLocalSpeed, rows_.windSmoothness, rows_.windLightness})
    if (material.Value(row) == nullptr) material.SetParamDefault(row);
  // Grass is always alpha tested at one half, never blended, and seen from
  // both sides, whatever its file says.
  material.SetParamInt(GenericRows().blendMode, kBlendOff);
  material.SetParamFloat(GenericRows().alphaTest, kGrassAlphaTest);
  wind_.ResetParameters(material);
  material.SetFlags(material.GetFlags() & ~kMatSingleSided);
}

// Chooses between the coverage pair and the ordinary pair: unlit for passes 4 and 5, lit for pass
// 6. Other passes get null.
RendererShader* MatGrass::PixelShaderFor(int32_t pass) const {
  const bool coverage = AlphaToCoverageInUse();
  if (pass == 4 || pass == 5) return coverage ? coverageUnlit_ : UnlitPixelShader();
  if (pass == 6) return coverage ? coverageLit_ : LitPixelShader();
  return nullptr;
}

void MatGrass::BeginPass(int32_t context, const RenderView* view, int32_t pass) {
  MatGeneric::BeginPass(context, view, pass);
  // Remembers what this pass really switched, so ResetRenderState undoes exactly that even if the
  // setting changes in between.
  coverageSwitched_ = AlphaToCoverageInUse() && UsesCoverage(pass);
  if (coverageSwitched_) Owner().SetAlphaToCoverage(context, 0xFFFFFFFFu, 1);
  if (MaterialRenderer* const renderer = Owner().Renderer())
    renderer->SetVertexTexture(context, kPerlinVertexSlot, wind_.Perlin(),
                               renderer->FilterState(FilterPreset::kTrilinear),
                               renderer->AddressState(AddressMode::kWrap));
}

// Outside the two colour passes and the per-light pass the normal slot is left as it is.
void MatGrass::BindClassParameters(int32_t context, const Material& material, int32_t pass) const {
  if (pass != 4 && pass != 5 && pass != 6) return;
  // The colour passes read the material's own global normal map; without
  // one, and always in the per-light pass, the flat identity normal.
  if (pass != 6 && material.Value(rows_.globNormalMap) != nullptr) return;
  MaterialRenderer* const renderer = Owner().Renderer();
  if (renderer == nullptr) return;
  renderer->SetVertexTexture(
      context, kNormalVertexSlot, Owner().VariableTexture(kMvIdentNormalDxtTexture),
      renderer->FilterState(FilterPreset::kPoint), renderer->AddressState(AddressMode::kClamp));
}

void MatGrass::ResetRenderState(int32_t context) {
  MatGeneric::ResetRenderState(context);
  if (coverageSwitched_) Owner().ResetAlphaToCoverage(context);
  // Cleared so that a second reset, or one after a pass without coverage, does not touch the
  // coverage state again.
  coverageSwitched_ = false;
}

int32_t MatGrass::BindMaterial(int32_t context, int32_t pass, Material& material,
                               const LightList* lights) {
  const int32_t answer = MatGeneric::BindMaterial(context, pass, material, lights);
  BindClassParameters(context, material, pass);
  BindConstants(context, 0, 0, Constants(pass, material, ViewLighting(), {}));
  // Must come before WindConstants, which reads the phases back from the material; the other way
  // round the grass would be drawn with the previous frame's phases.
  wind_.Advance(material, frame_);
  BindConstants(context, 1, 2, WindConstants(material));
  return answer;
}

MaterialConstants MatGrass::Constants(int32_t pass, const Material& material,
                                      const WorldLighting& lighting,
                                      const WorldLightCounts& counts) const {
  return FillLitConstants(LitClassKind::kGrass, pass, material, lighting, counts,
                          Owner().VariableFloat(kMvTime));
}

// Packs the wind block in rows whose order is the layout the vertex shader reads, so rows and
// components cannot be moved on their own.
MaterialConstants MatGrass::WindConstants(const Material& material) const {
  MaterialConstants constants;
  ConstantRowWriter out(constants);
  // Reaches its maximum at speed 20. At speed 10 it is 0.5, and with a local speed of 0.1 the last
  // component below is 0.2 * 0.5 * 0.1 + 0.0015 = 0.0115, the constant keeping it above zero in
  // still air.
  const float s = Clamp01(0.05f * frame_.speed);
  const float localSpeed = material.GetParamFloat(rows_.windLocalSpeed, 0.1f);
  out.Floats(frame_.directionX, frame_.directionZ, s, 0.2f * s * localSpeed + 0.0015f);
  out.Floats(material.GetParamFloat(wind_.slowPhaseRow, 0.0f),
             material.GetParamFloat(wind_.fastPhaseRow, 0.0f),
             5.0f * material.GetParamFloat(rows_.windLightness, 0.1f), 0);
  const float p = material.GetParamFloat(rows_.windPerlinDirAff, 0.5f);
  float g1, g2;
  // Turns the directional slider into two weights that always sum to 1. A value of 1 gives g2 =
  // 0.9 and g1 = 0.1; 0.5 gives 0 and 1 from either branch, so the curve has no jump. Below that
  // g1 grows above 1 and g2 goes negative, reaching 10 and -9 at 0, where the 0.1 term prevents a
  // division by zero.
  if (p >= 0.5f) {
    g2 = 1.8f * (p - 0.5f);
    g1 = 1.0f - g2;
  } else {
    g1 = 1.0f / (0.1f + 1.8f * p);
    g2 = 1.0f - g1;
  }
  const float stiffness = material.GetParamFloat(rows_.windStiffness, 0.1f);
  out.Floats(stiffness, g1, g2,
             static_cast<float>(wind_.PerlinLevels()) *
                 material.GetParamFloat(rows_.windSmoothness, 0.5f));
  // An integer switch for the shader, off when stiffness is 0.001 or less.
  out.Ints(stiffness > 0.001f ? 1 : 0, 0, 0, 0);
  float rect[4] = {0, 0, 1, 1};
  if (material.Value(rows_.globNormalMap) != nullptr) {
    float r[4];
    material.GetParamVector(r, rows_.globNormalMapWorldRect);
    // Converts the world rectangle to an offset and a scale per axis. For 100 200 300 600 the
    // extents are 200 and 400, giving 0.5, 0.5, 0.005 and 0.0025. The minimum extent of 1 keeps an
    // empty or reversed rectangle from dividing by zero or flipping the map.
    const float sx = std::max(r[2] - r[0], 1.0f);
    const float sz = std::max(r[3] - r[1], 1.0f);
    rect[0] = r[0] / sx;
    rect[1] = r[1] / sz;
    rect[2] = 1.0f / sx;
    rect[3] = 1.0f / sz;
  }
  out.Floats(rect[0], rect[1], rect[2], rect[3]);
  out.Done();
  return constants;
}

// Runs after the MatGrass constructor has set the object mask, since it adds to that value. Adding
// equals combining the bits only while the skinned flag is not already in the mask.
MatGrassSkinned::MatGrassSkinned(IMaterialSystem& owner) : MatGrass(owner) {
  SetCreationMask(CreationMask() + kSkinnedCreationFlag);
  SetSkinned(true);
}

bool MatGrassSkinned::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatGrassSkinned") || MatGrass::IsKindOf(name);
}

}  // namespace zrn
