/*
 * Draws the older terrain in two variants that share their vertex shader set, constant rows and
 * pass helpers. CreateShaders runs the generic step, swaps in the terrain's own set and hands over
 * the pixel shaders; BeginPass sends the vertex floats. BindMaterial then has Constants build a
 * block of 32-bit words from the material and the view's lighting, and sends it to the pixel stage
 * from row 0. Passes 4 and 5 get the colour block, pass 6 the light block, other passes none.
 */
#include "materials/terrain/mat_terrain_old.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_settings.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"
#include "materials/world/material_constants.h"
#include "src/render/pipeline/render_view.h"

namespace zrn {
namespace {

constexpr uint32_t kOldTerrainPixelStage = 0;
constexpr uint32_t kOldTerrainVertexStage = 1;
constexpr uint32_t kOldTerrainPassSlot = 2;
constexpr uint32_t kOldTerrainShadowSlot = 15;
constexpr int32_t kTerrainOldSortBias = -3;
constexpr int32_t kTerrainOldSimpleSortBias = -2;
// Half a step under full 8-bit alpha: 254.5 / 255 = 0.9980392, so 255 lies above it and 254
// (0.9960784) below.
constexpr float kOldTerrainAlphaCeiling = 0.9980392f;
// The terrain shaders' "no limit" in the two closing rows.
constexpr float kOldTerrainUnbounded = 4294967296.0f;

// The order matters: a quality level takes the first names of each list, so a name moved forward
// reaches lower levels.
const char* const kOldTerrainMainDefines[] = {"PARALLAX", "HEIGHTSHADOW", "HIGHQ"};
const char* const kOldTerrainLightDefines[] = {"LIGHTS", "PARALLAX"};

// Builds defines without values from the first count names; count may not pass 3, the size of the
// array here.
RendererShader* OldTerrainPixelShader(MaterialRenderer* renderer, const char* const* names,
                                      uint32_t count) {
  if (renderer == nullptr) return nullptr;
  ShaderDefine defines[3] = {};
  for (uint32_t i = 0; i < count; ++i) defines[i] = {names[i], nullptr};
  return renderer->GetShader("world/ps_terrainOld", 4, defines, count);
}

void OldTerrainDropShader(RendererShader*& shader) {
  if (shader != nullptr) shader->Release();
  shader = nullptr;
}

// The terrain's own DEF_NormalCustom set over the generic declaration.
ShaderSet OldTerrainSet(IMaterialSystem& system, uint32_t declaration) {
  ShaderSet set;
  set.declaration = declaration;
  if (MaterialRenderer* const renderer = system.Renderer()) {
    const ShaderDefine format{"DEF_NormalCustom", nullptr};
    const ShaderDefine lit[] = {format, {"LIGHTS", nullptr}};
    set.unlit = renderer->GetShader("world/vs_terrainOld", 3, &format, 1);
    set.lit = renderer->GetShader("world/vs_terrainOld", 3, lit, 2);
  }
  static constexpr const char* kNoSwitches[] = {nullptr};
  static constexpr const char* kFixed[] = {"DEF_NormalCustom", nullptr};
  set.depthWrite = system.CreateSuperShader("world/vs_TerrainOldDepth", 3, kNoSwitches, kFixed);
  if (set.depthWrite != nullptr) set.depthWrite->Precompile();
  return set;
}

// Appends whole rows of four words, which keeps Rows() exact. Floats keep their bit pattern and
// integers their value: 1.0f is stored as 0x3F800000, integer 1 as 0x00000001.
class OldTerrainWordWriter {
 public:
  explicit OldTerrainWordWriter(TerrainOldConstants& out) : out_(out) {}
  void Floats(float x, float y, float z, float w) {
    for (const float v : {x, y, z, w}) out_.words.push_back(std::bit_cast<uint32_t>(v));
  }
  void Ints(int32_t x, int32_t y, int32_t z, int32_t w) {
    for (const int32_t v : {x, y, z, w}) out_.words.push_back(static_cast<uint32_t>(v));
  }
  void Vector(const float (&v)[4]) { Floats(v[0], v[1], v[2], v[3]); }

 private:
  TerrainOldConstants& out_;
};

MaterialTerms OldTerrainTermsOf(const Material& material, const WorldLighting& lighting,
                                float time) {
  // The terrain carries no emissive term.
  return ReadMaterialTerms(material, lighting, time, false, &TerrainAlphaReference);
}

void OldTerrainWriteHead(OldTerrainWordWriter& out, const MaterialTerms& t) {
  out.Floats(t.t, 0, t.b, t.r);
  out.Floats(t.h2[0], t.h2[1], t.h2[2], t.am);
}

// R0 to R8: the head, the sun, ambient and the specular row.
void OldTerrainWriteColourRows(OldTerrainWordWriter& out, const MaterialTerms& t,
                               const WorldLighting& l) {
  OldTerrainWriteHead(out, t);
  out.Floats(-l.sunDirection[0], -l.sunDirection[1], -l.sunDirection[2], 0);
  // Kept apart because two rows use it: row 5 as it is, row 7 scaled by sunDiffuseMul.
  float r5[3];
  for (int i = 0; i < 3; ++i) r5[i] = t.d[i] * l.sunDiffuse[i] * t.k[i];
  out.Floats(t.k[0] * t.a[0] * l.ambient[0], t.k[1] * t.a[1] * l.ambient[1],
             t.k[2] * t.a[2] * l.ambient[2], 1);
  out.Floats(t.k[0] * l.ambient2[0], t.k[1] * l.ambient2[1], t.k[2] * l.ambient2[2],
             l.ambient2[3] * t.k[3]);
  out.Floats(r5[0], r5[1], r5[2], t.d[3]);
  out.Floats(l.sunDiffuse[0] * t.h1[0] * t.k[0], l.sunDiffuse[1] * t.h1[1] * t.k[1],
             l.sunDiffuse[2] * t.h1[2] * t.k[2], l.sunDiffuse[3] * t.h1[3] * t.k[3]);
  out.Floats(l.sunDiffuseMul[0] * r5[0], l.sunDiffuseMul[1] * r5[1], l.sunDiffuseMul[2] * r5[2],
             t.d[3]);
  float r8[3];
  for (int i = 0; i < 3; ++i) r8[i] = 2 * t.sm * t.s[i] * l.sunSpecular[i] * l.objectColour[i];
  out.Floats(r8[0], r8[1], r8[2], t.sp);
}

// R0, R1 and P2 to P6: the head, the light counts and the lit colours.
void OldTerrainWriteLightRows(OldTerrainWordWriter& out, const MaterialTerms& t,
                              const WorldLightCounts& counts) {
  OldTerrainWriteHead(out, t);
  out.Ints(static_cast<int32_t>(counts.point), static_cast<int32_t>(counts.spot), 0, 0);
  out.Floats(0.5f * t.c[0] * t.d[0], 0.5f * t.c[1] * t.d[1], 0.5f * t.c[2] * t.d[2], t.d[3]);
  out.Floats(0.5f * t.c[0] * t.h1[0], 0.5f * t.c[1] * t.h1[1], 0.5f * t.c[2] * t.h1[2],
             0.5f * t.c[3] * t.h1[3]);
  // Row 5 is a switch, 1 when either leading count is not zero. Row 6 then gives spot before
  // point, the reverse of row 2: with leadingSpot 1 and leadingPoint 3 the rows are 1 0 0 0 and 1
  // 3 0 0.
  out.Ints(counts.leadingPoint != 0 || counts.leadingSpot != 0, 0, 0, 0);
  out.Ints(static_cast<int32_t>(counts.leadingSpot), static_cast<int32_t>(counts.leadingPoint), 0,
           0);
}

// Adds eight rows: the six layer vectors in layer order, then two closing rows. The row numbers
// must be filled by then, which the class's constructor does.
void OldTerrainWriteLayerTail(OldTerrainWordWriter& out, const Material& material) {
  for (const uint32_t row : MatTerrainOld::TerrainOldRows().layerVector) {
    float v[4];
    material.GetParamVector(v, row);
    out.Vector(v);
  }
  out.Floats(kOldTerrainUnbounded, kOldTerrainUnbounded, kOldTerrainUnbounded,
             kOldTerrainUnbounded);
  out.Floats(kOldTerrainUnbounded, kOldTerrainUnbounded, 0, 0);
}

void OldTerrainSendConstants(MaterialRenderer* renderer, int32_t context,
                             const TerrainOldConstants& c) {
  if (renderer == nullptr || c.words.empty()) return;
  std::vector<float> values(c.words.size());
  // The renderer takes floats, so the words are passed bit for bit; a numeric conversion would
  // turn the integer 3 into 3.0f and change its bits.
  for (size_t i = 0; i < values.size(); ++i) values[i] = std::bit_cast<float>(c.words[i]);
  renderer->SetConstants(context, kOldTerrainPixelStage, 0, values.data(), c.Rows());
}

void OldTerrainSendPassFloats(MaterialRenderer* renderer, int32_t context,
                              const float (&values)[8]) {
  if (renderer != nullptr)
    renderer->SetConstants(context, kOldTerrainVertexStage, kOldTerrainPassSlot, values, 2);
}

// The depth state and stencil reference, written only when they differ.
void OldTerrainSetDepth(MaterialRenderer* renderer, int32_t context, uint32_t state,
                        uint32_t reference) {
  if (renderer == nullptr) return;
  if (renderer->DepthState(context) == state && renderer->StencilReference(context) == reference)
    return;
  renderer->SetRasterValues(context, state, reference);
}

WorldLightCounts OldTerrainBindPassLights(const MatGeneric& terrain, int32_t context,
                                          const LightList* lights) {
  return lights != nullptr ? terrain.BindLights(context, terrain.View(), *lights)
                           : WorldLightCounts{};
}

// The MatGeneric:: qualifier turns off virtual dispatch. A plain terrain.IsKindOf would call the
// terrain class's override, which calls this function again, without end.
bool OldTerrainOwnOrGenericName(const char* name, const char* own, const MatGeneric& terrain) {
  return MaterialNameIs(name, own) || terrain.MatGeneric::IsKindOf(name);
}

}  // namespace

// 1.0 becomes 0.9980392, while 0.5 and exactly 0.999f come back unchanged. ReadMaterialTerms is
// given this function's address, so the signature has to fit there.
float TerrainAlphaReference(float alphaTest) {
  return alphaTest > 0.999f ? kOldTerrainAlphaCeiling : alphaTest;
}

// Row 2, column 1 is words[9]. Nothing checks the range, and a word written as an integer gives no
// meaningful number here.
float TerrainOldConstants::Float(uint32_t row, uint32_t c) const {
  return std::bit_cast<float>(words[row * 4 + c]);
}

// ---- MatTerrainOld ----

MatTerrainOld::Rows MatTerrainOld::rows_{};

// Registers the extra rows and maps them to texture slots. The row numbers land in the static
// rows_, which is zero until the first instance exists and is written again by each later one.
MatTerrainOld::MatTerrainOld(IMaterialSystem& owner) : MatGeneric(owner) {
  passFloats_.fill(1.0f);
  const auto unnamed = [this](int32_t type, uint32_t kind, uint8_t hint) {
    return AddParameter(MaterialVarDef(type, kind, "", hint, nullptr, "", nullptr, nullptr));
  };
  for (uint32_t& row : rows_.layerVector) row = unnamed(kTypeVector4, 0, 4);
  rows_.maskMap = unnamed(kTypeTexture, 12, 0);
  rows_.detailMap = unnamed(kTypeTexture, 12, 0);
  SetTextureSlotRow(0, static_cast<int32_t>(WorldRows().albedoMap));
  SetTextureSlotRow(1, static_cast<int32_t>(rows_.maskMap));
  SetTextureSlotRow(2, static_cast<int32_t>(rows_.detailMap));
  for (uint32_t k = 0; k < kLayers; ++k) {
    // Of a layer's two textures only the albedo carries the sRGB flag; normals are vectors, not
    // colours, and must be read unconverted.
    rows_.layerAlbedo[k] = unnamed(kTypeTexture, 13 | kSrgbTexture, 0);
    rows_.layerNormal[k] = unnamed(kTypeTexture, 14, 0);
    // Slots 0 to 2 are taken, so layer k gets its normal at 2k + 3 and its albedo at 2k + 4: layer
    // 0 uses 3 and 4, layer 5 uses 13 and 14. That ends just below slot 15, where BindMaterial
    // puts the shadow texture.
    SetTextureSlotRow(2 * k + 3, static_cast<int32_t>(rows_.layerNormal[k]));
    SetTextureSlotRow(2 * k + 4, static_cast<int32_t>(rows_.layerAlbedo[k]));
  }
  SetCreationMask(kTerrainOldCreationMask);
  // The per-light pass draws only where the colour passes left no stencil
  // mark.
  lightPassDescription_.depthCompare = 4;
  lightPassDescription_.depthWrite = false;
  lightPassDescription_.stencilFail = 1;
  lightPassDescription_.depthFail = 1;
  lightPassDescription_.stencilPass = 1;
  lightPassDescription_.stencilCompare = 6;
  // Without a renderer lightPassState_ stays -1, and pass 6 then leaves the depth state alone.
  if (MaterialRenderer* const renderer = owner.Renderer())
    lightPassState_ = renderer->AddDepthStencilState(lightPassDescription_);
}

MatTerrainOld::~MatTerrainOld() {
  ReleaseLevels();
}

bool MatTerrainOld::IsKindOf(const char* name) const {
  return OldTerrainOwnOrGenericName(name, "MatTerrainOld", *this);
}

// Runs from the destructor, ReleaseResources and CreateShaders; the helper nulls each pointer, so
// a repeated run releases nothing twice.
void MatTerrainOld::ReleaseLevels() {
  for (RendererShader*& shader : main_) OldTerrainDropShader(shader);
  for (RendererShader*& shader : light_) OldTerrainDropShader(shader);
}

void MatTerrainOld::ReleaseResources() {
  ReleaseLevels();
  MatGeneric::ReleaseResources();
}

void MatTerrainOld::CreateShaders() {
  MaterialRenderer* const renderer = Owner().Renderer();
  ReleaseLevels();
  // Level q takes the first q main names: 0 none, 1 PARALLAX, 2 adds HEIGHTSHADOW, 3 adds HIGHQ.
  // The light list has two names, so q + 1 is capped: level 0 gets LIGHTS alone, levels 1 to 3 get
  // LIGHTS and PARALLAX.
  for (uint32_t q = 0; q < kQualityLevels; ++q) {
    main_[q] = OldTerrainPixelShader(renderer, kOldTerrainMainDefines, q);
    light_[q] = OldTerrainPixelShader(renderer, kOldTerrainLightDefines, std::min(q + 1, 2u));
  }
  MatGeneric::CreateShaders();
  // Comes after the generic step because the new set reuses the declaration of the one it
  // replaces; the argument is read before the swap.
  ReplaceSet(kDefNormalCustom, kVariantPlain,
             OldTerrainSet(Owner(), Set(kDefNormalCustom, kVariantPlain).declaration));
  SetPixelShaders(main_[quality_], light_[quality_]);
}

bool MatTerrainOld::ApplySettings(const TiXmlElement* settings) {
  const char* const text =
      MaterialSettingText(const_cast<TiXmlElement*>(settings), "video", "qwterrainshaders", "0");
  // strtol saturates where atol's overflow is undefined; both read a text
  // that does not begin with a number as 0.
  quality_ = static_cast<int32_t>(std::clamp(std::strtol(text, nullptr, 10), 0L, 3L));
  SetPixelShaders(main_[quality_], light_[quality_]);
  return true;
}

void MatTerrainOld::FillDefaults(Material& material) {
  MatGeneric::FillDefaults(material);
  DefaultTexture(material, rows_.maskMap, kMvDefMaskTex);
  DefaultTexture(material, rows_.detailMap, kMvDefDetailTex);
  for (uint32_t k = 0; k < kLayers; ++k) {
    DefaultTexture(material, rows_.layerAlbedo[k], kMvDefAlbedoTex);
    DefaultTexture(material, rows_.layerNormal[k], kMvDefNormalTex);
  }
  // Flags and sort bias follow the generic defaults so that the terrain's values are the last
  // written.
  material.SetFlags(material.GetFlags() & ~kGenericMaterialFlag);
  material.SetSortBias(kTerrainOldSortBias);
}

void MatTerrainOld::BeginPass(int32_t context, const RenderView* view, int32_t pass) {
  MatGeneric::BeginPass(context, view, pass);
  Owner().SetDepthBias(context, 0.0f);
  float values[8];
  std::copy(passFloats_.begin(), passFloats_.end(), values);
  OldTerrainSendPassFloats(Owner().Renderer(), context, values);
}

// Unlike the simple class, this one does not call the generic BindMaterial: what a pass needs has
// to be set in its case below. A pass without a case gets only the cull mode. The result is 0 for
// every pass.
int32_t MatTerrainOld::BindMaterial(int32_t context, int32_t pass, Material& material,
                                    const LightList* lights) {
  MaterialRenderer* const renderer = Owner().Renderer();
  const auto depth = [renderer](DepthMode mode) {
    return renderer != nullptr ? renderer->DepthModeState(mode) : 0u;
  };
  switch (pass) {
    case 1:
    case 2:
    case 3:
      OldTerrainSetDepth(renderer, context, depth(DepthMode::kTestWrite), 0);
      break;
    case 4:
    case 5:
      BindAerialFog(context, View(), pass, kBlendOff);
      if (renderer != nullptr)
        renderer->SetBlendState(context, renderer->BlendState(BlendPreset::kOff));
      // Pass 4 tests and writes depth; pass 5 draws only where its depth equals the stored one, so
      // it depends on an earlier depth write of the same geometry.
      OldTerrainSetDepth(renderer, context,
                         depth(pass == 4 ? DepthMode::kTestWrite : DepthMode::kEqual), 0);
      if (renderer != nullptr)
        renderer->SetPixelTexture(context, kOldTerrainShadowSlot,
                                  View() != nullptr ? View()->shadowTexture : nullptr);
      OldTerrainSendConstants(renderer, context, Constants(pass, material, {}));
      break;
    case 6: {
      if (lightPassState_ >= 0)
        OldTerrainSetDepth(renderer, context, static_cast<uint32_t>(lightPassState_), 1);
      BindAerialFog(context, View(), pass, kBlendAdd);
      if (renderer != nullptr)
        renderer->SetBlendState(context, renderer->BlendState(BlendPreset::kAdd));
      // The lights are bound first because the binding returns the counts that Constants writes
      // into the block.
      const WorldLightCounts counts = OldTerrainBindPassLights(*this, context, lights);
      OldTerrainSendConstants(renderer, context, Constants(pass, material, counts));
      BindShadowTexture(context, View());
      break;
    }
    default:
      break;
  }
  Owner().ApplyCullMode(context, material);
  return 0;
}

// Colour passes give 17 rows (9 colour rows and the tail of 8), pass 6 gives 16 (7 light rows, a
// specular row, the tail). The tail therefore starts at row 9 in one block and row 8 in the other.
// Any other pass gives an empty block, which is not sent.
TerrainOldConstants MatTerrainOld::Constants(int32_t pass, const Material& material,
                                             const WorldLightCounts& counts) const {
  TerrainOldConstants constants;
  OldTerrainWordWriter out(constants);
  const MaterialTerms t =
      OldTerrainTermsOf(material, ViewLighting(), Owner().VariableFloat(kMvTime));
  if (pass == 4 || pass == 5) {
    OldTerrainWriteColourRows(out, t, ViewLighting());
  } else if (pass == 6) {
    OldTerrainWriteLightRows(out, t, counts);
    out.Floats(0.5f * t.sm * t.s[0], 0.5f * t.sm * t.s[1], 0.5f * t.sm * t.s[2], t.sp);
  } else {
    return constants;
  }
  OldTerrainWriteLayerTail(out, material);
  return constants;
}

// ---- MatTerrainOldSimple ----

MatTerrainOldSimple::MatTerrainOldSimple(IMaterialSystem& owner) : MatGeneric(owner) {
  passFloats_.fill(1.0f);
  SetCreationMask(kTerrainOldCreationMask);
  SetTextureSlotRow(0, static_cast<int32_t>(WorldRows().albedoMap));
}

bool MatTerrainOldSimple::IsKindOf(const char* name) const {
  return OldTerrainOwnOrGenericName(name, "MatTerrainOldSimple", *this);
}

// One fixed pair without quality levels, so it is held in locals instead of fields, and a reload
// has no earlier pair of this class's own to release first.
void MatTerrainOldSimple::CreateShaders() {
  MaterialRenderer* const renderer = Owner().Renderer();
  static constexpr const char* kMain[] = {"SATMASK"};
  static constexpr const char* kLight[] = {"SATMASK", "LIGHTS"};
  RendererShader* main = OldTerrainPixelShader(renderer, kMain, 1);
  RendererShader* light = OldTerrainPixelShader(renderer, kLight, 2);
  MatGeneric::CreateShaders();
  ReplaceSet(kDefNormalCustom, kVariantPlain,
             OldTerrainSet(Owner(), Set(kDefNormalCustom, kVariantPlain).declaration));
  SetPixelShaders(main, light);
  // The class keeps the references SetPixelShaders took.
  OldTerrainDropShader(main);
  OldTerrainDropShader(light);
}

void MatTerrainOldSimple::FillDefaults(Material& material) {
  MatGeneric::FillDefaults(material);
  material.SetParamInt(GenericRows().blendMode, kBlendOff);
  material.SetFlags(material.GetFlags() & ~kGenericMaterialFlag);
  material.SetSortBias(kTerrainOldSimpleSortBias);
}

void MatTerrainOldSimple::BeginPass(int32_t context, const RenderView* view, int32_t pass) {
  MatGeneric::BeginPass(context, view, pass);
  // The first row is fixed at 1 whatever passFloats_ holds there; only its last four floats reach
  // the shader.
  const float values[8] = {
      1, 1, 1, 1, passFloats_[4], passFloats_[5], passFloats_[6], passFloats_[7]};
  OldTerrainSendPassFloats(Owner().Renderer(), context, values);
}

int32_t MatTerrainOldSimple::BindMaterial(int32_t context, int32_t pass, Material& material,
                                          const LightList* lights) {
  // The generic bind goes first, so that the terrain's constants, sent from row 0, are the last
  // written to those rows. Its result is dropped.
  MatGeneric::BindMaterial(context, pass, material, lights);
  MaterialRenderer* const renderer = Owner().Renderer();
  if (pass == 4 || pass == 5) {
    OldTerrainSendConstants(renderer, context, Constants(pass, material, {}));
  } else if (pass == 6) {
    const WorldLightCounts counts = OldTerrainBindPassLights(*this, context, lights);
    OldTerrainSendConstants(renderer, context, Constants(pass, material, counts));
    BindShadowTexture(context, View());
  }
  return 0;
}

// The same leading rows as the layered class but no layer tail: 9 rows for passes 4 and 5, 7 rows
// for pass 6, none otherwise.
TerrainOldConstants MatTerrainOldSimple::Constants(int32_t pass, const Material& material,
                                                   const WorldLightCounts& counts) const {
  TerrainOldConstants constants;
  OldTerrainWordWriter out(constants);
  const MaterialTerms t =
      OldTerrainTermsOf(material, ViewLighting(), Owner().VariableFloat(kMvTime));
  if (pass == 4 || pass == 5)
    OldTerrainWriteColourRows(out, t, ViewLighting());
  else if (pass == 6)
    OldTerrainWriteLightRows(out, t, counts);
  return constants;
}

}  // namespace zrn
