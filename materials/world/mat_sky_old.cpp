/*
 * Draws the parts of a sky as separate material classes that share one pixel shader source,
 * sky/ps_skyOld, and choose their part of it by a define. For each class the caller passes in the
 * view or flare data, then BeginPass sets the state of the pass, BindMaterial the constants of a
 * material, and the draw follows. The dome picks blend, depth and pixel shader from a table by the
 * material's variant, while clouds, stars and flares have fixed states. The helpers at the top do
 * nothing without a renderer, so materials can still be set up when there is none.
 */
#include "materials/world/mat_sky_old.h"

#include <algorithm>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "src/render/pipeline/render_view.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace {

// Depths just below the far plane, exactly 1 - 2^-23, 1 - 2^-20, 1 - 2^-21.
constexpr float kDepth23 = 1.0f - 0x1p-23f;
// Floats between 0.5 and 1 lie 2^-24 apart, so these values stay distinct from each other and from
// 1. The larger the exponent, the farther back: 2^-20 is about 0.00000095 in front of the far
// plane, 2^-21 half of that and 2^-23 an eighth.
constexpr float kDepth20 = 1.0f - 0x1p-20f;
constexpr float kDepth21 = 1.0f - 0x1p-21f;
// Marks a table row that leaves the blend state alone. It is no blend mode, so it must be caught
// before BlendPresetOf sees it.
constexpr int32_t kKeepBlend = -1;

uint32_t SkySlider(MaterialClass& owner, const char* name, const char* tooltip) {
  return owner.AddParameter(
      MaterialVarDef(kTypeFloat, 0, name, 4, "0", "slider", "0 1 0.001", tooltip));
}
constexpr const char* kOvercastTip = "Overcast, 0 = clear sky, 1 = full overcast";
constexpr const char* kFogTip = "Fog, 0 = clear sky, 1 = full fog";

// Gives the default to rows with no value and keeps what the material already has, a stored 0
// included.
void SkyDefaults(Material& material, std::initializer_list<uint32_t> rows) {
  for (const uint32_t row : rows)
    if (material.Value(row) == nullptr) material.SetParamDefault(row);
}

// The depth rows every sky class forces: never written, tested or not.
void ForceDepth(Material& material, bool zEnable) {
  material.SetParamBool(MatWorldClass::WorldRows().zWrite, 0);
  material.SetParamBool(MatWorldClass::WorldRows().zEnable, zEnable ? 1 : 0);
}

// Sets or clears this one bit and leaves the other flags as they were.
void SetGenericFlag(Material& material, bool on) {
  const uint32_t flags = material.GetFlags();
  material.SetFlags(on ? flags | kGenericMaterialFlag : flags & ~kGenericMaterialFlag);
}

struct SkyColours {
  float d[4], a[4], e[4];
};
// Missing diffuse and ambient colours read as white, so multiplying by them leaves the light
// unchanged. A missing emissive colour reads as 0, which makes stars black in StarVertexConstants.
SkyColours ReadSkyColours(const Material& material) {
  const auto& w = MatWorldClass::WorldRows();
  const float white[4] = {1, 1, 1, 1};
  const float clear[4] = {0, 0, 0, 0};
  SkyColours c{};
  material.GetParamColor(c.d, w.diffuse, white);
  material.GetParamColor(c.a, w.ambient, white);
  material.GetParamColor(c.e, w.emissive, clear);
  return c;
}

void SetBlendAndDepth(IMaterialSystem& system, int32_t context, int32_t blend, DepthMode depth) {
  MaterialRenderer* const renderer = system.Renderer();
  if (renderer == nullptr) return;
  if (blend != kKeepBlend)
    renderer->SetBlendState(context, renderer->BlendState(BlendPresetOf(blend)));
  // SetRasterValues takes the depth state and the stencil reference together, so the current
  // reference is read and handed back to keep it as it is.
  renderer->SetRasterValues(context, renderer->DepthModeState(depth),
                            renderer->StencilReference(context));
}

// A register is four floats, so values must point to at least 4 * registers of them.
void BindSkyConstants(IMaterialSystem& system, int32_t context, uint32_t stage, uint32_t slot,
                      const float* values, uint32_t registers) {
  if (MaterialRenderer* const renderer = system.Renderer())
    renderer->SetConstants(context, stage, slot, values, registers);
}

// Takes the pointer by reference to null it, so a second release of the same member does nothing.
void ReleaseSkyShader(RendererShader*& shader) {
  if (shader != nullptr) shader->Release();
  shader = nullptr;
}

RendererShader* SkyPixelShader(MaterialRenderer* renderer, const char* define) {
  if (renderer == nullptr) return nullptr;
  // With a null define the entry is still filled in, but the count passed below is 0 and the plain
  // shader is requested.
  const ShaderDefine defines[1] = {{define, nullptr}};
  return renderer->GetShader("sky/ps_skyOld", 4, defines, define != nullptr ? 1 : 0);
}

void EyeAndFar(ConstantRowWriter& out, const SkyOldView& view) {
  out.Floats(view.eyePosition[0], view.eyePosition[1], view.eyePosition[2], view.farPlane);
}

}  // namespace

// ---- MatSkyOld ----

MatSkyOld::Rows MatSkyOld::rows_{};

// The index is the variant number stored in the material, so rows may be added at the end but not
// reordered. Rows 0 and 1 use the plain shader and differ in blending and sort bias; rows 5 and 6
// are equal. The moon is the one row whose depth state also writes, and the horizon is drawn
// nearest, at 1 - 2^-20. FillDefaults copies the sort bias into the material, while BindMaterial
// reads blend, state and depth at every bind.
const std::array<MatSkyOld::Variant, MatSkyOld::kVariants>& MatSkyOld::Variants() {
  static const std::array<Variant, kVariants> variants{{
      {nullptr, kKeepBlend, DepthMode::kTest, 0, kDepth23},
      {nullptr, kBlendOff, DepthMode::kTest, 7, kDepth23},
      {"HORIZON", kBlendPremultiplied, DepthMode::kTest, 10, kDepth20},
      {"SUN", kBlendPremultiplied, DepthMode::kTest, 9, kDepth23},
      {"MOON", kBlendPremultiplied, DepthMode::kTestWrite, 9, kDepth21},
      {"HALO", kBlendPremultiplied, DepthMode::kTest, 8, kDepth23},
      {"HALO", kBlendPremultiplied, DepthMode::kTest, 8, kDepth23},
  }};
  return variants;
}

// The row indexes go into the static rows_, which FillDefaults and SkyConstants read. The 0 to 1
// sliders start at 0, so a material without settings shows a clear sky and the first albedo map
// alone.
MatSkyOld::MatSkyOld(IMaterialSystem& owner) : MatGeneric(owner) {
  rows_.albedoMap2 =
      AddTextureRow("AlbedoMap2", 0 | kSrgbTexture, "Second albedo map, to be lerped into");
  rows_.skyTexLerp =
      SkySlider(*this, "SkyTexLerp", "Lerp between albedo and second albedo texture");
  rows_.overcast = SkySlider(*this, "Overcast", kOvercastTip);
  rows_.fog = SkySlider(*this, "Fog", kFogTip);
  SetCreationMask(0x800);
  SetTextureSlotRow(0, static_cast<int32_t>(WorldRows().albedoMap));
  SetTextureSlotRow(1, static_cast<int32_t>(rows_.albedoMap2));
  // An opaque light blue, about (0.44, 0.73, 0.98). GetDefaultTexture returns this texture for
  // whatever index it is asked.
  const float colour[4] = {112.0f / 255.0f, 187.0f / 255.0f, 251.0f / 255.0f, 1.0f};
  skyColour_ = owner.GetColorTexture(colour, 0);
}

MatSkyOld::~MatSkyOld() {
  ReleaseVariants();
}

void MatSkyOld::ReleaseVariants() {
  for (RendererShader*& shader : variantPixel_) ReleaseSkyShader(shader);
}

bool MatSkyOld::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatSkyOld") || MatGeneric::IsKindOf(name);
}

// BuildShaders makes the sets for the two vertex formats, from which SetSkyShaders takes the
// vertex shader. The pixel shaders of the variants are fetched apart from them, one per table row,
// so equal rows hold an entry each and every entry is released once.
void MatSkyOld::CreateShaders() {
  static constexpr SetRow kSets[] = {{kDefBasic, 1}, {kDefBasicUV2, 1}};
  BuildShaders({"sky/vs_skyOld", "sky/ps_skyOld", kSets, 2});
  MaterialRenderer* const renderer = Owner().Renderer();
  std::array<RendererShader*, kVariants> made{};
  for (uint32_t v = 0; v < kVariants; ++v) made[v] = SkyPixelShader(renderer, Variants()[v].define);
  // The new shaders are fetched before the held ones are released, and the release has to come
  // before the assignment, which would otherwise overwrite pointers that still need their Release.
  // Without a renderer the entries all become null.
  ReleaseVariants();
  variantPixel_ = made;
}

// A material without the parameter counts as variant 0. Values from 0 to 6 pass through; 7 or -2,
// say, gives -1, and callers must test for that before indexing the table.
int32_t MatSkyOld::VariantOf(const Material& material) {
  const int32_t variant = material.GetParamInt(GenericRows().variant, 0);
  return variant >= 0 && variant < static_cast<int32_t>(kVariants) ? variant : -1;
}

void MatSkyOld::FillDefaults(Material& material) {
  MatGeneric::FillDefaults(material);
  SkyDefaults(material, {rows_.skyTexLerp, rows_.overcast, rows_.fog});
  material.SetSortGroup(3);
  const int32_t variant = VariantOf(material);
  // An invalid variant gets bias 0. The table's values, 0 to 10, already fit the range -16 to 15,
  // so the clamp matters only when a row is changed.
  material.SetSortBias(std::clamp(variant >= 0 ? Variants()[variant].sortBias : 0, -16, 15));
  // The flag and the depth rows are set after the base defaults and without a test for an existing
  // value, so they replace whatever the material held.
  SetGenericFlag(material, false);
  ForceDepth(material, true);
}

void MatSkyOld::BeginPass(int32_t context, const RenderView* view, int32_t pass) {
  MatGeneric::BeginPass(context, view, pass);
  BindAerialFog(context, view, pass, kBlendOff);
  BindPixelFog(context, view, kBlendOff);
}

bool MatSkyOld::FirstBadVariant(const Material& material) {
  const char* const name = material.NameText();
  // insert reports whether the name was new, so the warning appears once per name and not at every
  // bind. Materials that share a name, or have none, share one entry.
  return reportedVariants_.insert(name != nullptr ? name : "").second;
}

int32_t MatSkyOld::BindMaterial(int32_t context, int32_t, Material& material, const LightList*) {
  const int32_t variant = VariantOf(material);
  // The draw calls have no material argument, so the decision is kept here for them. It holds
  // until the next bind, which means a draw must follow the BindMaterial of its own material.
  skipDraw_ = variant < 0;
  if (skipDraw_) {
    if (FirstBadVariant(material))
      EngineLog(kLogWarning, kMaterialLogChannel,
                "Sky material %s: variant %d is not one of 0-6, it is not drawn",
                material.NameText() != nullptr ? material.NameText() : "",
                material.GetParamInt(GenericRows().variant, 0));
    return 0;
  }
  const Variant& row = Variants()[variant];
  // The same depth fills all four components. It is bound ahead of the reflection branch because
  // both paths need it.
  const float depth[4] = {row.farDepth, row.farDepth, row.farDepth, row.farDepth};
  BindSkyConstants(Owner(), context, 1, 2, depth, 1);
  // The reflection pass draws every variant unblended and returns before the lighting constants
  // are computed, so the table's blend and depth state are not used there.
  if (sky_.renderMode == kRenderModeReflection) {
    SetBlendAndDepth(Owner(), context, kBlendOff, DepthMode::kTest);
    return 1;
  }
  Owner().SetDepthBias(context, 0.0f);
  SetBlendAndDepth(Owner(), context, row.blend, row.depth);
  const MaterialConstants constants = SkyConstants(material);
  BindConstants(context, 0, 0, constants);
  return 1;
}

// Packs four rows: sun direction with fog, light times diffuse with overcast, light times ambient
// with the texture lerp, and eye position with the far plane. The w components carry the
// material's settings, so moving a row or a w value means changing the shader too. With emissive
// light 0.5, object colour 0.8 and diffuse 0.5, a channel of the second row is 0.2.
MaterialConstants MatSkyOld::SkyConstants(const Material& material) const {
  const WorldLighting& l = ViewLighting();
  const SkyColours c = ReadSkyColours(material);
  MaterialConstants constants;
  ConstantRowWriter out(constants);
  out.Floats(l.sunDirection[0], l.sunDirection[1], l.sunDirection[2],
             material.GetParamFloat(rows_.fog, 0));
  float le[3];
  // Both colour rows are scaled by the view's emissive light and object colour, not by the sun's
  // diffuse light as in CloudConstants.
  for (int i = 0; i < 3; ++i) le[i] = l.emissive[i] * l.objectColour[i];
  out.Floats(le[0] * c.d[0], le[1] * c.d[1], le[2] * c.d[2],
             material.GetParamFloat(rows_.overcast, 0));
  out.Floats(le[0] * c.a[0], le[1] * c.a[1], le[2] * c.a[2],
             material.GetParamFloat(rows_.skyTexLerp, 0));
  EyeAndFar(out, sky_);
  out.Done();
  return constants;
}

void MatSkyOld::SetSkyShaders(int32_t context, const Material& material, uint32_t format) const {
  MaterialRenderer* const renderer = Owner().Renderer();
  const int32_t variant = VariantOf(material);
  // An invalid variant or a format beyond kDefNormalCustom leaves the current shaders in place.
  // The test has to precede the call below, which uses both numbers as indexes.
  if (renderer == nullptr || variant < 0 || format > kDefNormalCustom) return;
  renderer->SetShaders(context, Set(format, kVariantPlain).unlit, variantPixel_[variant]);
}

void MatSkyOld::DrawGeometry(int32_t context, const MaterialGeometry& geometry) {
  // Skipped when the last BindMaterial found no valid variant.
  if (!skipDraw_) MatGeneric::DrawGeometry(context, geometry);
}

void MatSkyOld::DrawInstances(int32_t context, const MaterialGeometry& geometry,
                              const float* matrices, uint32_t count) {
  if (!skipDraw_) MatGeneric::DrawInstances(context, geometry, matrices, count);
}

// ---- MatSkyOldClouds ----

MatSkyOldClouds::MatSkyOldClouds(IMaterialSystem& owner) : MatGeneric(owner) {
  overcast_ = SkySlider(*this, "Overcast", kOvercastTip);
  fog_ = SkySlider(*this, "Fog", kFogTip);
  SetCreationMask(0x800);
  SetTextureSlotRow(0, static_cast<int32_t>(WorldRows().albedoMap));
}

bool MatSkyOldClouds::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatSkyOldClouds") || MatGeneric::IsKindOf(name);
}

void MatSkyOldClouds::CreateShaders() {
  static constexpr SetRow kSets[] = {{kDefBasic, 4}, {kDefBasicUV2, 4}};
  ShaderSources sources{"sky/vs_skyOld", "sky/ps_skyOld", kSets, 2};
  // All vertex formats of this class share the one define, so the sets from BuildShaders are
  // enough and no shader pointers are held here.
  sources.pixelDefine = "CLOUDS";
  BuildShaders(sources);
}

void MatSkyOldClouds::FillDefaults(Material& material) {
  MatGeneric::FillDefaults(material);
  SkyDefaults(material, {overcast_, fog_});
  material.SetSortGroup(3);
  material.SetSortBias(11);
  // Of the four sky classes, the clouds alone set this flag; the others clear it.
  SetGenericFlag(material, true);
  ForceDepth(material, true);
}

// Clouds have no variants, so depth bias, blend and depth are set once for the pass and not per
// material. The far plane is read here too, so SetSkyView must be called before BeginPass.
void MatSkyOldClouds::BeginPass(int32_t context, const RenderView* view, int32_t pass) {
  MatGeneric::BeginPass(context, view, pass);
  Owner().SetDepthBias(context, 0.0f);
  SetBlendAndDepth(Owner(), context, kBlendPremultiplied, DepthMode::kTest);
  BindAerialFog(context, view, pass, kBlendOff);
  BindPixelFog(context, view, kBlendOff);
  // The layout differs from the dome's use of the same slot: the depth is in x alone and the far
  // plane is in y.
  const float depth[4] = {kDepth20, sky_.farPlane, 0, 0};
  BindSkyConstants(Owner(), context, 1, 2, depth, 1);
}

int32_t MatSkyOldClouds::BindMaterial(int32_t context, int32_t, Material& material,
                                      const LightList*) {
  // In the reflection pass no cloud constants are written, yet the result is still 1.
  if (sky_.renderMode == MatSkyOld::kRenderModeReflection) return 1;
  BindConstants(context, 0, 0, CloudConstants(material));
  return 1;
}

// Keeps the row order of SkyConstants, but the colours are lit by the sun's diffuse light and the
// ambient light. The w of the third row is 0, since clouds have no second texture to blend to.
MaterialConstants MatSkyOldClouds::CloudConstants(const Material& material) const {
  const WorldLighting& l = ViewLighting();
  const SkyColours c = ReadSkyColours(material);
  MaterialConstants constants;
  ConstantRowWriter out(constants);
  out.Floats(l.sunDirection[0], l.sunDirection[1], l.sunDirection[2],
             material.GetParamFloat(fog_, 0));
  out.Floats(c.d[0] * l.sunDiffuse[0], c.d[1] * l.sunDiffuse[1], c.d[2] * l.sunDiffuse[2],
             material.GetParamFloat(overcast_, 0));
  out.Floats(c.a[0] * l.ambient[0], c.a[1] * l.ambient[1], c.a[2] * l.ambient[2], 0);
  EyeAndFar(out, sky_);
  out.Done();
  return constants;
}

// ---- MatSkyOldStars ----

MatSkyOldStars::MatSkyOldStars(IMaterialSystem& owner) : MatGeneric(owner) {
  overcast_ = SkySlider(*this, "Overcast", kOvercastTip);
  fog_ = SkySlider(*this, "Fog", kFogTip);
  SetCreationMask(0x800);
  SetTextureSlotRow(0, static_cast<int32_t>(WorldRows().albedoMap));
}

bool MatSkyOldStars::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatSkyOldStars") || MatGeneric::IsKindOf(name);
}

void MatSkyOldStars::CreateShaders() {
  // Stars are built for the point format alone, with a vertex shader of their own.
  static constexpr SetRow kSets[] = {{kDefPoint, 1}};
  ShaderSources sources{"sky/vs_skyOldStars", "sky/ps_skyOld", kSets, 1};
  sources.pixelDefine = "STARS";
  BuildShaders(sources);
}

void MatSkyOldStars::FillDefaults(Material& material) {
  MatGeneric::FillDefaults(material);
  SkyDefaults(material, {overcast_, fog_});
  material.SetSortGroup(3);
  material.SetSortBias(10);
  SetGenericFlag(material, false);
  ForceDepth(material, false);
}

void MatSkyOldStars::BeginPass(int32_t context, const RenderView* view, int32_t pass) {
  MatGeneric::BeginPass(context, view, pass);
  SetBlendAndDepth(Owner(), context, kBlendPremultiplied, DepthMode::kTest);
  Owner().SetDepthBias(context, 0.0f);
  BindAerialFog(context, view, pass, kBlendOff);
  BindPixelFog(context, view, kBlendOff);
}

// Stars need two sets of constants: those for stage 0 hold only view data, while those for stage 1
// also depend on the material. The view's shared texture is bound for the vertex shader, or null
// when there is no view.
int32_t MatSkyOldStars::BindMaterial(int32_t context, int32_t, Material& material,
                                     const LightList*) {
  const RenderView* const view = View();
  if (MaterialRenderer* const renderer = Owner().Renderer())
    renderer->SetVertexTexture(context, 0, view != nullptr ? view->sharedTexture : nullptr,
                               renderer->FilterState(FilterPreset::kLinear),
                               renderer->AddressState(AddressMode::kWrap));
  BindConstants(context, 0, 0, StarConstants());
  BindConstants(context, 1, 2, StarVertexConstants(material));
  return 1;
}

MaterialConstants MatSkyOldStars::StarConstants() const {
  const WorldLighting& l = ViewLighting();
  MaterialConstants constants;
  ConstantRowWriter out(constants);
  out.Floats(l.sunDirection[0], l.sunDirection[1], l.sunDirection[2], 0);
  // The two colour rows are not used by stars. Skipping them keeps the eye position in the fourth
  // row, where the dome and the clouds also put it.
  out.Skip();
  out.Skip();
  EyeAndFar(out, sky_);
  out.Done();
  return constants;
}

MaterialConstants MatSkyOldStars::StarVertexConstants(const Material& material) const {
  const MaterialRenderer* const renderer = Owner().Renderer();
  const float w = renderer != nullptr ? static_cast<float>(renderer->OutputWidth()) : 0.0f;
  const float h = renderer != nullptr ? static_cast<float>(renderer->OutputHeight()) : 0.0f;
  const SkyColours c = ReadSkyColours(material);
  const WorldLighting& l = ViewLighting();
  float q[3];
  for (int i = 0; i < 3; ++i) q[i] = c.e[i] * l.emissive[i];
  // Brightness and hue are sent apart: lum is the weighted brightness, and colour is the light
  // divided by it. For light (1, 0.5, 0.2), lum is 0.3 + 0.295 + 0.022 = 0.617 and colour about
  // (1.62, 0.81, 0.32). The weights add up to 1, so any grey gives colour (1, 1, 1).
  const float lum = 0.3f * q[0] + 0.59f * q[1] + 0.11f * q[2];
  float colour[3] = {0, 0, 0};
  // Keeps near-black light from being divided by almost 0; the colour then stays black.
  if (lum > 0.000001f)
    for (int i = 0; i < 3; ++i) colour[i] = q[i] / lum;
  // A renderer of no size gives no texel: those entries stay 0.
  const auto inverse = [](float v) { return v > 0 ? 1.0f / v : 0.0f; };
  MaterialConstants constants;
  ConstantRowWriter out(constants);
  // These rows go to stage 1, slot 2, where the dome and the clouds put their depth, so the depth
  // comes first here as well. An output of 1920 by 1080 gives an aspect ratio of about 1.78, and
  // texel sizes of 1/1920 and 1/1080 in the next row.
  out.Floats(kDepth23, sky_.farPlane, h > 0 ? w / h : 0.0f, sky_.starValue);
  out.Floats(w, h, inverse(w), inverse(h));
  out.Floats(material.GetParamFloat(overcast_, 0), c.a[3], material.GetParamFloat(fog_, 0), 0);
  out.Floats(colour[0], colour[1], colour[2], lum);
  out.Done();
  return constants;
}

// ---- MatSkyOldFlares ----

MatSkyOldFlares::MatSkyOldFlares(IMaterialSystem& owner) : MatGeneric(owner) {
  SetCreationMask(0);
  SetTextureSlotRow(0, static_cast<int32_t>(WorldRows().albedoMap));
}

MatSkyOldFlares::~MatSkyOldFlares() {
  ReleaseFlareShaders();
}

void MatSkyOldFlares::ReleaseFlareShaders() {
  ReleaseSkyShader(flareVertex_);
  ReleaseSkyShader(flarePixel_);
}

bool MatSkyOldFlares::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatSkyOldFlares") || MatGeneric::IsKindOf(name);
}

// Flares bypass BuildShaders and hold one fixed pair of shaders. Both are fetched before the old
// pair is released, and both end up null without a renderer.
void MatSkyOldFlares::CreateShaders() {
  MaterialRenderer* const renderer = Owner().Renderer();
  RendererShader* const pixel = SkyPixelShader(renderer, "FLARE");
  RendererShader* const vertex =
      renderer != nullptr ? renderer->GetShader("sky/vs_skyOldFlare", 3, nullptr, 0) : nullptr;
  ReleaseFlareShaders();
  flarePixel_ = pixel;
  flareVertex_ = vertex;
}

void MatSkyOldFlares::FillDefaults(Material& material) {
  MatGeneric::FillDefaults(material);
  material.SetSortGroup(6);
  material.SetSortBias(15);
  SetGenericFlag(material, false);
  ForceDepth(material, false);
}

// MatGeneric::BeginPass is not called, so all the state a flare needs is set here. The vertex
// streams, index buffer and declaration are cleared because DrawGeometry passes the quad in
// constants.
void MatSkyOldFlares::BeginPass(int32_t context, const RenderView*, int32_t) {
  MaterialRenderer* const renderer = Owner().Renderer();
  if (renderer == nullptr) return;
  renderer->UnbindVertexStream(context, 1);
  renderer->UnbindVertexStream(context, 0);
  renderer->SetIndexBuffer(context, nullptr);
  renderer->SetVertexDeclaration(context, 0);
  Owner().SetDepthBias(context, 0.0f);
  renderer->SetRasterValues(context, renderer->DepthModeState(DepthMode::kOff),
                            renderer->StencilReference(context));
  renderer->SetRenderState(context, kStateCullMode, 0);
  renderer->SetBlendState(context, renderer->BlendState(BlendPreset::kAdd));
  renderer->SetShaders(context, flareVertex_, flarePixel_);
  const float w = static_cast<float>(renderer->OutputWidth());
  const float h = static_cast<float>(renderer->OutputHeight());
  // Output size and its inverse, with 0 in place of a division by 0. It goes to slot 2, next to
  // the quad in slot 3.
  const float screen[4] = {w, h, w > 0 ? 1 / w : 0.0f, h > 0 ? 1 / h : 0.0f};
  renderer->SetConstants(context, 1, 2, screen, 1);
}

std::array<float, 4> MatSkyOldFlares::FlareQuad(const SkyFlare& flare) {
  // Keeps the centre and doubles the half sizes into full ones: centre (100, 50) with halves 8 and
  // 4 becomes (100, 50, 16, 8).
  return {flare.x, flare.y, 2 * flare.halfWidth, 2 * flare.halfHeight};
}

// Uses the flare stored by the last SetFlare, so that has to be called before each draw; otherwise
// the previous flare is drawn again. The draw goes straight to the owner and not through
// MatGeneric.
void MatSkyOldFlares::DrawGeometry(int32_t context, const MaterialGeometry& geometry) {
  const std::array<float, 4> quad = FlareQuad(flare_);
  BindSkyConstants(Owner(), context, 1, 3, quad.data(), 1);
  Owner().Draw(context, geometry, true);
}

}  // namespace zrn
