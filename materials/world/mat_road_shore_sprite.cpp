/*
 * Turns road, shore and sprite materials into renderer state in two steps: BeginPass sets what the
 * whole pass shares, and BindMaterial sets what depends on the material. The constructors register
 * texture rows and switch depth shaders off, and FillDefaults forces blending, sorting and pass
 * choices onto a material. Constant blocks are built by const methods that bind nothing, so the
 * bind methods decide when they reach the shader. The road does its whole bind itself, the shore
 * adds to the generic bind, and the sprite changes only the pass setup and the instanced draw.
 */
#include "materials/world/mat_road_shore_sprite.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "src/render/pipeline/render_view.h"

namespace zrn {
namespace {

constexpr uint32_t kRoadCreationMask = 0x8000;
constexpr uint32_t kShoreCreationMask = 0x10000;
constexpr uint32_t kSpriteCreationMask = 0x4000;
constexpr float kDecalZBias = -16.0f;
constexpr const char* kQwNormalTip = "Normal texture in QW format, rgba = xyz0 || rgba = 0yz(1-x)";
// The pass kinds a sprite keeps: no depth-only passes, and none lit when
// it glows.
constexpr uint16_t kSpriteColourPasses = 0xFEF1;
// 0xFFBF clears bit 6 alone, while the mask above clears bits 1, 2, 3 and 8. A glowing sprite that
// starts from 0xFFFF therefore ends with 0xFEB1.
constexpr uint16_t kSpriteUnlitPasses = 0xFFBF;
// The stride between records in the caller's array. It is larger than the 12 floats sent per
// sprite, so source and destination offsets in DrawInstances advance at different rates.
constexpr uint32_t kRecordFloats = 16;

// Overwrites whatever the material held. Both callers run it before MatGeneric::FillDefaults, so
// the base class already sees the forced blend and depth parameters.
void ForceBlendedWithoutDepthWrites(Material& material) {
  material.SetParamInt(MatGeneric::GenericRows().blendMode, kBlendPremultiplied);
  material.SetParamBool(MatWorldClass::WorldRows().zWrite, 0);
  material.SetParamBool(MatWorldClass::WorldRows().zEnable, 1);
}

constexpr uint32_t kRoadShadowSlot = 15;
constexpr uint32_t kSpriteDepthSlot = 13;

bool IsDrawnColourPass(int32_t pass) {
  return pass == 4 || pass == 5;
}

// x - trunc(x), moved into [0, 1) for negative x.
float Fraction(float x) {
  // For -1.25, trunc gives -1 and f is -0.25, which becomes 0.75. Without the shift, a negative
  // time would give a negative phase.
  const float f = x - std::trunc(x);
  return f < 0.0f ? f + 1.0f : f;
}

}  // namespace

// ---- MatRoad ----

MatRoad::Rows MatRoad::rows_{};

// The row numbers go into the static rows_, which all roads share, so a later instance overwrites
// them. The depth-stencil handle belongs to the instance and stays -1 if the owner has no renderer
// at this point.
MatRoad::MatRoad(IMaterialSystem& owner) : MatGeneric(owner) {
  rows_.normalMap = AddTextureRow("NormalMap", 2, kQwNormalTip);
  rows_.detailMap =
      AddTextureRow("DetailMap", 7, "Detail texture, multiplies albedo texture, default is 0.5!");
  rows_.smdiMap = AddTextureRow(
      "SMDIMap", 4,
      "SMDI texture, green channel is specular multiplicator, blue channel specular power");
  // The array order is the slot order: slot 0 is albedo, 1 normal, 2 detail and 3 SMDI.
  const uint32_t slots[] = {WorldRows().albedoMap, rows_.normalMap, rows_.detailMap, rows_.smdiMap};
  for (uint32_t slot = 0; slot < 4; ++slot)
    SetTextureSlotRow(slot, static_cast<int32_t>(slots[slot]));
  SetCreationMask(kRoadCreationMask);
  SetHasDepthShaders(false);
  // A renderer without described states answers -1, which the colour
  // passes leave unbound.
  if (MaterialRenderer* const renderer = owner.Renderer())
    depthStencilHandle_ = renderer->AddDepthStencilState(depthStencil_);
}

void MatRoad::GetDescription(const char*& text) const {
  text = "Special class for roads rendering, it depends on terrain rendering";
}

bool MatRoad::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatRoad") || MatGeneric::IsKindOf(name);
}

// The vertex shader source is named for terrain; the ROAD define selects the road's form of it.
// The depth sources are nulled to match SetHasDepthShaders(false) in the constructor.
void MatRoad::CreateShaders() {
  static constexpr SetRow kSets[] = {{kDefNormalCustom, 1}};
  ShaderSources sources{"world/vs_terrainOld", "world/ps_road", kSets, 1};
  sources.depthVertex = nullptr;
  sources.depthPixel = nullptr;
  sources.vertexDefine = "ROAD";
  BuildShaders(sources);
}

void MatRoad::FillDefaults(Material& material) {
  ForceBlendedWithoutDepthWrites(material);
  MatGeneric::FillDefaults(material);
  DefaultTexture(material, rows_.normalMap, kMvDefNormalTex);
  DefaultTexture(material, rows_.detailMap, kMvDefDetailTex);
  DefaultTexture(material, rows_.smdiMap, kMvDefSmdiTex);
  // These settings follow the base defaults so that they have the last word. Clearing the
  // cast-shadow bit comes after setting the receive-shadow bit, and the other flags, apart from
  // the constant one, pass through unchanged.
  material.SetSortGroup(kSortOpaque);
  material.SetSortBias(-1);
  material.SetFlags(((material.GetFlags() & ~kMatConstant) | kMatReceiveShadow) & ~kMatCastShadow);
  material.SetParamFloat(WorldRows().zBias, kDecalZBias);
}

// These constants do not depend on a material, so they are bound once per pass instead of in
// BindMaterial.
void MatRoad::BeginPass(int32_t context, const RenderView* view, int32_t pass) {
  MatGeneric::BeginPass(context, view, pass);
  BindConstants(context, 1, 2, RoadConstants());
}

// Does not call MatGeneric::BindMaterial, so the state a road needs has to be set here. Passes 4
// and 5 blend premultiplied and leave the stencil mark, and pass 6 adds light on top. Any other
// pass gets only the depth bias and cull mode, and the answer is still 1.
int32_t MatRoad::BindMaterial(int32_t context, int32_t pass, Material& material,
                              const LightList* lights) {
  Owner().SetDepthBias(context, material.GetParamFloat(WorldRows().zBias, 0.0f));
  MaterialRenderer* const renderer = Owner().Renderer();
  if (IsDrawnColourPass(pass)) {
    BindAerialFog(context, View(), pass, kBlendPremultiplied);
    if (renderer != nullptr) {
      renderer->SetBlendState(context, renderer->BlendState(BlendPreset::kPremultiplied));
      // The check must come before the cast, since -1 would turn into 4294967295 as an unsigned
      // handle. With no handle, the depth-stencil state stays as it was.
      if (depthStencilHandle_ >= 0)
        renderer->SetRasterValues(context, static_cast<uint32_t>(depthStencilHandle_),
                                  kStencilMark);
    }
    // The empty light counts mean that lights is ignored in these passes; only pass 6 reads the
    // list.
    BindConstants(context, 0, 0, Constants(pass, material, ViewLighting(), {}));
    if (renderer != nullptr)
      renderer->SetPixelTexture(context, kRoadShadowSlot,
                                View() != nullptr ? View()->shadowTexture : nullptr);
  } else if (pass == 6) {
    if (renderer != nullptr) {
      // Pass 6 either tests depth or turns it off, according to the material's flag. It hands back
      // the renderer's own stencil reference instead of kStencilMark.
      const bool test = (material.GetFlags() & kWorldZEnableFlag) != 0;
      renderer->SetRasterValues(context,
                                renderer->DepthModeState(test ? DepthMode::kTest : DepthMode::kOff),
                                renderer->StencilReference(context));
    }
    BindAerialFog(context, View(), pass, kBlendAdd);
    if (renderer != nullptr)
      renderer->SetBlendState(context, renderer->BlendState(BlendPreset::kAdd));
    // BindLights has to run before the constants are built, because the counts it returns are
    // written into them. A null list gives default counts.
    const WorldLightCounts counts =
        lights != nullptr ? BindLights(context, View(), *lights) : WorldLightCounts{};
    BindConstants(context, 0, 0, Constants(pass, material, ViewLighting(), counts));
    BindShadowTexture(context, View());
  }
  Owner().ApplyCullMode(context, material);
  return 1;
}

// Rows outside these four give null, as the base class is not consulted.
Texture* MatRoad::GetDefaultTexture(uint32_t row) const {
  if (row == WorldRows().albedoMap) return Owner().VariableTexture(kMvDefAlbedoTex);
  if (row == rows_.normalMap) return Owner().VariableTexture(kMvDefNormalTex);
  if (row == rows_.detailMap) return Owner().VariableTexture(kMvDefDetailTex);
  if (row == rows_.smdiMap) return Owner().VariableTexture(kMvDefSmdiTex);
  return nullptr;
}

MaterialConstants MatRoad::Constants(int32_t pass, const Material& material,
                                     const WorldLighting& lighting,
                                     const WorldLightCounts& counts) const {
  return FillLitConstants(LitClassKind::kRoad, pass, material, lighting, counts,
                          Owner().VariableFloat(kMvTime));
}

// Writes two rows of four floats: ones first, then roadValues_. The order is the layout the shader
// receives, so it cannot change on one side alone.
MaterialConstants MatRoad::RoadConstants() const {
  MaterialConstants constants;
  ConstantRowWriter out(constants);
  out.Floats(1, 1, 1, 1);
  out.Floats(roadValues_[0], roadValues_[1], roadValues_[2], roadValues_[3]);
  out.Done();
  return constants;
}

// ---- MatOceanOldShore ----

MatOceanOldShore::MatOceanOldShore(IMaterialSystem& owner) : MatGeneric(owner) {
  normalMap_ = AddTextureRow("NormalMap", 2, "Normal texture in Zrn format, rgba = .y.x");
  SetCreationMask(kShoreCreationMask);
  SetHasDepthShaders(false);
}

bool MatOceanOldShore::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatOceanOldShore") || MatGeneric::IsKindOf(name);
}

void MatOceanOldShore::CreateShaders() {
  static constexpr SetRow kSets[] = {{kDefNormalCustom, 1}};
  ShaderSources sources{"world/vs_shoreOld", "world/ps_shoreOld", kSets, 1};
  sources.depthVertex = nullptr;
  sources.depthPixel = nullptr;
  BuildShaders(sources);
}

void MatOceanOldShore::FillDefaults(Material& material) {
  DefaultTexture(material, normalMap_, kMvDefNormalTex);
  ForceBlendedWithoutDepthWrites(material);
  MatGeneric::FillDefaults(material);
  material.SetSortGroup(kSortDecal);
  material.SetSortBias(kShoreSortBias);
  material.SetFlags(material.GetFlags() & ~kMatConstant);
  material.SetParamFloat(WorldRows().zBias, kDecalZBias);
}

// The time is read again at the start of each pass, so the phase moves on without a material being
// rebound.
void MatOceanOldShore::BeginPass(int32_t context, const RenderView* view, int32_t pass) {
  MatGeneric::BeginPass(context, view, pass);
  BindConstants(context, 1, 2, ShoreConstants(Owner().VariableFloat(kMvTime)));
}

// The generic bind goes first, so in passes 4 and 5 the shore's constants replace anything it put
// in the same place. In other passes the generic result stands, and its answer is returned in both
// cases.
int32_t MatOceanOldShore::BindMaterial(int32_t context, int32_t pass, Material& material,
                                       const LightList* lights) {
  const int32_t answer = MatGeneric::BindMaterial(context, pass, material, lights);
  if (IsDrawnColourPass(pass))
    BindConstants(context, 0, 0, Constants(pass, material, ViewLighting(), {}));
  return answer;
}

MaterialConstants MatOceanOldShore::Constants(int32_t pass, const Material& material,
                                              const WorldLighting& lighting,
                                              const WorldLightCounts& counts) const {
  return FillLitConstants(LitClassKind::kShore, pass, material, lighting, counts,
                          Owner().VariableFloat(kMvTime));
}

MaterialConstants MatOceanOldShore::ShoreConstants(float time) const {
  MaterialConstants constants;
  ConstantRowWriter out(constants);
  // A time of 10 gives 1.25, whose fraction 0.25 makes a phase of about 1.571, the same as for
  // times 2 and 18. Taking the fraction before scaling keeps the angle within one turn however
  // long the clock runs.
  const float phase = 2.0f * std::numbers::pi_v<float> * Fraction(time / 8.0f);
  // The first stored value goes third, after the second and third, and the phase fills the last
  // component. The next row repeats the raw time in all four components.
  out.Floats(shoreValues_[1], shoreValues_[2], shoreValues_[0], phase);
  out.Floats(time, time, time, time);
  out.Done();
  return constants;
}

// ---- MatOldSprite ----

MatOldSprite::MatOldSprite(IMaterialSystem& owner) : MatCommon(owner) {
  SetCreationMask(kSpriteCreationMask);
  SetHasDepthShaders(false);
}

bool MatOldSprite::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatOldSprite") || MatCommon::IsKindOf(name);
}

void MatOldSprite::CreateShaders() {
  static constexpr SetRow kSets[] = {{kDefTex0Only, 5}};
  ShaderSources sources{"particles/vs_SpriteOld", "particles/ps_SpriteOld", kSets, 1};
  sources.depthVertex = nullptr;
  sources.depthPixel = nullptr;
  BuildShaders(sources);
}

void MatOldSprite::FillDefaults(Material& material) {
  material.SetParamBool(WorldRows().zEnable, 1);
  // Calls MatGeneric directly and so skips MatCommon's own defaults. The pass mask is read
  // afterwards, and the code below only removes bits from it.
  MatGeneric::FillDefaults(material);
  uint16_t passes = material.PassMask() & kSpriteColourPasses;
  // A material without an emissive value keeps its lit pass. With one, red 0.5 alone weighs 0.15
  // and drops bit 6, while (0, 0.1, 0.2) weighs 0.081 and keeps it.
  if (material.Value(WorldRows().emissive) != nullptr) {
    const float none[4] = {0, 0, 0, 0};
    float e[4];
    material.GetParamColor(e, WorldRows().emissive, none);
    // Summed in float, compared in double: a grey of 0.1 counts as glowing.
    const float luminance = 0.3f * e[0] + 0.59f * e[1] + 0.11f * e[2];
    if (static_cast<double>(luminance) > 0.1) passes &= kSpriteUnlitPasses;
  }
  material.SetPassMask(passes);
  material.SetSortGroup(kSortTranslucent);
  material.SetFlags(material.GetFlags() & ~kMatSingleSided);
}

// The depth texture is the same for all sprites of a pass, so it is bound here. Point filtering
// keeps neighbouring depths from being blended into a value that no surface has, and clamping
// stops reads past one edge from wrapping to the other.
void MatOldSprite::BeginPass(int32_t context, const RenderView* view, int32_t pass) {
  MatCommon::BeginPass(context, view, pass);
  MaterialRenderer* const renderer = Owner().Renderer();
  if (renderer == nullptr) return;
  renderer->SetPixelTexture(context, kSpriteDepthSlot,
                            view != nullptr ? view->depthTexture : nullptr);
  renderer->SetSamplerFilter(context, kSpriteDepthSlot,
                             renderer->FilterState(FilterPreset::kPoint));
  renderer->SetSamplerAddress(context, kSpriteDepthSlot,
                              renderer->AddressState(AddressMode::kClamp));
}

// Splits the sprites into batches of at most kMaxInstances, with one draw for each. A count of
// zero draws nothing. Null records still draw, but the instance constants are left as they were.
void MatOldSprite::DrawInstances(int32_t context, const MaterialGeometry& geometry,
                                 const float* records, uint32_t count) {
  if (DrawKind() == WorldDrawKind::kNothing) return;
  MaterialRenderer* const renderer = Owner().Renderer();
  // Sized for a full batch and reused from its start by each one. A short last batch leaves old
  // rows at the end, which are not sent because the upload length follows batch.
  float rows[kMaxInstances * kRowsPerSprite * 4];
  for (uint32_t done = 0; done < count;) {
    const uint32_t batch = std::min(count - done, kMaxInstances);
    if (renderer != nullptr && records != nullptr) {
      // In the first batch, sprite 1 is read from floats 16 to 27 and written to floats 12 to 23,
      // so the rows end up packed without the four unused floats.
      for (uint32_t i = 0; i < batch; ++i)
        std::copy_n(records + (done + i) * kRecordFloats, kRowsPerSprite * 4,
                    rows + i * kRowsPerSprite * 4);
      renderer->SetConstants(context, 1, 4, rows, batch * kRowsPerSprite);
    }
    DrawOnce(context, geometry, batch);
    done += batch;
  }
}

}  // namespace zrn
