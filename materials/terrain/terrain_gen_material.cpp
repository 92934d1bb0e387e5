/*
 * Defines the terrain's material parameters, makes the materials and shaders it needs, and binds
 * states, constants and textures for each terrain draw. Control narrows step by step: BeginPass
 * sets what a whole pass shares, BindMaterial picks blending and shaders, BindObject sends the
 * terrain's placement, and DrawGeometry unpacks a draw key to bind a block and its tile layers
 * before drawing. These steps talk through members: pass_ and view_ come from BeginPass and
 * terrain_ from BindObject, so both must run before DrawGeometry. lastBlock_ lets consecutive
 * draws of one block skip binding it again, and must be reset wherever those bindings may no
 * longer hold.
 */
#include "materials/terrain/terrain_gen_material.h"

#include <strings.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_settings.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"
#include "materials/terrain/terrain.h"
#include "src/render/pipeline/render_view.h"
#include "src/system/engine_log.h"
#include "src/system/shared_random_state.h"

namespace zrn {
namespace {

constexpr uint32_t kTerrainLogChannel = 4;
constexpr uint32_t kTerrainPixelStage = 0;
constexpr uint32_t kTerrainVertexStage = 1;
constexpr uint32_t kTerrainSuperTileBit = 0x8;
// The low four bits of a draw key hold either a layer count or, with bit 8 set, a super tile. Of
// the super tiles, DrawGeometry binds block textures in colour passes just for the value 9.
constexpr uint32_t kTerrainSuperKeyNibble = 0x9;
// Pixel texture slots 0 to 2 hold the block's textures. Layer i takes slot 4 + 2i for its albedo
// and 5 + 2i for its normal map, so layer 2 uses slots 8 and 9.
constexpr uint32_t kTerrainLayerSlotBase = 4;
constexpr uint32_t kTerrainBlockSlot = 3;
constexpr uint32_t kTerrainTerrainSlot = 2;
constexpr uint32_t kTerrainLayerPixelSlot = 1;
constexpr uint32_t kTerrainLayerVertexSlot = 5;
constexpr uint32_t kTerrainTileSlot = 4;
// The frames a handed shadow record stays valid past the current one.
constexpr uint32_t kTerrainShadowStampAhead = 3;

// The process-wide settings of every terrain material.
int32_t gDetailLevel = -1;
bool gSeparateAlpha = true;

// The number is the value stored in the material; 1 is the one FillDefaults and BindLayerConstants
// test for. The table is passed without a count, so the null entry marks its end.
const PropertyChoice kTerrainProjectionChoices[] = {
    {"$basic", nullptr, 0},
    {"$vertical", nullptr, 1},
    {nullptr, nullptr, 0},
};

// Passes 1 to 3 are depth passes, 4 and 5 colour passes. Pass 6 is skipped throughout, and pass 8
// is accepted by BindMaterial with no state bound.
bool TerrainIsDepthPass(int32_t pass) {
  return pass >= 1 && pass <= 3;
}

bool TerrainIsColourPass(int32_t pass) {
  return pass == 4 || pass == 5;
}

// Keeps the bit pattern, so that floats and integers can share one array of words.
uint32_t TerrainBits(float value) {
  return std::bit_cast<uint32_t>(value);
}

// Gives null both for an unset row and for a value without entries; otherwise the first entry's
// texture, without adding a reference.
Texture* TerrainRowTexture(const Material& material, uint32_t row) {
  const MaterialValue* const value = material.Value(row);
  if (value == nullptr || value->entries.empty()) return nullptr;
  return value->entries[0].texture;
}

// A missing family, one whose variants are not allocated yet, or an index past its end gives a
// null shader instead of a bad read.
RendererShader* TerrainVariant(const ISuperShader* family, uint32_t index) {
  if (family == nullptr || !family->VariantsAllocated() || index >= family->VariantCount())
    return nullptr;
  return family->GetVariant(index);
}

// Takes the pointer by reference and clears it, so dropping the same member twice releases it
// once.
void TerrainDrop(RendererShader*& shader) {
  if (shader != nullptr) shader->Release();
  shader = nullptr;
}

void TerrainDrop(ISuperShader*& family) {
  if (family != nullptr) family->Release();
  family = nullptr;
}

// A family made and asked to prepare its variants.
ISuperShader* TerrainPreparedFamily(IMaterialSystem& system, const char* name, int32_t kind,
                                    const char* const* dimensions, const char* const* fixed) {
  ISuperShader* const family = system.CreateSuperShader(name, kind, dimensions, fixed);
  if (family != nullptr) family->Precompile();
  return family;
}

// Reads the current state first, so the renderer is called only for a filter or address mode that
// differs.
void TerrainSetSampler(MaterialRenderer& renderer, int32_t context, uint32_t slot, uint32_t filter,
                       uint32_t address) {
  if (renderer.SamplerFilter(context, slot) != filter)
    renderer.SetSamplerFilter(context, slot, filter);
  if (renderer.SamplerAddress(context, slot) != address)
    renderer.SetSamplerAddress(context, slot, address);
}

// At most 192 words fit. The count is rounded up to whole registers of four and the rest stays
// zero: 10 words go out as 3 registers, the last two values being 0. Integers travel as raw bits
// and are not converted to float values.
void TerrainSendWords(MaterialRenderer& renderer, int32_t context, uint32_t stage, uint32_t slot,
                      const uint32_t* words, uint32_t count) {
  float values[16 * 12] = {};
  const uint32_t registers = (count + 3) / 4;
  for (uint32_t i = 0; i < count; ++i) values[i] = std::bit_cast<float>(words[i]);
  renderer.SetConstants(context, stage, slot, values, registers);
}

// The name must be longer than the suffix, so ".emat" alone does not match; case is ignored. The C
// comparison works on the view's data because the view runs to the end of the terminated name.
bool IsTerrainMaterialFile(const char* name) {
  const std::string_view text(name);
  return text.size() > 5 && strcasecmp(text.substr(text.size() - 5).data(), ".emat") == 0;
}

// Integer base-2 logarithm of a texel count; 0 below 2.
float TerrainLog2Of(uint32_t size) {
  // The result is rounded down: 1024 has a bit width of 11 and gives 10, while 1000 gives 9.
  return size < 2 ? 0.0f : static_cast<float>(std::bit_width(size) - 1);
}

}  // namespace

TerrainGenMaterial::Rows TerrainGenMaterial::rows_{};

// Each AddParameter call returns a row number, and all later access to a material's values goes
// through these numbers. They are kept in a static, so a second instance overwrites them; this
// holds together only while every registration yields the same rows.
TerrainGenMaterial::TerrainGenMaterial(IMaterialSystem& owner) : MatWorldClass(owner) {
  const auto texture = [this](const char* name, uint32_t kind, const char* tooltip) {
    return AddParameter(
        MaterialVarDef(kTypeTexture, kind, name, 0, nullptr, "texture", nullptr, tooltip));
  };
  const auto slider = [this](const char* name, const char* range, const char* fallback,
                             const char* tooltip) {
    return AddParameter(MaterialVarDef(kTypeFloat, 0, name, 4, fallback, "slider", range, tooltip));
  };
  rows_.normalMap = texture("NormalMap", 2, "Normalmap texture");
  rows_.specularPower = slider("SpecularPower", "1 512 1", "128", "Exponent of specular term");
  rows_.specularScale =
      slider("SpecularScale", "0 5 0.01", "0", "Multiplier for specular. When not set, its's 1.");
  rows_.projection =
      AddParameter(MaterialVarDef(kTypeInt, 0, "Projection", 0, "$basic", "combobox", nullptr,
                                  "Projection of texture", kTerrainProjectionChoices));
  rows_.scaleU = slider("ScaleU", "0.1 100 0.1", "5", "Scale of U in meters");
  rows_.scaleV = slider("ScaleV", "0.1 100 0.1", "5", "Scale of V in meters");
  rows_.parallaxScale = slider("ParallaxScale", "0.0 0.1 0.0001", "0",
                               "Scale factor for parallax mapping. Depends on scale of UV.");
  rows_.plantMat = AddParameter(MaterialVarDef(kTypeResource, 0, "PlantMat", 0, nullptr, "editbox",
                                               "emat", "Definition of plant material"));
  rows_.debugColor = AddParameter(MaterialVarDef(kTypeColor, 0, "DebugColor", 3, "0 0 0 0", "color",
                                                 nullptr, "Debug layers color"));
  rows_.emissiveColor =
      AddParameter(MaterialVarDef(kTypeColor, 0, "EmissiveColor", 3, "0 0 0 0", "color", nullptr,
                                  "emissive layers color, added to ambient"));
  rows_.edSupertextureMap =
      texture("ed_SupertextureMap", 15, "Emmission texture (is added to final lighting equations");
  rows_.edNormalMap = texture("ed_NormalMap", 15, "Normal which is used to compute final normal");
  rows_.edNormalWeight =
      slider("ed_NormalWeight", "0 10 0.01", "0.0", "Weight of normal map for normal texture");
  rows_.edHeightOffs = slider("ed_HeightOffs", "-100.0 100.0 0.1", "0",
                              "TEST, height offset used when computing normal map");
  rows_.edScaleSupertextureMap = slider("ed_ScaleSupertextureMap", "1 100000.0 1", "5",
                                        "scale (in engine units) when computing supertexture");
  rows_.edScaleNormalMap = slider("ed_ScaleNormalMap", "1 100000.0 1", "5",
                                  "scale (in engine units) when computing normalmap");
  rows_.edGenSupertexture = AddParameter(MaterialVarDef(
      kTypeBool, 0, "ed_GenSupertexture", 0, "true", "checkbox", nullptr,
      "when set (default), texture is used for supertexture generation (zero layer is used "
      "always!)"));
  rows_.firstVector =
      AddParameter(MaterialVarDef(kTypeVector4, 0, "", 0, nullptr, "", nullptr, nullptr));
  rows_.secondVector =
      AddParameter(MaterialVarDef(kTypeVector4, 0, "", 0, nullptr, "", nullptr, nullptr));
  // The row has no name. MakeInternalMaterial writes it and BindMaterial reads it to choose the
  // shader variant.
  rows_.layerCount =
      AddParameter(MaterialVarDef(kTypeInt, 0, "", 0, nullptr, "", nullptr, nullptr));
}

TerrainGenMaterial::~TerrainGenMaterial() {
  ReleaseInternalMaterials();
  ReleaseShaders();
}

bool TerrainGenMaterial::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "TerrainMaterial") || MaterialNameIs(name, "MatWorldClass");
}

// Without a class name the creation flag alone decides; with one, the name alone decides and the
// flags are ignored.
bool TerrainGenMaterial::MatchesFilter(const MaterialFilter& filter) const {
  if (filter.className == nullptr || filter.className[0] == '\0')
    return (filter.creationFlags & kTerrainCreationFlag) != 0;
  return MaterialNameIs(filter.className, "TerrainMaterial");
}

void TerrainGenMaterial::ReleaseResources() {
  ReleaseInternalMaterials();
  ReleaseShaders();
}

// Each filled entry holds one reference of the class's own, given back here. Clearing the entry
// lets this run again from MakeInternalMaterials, ReleaseResources and the destructor.
void TerrainGenMaterial::ReleaseInternalMaterials() {
  for (Material*& material : internal_) {
    if (material != nullptr) material->Release();
    material = nullptr;
  }
}

void TerrainGenMaterial::ReleaseShaders() {
  TerrainDrop(detailPixel_);
  TerrainDrop(debugPixel_);
  TerrainDrop(detailVertex_);
  TerrainDrop(depthPixel_);
  TerrainDrop(superPixel_);
  TerrainDrop(superVertex_);
  TerrainDrop(depthVertex_);
}

// The stored level is -1 until settings are applied, which reads as 0 here.
int32_t TerrainGenMaterial::DetailLevel() {
  return std::max(gDetailLevel, 0);
}

bool TerrainGenMaterial::SeparateAlpha() {
  return gSeparateAlpha;
}

// BindLayerConstants multiplies a layer's parallax scale by this. Level 0, like any unlisted
// level, gives 0 and so turns parallax off.
float TerrainGenMaterial::DetailFactor(int32_t level) {
  switch (level) {
    case 1:
      return 0.75f;
    case 2:
      return 0.5f;
    case 3:
      return 1.0f;
    default:
      return 0.0f;
  }
}

// Without a renderer the vertex declarations are left as they are, and the call still returns 0.
int32_t TerrainGenMaterial::CreateDeviceResources(const TiXmlElement* settings) {
  ApplySettings(settings);
  MakeInternalMaterials();
  if (MaterialRenderer* const renderer = Owner().Renderer()) {
    // Both declarations hold a single position element and differ only in its format; BindObject
    // pairs them with a stride of 8 or 4 bytes.
    const MaterialVertexElement wide{"POSITION", 0, 18};
    const MaterialVertexElement narrow{"POSITION", 0, kVertexShort2};
    declarations_[0] = renderer->CreateVertexDeclaration(&wide, 1);
    declarations_[1] = renderer->CreateVertexDeclaration(&narrow, 1);
  }
  return 0;
}

// The order in internal_ matters: entry 0 is the super material and entry 1 the debug material,
// which BindMaterial recognises by address. The detail materials follow, number i carrying a layer
// count of i, and the default material comes last.
void TerrainGenMaterial::MakeInternalMaterials() {
  ReleaseInternalMaterials();
  internal_[0] = MakeInternalMaterial(kSuperMaterial, -1);
  internal_[1] = MakeInternalMaterial(kDebugMaterial, -1);
  for (uint32_t i = 0; i < kDetailMaterials; ++i) {
    const std::string name = kDetailMaterialPrefix + std::to_string(i);
    internal_[2 + i] = MakeInternalMaterial(name.c_str(), static_cast<int32_t>(i));
  }
  internal_[2 + kDetailMaterials] = MakeInternalMaterial(kDefaultMaterial, -1);
}

// On success the caller owns one reference to the result; on failure the result is null and no
// reference is left over.
Material* TerrainGenMaterial::MakeInternalMaterial(const char* name, int32_t layerCount) {
  IMaterialSystem& system = Owner();
  const ResourceName resource = ResourceName::FromName(name);
  // A found or loaded material comes with a reference for the caller,
  // which the class keeps; a file's layer is served as the terrain's clone.
  Material* material = IsTerrainMaterialFile(name)
                           ? system.GetMaterial(resource, kTerrainCreationFlag, true)
                           : system.FindMaterial(resource);
  bool made = false;
  if (material == nullptr) {
    material = system.GetOrCreateMaterial(resource);
    made = material != nullptr;
  }
  // A material of a terrain class (this one or an earlier registration's,
  // whose rows are the same) is used as found; a classless one is given
  // this class; one of any other class is refused, since its rows mean
  // something else.
  const MaterialClass* const found = material != nullptr ? material->GetClass() : nullptr;
  const bool accepted =
      material != nullptr &&
      (found != nullptr ? found->IsKindOf("TerrainMaterial") : material->SetClass(this));
  if (!accepted) {
    EngineLog(kLogError, kTerrainLogChannel,
              "TerrainGenMaterial : Cannot create one of default materials (%s)", name);
    // A made material's only reference is the system's: giving it back
    // drops the material.
    if (material != nullptr) material->Release();
    return nullptr;
  }
  // Materials that are not detail materials get -1, which BindMaterial turns into variant 0.
  material->SetParamInt(rows_.layerCount, layerCount);
  material->Prepare();
  // The creation's reference is the system's; the class takes its own.
  if (made) material->AddRef();
  return material;
}

bool TerrainGenMaterial::ApplySettings(const TiXmlElement* settings) {
  auto* const root = const_cast<TiXmlElement*>(settings);
  // strtol, not atol: an out-of-range number saturates instead of being
  // undefined.
  const long detail =
      std::strtol(MaterialSettingText(root, "render", "terraindetail", "1"), nullptr, 10);
  // Only a value that parses to exactly 1 turns this on; text that is no number parses to 0 and
  // turns it off.
  gSeparateAlpha =
      std::strtol(MaterialSettingText(root, "render", "terrainsalpha", "1"), nullptr, 10) == 1;
  // Clamping before the cast keeps a large long from being cut to a wrong int: 7 becomes 3 and -2
  // becomes 0. The stored level can therefore not return to its initial -1.
  const int32_t level = static_cast<int32_t>(std::clamp(detail, 0L, 3L));
  if (level != gDetailLevel) {
    gDetailLevel = level;
    // Families are rebuilt only if they exist already; before CreateShaders has run there is
    // nothing to replace.
    if (detailPixel_ != nullptr) CreateLayerFamilies();
  }
  return true;
}

// Both new families are requested before the old ones are dropped, so the old references are held
// until the requests are done.
void TerrainGenMaterial::CreateLayerFamilies() {
  static constexpr const char* kLayers[] = {"LAYERS[5]", nullptr};
  // The list ends at the first null, so without separate alpha it ends right after "OPT3". The
  // trailing null is needed for the other case.
  const char* const detailFixed[] = {"OPT3", gSeparateAlpha ? "SALPHA" : nullptr, nullptr};
  const char* const debugFixed[] = {"DEBUG", gSeparateAlpha ? "SALPHA" : nullptr, nullptr};
  ISuperShader* const detail =
      TerrainPreparedFamily(Owner(), "terrain/ps_zrnterrain_detail", 4, kLayers, detailFixed);
  ISuperShader* const debug =
      TerrainPreparedFamily(Owner(), "terrain/ps_zrnterrain_detail", 4, kLayers, debugFixed);
  TerrainDrop(detailPixel_);
  TerrainDrop(debugPixel_);
  detailPixel_ = detail;
  debugPixel_ = debug;
}

void TerrainGenMaterial::CreateShaders() {
  static constexpr const char* kLayers[] = {"LAYERS[5]", nullptr};
  static constexpr const char* kLinear[] = {"LINEAR", nullptr};
  MaterialRenderer* const renderer = Owner().Renderer();
  // Without a renderer this yields null, and the single shaders stay null.
  const auto shader = [renderer](const char* name, int32_t kind) {
    return renderer != nullptr ? renderer->GetShader(name, kind, nullptr, 0) : nullptr;
  };
  CreateLayerFamilies();
  TerrainDrop(superPixel_);
  TerrainDrop(superVertex_);
  TerrainDrop(depthVertex_);
  superPixel_ = shader("terrain/ps_zrnterrain_super", 4);
  superVertex_ = shader("terrain/vs_zrnterrain_super", 3);
  // BeginPass picks variant 1 of this family for pass 1 and variant 0 for the other depth passes.
  ISuperShader* const depth =
      TerrainPreparedFamily(Owner(), "terrain/ps_zrnterrain_depth", 4, kLinear, nullptr);
  TerrainDrop(depthPixel_);
  depthPixel_ = depth;
  depthVertex_ = shader("terrain/vs_zrnterrain_depth", 3);
  ISuperShader* const vertex =
      TerrainPreparedFamily(Owner(), "terrain/vs_zrnterrain_detail", 3, kLayers, nullptr);
  TerrainDrop(detailVertex_);
  detailVertex_ = vertex;
}

// Fills only rows that have no value, so what a material already defines is kept. The exceptions
// are a tiny, negative or NaN parallax scale, parallax on a vertical projection, and the depth
// flags, which are set whatever the material held.
void TerrainGenMaterial::FillDefaults(Material& material) {
  if (material.Value(rows_.debugColor) == nullptr) {
    // Scales a draw so that 32767 becomes 1. The separate statements fix the order of the draws as
    // blue, green, red; reordering them would give other colours from the same random state.
    constexpr float kScale = 1.0f / 32767.0f;
    const float blue = static_cast<float>(SharedRandomDraw()) * kScale;
    const float green = static_cast<float>(SharedRandomDraw()) * kScale;
    const float red = static_cast<float>(SharedRandomDraw()) * kScale;
    const float colour[4] = {red, green, blue, 1.0f};
    material.SetParamVector(rows_.debugColor, colour);
  }
  for (const uint32_t row : {rows_.edGenSupertexture, rows_.edScaleNormalMap,
                             rows_.edScaleSupertextureMap, rows_.edHeightOffs, rows_.edNormalWeight,
                             rows_.emissiveColor, rows_.specularScale, rows_.specularPower})
    if (material.Value(row) == nullptr) material.SetParamDefault(row);
  // Not "at least 0.00001" includes NaN.
  if (material.Value(rows_.parallaxScale) == nullptr ||
      !(material.GetParamFloat(rows_.parallaxScale, 0.0f) >= 0.00001f)) {
    // A stored NaN is not overwritten in place: the value is made afresh.
    material.FreeValue(rows_.parallaxScale);
    material.SetParamFloat(rows_.parallaxScale, 0.0f);
  }
  if (material.Value(rows_.projection) == nullptr) material.SetParamDefault(rows_.projection);
  // This has to follow the filling of both rows, as it reads them. With projection 1, a scale of
  // 0.02 is reset to 0, while 0.00005 passes the earlier check and is left alone here.
  if (material.GetParamInt(rows_.projection, 0) == 1 &&
      std::fabs(material.GetParamFloat(rows_.parallaxScale, 0.0f)) > 0.0001f) {
    EngineLog(kLogInformation, kTerrainLogChannel,
              "TerrainMaterial %s : vertical material defined with parallax, disabling parallax "
              "effect",
              material.NameText());
    material.SetParamFloat(rows_.parallaxScale, 0.0f);
  }
  for (const uint32_t row : {rows_.scaleU, rows_.scaleV})
    if (material.Value(row) == nullptr) material.SetParamDefault(row);
  const char* const name = material.NameText();
  uint32_t flags = material.GetFlags();
  // Only the super material writes depth. The layers are drawn over it with depth testing alone.
  if (name != nullptr && std::string_view(name) == kSuperMaterial) {
    flags |= kMatDepthWrite;
  } else {
    flags &= ~kMatDepthWrite;
    // The mask 0xE covers bits 1 to 3, the numbers of the depth passes, so every other material is
    // taken out of those.
    material.SetPassMask(static_cast<uint16_t>(material.PassMask() & ~0xEu));
  }
  material.SetFlags(flags | kMatSingleSided | kMatDepthTest);
  for (const auto& [row, variable] :
       {std::pair{WorldRows().albedoMap, static_cast<uint32_t>(kMvDefDetailTex)},
        std::pair{rows_.normalMap, static_cast<uint32_t>(kMvIdentNormalDxtTexture)}}) {
    if (material.Value(row) != nullptr) continue;
    Texture* const texture = Owner().VariableTexture(variable);
    // The texture belongs to the material system, so a reference is added before it is stored in
    // the material.
    if (texture != nullptr) texture->AddRef();
    material.SetParamTexture(row, texture, 0);
  }
}

void TerrainGenMaterial::BeginFrame() {
  // The remembered object stays from frame to frame: only the class's
  // per-frame block starts over.
  lastBlock_ = -1;
}

// The pass and view are recorded even for pass 6, because DrawGeometry checks pass_ to skip its
// draws. The remaining passes bind here what all their draws share.
void TerrainGenMaterial::BeginPass(int32_t context, const RenderView* view, int32_t pass) {
  view_ = view;
  pass_ = pass;
  if (pass == 6) return;
  BindViewConstants(context, view, pass);
  BindAerialFog(context, view, pass, kBlendOff);
  MaterialRenderer* const renderer = Owner().Renderer();
  if (renderer == nullptr) return;
  if (pass > 3) {
    // Layer textures repeat across the ground, hence the wrap mode. Starting from slot 4, even
    // slots are albedo maps and odd slots normal maps, matching the order in which
    // BindLayerConstants binds them.
    const uint32_t wrap = renderer->AddressState(AddressMode::kWrap);
    for (uint32_t slot = kTerrainLayerSlotBase; slot < kTerrainLayerSlotBase + 2 * kDetailMaterials;
         ++slot)
      TerrainSetSampler(*renderer, context, slot, Owner().FilterKey(slot % 2 == 0 ? 8 : 9), wrap);
  }
  if (TerrainIsDepthPass(pass)) {
    renderer->SetRasterValues(context, renderer->DepthModeState(DepthMode::kTestWrite),
                              renderer->StencilReference(context));
    renderer->SetBlendState(context, renderer->BlendState(BlendPreset::kOff));
    renderer->SetRenderState(context, kStateColorWriteMask, 15);
    // The depth shaders are set once per pass, which is why BindMaterial returns early for depth
    // passes without choosing any.
    renderer->SetShaders(context, depthVertex_, TerrainVariant(depthPixel_, pass == 1 ? 1 : 0));
    return;
  }
  if (TerrainIsColourPass(pass)) BindColourPassStates(context, pass);
}

// Uses the renderer without a check, so the caller must have made sure there is one, as BeginPass
// does.
void TerrainGenMaterial::BindColourPassStates(int32_t context, int32_t pass) {
  MaterialRenderer& renderer = *Owner().Renderer();
  renderer.SetRenderState(context, kStateColorWriteMask, 15);
  // Pass 5 tests depth without writing it; pass 4 does both.
  renderer.SetRasterValues(
      context, renderer.DepthModeState(pass == 5 ? DepthMode::kTest : DepthMode::kTestWrite),
      renderer.StencilReference(context));
  const uint32_t clamp = renderer.AddressState(AddressMode::kClamp);
  const uint32_t filters[3] = {9, 8, 7};
  // Slots 0 to 2 take the textures of one block, clamped so that sampling at a block's edge does
  // not wrap to its far side.
  for (uint32_t slot = 0; slot < 3; ++slot)
    TerrainSetSampler(renderer, context, slot, Owner().FilterKey(filters[slot]), clamp);
  BindLightingConstants(context);
}

// Fills seven registers whose order the pixel shader depends on. The light scale rides in the
// fourth value of the specular register, and the third register is the sun colour times its
// multiplier: 0.8 with a multiplier of 0.5 gives 0.4. Without a view a default lighting record is
// used.
void TerrainGenMaterial::BindLightingConstants(int32_t context) {
  const ViewLighting lighting = view_ != nullptr ? view_->lighting : ViewLighting{};
  const float* const eye = Owner().VariableVector(kMvEyePos);
  const float* const d = lighting.sunDiffuse;
  const float* const back = lighting.sunDiffuseMultiplier;
  const float rows[7 * 4] = {
      d[0],
      d[1],
      d[2],
      d[3],
      lighting.sunSpecular[0],
      lighting.sunSpecular[1],
      lighting.sunSpecular[2],
      lighting.lightScale,
      d[0] * back[0],
      d[1] * back[1],
      d[2] * back[2],
      d[3],
      lighting.ambient[0],
      lighting.ambient[1],
      lighting.ambient[2],
      lighting.ambient[3],
      lighting.ambient2[0],
      lighting.ambient2[1],
      lighting.ambient2[2],
      lighting.ambient2[3],
      lighting.sunDirection[0],
      lighting.sunDirection[1],
      lighting.sunDirection[2],
      0,
      eye[0],
      eye[1],
      eye[2],
      eye[3],
  };
  Owner().Renderer()->SetConstants(context, kTerrainPixelStage, 0, rows, 7);
}

bool TerrainGenMaterial::BindSuperTextureLayers(int32_t) {
  // The terrain keeps no list of super-texture layers on this build, so no
  // layer is enabled and the debug view is not drawn.
  return false;
}

// Returns 0 when the material has nothing to draw in this pass and 1 otherwise. The block is
// forgotten first, so the next draw binds its block's constants and textures again.
int32_t TerrainGenMaterial::BindMaterial(int32_t context, int32_t pass, Material& material,
                                         const LightList*) {
  lastBlock_ = -1;
  if (pass == 6) return 0;
  MaterialRenderer* const renderer = Owner().Renderer();
  const bool colour = TerrainIsColourPass(pass);
  // The internal materials are told apart by address, so another material with the same name does
  // not take this branch.
  if (&material == internal_[1]) {
    if (!colour || !BindSuperTextureLayers(context)) return 0;
    if (renderer != nullptr) {
      renderer->SetRasterValues(context, renderer->DepthModeState(DepthMode::kTest),
                                renderer->StencilReference(context));
      renderer->SetBlend(context, PassBlend::kAlpha);
    }
    return 1;
  }
  if (TerrainIsDepthPass(pass) || pass == 8) return 1;
  if (!colour) return 0;
  if (renderer == nullptr) return 1;
  if (&material == internal_[0]) {
    renderer->SetBlendState(context, renderer->BlendState(BlendPreset::kOff));
    renderer->SetRasterValues(
        context, renderer->DepthModeState(pass == 5 ? DepthMode::kTest : DepthMode::kTestWrite),
        renderer->StencilReference(context));
    renderer->SetShaders(context, superVertex_, superPixel_);
    return 1;
  }
  // The layers lie on the surface drawn by the super material, so they test against its depth
  // without writing and are blended in.
  renderer->SetRasterValues(context, renderer->DepthModeState(DepthMode::kTest),
                            renderer->StencilReference(context));
  const int32_t layers = material.GetParamInt(rows_.layerCount, 0);
  // The layer count is the variant index; -1 or an unset value selects variant 0. A count past the
  // family's end gives null shaders through TerrainVariant.
  const uint32_t variant = layers > 0 ? static_cast<uint32_t>(layers) : 0u;
  renderer->SetShaders(context, TerrainVariant(detailVertex_, variant),
                       TerrainVariant(detailPixel_, variant));
  renderer->SetBlendState(context, renderer->BlendState(BlendPreset::kPremultiplied));
  return 1;
}

void TerrainGenMaterial::BindObject(int32_t context, const MaterialDrawObject* object) {
  MaterialClass::BindObject(context, object);
  // A null object or one that is no terrain draw leaves terrain_ null, and DrawGeometry then binds
  // nothing for it.
  const auto* const item = dynamic_cast<const TerrainDrawObject*>(object);
  terrain_ = item != nullptr ? &item->DrawnTerrain() : nullptr;
  if (terrain_ == nullptr) return;
  Terrain& t = *terrain_;
  t.SetDetailLevel(viewTerrainDetail_, 0);
  MaterialRenderer* const renderer = Owner().Renderer();
  if (renderer == nullptr) return;
  const std::array<float, 4>& m = t.TextureManager().depthFactors;
  const float span = m[2] - m[1];
  // With depth factors {1, 1, 101, 2} the span is 100 and the scale 2 * 1 * 100 = 200, so the two
  // values sent are -1 / 200 = -0.005 and 101 / 100 = 1.01.
  const float scale = m[3] * m[0] * span;
  // A mapping of no depth span reads as none rather than as infinities.
  const float r00 = scale != 0.0f ? -1.0f / scale : 0.0f;
  const float r01 = span != 0.0f ? m[2] / span : 0.0f;
  const TerrainDrawData& draw = t.DrawData();
  const Texture* const height = draw.heightTexture.Get();
  // Sends the size of one texel; with no height texture, or one of zero width, it sends 0 instead
  // of dividing by zero.
  const float inverseWidth =
      height != nullptr && height->Width() > 0 ? 1.0f / static_cast<float>(height->Width()) : 0.0f;
  const float inverseHeight = height != nullptr && height->Height() > 0
                                  ? 1.0f / static_cast<float>(height->Height())
                                  : 0.0f;
  const Vector3& origin = t.Origin();
  const float c = t.CellSize();
  // Five registers in the order the vertex shader reads them. The first four hold floats as bit
  // patterns, while the last holds the tile counts as true integers and must be read as such.
  const uint32_t words[20] = {
      TerrainBits(r00),
      TerrainBits(r01),
      0,
      TerrainBits(1.0f),
      TerrainBits(origin.x),
      TerrainBits(origin.y),
      TerrainBits(origin.z),
      0,
      TerrainBits(c),
      TerrainBits(t.HeightScale() * 65536.0f),
      TerrainBits(c),
      0,
      TerrainBits(inverseWidth),
      TerrainBits(inverseHeight),
      0,
      0,
      static_cast<uint32_t>(t.TilesPerBlock()),
      static_cast<uint32_t>(t.CellsPerTile()),
      static_cast<uint32_t>(t.TilesX()),
      static_cast<uint32_t>(t.TilesZ()),
  };
  TerrainSendWords(*renderer, context, kTerrainVertexStage, kTerrainTerrainSlot, words, 20);
  const float inverseCell = 1.0f / c;
  const float cells[4] = {inverseCell, inverseCell, origin.x * inverseCell, origin.y * inverseCell};
  renderer->SetConstants(context, kTerrainPixelStage, kTerrainTerrainSlot, cells, 1);
  renderer->SetVertexTexture(context, 0, draw.heightTexture.Get(),
                             renderer->FilterState(FilterPreset::kPoint),
                             renderer->AddressState(AddressMode::kClamp));
  const TerrainShadowData* const shadow = t.CurrentShadowData();
  // The record is handed over only when its pointer differs from the last one handed. At frame 100
  // the stamp is 103.
  if (shadow != handedShadow_) {
    handedShadow_ = shadow;
    handedShadowStamp_ = Owner().FrameCounter() + kTerrainShadowStampAhead;
    renderer->SetShadowRecord(context, shadow, handedShadowStamp_);
  }
  // Format 1 has 8 bytes per vertex and every other format 4; the stride and the declaration must
  // describe the same format.
  const bool wide = draw.vertexFormat == 1;
  renderer->SetVertexStream(context, 0, draw.vertexBuffer, 0, wide ? 8 : 4);
  renderer->SetVertexDeclaration(context, Declaration(draw.vertexFormat));
}

// Sends the block's first cell and the mappings of two texture groups, then binds one texture per
// group for the requested number of groups. Needs a renderer, which DrawGeometry checks.
void TerrainGenMaterial::BindBlock(int32_t context, const Terrain& terrain, uint32_t block,
                                   uint32_t textures) {
  MaterialRenderer& renderer = *Owner().Renderer();
  const TerrainTextureManager& manager = terrain.TextureManager();
  const int32_t perBlock = std::max(terrain.TilesPerBlock(), 1);
  // Rounds up so that a partly filled last block counts. With 10 tiles in a row and 4 per block
  // there are 3 blocks per row; at 16 cells per tile, block 5 is column 2 of row 1 and starts at
  // cell (128, 64).
  const int32_t blocksPerRow = std::max((terrain.TilesX() + perBlock - 1) / perBlock, 1);
  const int32_t span = terrain.CellsPerTile() * perBlock;
  const int32_t index = static_cast<int32_t>(block);
  uint32_t words[12] = {static_cast<uint32_t>((index % blocksPerRow) * span),
                        static_cast<uint32_t>((index / blocksPerRow) * span), 0, 0};
  for (uint32_t g = 0; g < 2; ++g)
    for (uint32_t i = 0; i < 4; ++i)
      words[4 + g * 4 + i] = TerrainBits(manager.groups[g].mapping[i]);
  TerrainSendWords(renderer, context, kTerrainVertexStage, kTerrainBlockSlot, words, 12);
  for (uint32_t g = 0; g < textures; ++g) {
    const std::vector<TextureRef>& blockTextures = manager.groups[g].blockTextures;
    // The third group is optional: when it has no textures its slot is left as it was. In the
    // other cases a block beyond the list binds null.
    if (g == 2 && blockTextures.empty()) continue;
    renderer.SetPixelTexture(context, g,
                             block < blockTextures.size() ? blockTextures[block].Get() : nullptr);
  }
  // Remembered so that DrawGeometry can skip this work for the next draw of the same block.
  lastBlock_ = index;
}

// Gathers the constants and textures of a tile's layers. Each layer takes 12 words (3 registers)
// in the pixel block and 16 floats (4 registers) in the vertex block, so a new value must fit this
// spacing. An unknown tile changes nothing.
void TerrainGenMaterial::BindLayerConstants(int32_t context, const Terrain& terrain,
                                            uint32_t tileIndex, uint32_t layers) {
  const TerrainTile* const tile = terrain.TileByIndex(tileIndex);
  if (tile == nullptr) return;
  MaterialRenderer& renderer = *Owner().Renderer();
  // The count comes from a draw key and is capped to the size of the arrays below.
  const uint32_t n = std::min(layers, TerrainTile::kMaxLayers);
  const float g = DetailFactor(DetailLevel());
  const float c = terrain.CellSize();
  const float h = terrain.HeightScale();
  uint32_t pixel[TerrainTile::kMaxLayers * 12] = {};
  float vertex[TerrainTile::kMaxLayers * 16] = {};
  for (uint32_t i = 0; i < n; ++i) {
    const Material* const layer = tile->LayerMaterial(i);
    // A layer without a material keeps its zeros in the arrays, and its texture slots are not
    // touched.
    if (layer == nullptr) continue;
    const Texture* const albedo = TerrainRowTexture(*layer, WorldRows().albedoMap);
    const Texture* const normal = TerrainRowTexture(*layer, rows_.normalMap);
    const uint32_t albedoSize = albedo != nullptr ? albedo->Width() : 0;
    const uint32_t normalSize = normal != nullptr ? normal->Width() : 0;
    // The detail level weakens or removes parallax: a scale of 0.04 at level 1 gives 0.03, and at
    // level 0 gives 0, which also clears the flag in out[8].
    const float p = g * layer->GetParamFloat(rows_.parallaxScale, 0.0f);
    const int32_t projection = layer->GetParamInt(rows_.projection, 0);
    uint32_t* const out = &pixel[i * 12];
    out[0] = TerrainBits(layer->GetParamFloat(rows_.specularPower, 128.0f));
    out[1] = TerrainBits(layer->GetParamFloat(rows_.specularScale, 0.0f));
    out[4] = TerrainBits(p);
    out[5] = TerrainBits(TerrainLog2Of(albedoSize));
    out[6] = TerrainBits(static_cast<float>(albedoSize));
    out[7] = TerrainBits(static_cast<float>(normalSize));
    // The two flags are stored as integers among float bit patterns, so the shader must read this
    // register as integers.
    out[8] = p > 0.0f ? 1u : 0u;
    out[9] = projection != 0 ? 1u : 0u;
    float* const v = &vertex[i * 16];
    const float su = layer->GetParamFloat(rows_.scaleU, 5.0f);
    const float sv = layer->GetParamFloat(rows_.scaleV, 5.0f);
    // Texture repeats per cell: a cell size of 2 and a ScaleU of 5 give 0.4, one repeat every 2.5
    // cells. Neither scale may be zero.
    v[0] = c / su;
    // The first two registers give the two texture coordinates. In the vertical case the first one
    // mixes both ground axes and the second follows the height; otherwise the second follows the
    // other ground axis.
    if (projection == 1) {
      v[1] = -c / sv;
      v[6] = -h / sv;
    } else {
      v[5] = -c / sv;
    }
    // Without modifiers the two registers are set to an identity, so coordinates pass through
    // unchanged. With them, two matrix sets are built but only the first is sent.
    if (layer->ModifierCount() == 0) {
      v[8] = 1;
      v[13] = 1;
    } else {
      float set0[8], set1[8];
      layer->BuildTexCoordMatrices(set0, set1);
      std::copy(set0, set0 + 8, v + 8);
    }
    renderer.SetPixelTexture(context, kTerrainLayerSlotBase + 2 * i, const_cast<Texture*>(albedo));
    renderer.SetPixelTexture(context, kTerrainLayerSlotBase + 1 + 2 * i,
                             const_cast<Texture*>(normal));
  }
  if (n == 0) return;
  TerrainSendWords(renderer, context, kTerrainPixelStage, kTerrainLayerPixelSlot, pixel, n * 12);
  renderer.SetConstants(context, kTerrainVertexStage, kTerrainLayerVertexSlot, vertex, n * 4);
  // The tile's layer values and mapping are sent only when there are at least two layers; for a
  // single layer that slot keeps its earlier contents.
  if (n < 2) return;
  const std::array<float, 8>& mapping = tile->textureMapping;
  // The mapping is sent with its pairs swapped: elements 2 and 3 go before 0 and 1.
  const float block[8] = {
      tile->layerValues[0], tile->layerValues[1], tile->layerValues[2], tile->layerValues[3],
      mapping[2],           mapping[3],           mapping[0],           mapping[1]};
  renderer.SetConstants(context, kTerrainVertexStage, kTerrainTileSlot, block, 2);
}

void TerrainGenMaterial::DrawGeometry(int32_t context, const MaterialGeometry& geometry) {
  if (pass_ == 6) return;
  // Bits 0 to 3 hold the layer count or super tile mark, bits 4 to 21 the tile index and bits 22
  // to 31 the block. The key 0x01400123 means 3 layers, tile 18, block 5.
  const uint32_t key = geometry.drawKey;
  const uint32_t layers = key & 0xFu;
  const uint32_t tile = (key >> 4) & 0x3FFFFu;
  const uint32_t block = key >> 22;
  MaterialRenderer* const renderer = Owner().Renderer();
  if (renderer != nullptr && terrain_ != nullptr) {
    // A block number lies between 0 and 1023, so a lastBlock_ of -1 matches none and forces a
    // fresh binding.
    const bool fresh = static_cast<int32_t>(block) != lastBlock_;
    if ((key & kTerrainSuperTileBit) != 0) {
      if (TerrainIsDepthPass(pass_)) {
        // Depth passes need only the block's first cell, not its textures. The arithmetic must
        // stay equal to that in BindBlock, or the depth surface would not line up with the colour
        // one.
        const int32_t perBlock = std::max(terrain_->TilesPerBlock(), 1);
        const int32_t blocksPerRow = std::max((terrain_->TilesX() + perBlock - 1) / perBlock, 1);
        const int32_t span = terrain_->CellsPerTile() * perBlock;
        const uint32_t first[4] = {
            static_cast<uint32_t>((static_cast<int32_t>(block) % blocksPerRow) * span),
            static_cast<uint32_t>((static_cast<int32_t>(block) / blocksPerRow) * span), 0, 0};
        TerrainSendWords(*renderer, context, kTerrainVertexStage, kTerrainBlockSlot, first, 4);
      } else if (TerrainIsColourPass(pass_) && layers == kTerrainSuperKeyNibble && fresh) {
        // A super tile uses the first two texture groups; tiles with layers, below, ask for the
        // third as well.
        BindBlock(context, *terrain_, block, 2);
      }
    } else if (TerrainIsColourPass(pass_)) {
      if (fresh) BindBlock(context, *terrain_, block, 3);
      // Sent for every draw, since tiles of one block can differ in their layers; only the block's
      // own binding is skipped when it repeats.
      BindLayerConstants(context, *terrain_, tile, layers);
    }
  }
  // Reached even without a renderer or terrain; those checks guard just the binding above.
  Owner().DrawIndexed(context, geometry, true);
}

}  // namespace zrn
