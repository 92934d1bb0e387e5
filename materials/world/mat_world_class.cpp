/*
 * Turns the state of a view and a draw's light list into rows of four floats and uploads them to
 * fixed vertex and pixel slots for the world materials. The constructor declares the shared rows,
 * and the defaults step fills the empty ones and mirrors the depth switches into material flags.
 * View and pass constants, fog and lights are each built in a local zeroed array and then handed
 * to the renderer; without a renderer nothing is uploaded. The vertex fog fill is skipped while
 * the blend state stays the same, so the render state must be reset before fog that depends on
 * anything else can change.
 */
#include "materials/world/mat_world_class.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "src/base_world/light.h"
#include "src/render/pipeline/default_pipeline.h"
#include "src/render/pipeline/render_view.h"

namespace zrn {
namespace {

// The blend state of the last colour-pass fog fill; empty after a reset.
std::optional<int32_t> gFogBlend;

// Pass 6 counts as a colour pass for the fog, but BindViewConstants binds the shadow textures for
// passes 4 and 5 alone.
bool IsColourPass(int32_t pass) {
  return pass == 4 || pass == 5 || pass == 6;
}

uint32_t LimitCount(uint32_t count) {
  return std::min(count, kMaxWorldLightsPerKind);
}

// Writes the first row of either light kind: the position relative to the eye, then the inverse
// range. A range of 10 gives 0.1; a range of zero or less gives 0 instead of a division by zero.
void FillLightHead(float* out, const WorldLightSource& light, const float (&eye)[3]) {
  for (int i = 0; i < 3; ++i) out[i] = light.position[i] - eye[i];
  out[3] = light.range > 0.0f ? 1.0f / light.range : 0.0f;
}

// Constant stages and slots the world shaders read.
constexpr uint32_t kPixelConstants = 0;
constexpr uint32_t kVertexConstants = 1;
constexpr uint32_t kViewSlot = 0;
constexpr uint32_t kFogSlot = 1;
// The pixel-stage fog rows of the sky classes.
constexpr uint32_t kSkyFogSlot = 4;
// A constant slot of the pixel stage; kTerrainShadowSlot has the same number but is a vertex
// texture slot, so the two do not collide.
constexpr uint32_t kPassSlot = 3;
constexpr uint32_t kPointLightSlot = 5;
constexpr uint32_t kSpotLightSlot = 6;
constexpr uint32_t kWorldShadowSlot = 15;
constexpr uint32_t kTerrainShadowSlot = 3;

bool IsDepthOnlyPass(int32_t pass) {
  return pass == 1 || pass == 2 || pass == 3 || pass == 8;
}

// The fallback is static because callers keep the returned reference after the call ends.
const ViewLighting& LightingOf(const RenderView* view) {
  static const ViewLighting kNone;
  return view != nullptr ? view->lighting : kNone;
}

// What a blend state makes of the fog colours.
DefaultPipeline::FogBlend FogBlendOf(int32_t blend) {
  if (blend == kBlendModulate) return DefaultPipeline::FogBlend::kModulate;
  if (blend == kBlendAdd || blend == kBlendAddAlpha) return DefaultPipeline::FogBlend::kAdditive;
  // Premultiplied, replace, off and unknown values all end here and take the plain fog colour.
  return DefaultPipeline::FogBlend::kColour;
}

void CopyRow(float* row, const float* from) {
  std::copy(from, from + 4, row);
}

}  // namespace

// Each constructor of a world class writes these indices again. That is harmless only while the
// base constructor yields the same indices for every class.
MatWorldClass::Rows MatWorldClass::rows_{};

BlendPreset BlendPresetOf(int32_t blend) {
  switch (blend) {
    case kBlendModulate:
      return BlendPreset::kModulate;
    case kBlendPremultiplied:
      return BlendPreset::kPremultiplied;
    case kBlendAdd:
      return BlendPreset::kAdd;
    case kBlendReplace:
      return BlendPreset::kReplace;
    case kBlendAddAlpha:
      return BlendPreset::kAddAlpha;
    default:
      return BlendPreset::kOff;
  }
}

bool MaterialNameIs(const char* name, const char* candidate) {
  // The pointer comparison only saves the strcmp for a shared literal. A null name matches
  // nothing, while candidate must not be null.
  return name != nullptr && (name == candidate || std::strcmp(name, candidate) == 0);
}

WorldLightCounts FillLightConstants(const WorldLightList& list, const float (&eye)[3],
                                    float lightScale,
                                    float (&pointRows)[kMaxWorldLightsPerKind * 8],
                                    float (&spotRows)[kMaxWorldLightsPerKind * 12]) {
  // The list's own counts stay unclamped, since the spot lights are located by the full point
  // count. With 10 points and 2 spots, 8 points are written and the spots are read from entries 10
  // and 11.
  const WorldLightCounts counts{LimitCount(list.pointCount), LimitCount(list.spotCount),
                                LimitCount(list.leadingPoint), LimitCount(list.leadingSpot)};
  for (uint32_t i = 0; i < counts.point; ++i) {
    const WorldLightSource& light = *list.lights[i];
    float* const out = pointRows + i * 8;
    FillLightHead(out, light, eye);
    // All four colour components are scaled here; a spot light scales three, because its fourth
    // float carries the cone factor.
    for (int c = 0; c < 4; ++c) out[4 + c] = light.colour[c] * lightScale;
  }
  // Spot lights follow every point light of the list, not only the bound ones.
  for (uint32_t i = 0; i < counts.spot; ++i) {
    const WorldLightSource& light = *list.lights[list.pointCount + i];
    float* const out = spotRows + i * 12;
    FillLightHead(out, light, eye);
    // The limit keeps 1 - cone at 0.01 or more, so u stays finite, at about 100 at most, even for
    // a cone cosine of 1.
    const float cone = std::min(light.coneCosine, 0.99f);
    const float u = 1.0f / (1.0f - cone);
    for (int c = 0; c < 3; ++c) out[4 + c] = light.colour[c] * lightScale;
    out[7] = u;
    std::copy(light.direction, light.direction + 3, out + 8);
    // With out[7] this forms a linear ramp over the cosine. For a cone cosine of 0.5, u is 2 and
    // this is -1, so cosine * 2 - 1 gives 0 at the cone's edge and 1 on its axis.
    out[11] = -u * cone;
  }
  return counts;
}

MatWorldClass::MatWorldClass(IMaterialSystem& owner) : MaterialClass(owner) {
  rows_.albedoMap = AddParameter(MaterialVarDef(
      kTypeTexture, MaterialVarDef::kTextureMarker, "AlbedoMap", 0, "", "texture", nullptr,
      "sRGB albedo (color reflectance) texture with possible alpha channel"));
  rows_.color = AddParameter(MaterialVarDef(kTypeColor, 0, "Color", 3, "1 1 1 1", "color", nullptr,
                                            "Color modificator. White by default"));
  rows_.diffuse =
      AddParameter(MaterialVarDef(kTypeColor, 0, "Diffuse", 3, "1 1 1 1", "color", nullptr,
                                  "Diffuse light modificator. White by default"));
  rows_.ambient =
      AddParameter(MaterialVarDef(kTypeColor, 0, "Ambient", 3, "1 1 1 1", "color", nullptr,
                                  "Ambient light modificator. White by default"));
  rows_.emissive =
      AddParameter(MaterialVarDef(kTypeColor, 0, "Emissive", 3, "0 0 0 0", "color", nullptr,
                                  "Emissive color, absolute light value, zero by default"));
  rows_.zEnable = AddParameter(MaterialVarDef(kTypeBool, 0, "ZEnable", 0, "true", "checkbox",
                                              nullptr, "Enables Z-buffer compare"));
  rows_.zWrite = AddParameter(MaterialVarDef(kTypeBool, 0, "ZWrite", 0, "true", "checkbox", nullptr,
                                             "Enables Z-buffer writes"));
  rows_.zBias = AddParameter(MaterialVarDef(
      kTypeFloat, 0, "ZBias", 4, "0", "slider", "-16 16 1",
      "Z bias, negative values are usefull (-> closer to camera), positive are for special "
      "purposes"));
}

bool MatWorldClass::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatWorldClass");
}

// Fills only rows that hold no value, so whatever the material already set survives.
void MatWorldClass::FillDefaults(Material& material) {
  if (material.Value(rows_.albedoMap) == nullptr) {
    Texture* const albedo = Owner().VariableTexture(kMvDefAlbedoTex);
    // The reference is taken before the texture is handed to the row. Without a default texture
    // the row is still set, to null.
    if (albedo != nullptr) albedo->AddRef();
    material.SetParamTexture(rows_.albedoMap, albedo, 0);
  }
  for (const uint32_t row :
       {rows_.color, rows_.diffuse, rows_.ambient, rows_.emissive, rows_.zEnable, rows_.zWrite})
    if (material.Value(row) == nullptr) material.SetParamDefault(row);
  // Both bits are cleared first so that a row now false also drops a flag left from earlier. This
  // has to follow the loop above, which makes sure both rows have a value to read.
  uint32_t flags = material.GetFlags() & ~(kWorldZWriteFlag | kWorldZEnableFlag);
  if (material.GetParamBool(rows_.zWrite) != 0) flags |= kWorldZWriteFlag;
  if (material.GetParamBool(rows_.zEnable) != 0) flags |= kWorldZEnableFlag;
  material.SetFlags(flags);
}

void MatWorldClass::ResetRenderState(int32_t context) {
  // An empty cache differs from every blend value, so the next colour pass refills the fog even if
  // its blend state is the old one.
  gFogBlend.reset();
  if (MaterialRenderer* const renderer = Owner().Renderer()) renderer->SetInstanceCount(context, 1);
}

bool MatWorldClass::TakeFogRefill(int32_t pass, int32_t blend) {
  // Blend values 0, 0, 3 after a reset answer true, false, true. Other passes answer false and
  // leave the cache alone. The key is the blend value only, not the view or context.
  if (!IsColourPass(pass) || gFogBlend == blend) return false;
  gFogBlend = blend;
  return true;
}

void MatWorldClass::BindViewConstants(int32_t context, const RenderView* view, int32_t pass) const {
  MaterialRenderer* const renderer = Owner().Renderer();
  if (renderer == nullptr) return;
  const IMaterialSystem& system = Owner();
  const ViewLighting& lighting = LightingOf(view);

  // Rows 0 to 3 hold the projection, 4 to 6 the view rotation, 7 and 8 the two eye positions, 9
  // the sun direction with the depth range in its last float, 10 and 11 the terrain vectors. The
  // order must match what the shaders read.
  float viewRows[12 * 4] = {};
  std::copy(&system.VariableMatrix44(kMvProjectTrans).m[0][0],
            &system.VariableMatrix44(kMvProjectTrans).m[0][0] + 16, viewRows);
  // Three rows of four: the rotation with its translation column dropped.
  const float* const viewTrans = &system.VariableMatrix34(kMvViewTrans).m[0][0];
  for (int row = 0; row < 3; ++row) {
    std::copy(viewTrans + row * 4, viewTrans + row * 4 + 3, viewRows + (4 + row) * 4);
    viewRows[(4 + row) * 4 + 3] = 0;
  }
  CopyRow(viewRows + 7 * 4, system.VariableVector(kMvEyePos));
  CopyRow(viewRows + 8 * 4, system.VariableVector(kMvRelEyePos));
  std::copy(lighting.sunDirection, lighting.sunDirection + 3, viewRows + 9 * 4);
  viewRows[9 * 4 + 3] = system.VariableFloat(kMvDepthRange);
  CopyRow(viewRows + 10 * 4, system.VariableVector(kMvTerrainShadow));
  CopyRow(viewRows + 11 * 4, system.VariableVector(kMvTerrainHeight));
  renderer->SetConstants(context, kVertexConstants, kViewSlot, viewRows, 12);

  float passRows[5 * 4] = {};
  CopyRow(passRows, system.VariableVector(kMvDepthParams));
  CopyRow(passRows + 4, system.VariableVector(kMvShadowMapParams));
  const float width = view != nullptr ? view->width : 0.0f;
  const float height = view != nullptr ? view->height : 0.0f;
  // A view of no size has no texel: its row stays 0 rather than infinite.
  if (width > 0.0f && height > 0.0f) {
    // The texel size and its half: a width of 800 gives 0.00125 and 0.000625.
    passRows[8] = 1.0f / width;
    passRows[9] = 1.0f / height;
    passRows[10] = 0.5f / width;
    passRows[11] = 0.5f / height;
  }
  std::fill(passRows + 12, passRows + 16, lighting.passValue);
  // The last float of this row stays 0, and without a view the whole row does.
  if (view != nullptr) std::copy(view->worldFloats, view->worldFloats + 3, passRows + 16);
  renderer->SetConstants(context, kPixelConstants, kPassSlot, passRows, 5);

  // Passes in neither branch, such as 6, keep the blend state and shadow bindings they find.
  if (IsDepthOnlyPass(pass)) {
    renderer->SetBlendState(context, renderer->BlendState(BlendPreset::kOff));
  } else if (pass == 4 || pass == 5) {
    renderer->SetPixelTexture(context, kWorldShadowSlot,
                              view != nullptr ? view->shadowTexture : nullptr);
    renderer->SetSamplerAddress(context, kWorldShadowSlot,
                                renderer->AddressState(AddressMode::kClamp));
    // Point filtering and clamping hold for slot 15 until BindShadowTexture, which sets the same
    // slot to linear filtering with a black border.
    renderer->SetSamplerFilter(context, kWorldShadowSlot,
                               renderer->FilterState(FilterPreset::kPoint));
    renderer->SetVertexTexture(context, kTerrainShadowSlot,
                               system.VariableTexture(kMvTerrainShadowMap),
                               renderer->FilterState(FilterPreset::kLinear),
                               renderer->AddressState(AddressMode::kBorderBlack));
  }
}

// The second component of the eye position, its height, is what the fog fill receives. A null view
// passes null fog settings on.
void MatWorldClass::FillViewFog(float (&rows)[16], const RenderView* view, int32_t blend) const {
  DefaultPipeline::FillFogConstants(rows, view != nullptr ? view->fog : nullptr,
                                    LightingOf(view).emissiveMultiplier, FogBlendOf(blend),
                                    Owner().VariableVector(kMvEyePos)[1]);
}

void MatWorldClass::BindAerialFog(int32_t context, const RenderView* view, int32_t pass,
                                  int32_t blend) const {
  // Asking also records the blend state, so a second call for the same draw would answer false and
  // skip the upload.
  if (!TakeFogRefill(pass, blend)) return;
  MaterialRenderer* const renderer = Owner().Renderer();
  if (renderer == nullptr) return;
  float rows[16] = {};
  FillViewFog(rows, view, blend);
  renderer->SetConstants(context, kVertexConstants, kFogSlot, rows, 4);
}

// Neither reads nor changes the fog cache, so it cannot make BindAerialFog skip or repeat a vertex
// fill.
void MatWorldClass::BindPixelFog(int32_t context, const RenderView* view, int32_t blend) const {
  MaterialRenderer* const renderer = Owner().Renderer();
  if (renderer == nullptr) return;
  float rows[16] = {};
  FillViewFog(rows, view, blend);
  renderer->SetConstants(context, kPixelConstants, kSkyFogSlot, rows, 4);
}

WorldLightCounts MatWorldClass::BindLights(int32_t context, const RenderView* view,
                                           const LightList& lights) const {
  float pointRows[kMaxWorldLightsPerKind * 8] = {};
  float spotRows[kMaxWorldLightsPerKind * 12] = {};
  const float* const eyePos = Owner().VariableVector(kMvEyePos);
  const float eye[3] = {eyePos[0], eyePos[1], eyePos[2]};
  // The counts are worked out before the renderer is checked, so the caller gets them even when
  // nothing can be bound.
  const WorldLightCounts counts =
      FillLightConstants(lights, eye, LightingOf(view).lightScale, pointRows, spotRows);
  MaterialRenderer* const renderer = Owner().Renderer();
  if (renderer == nullptr) return counts;
  // A point light takes two rows and a spot light three, so 3 spots upload 9 rows. A count of zero
  // uploads nothing and leaves the slot's earlier rows in place, which makes the returned counts
  // the only measure of what is valid.
  if (counts.point > 0)
    renderer->SetConstants(context, kPixelConstants, kPointLightSlot, pointRows, counts.point * 2);
  if (counts.spot > 0)
    renderer->SetConstants(context, kPixelConstants, kSpotLightSlot, spotRows, counts.spot * 3);
  return counts;
}

void MatWorldClass::BindShadowTexture(int32_t context, const RenderView* view) const {
  MaterialRenderer* const renderer = Owner().Renderer();
  if (renderer == nullptr) return;
  renderer->SetPixelTexture(context, kWorldShadowSlot,
                            view != nullptr ? view->shadowTexture : nullptr);
  renderer->SetSamplerFilter(context, kWorldShadowSlot,
                             renderer->FilterState(FilterPreset::kLinear));
  renderer->SetSamplerAddress(context, kWorldShadowSlot,
                              renderer->AddressState(AddressMode::kBorderBlack));
}

}  // namespace zrn
