/*
 * Declares the parameters of particle materials and, on a colour-pass bind, turns them into shader
 * constants and variant numbers. The base constructor adds the rows and keeps their indices in
 * statics, FillDefaults derives material flags from the row values, and the bind reads both.
 * CreateShaders has to run before a bind can select variants, because the numbers are sums of
 * strides taken from the shader families. A bind leaves its results in the class object, not in
 * the material, so they must be read before the next colour bind overwrites them.
 */
#include "materials/particles/mat_particle.h"

#include <algorithm>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"
#include "src/render/zrn_rendstates.h"

namespace zrn {
namespace {

// FillDefaults clears this bit from the pass mask, whatever the base class put there.
constexpr uint32_t kParticleNoPerLightPass = 1u << 6;
// The sampler slot that BeginPass sets to clamped addressing and, where the preset exists, point
// filtering.
constexpr uint32_t kParticleDepthTexture = 13;

// Stand-ins for the blend presets when no renderer has registered them,
// kept apart from every handle (handles are list positions, 0 or more).
constexpr MatParticle::Blends kParticleUnregisteredBlends = {-2, -3, -4};

// In these passes BindMaterial sets sampler state and BindShapeMaterial refills the bound
// constants; other pass numbers leave the constants as they were.
bool IsParticleColourPass(int32_t pass) {
  return pass == 4 || pass == 5;
}

// BindMaterial returns 0 for these passes but 1 for a number in neither set, such as 6, so the two
// helpers are not opposites.
bool IsParticleDepthPass(int32_t pass) {
  return pass == 1 || pass == 2 || pass == 3 || pass == 8;
}

// Adds a float slider and returns its row index, which the constructor stores in `rows_` for later
// lookups.
uint32_t ParticleFloatRow(MaterialClass& owner, const char* name, const char* range,
                          const char* text, const char* tooltip) {
  return owner.AddParameter(MaterialVarDef(kTypeFloat, 0, name, 4, text, "slider", range, tooltip));
}

// What a switch adds to a variant number when it is on: the stride of its dimension. A missing
// family or a switch the family lacks weighs 0, so a misspelt name selects the variant with that
// switch off and raises no error.
uint32_t ParticleSwitchWeight(const ISuperShader* family, const char* name) {
  if (family == nullptr) return 0;
  const auto& dimensions = family->Dimensions();
  for (size_t d = 0; d < dimensions.size(); ++d)
    if (dimensions[d].name == name) return static_cast<uint32_t>(family->Stride(d));
  return 0;
}

void SetParticleRow(float (&row)[4], float x, float y, float z, float w) {
  row[0] = x;
  row[1] = y;
  row[2] = z;
  row[3] = w;
}

// A tile count as the shaders divide by it: a value bound to a script
// variable is not raised by the defaults, so it is bounded here.
float ParticleTiles(const Material& material, uint32_t row) {
  // The bound also keeps ShapeConstants from dividing by zero: a bound count of 0 or -3 is read as
  // 1.
  return static_cast<float>(std::max(material.GetParamInt(row, 1), 1));
}

// An unset softness reads as 0 and so counts as hard. The bind and ColorConstants both ask here,
// which keeps the SOFT variant and its constants in step.
bool IsSoftParticle(const Material& material) {
  return material.GetParamFloat(MatParticle::ParticleRows().softness, 0.0f) > 0.0f;
}

// Takes the pointer by reference so that the member itself becomes null and a second call releases
// nothing.
void DropParticleFamily(ISuperShader*& family) {
  if (family != nullptr) family->Release();
  family = nullptr;
}

}  // namespace

MatParticle::Rows MatParticle::rows_{};
// Three different values from the start, so BlendRank can tell the modes apart even before the
// first class is constructed.
MatParticle::Blends MatParticle::blends_ = kParticleUnregisteredBlends;

// The statics are written again by each construction, so the indices fit sprites and streaks alike
// only as long as both classes add the same rows in the same order.
MatParticle::MatParticle(IMaterialSystem& owner) : MatWorldClass(owner) {
  // The choice values come from the presets the renderer made at start-up;
  // once taken they stay, so every class and material agrees on them.
  static const Blends taken = [] {
    if (BlendPresetModulate < 0 || BlendPresetAlphaAdd < 0 || BlendPresetAlpha < 0)
      return kParticleUnregisteredBlends;
    return Blends{BlendPresetModulate, BlendPresetAlphaAdd, BlendPresetAlpha};
  }();
  blends_ = taken;
  // Built after `blends_` is assigned, since the choices offered must carry the same values that
  // the bind later compares with.
  const std::vector<std::pair<std::string, int32_t>> choices = {
      {"ColorModulate", blends_.modulate},
      {"Additive_AlphaModulate", blends_.addAlpha},
      {"AlphaBlend", blends_.alpha},
  };
  rows_.normalMap = AddParameter(
      MaterialVarDef(kTypeTexture, 2, "NormalMap", 0, "", "texture", nullptr,
                     "Normalmap texture, if set, the fake lighting for sprites will be enabled"));
  rows_.heightMap = AddParameter(MaterialVarDef(kTypeTexture, 11, "HeightMap", 0, "", "texture",
                                                nullptr, "Height map for parallax mapping"));
  rows_.alphaTest =
      AddParameter(MaterialVarDef(kTypeInt, 0, "AlphaTest", 0, "1", "slider", "0 255 1",
                                  "Defines value above which pixels are rendered"));
  rows_.blendMode =
      AddParameter(MaterialVarDef(kTypeInt, 0, "BlendMode", 0, "", "combobox", nullptr,
                                  "Defines how the material will be blended", choices));
  rows_.tileU = AddParameter(MaterialVarDef(kTypeInt, 0, "TileU", 0, "1", "editbox", nullptr,
                                            "Number of tiles in U axis"));
  rows_.tileV = AddParameter(MaterialVarDef(kTypeInt, 0, "TileV", 0, "1", "editbox", nullptr,
                                            "Number of tiles in V axis"));
  rows_.softness = ParticleFloatRow(*this, "Softness", "0 2 0.01", "0", "Softness of particle");
  rows_.depthScale =
      ParticleFloatRow(*this, "DepthScale", "0 4 0.05", "0", "Alpha to depth multiplier");
  rows_.cameraBlendNear =
      ParticleFloatRow(*this, "CameraBlendNear", "0 64 0.01", "0",
                       "Distance from camera where blend starts (the result is zero opacity) ");
  rows_.cameraBlendFar =
      ParticleFloatRow(*this, "CameraBlendFar", "0.2 64 0.01", "1",
                       "Distance from camera where blend ends (the result is full opacity) ");
  rows_.lightScale = ParticleFloatRow(*this, "LightScale", "0 1 0.01", "1.0",
                                      "Light multiplicator on side of global light vector");
  rows_.bidirLightScale = ParticleFloatRow(
      *this, "BidirLightScale", "0 1 0.01", "1.0",
      "Light multiplicator on opposite side of global light vector (when normal map is set)");
  rows_.centerX = ParticleFloatRow(*this, "CenterX", "-2 2 0.001", "0.0",
                                   "Center of sprite in X axis, 0 = default center");
  rows_.centerY = ParticleFloatRow(*this, "CenterY", "-2 2 0.001", "0.0",
                                   "Center of sprite in Y axis, 0 = default center");
  rows_.scaleX = ParticleFloatRow(*this, "ScaleX", "0.01 100 0.01", "1.0",
                                  "Size multiplicator of sprite in X");
  rows_.scaleY = ParticleFloatRow(*this, "ScaleY", "0.01 100 0.01", "1.0",
                                  "Size multiplicator of sprite in Y");
}

// Inside a destructor the call resolves to this class's own ReleaseResources, never to an override
// further down.
MatParticle::~MatParticle() {
  ReleaseResources();
}

// Ranks by value comparison against the current choice values. A blend that is none of the three
// gets 0 and sorts before them all in CompareMaterials.
int32_t MatParticle::BlendRank(int32_t blend) {
  if (blend == blends_.alpha) return 10;
  if (blend == blends_.modulate) return 5;
  if (blend == blends_.addAlpha) return 1;
  return 0;
}

bool MatParticle::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "Particle") || MatWorldClass::IsKindOf(name);
}

// Orders by the base comparison, then by blend rank, then by the listed rows, the first difference
// deciding. An additive material (1) comes before a modulating one (5), and that before an
// alpha-blended one (10). An unset blend mode counts as alpha, matching what FillDefaults would
// store.
int32_t MatParticle::CompareMaterials(const Material& a, const Material& b) const {
  // Names MaterialClass directly, so a comparison defined in MatWorldClass would not take part.
  if (const int32_t base = MaterialClass::CompareMaterials(a, b); base != 0) return base;
  const int32_t rankA = BlendRank(a.GetParamInt(rows_.blendMode, blends_.alpha));
  const int32_t rankB = BlendRank(b.GetParamInt(rows_.blendMode, blends_.alpha));
  if (rankA != rankB) return rankA < rankB ? -1 : 1;
  for (const uint32_t row : {rows_.softness, WorldRows().albedoMap, rows_.normalMap,
                             rows_.alphaTest, WorldRows().zEnable})
    if (const int32_t order = a.CompareParam(b, row); order != 0) return order;
  return 0;
}

// The new shader is fetched before the old one is released, so if both are the same object its
// last reference is not dropped in between. Without a renderer the member becomes null.
void MatParticle::CreateShaders() {
  MaterialRenderer* const renderer = Owner().Renderer();
  RendererShader* const made =
      renderer != nullptr ? renderer->GetShader("ps_color", 4, nullptr, 0) : nullptr;
  if (colorPixel_ != nullptr) colorPixel_->Release();
  colorPixel_ = made;
}

// Pointers are nulled as they are released, so this can run again, as it does when the destructor
// follows an explicit release.
void MatParticle::ReleaseResources() {
  if (colorPixel_ != nullptr) colorPixel_->Release();
  colorPixel_ = nullptr;
  DropParticleFamily(vertexFamily_);
  DropParticleFamily(pixelFamily_);
}

bool MatParticle::AreTexturesReady(Material& material) const {
  bool ready = true;
  // The readiness call stands to the left of `&&`, so the second texture is still asked about when
  // the first is not ready. A row with no value does not hold the material back.
  for (const uint32_t row : {WorldRows().albedoMap, rows_.normalMap})
    if (material.Value(row) != nullptr) ready = material.IsTextureParamReady(row) && ready;
  return ready;
}

// The base defaults go first because the flags are read back and corrected afterwards: depth
// writing, alpha test and the generic flag are cleared, then alpha test is set again if its row
// asks for it. Nothing reaches the material's flags until SetFlags near the end.
void MatParticle::FillDefaults(Material& material) {
  MatWorldClass::FillDefaults(material);
  uint32_t flags =
      material.GetFlags() & ~(kWorldZWriteFlag | kParticleAlphaTestFlag | kGenericMaterialFlag);
  // Without a value in this row, the depth flag stays as the base class left it.
  if (material.Value(WorldRows().zEnable) != nullptr) {
    flags &= ~kWorldZEnableFlag;
    if (material.GetParamBool(WorldRows().zEnable) != 0) flags |= kWorldZEnableFlag;
  }
  if (material.Value(rows_.blendMode) == nullptr)
    material.SetParamInt(rows_.blendMode, blends_.alpha);
  // An unset count takes its declared default and a constant below 1 is raised to 1. A count with
  // a source is left alone, since overwriting it would lose the binding; ParticleTiles bounds it
  // on reading.
  for (const uint32_t row : {rows_.tileU, rows_.tileV}) {
    const MaterialValue* const value = material.Value(row);
    if (value == nullptr)
      material.SetParamDefault(row);
    else if (value->source == nullptr && value->integer < 1)
      material.SetParamInt(row, 1);
  }
  for (const uint32_t row :
       {rows_.lightScale, rows_.bidirLightScale, rows_.cameraBlendNear, rows_.cameraBlendFar,
        rows_.scaleX, rows_.scaleY, rows_.centerX, rows_.centerY})
    if (material.Value(row) == nullptr) material.SetParamDefault(row);
  // A bound value sets the flag even if it is 0 now, because it may change later without the
  // defaults being filled again. A constant 0 leaves the test off.
  if (const MaterialValue* const alphaTest = material.Value(rows_.alphaTest);
      alphaTest != nullptr && (alphaTest->source != nullptr || alphaTest->integer != 0))
    flags |= kParticleAlphaTestFlag;
  // The depth scale is read only for soft particles, so it gets a default only where softness has
  // a value.
  if (material.Value(rows_.softness) != nullptr && material.Value(rows_.depthScale) == nullptr)
    material.SetParamDefault(rows_.depthScale);
  material.SetFlags(flags);
  material.SetSortGroup(kParticleSortGroup);
  material.SetPassMask(static_cast<uint16_t>(material.PassMask() & ~kParticleNoPerLightPass));
}

void MatParticle::BeginPass(int32_t context, const RenderView*, int32_t pass) {
  MaterialRenderer* const renderer = Owner().Renderer();
  if (renderer == nullptr) return;
  // The cull state is read first so that an unchanged value is not set again.
  if (renderer->RenderState(context, kStateCullMode) != 0)
    renderer->SetRenderState(context, kStateCullMode, 0);
  // 15 enables all four colour channels. Passes 2 and 8 keep whatever mask is already in force.
  if (pass != 2 && pass != 8) renderer->SetRenderState(context, kStateColorWriteMask, 15);
  const uint32_t clamp = renderer->AddressState(AddressMode::kClamp);
  renderer->SetSamplerAddress(context, kParticleDepthTexture, clamp);
  // A negative value means no such filter is registered; the cast would turn -1 into 4294967295.
  if (FilterPoint >= 0)
    renderer->SetSamplerFilter(context, kParticleDepthTexture, static_cast<uint32_t>(FilterPoint));
  // These two slots start with the system-wide filter; a colour-pass bind replaces it with the
  // trilinear one if that is registered.
  for (const uint32_t slot : {0u, 1u}) {
    renderer->SetSamplerAddress(context, slot, clamp);
    renderer->SetSamplerFilter(context, slot, Owner().TextureFilter());
  }
}

WorldDepth MatParticle::DepthFor(const Material& material) {
  return (material.GetFlags() & kWorldZEnableFlag) != 0 ? WorldDepth::kTest : WorldDepth::kOff;
}

// A value that exists but has no entries counts as no normal map. The NRM switch, the buffer size
// in ShapeConstants and the light weights in ColorConstants all depend on this answer, so they
// agree.
bool MatParticle::HasNormalMap(const Material& material) {
  const MaterialValue* const value = material.Value(rows_.normalMap);
  return value != nullptr && !value->entries.empty();
}

// Depth passes return 0 and unknown passes return 1, both before any state is touched; only colour
// passes go on to set raster, fog and sampler state.
int32_t MatParticle::BindMaterial(int32_t context, int32_t pass, Material& material,
                                  const LightList*) {
  if (IsParticleDepthPass(pass)) return 0;
  if (!IsParticleColourPass(pass)) return 1;
  MaterialRenderer* const renderer = Owner().Renderer();
  // The current stencil reference is handed back with the new depth state, so changing the one
  // does not disturb the other.
  if (renderer != nullptr && DepthFor(material) == WorldDepth::kTest)
    renderer->SetRasterValues(context, renderer->DepthTestState(),
                              renderer->StencilReference(context));
  // The fog rows go to a constant buffer the renderer does not offer; the
  // cache is kept so a refill happens only on a blend change.
  TakeFogRefill(pass, material.GetParamInt(rows_.blendMode, blends_.alpha));
  if (renderer != nullptr) {
    const uint32_t clamp = renderer->AddressState(AddressMode::kClamp);
    for (const uint32_t slot : {0u, 1u}) {
      renderer->SetSamplerAddress(context, slot, clamp);
      if (FilterTrilinear >= 0)
        renderer->SetSamplerFilter(context, slot, static_cast<uint32_t>(FilterTrilinear));
    }
  }
  return 1;
}

void MatParticle::GetSpriteFrames(const Material& material, int32_t& columns, int32_t& rows) const {
  columns = material.GetParamInt(rows_.tileU, 1);
  rows = material.GetParamInt(rows_.tileV, 1);
}

ParticleConstants MatParticle::TexelConstants() {
  ParticleConstants out;
  SetParticleRow(out.rows[0], 1.0f / 512, 3.0f / 512, 5.0f / 512, 1.0f / 256);
  out.bytes = 16;
  return out;
}

// Row 0 copies four floats, so the variable must hold at least that many. Row 1 is the size of one
// output pixel: 1/1920 and 1/1080 for a 1920x1080 output. A missing renderer or a zero size gives
// 0, not a division by zero.
ParticleConstants MatParticle::DepthConstants() const {
  ParticleConstants out;
  const float* const params = Owner().VariableVector(kMvDepthParams);
  std::copy(params, params + 4, out.rows[0]);
  const MaterialRenderer* const renderer = Owner().Renderer();
  const uint32_t width = renderer != nullptr ? renderer->OutputWidth() : 0;
  const uint32_t height = renderer != nullptr ? renderer->OutputHeight() : 0;
  SetParticleRow(out.rows[1], width != 0 ? 1.0f / static_cast<float>(width) : 0.0f,
                 height != 0 ? 1.0f / static_cast<float>(height) : 0.0f, 0, 0);
  out.bytes = 32;
  return out;
}

// The buffer grows with the case: 32 bytes for a streak, 48 for a sprite, 80 for a sprite with a
// normal map. At 16 bytes a row, `bytes` must cover exactly the rows filled before each return.
ParticleConstants MatParticle::ShapeConstants(const Material& material,
                                              const ParticleLighting& lighting, bool sprite) const {
  ParticleConstants out;
  const float nearPlane = Owner().VariableFloat(kMvNearPlane);
  const float nearFade = material.GetParamFloat(rows_.cameraBlendNear, 0.0f) + nearPlane;
  const float farFade = material.GetParamFloat(rows_.cameraBlendFar, 1.0f) + nearPlane;
  // Scale and offset of a linear fade over distance. With a near plane of 1, near 2 and far 10,
  // the fade runs from 3 to 11, so k is 0.125 and the offset -0.375: distance 3 gives 0 and 11
  // gives 1. The fade is kept at least one unit long, so a far value at or below near cannot make
  // the divisor zero or negative.
  const float k = 1.0f / (std::max(farFade, nearFade + 1.0f) - nearFade);
  SetParticleRow(out.rows[0], k, -k * nearFade,
                 1.0f - material.GetParamFloat(rows_.lightScale, 1.0f), 256.0f);
  const float u = ParticleTiles(material, rows_.tileU);
  const float v = ParticleTiles(material, rows_.tileV);
  // Holds the size of one tile, the column count and the total: 4 by 2 tiles give 0.25, 0.5, 4 and
  // 8.
  SetParticleRow(out.rows[1], 1.0f / u, 1.0f / v, u, u * v);
  out.bytes = 32;
  if (!sprite) return out;
  SetParticleRow(out.rows[2], material.GetParamFloat(rows_.scaleX, 1.0f),
                 material.GetParamFloat(rows_.scaleY, 1.0f),
                 material.GetParamFloat(rows_.centerX, 0.0f),
                 material.GetParamFloat(rows_.centerY, 0.0f));
  out.bytes = 48;
  if (!HasNormalMap(material)) return out;
  float emissive[4], ambient[4];
  material.GetParamColor(emissive, WorldRows().emissive, {0, 0, 0, 0});
  material.GetParamColor(ambient, WorldRows().ambient, {1, 1, 1, 1});
  // Both ambient terms of the light record are tinted by the material, and the emissive colour is
  // added to each. Here the fourth component is computed too, unlike in ColorConstants.
  for (int c = 0; c < 4; ++c) {
    out.rows[3][c] = emissive[c] + ambient[c] * lighting.ambientA[c];
    out.rows[4][c] = emissive[c] + ambient[c] * lighting.ambientB[c];
  }
  out.bytes = 80;
  return out;
}

// The colour loops stop at three components because the fourth slot of rows 0 and 1 carries a
// light weight. The alpha of the material colour is therefore not part of this buffer.
ParticleConstants MatParticle::ColorConstants(const Material& material,
                                              const ParticleLighting& lighting, bool sprite) const {
  ParticleConstants out;
  float colour[4], emissive[4], ambient[4];
  material.GetParamColor(colour, WorldRows().color, {1, 1, 1, 1});
  material.GetParamColor(emissive, WorldRows().emissive, {0, 0, 0, 0});
  material.GetParamColor(ambient, WorldRows().ambient, {1, 1, 1, 1});
  const bool lit = sprite && HasNormalMap(material);
  const float bidir = material.GetParamFloat(rows_.bidirLightScale, 1.0f);
  for (int c = 0; c < 3; ++c) {
    out.rows[0][c] = colour[c] * lighting.mainColour[c];
    out.rows[1][c] = emissive[c] + ambient[c] * lighting.ambientA[c];
  }
  // For a lit sprite the two weights add up to 1: a scale of 0.75 stores 0.75 and 0.25. Streaks
  // and sprites without a normal map store 0 in both.
  out.rows[0][3] = lit ? bidir : 0.0f;
  out.rows[1][3] = lit ? 1.0f - bidir : 0.0f;
  // Softness and depth scale are divided by the depth range: 0.5 over a range of 100 becomes
  // 0.005. For a hard particle or a range of 0, both slots keep their initial 0.
  if (IsSoftParticle(material)) {
    const float range = Owner().VariableFloat(kMvDepthRange);
    if (range != 0.0f) {
      out.rows[2][0] = material.GetParamFloat(rows_.softness, 0.0f) / range;
      out.rows[2][1] = material.GetParamFloat(rows_.depthScale, 0.0f) / range;
    }
  }
  // Brings the 0 to 255 threshold into 0 to 1, so 128 becomes about 0.502. With the flag clear the
  // slot holds 1/255, the smallest step above zero on that scale.
  out.rows[2][3] = (material.GetFlags() & kParticleAlphaTestFlag) != 0
                       ? static_cast<float>(material.GetParamInt(rows_.alphaTest, 0)) / 255.0f
                       : 1.0f / 255.0f;
  out.bytes = 48;
  return out;
}

ParticleConstants MatParticle::EmitterConstants(uint16_t atlasSlot, float sizeMultiplier,
                                                float stretchMultiplier) {
  ParticleConstants out;
  // Slot 10 gives 30/256, about 0.117. The remainder makes slot 256 start again at 0, and the
  // clamp keeps the coordinate below 1.
  const float row = std::clamp(static_cast<float>(atlasSlot % 256) * 3.0f / 256.0f, 0.0f, 0.9999f);
  SetParticleRow(out.rows[0], row, sizeMultiplier, stretchMultiplier, 0.0f);
  out.bytes = 16;
  return out;
}

// The two layouts differ in TEXCOORD alone, two floats for a sprite and four for a streak. Without
// a renderer the handle keeps its earlier value, 0 at first.
void MatParticle::MakeDeclaration(bool sprite) {
  MaterialRenderer* const renderer = Owner().Renderer();
  if (renderer == nullptr) return;
  const MaterialVertexElement elements[] = {
      {"BLENDINDICES", 0, kVertexShort2, 0, false},
      {"POSITION", 0, kVertexFloat4, 1, true},
      {"TEXCOORD", 0, sprite ? kVertexFloat2 : kVertexFloat4, 1, true},
  };
  declaration_ = renderer->CreateVertexDeclaration(elements, 3);
}

// The switch names here have to match those BindShapeMaterial looks up. Streaks have no NRM
// switch, and MODULATE belongs to the pixel family alone. Each list ends with a null pointer,
// which marks its length.
void MatParticle::MakeFamilies(const Shape& shape) {
  const char* const fixed[] = {shape.vertexFixed, nullptr};
  const char* const spriteVertex[] = {"SHADOW", "SOFT", "NRM", nullptr};
  const char* const streakVertex[] = {"SHADOW", "SOFT", nullptr};
  const char* const spritePixel[] = {"SHADOW", "MODULATE", "SOFT", "NRM", nullptr};
  const char* const streakPixel[] = {"SHADOW", "MODULATE", "SOFT", nullptr};
  ISuperShader* const vertex = Owner().CreateSuperShader(
      "particles/vs_particle", 3, shape.sprite ? spriteVertex : streakVertex, fixed);
  ISuperShader* const pixel = Owner().CreateSuperShader(
      "particles/ps_particle", 4, shape.sprite ? spritePixel : streakPixel, nullptr);
  vertex->Precompile();
  pixel->Precompile();
  // Taken before the old are given back, so a shared family is kept.
  DropParticleFamily(vertexFamily_);
  DropParticleFamily(pixelFamily_);
  vertexFamily_ = vertex;
  pixelFamily_ = pixel;
}

// Runs the shared colour-pass setup, then stores the constants and variant numbers for the caller
// to fetch. Any other pass returns 0 at once and leaves the results of the previous bind in place.
int32_t MatParticle::BindShapeMaterial(int32_t context, int32_t pass, Material& material,
                                       bool sprite) {
  if (!IsParticleColourPass(pass)) return 0;
  // The qualified name is essential: a virtual call would reach the sprite or streak override,
  // which calls back into this method without end.
  MatParticle::BindMaterial(context, pass, material, nullptr);
  const ParticleLighting lighting = Lighting();
  boundShape_ = ShapeConstants(material, lighting, sprite);
  boundColor_ = ColorConstants(material, lighting, sprite);
  const bool shadow = (material.GetFlags() & kMatReceiveShadow) != 0;
  const bool soft = IsSoftParticle(material);
  // Streaks ignore a normal map even if the material has one, in line with their families having
  // no such switch.
  const bool normal = sprite && HasNormalMap(material);
  const bool modulate = material.GetParamInt(rows_.blendMode, blends_.alpha) == blends_.modulate;
  // Each active switch adds its stride. If SHADOW, SOFT and NRM had strides 1, 2 and 4, a soft
  // sprite with a normal map and no shadow would get 6. The pixel sum is worked out separately
  // because MODULATE can shift the strides there.
  boundVertex_ = (shadow ? ParticleSwitchWeight(vertexFamily_, "SHADOW") : 0) +
                 (soft ? ParticleSwitchWeight(vertexFamily_, "SOFT") : 0) +
                 (normal ? ParticleSwitchWeight(vertexFamily_, "NRM") : 0);
  boundPixel_ = (shadow ? ParticleSwitchWeight(pixelFamily_, "SHADOW") : 0) +
                (modulate ? ParticleSwitchWeight(pixelFamily_, "MODULATE") : 0) +
                (soft ? ParticleSwitchWeight(pixelFamily_, "SOFT") : 0) +
                (normal ? ParticleSwitchWeight(pixelFamily_, "NRM") : 0);
  return 1;
}

// ---- MatParticleSprite ----

bool MatParticleSprite::IsKindOf(const char* name) const {
  // Also answers for the names of its base classes by passing the question up.
  return MaterialNameIs(name, "ParticleSprite") || MatParticle::IsKindOf(name);
}

int32_t MatParticleSprite::CreateDeviceResources(const TiXmlElement*) {
  // The corner buffers are the renderer's to make; the server's has no
  // device, and a class must register without one.
  MakeDeclaration(true);
  return 0;
}

// The base call makes the plain colour shader, which MakeFamilies does not touch.
void MatParticleSprite::CreateShaders() {
  MatParticle::CreateShaders();
  MakeFamilies({true, "SPRITE"});
}

int32_t MatParticleSprite::BindMaterial(int32_t context, int32_t pass, Material& material,
                                        const LightList*) {
  return BindShapeMaterial(context, pass, material, true);
}

// Needs the sprite bit in the request; a null or empty class name then accepts, and a given name
// must be this class's own. It does not go through IsKindOf, so asking for "Particle" finds no
// match.
bool MatParticleSprite::MatchesFilter(const MaterialFilter& filter) const {
  return (filter.className == nullptr || filter.className[0] == '\0' ||
          MaterialNameIs(filter.className, "ParticleSprite")) &&
         (filter.creationFlags & kParticleSpriteRequest) != 0;
}

// ---- MatParticleStreak ----

bool MatParticleStreak::IsKindOf(const char* name) const {
  // A streak is also a kind of "ParticleSprite" because it derives from that class, so code that
  // must tell the two apart cannot rely on that name.
  return MaterialNameIs(name, "ParticleStreak") || MatParticleSprite::IsKindOf(name);
}

// Replaces the sprite version without calling it, so only the four-float layout is created.
int32_t MatParticleStreak::CreateDeviceResources(const TiXmlElement*) {
  MakeDeclaration(false);
  return 0;
}

// Calls MatParticle directly, skipping the sprite step, which would build and precompile sprite
// families only to drop them again.
void MatParticleStreak::CreateShaders() {
  MatParticle::CreateShaders();
  MakeFamilies({false, "STREAK"});
}

int32_t MatParticleStreak::BindMaterial(int32_t context, int32_t pass, Material& material,
                                        const LightList*) {
  return BindShapeMaterial(context, pass, material, false);
}

// Tests a different bit from the sprite class, so a nameless request with 0x10 finds sprites, 0x20
// finds streaks and 0x30 matches both.
bool MatParticleStreak::MatchesFilter(const MaterialFilter& filter) const {
  return (filter.className == nullptr || filter.className[0] == '\0' ||
          MaterialNameIs(filter.className, "ParticleStreak")) &&
         (filter.creationFlags & kParticleStreakRequest) != 0;
}

}  // namespace zrn
