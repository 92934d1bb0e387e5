/*
 * Draws water surfaces with depth tint, refraction, reflection and wind-driven waves, where foam,
 * caustics and a user texture are optional shader switches. The constructor registers the material
 * rows and FillDefaults completes them. For drawing, BeginPass stores the view and binds the
 * samplers and constants a pass shares, BindMaterial advances the wind and binds textures,
 * constants and a shader variant, and DrawGeometry issues the draw for the object given to
 * BindObject. The binds read the stored view and the frame data, so both must be current. The
 * ocean class follows the same path with its own vertex shader, wave constants and an extra region
 * texture binding.
 */
#include "materials/world/mat_water.h"

#include <cmath>
#include <cstring>

#include "materials/material.h"
#include "materials/material_settings.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"
#include "src/render/pipeline/render_view.h"

namespace zrn {
namespace {

// FillDefaults sets or clears this bit and the next together, depending on whether the material
// has an environment map; BindMaterial tests the second one before it binds the map.
constexpr uint32_t kWaterEnvironmentFlag = 0x400;
constexpr uint32_t kWaterEnvironmentBound = 0x4000;
constexpr uint32_t kWaterEnvironmentLoaded = 0x100000;
// Stands in for the result of a division by zero: a blend length of 0, or foam that is switched
// off, gives a very steep but finite factor.
constexpr float kNoDivisor = 1000000.0f;
// The list ends with a null entry. The names must stay the same as those BindMaterial passes to
// SwitchWeight, since a name that is not found adds nothing to the variant index.
constexpr const char* kWaterSwitches[] = {"FOAM", "CAUSTIC", "USER", nullptr};

// The row is declared without a default, so its value stays null until a texture is set; the
// readiness and default checks below rely on that null.
uint32_t WaterTexture(MaterialClass& owner, const char* name, uint32_t kind, const char* tooltip) {
  return owner.AddParameter(
      MaterialVarDef(kTypeTexture, kind, name, 0, nullptr, "texture", nullptr, tooltip));
}

// Rows that already have a value are left alone, so values set on the material survive a later
// FillDefaults.
void WaterDefaults(Material& material, std::initializer_list<uint32_t> rows) {
  for (const uint32_t row : rows)
    if (material.Value(row) == nullptr) material.SetParamDefault(row);
}

// The renderer's DEF_Normal layout, 28 bytes.
constexpr MaterialVertexElement kWaterVertex[] = {{"POSITION", 0, kVertexFloat3},
                                                  {"NORMAL", 0, kVertexUnorm10x3},
                                                  {"TEXCOORD", 0, kVertexShort2},
                                                  {"TANGENT", 0, kVertexUnorm10x3},
                                                  {"TANGENT", 1, kVertexUnorm10x3}};
// Must follow the table above: 12 bytes for the three floats plus four packed elements of 4 bytes
// each, 12 + 16 = 28. The element count given to CreateVertexDeclaration has to change with it
// too.
constexpr uint32_t kWaterStride = 28;

// Clears the caller's pointer after the release, so a second call on the same pointer does
// nothing.
void ReleaseFamilyRef(ISuperShader*& family) {
  if (family != nullptr) family->Release();
  family = nullptr;
}

// Returns how far one switch moves the variant index. If the strides were 1, 2 and 4 for foam,
// caustic and user, foam with user would select variant 1 + 4 = 5. A null family or an unknown
// name gives 0.
uint32_t SwitchWeight(const ISuperShader* family, const char* name) {
  if (family == nullptr) return 0;
  const auto& dimensions = family->Dimensions();
  for (size_t d = 0; d < dimensions.size(); ++d)
    if (dimensions[d].name == name) return static_cast<uint32_t>(family->Stride(d));
  return 0;
}

// Slots in use here: stage 0 takes the view block in slot 1 and the material block in slot 2;
// stage 1 takes the wave block in 2, the region block in 3 and the object's transform in 4. An
// empty block is not sent, which leaves the slot as it was.
void BindWaterConstants(IMaterialSystem& system, int32_t context, uint32_t stage, uint32_t slot,
                        const MaterialConstants& constants) {
  MaterialRenderer* const renderer = system.Renderer();
  if (renderer == nullptr || constants.bytes == 0) return;
  float values[MaterialConstants::kMaxRows * 4];
  // The words are copied bit for bit, not converted, because a block may hold integer rows such as
  // the switches in WaterConstants; a numeric conversion would change what the shader reads.
  for (uint32_t i = 0; i < constants.bytes / 4; ++i)
    values[i] = std::bit_cast<float>(constants.words[i]);
  renderer->SetConstants(context, stage, slot, values, constants.bytes / 16);
}

// The result is a borrowed pointer: no reference is added here, so callers must not release it.
// Null means the row has no texture entry or the entry holds no texture yet.
Texture* TextureOf(Material& material, uint32_t row) {
  const TextureEntry* const entry = material.GetParamTexture(row, nullptr, nullptr);
  return entry != nullptr ? entry->texture : nullptr;
}

// Compares with the renderer's current state first, so a sampler that already matches costs no
// state change.
void Sampler(MaterialRenderer& renderer, int32_t context, uint32_t slot, uint32_t address,
             uint32_t filter) {
  if (renderer.SamplerAddress(context, slot) != address)
    renderer.SetSamplerAddress(context, slot, address);
  if (renderer.SamplerFilter(context, slot) != filter)
    renderer.SetSamplerFilter(context, slot, filter);
}

}  // namespace

MatWaterPool::Rows MatWaterPool::rows_{};

// The row ids go into a static table that each construction writes again, so it is shared with the
// ocean class and holds good as long as the rows are added in the same order every time. Inserting
// a row shifts the ids of those after it.
MatWaterPool::MatWaterPool(IMaterialSystem& owner) : MatWorldClass(owner) {
  Rows& r = rows_;
  r.shallowColor = AddColourRow(*this, "ShallowColor", "0.02 0.11 0.07", "Color of shallow water");
  r.deepMap = WaterTexture(*this, "DeepMap", 0, "World mapped texture with deep water color");
  r.deepMapCoord =
      AddParameter(MaterialVarDef(kTypeVector4, 0, "DeepMapCoord", 4, "0 0 1 1", "", nullptr,
                                  "XY start world pos and ZW is size in meters"));
  r.waterExtinction = AddSliderRow(*this, "WaterExtinction", "0.01 20 0.01", "2",
                                   "Extinction factor of water in meters");
  r.depthScattering = AddSliderRow(*this, "DepthScattering", "0 1 0.01", "0.8",
                                   "Depth scattering, when looking down the refracted color is "
                                   "darker than when looking perpendicular, 0 = no influence");
  r.geometryBlend = AddSliderRow(*this, "GeometryBlend", "0.0 1 0.01", "0.1",
                                 "Blend of geometry according the terrain in meters");
  r.normalMap = WaterTexture(*this, "NormalMap", 2, "Normal map");
  r.normalMapDetail = WaterTexture(*this, "NormalMapDetail", 2, "Detailed normal map");
  r.normalPower =
      AddSliderRow(*this, "NormalPower", "0.01 5 0.01", "0.1", "Intensity of computed normal");
  r.normalMapping =
      AddSliderRow(*this, "NormalMapping", "0.01 5 0.01", "1.0", "Scale of normal texture mapping");
  r.normalDetailMapping = AddSliderRow(*this, "NormalDetailMapping", "0.001 10 0.001", "0.2",
                                       "Scale of normal texture mapping");
  r.sunPower = AddSliderRow(*this, "SunPower", "2 1024 1.0", "128", "Shininess of reflection.");
  r.sunInfluence = AddSliderRow(*this, "SunInfluence", "0 100 0.01", "4",
                                "Sun influence to global reflect color.");
  r.sunNormalMul = AddSliderRow(*this, "SunNormalMul", "0.01 100 0.01", "1",
                                "Sun normal multiplicator in dependency to computed normal.");
  r.refractOffset =
      AddSliderRow(*this, "RefractOffset", "0 1 0.001", "0.001", "Offset of refraction");
  r.refractScale = AddSliderRow(*this, "RefractScale", "0 10 0.001", "0.05",
                                "Scale of refraction, multiplied by deepness <0, 1>");
  r.chromAberation = AddSliderRow(*this, "ChromAberation", "0.01 1 0.01", "1.0",
                                  "Chromatic aberation when refracting (1 = nothing)");
  r.environmentMap = WaterTexture(*this, "EnvironmentMap", 0x80000000u, "Environment map");
  // Stored at half strength: WaterConstants doubles the colour, so the default 0.5 reaches the
  // shader as 1 and a stored 1 as 2. Alpha is passed on as it is.
  r.reflectionColor = AddColourRow(*this, "ReflectionColor", "0.5 0.5 0.5 0",
                                   "Reflection color (halved) and lerp in alpha into environment "
                                   "reflection (0 = only environment reflection)");
  r.fresnel = AddSliderRow(*this, "Fresnel", "0.0 1.0 0.01", "0.05", "Fresnel bias");
  r.causticMap = WaterTexture(*this, "CausticMap", 0, "caustic map");
  r.caustic = AddSliderRow(*this, "Caustic", "0 3 0.01", "0.5", "Amount of caustic effect.");
  r.wetFloor = AddSliderRow(*this, "WetFloor", "0 2 0.01", "0.8",
                            "Amount of wet effect -> refraction luminance multiplier");
  r.greyModifier = AddSliderRow(*this, "GreyModifier", "0 1 0.01", "0.0",
                                "Reflection color change to grey -> used for overcast simulation");
  r.shadowPower = AddSliderRow(*this, "ShadowPower", "0 1 0.01", "0.8", "Power of received shadow");
  r.windInfl =
      AddSliderRow(*this, "WindInfl", "0 10 0.1", "0.5", "Wind influence to move of water");
  r.windWaves = AddSliderRow(*this, "WindWaves", "0 10 0.1", "1.0", "Waves speed");
  r.foamMap = WaterTexture(*this, "FoamMap", 0, "Foam map");
  r.foamTerrainBlend = AddSliderRow(*this, "FoamTerrainBlend", "0 10 0.01", "1",
                                    "Foam depth blending according the terrain in meters");
  r.foamMapping = AddSliderRow(*this, "FoamMapping", "0.01 5 0.01", "1.0",
                               "Scale of foam texture mapping, 1 = exact object UV");
  r.foamMove = AddSliderRow(*this, "FoamMove", "0.0 10.0 0.01", "0.005", "Foam move");
  r.foamPower = AddSliderRow(*this, "FoamPower", "0.0 2 0.01", "0.0", "Power of foam");
  r.foamColor = AddColourRow(*this, "FoamColor", "1 1 1 1", "Color of foam");
  r.userNormalMap =
      WaterTexture(*this, "UserNormalMap", 2, "Normal map of user texture (in AlbedoMap)");
  r.userMapping = AddSliderRow(*this, "UserMapping", "0.01 5 0.01", "1.0",
                               "Scale of user texture mapping, 1 = exact object UV");
  r.userBlend = AddSliderRow(*this, "UserBlend", "-640 640 1", "1.0",
                             "Blend of geometry according the depth in units");
  r.userpower = AddSliderRow(*this, "Userpower", "0 5 0.01", "1.0", "Sharpness of blend");
  r.userNormalMove =
      AddSliderRow(*this, "UserNormalMove", "0 1 0.001", "0.0", "User move of texture");
  r.userNormalInfl = AddSliderRow(*this, "UserNormalInfl", "0 1 0.001", "0.0",
                                  "Water normal influence to user normal");
  r.timeMul = AddSliderRow(*this, "TimeMul", "0.0 1.0 0.001", "0.5",
                           "Time multiplicator, 0.5 is default = no time multiplication, 1 max, 0 "
                           "freeze");
  // Running state of the material, not a setting: x and y add up the wind's shift along world x
  // and z, and z keeps the scaled time of the last advance. AdvanceWind writes it and
  // WaterConstants sends it to the shader.
  r.windOffset =
      AddParameter(MaterialVarDef(kTypeVector4, 0, "", 4, nullptr, "", nullptr, nullptr));
  // Number of the frame in which AdvanceWind last moved this material; it stops a second advance
  // when the material is bound again in that frame.
  r.windStamp = AddParameter(MaterialVarDef(kTypeInt, 0, "", 0, nullptr, "", nullptr, nullptr));
  r.regionObject =
      AddParameter(MaterialVarDef(kTypePointer, 0, "", 0, nullptr, "editbox", nullptr, nullptr));
}

MatWaterPool::~MatWaterPool() {
  ReleaseShaders();
}

// Used both by the destructor and by BuildWaterShaders when the families are replaced. The
// pointers end up null, which BindMaterial accepts.
void MatWaterPool::ReleaseShaders() {
  ReleaseFamilyRef(pixel_);
  ReleaseFamilyRef(vertex_);
}

bool MatWaterPool::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatWaterPool") || MaterialNameIs(name, "MatWorldClass");
}

// Three names match in all: its own and the two that the pool answers to.
bool MatOceanOld::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatOceanOld") || MatWaterPool::IsKindOf(name);
}

void MatWaterPool::CreateShaders() {
  BuildWaterShaders(nullptr, "world/vs_waterpool");
}

// The ocean shares the pool's pixel shader, built with OCEAN fixed on, and differs in its vertex
// shader. OCEAN is no switch of the family, so it takes no part in the variant index.
void MatOceanOld::CreateShaders() {
  static constexpr const char* kOcean[] = {"OCEAN", nullptr};
  BuildWaterShaders(kOcean, "world/vs_oceanOld");
}

// Can run again to rebuild the shaders. A family that could not be created is stored as null, and
// BindMaterial then passes a null shader for that stage.
void MatWaterPool::BuildWaterShaders(const char* const* pixelFixed, const char* vertexName) {
  if (MaterialRenderer* const renderer = Owner().Renderer())
    declaration_ = renderer->CreateVertexDeclaration(kWaterVertex, 5);
  stride_ = kWaterStride;
  // An empty switch list: the vertex family has nothing to choose between, which is why
  // BindMaterial takes its variant 0.
  static constexpr const char* kNone[] = {nullptr};
  ISuperShader* const pixel =
      Owner().CreateSuperShader("world/ps_waterpool", 4, kWaterSwitches, pixelFixed);
  ISuperShader* const vertex = Owner().CreateSuperShader(vertexName, 3, kNone, nullptr);
  if (pixel != nullptr) pixel->Precompile();
  if (vertex != nullptr) vertex->Precompile();
  // The new families are taken before the old go back, so that a shared
  // family is kept rather than made again.
  ReleaseShaders();
  pixel_ = pixel;
  vertex_ = vertex;
}

// A row without a value does not hold the material back; one that is set but still loading does.
bool MatWaterPool::AreTexturesReady(Material& material) const {
  const Rows& r = rows_;
  for (const uint32_t row : {r.deepMap, r.normalMap, r.normalMapDetail, r.causticMap, r.foamMap,
                             r.userNormalMap, WorldRows().albedoMap, r.environmentMap})
    if (material.Value(row) != nullptr && !material.IsTextureParamReady(row)) return false;
  return true;
}

bool MatWaterPool::ApplySettings(const TiXmlElement* settings) {
  // No drawing step reads the detail; the entry is kept for the settings file.
  MaterialSettingText(const_cast<TiXmlElement*>(settings), "render", "waterdetail", "1");
  return true;
}

// Turns a partly filled material into a complete one. Values already set are kept, with
// exceptions: the wind state restarts, and the caustic amount or the reflection alpha is
// overwritten when the matching texture is missing.
void MatWaterPool::FillDefaults(Material& material) {
  const Rows& r = rows_;
  const auto& w = WorldRows();
  // Done before the base class fills its defaults, so that a material without a colour enters that
  // call with the water's deep tone already in place.
  if (material.Value(w.color) == nullptr) {
    const float deep[4] = {0.02f, 0.05f, 0.07f, 0};
    material.SetParamVector(w.color, deep);
  }
  MatWorldClass::FillDefaults(material);
  // A missing shallow colour is copied from the material's main colour, not from the default text
  // declared for the row, so the two depths start out with the same tint.
  if (material.Value(r.shallowColor) == nullptr) {
    float colour[4];
    const float none[4] = {0, 0, 0, 0};
    material.GetParamColor(colour, w.color, none);
    material.SetParamVector(r.shallowColor, colour);
  }
  WaterDefaults(material, {r.deepMapCoord, r.waterExtinction, r.geometryBlend, r.depthScattering});
  for (const uint32_t row : {r.normalMap, r.userNormalMap, r.normalMapDetail})
    if (material.Value(row) == nullptr) {
      // The three rows share one system texture. A reference is added for each row that receives
      // it, and none is released here afterwards.
      Texture* const texture = Owner().VariableTexture(kMvDefNormalTex);
      if (texture != nullptr) texture->AddRef();
      material.SetParamTexture(row, texture, 0);
    }
  WaterDefaults(material,
                {r.normalPower, r.normalMapping, r.normalDetailMapping, r.sunPower, r.sunInfluence,
                 r.sunNormalMul, r.refractScale, r.refractOffset, r.chromAberation,
                 r.reflectionColor, r.fresnel, r.caustic, r.wetFloor, r.greyModifier});
  // Without a caustic texture the caustics stay off until `Caustic` is set again.
  if (material.Value(r.causticMap) == nullptr) material.SetParamFloat(r.caustic, 0.0f);
  WaterDefaults(material,
                {r.shadowPower, r.windInfl, r.windWaves, r.foamTerrainBlend, r.foamMapping,
                 r.foamMove, r.foamColor, r.foamPower, r.userMapping, r.userBlend, r.userpower,
                 r.userNormalInfl, r.userNormalMove, r.timeMul});
  // The wind starts over from no shift and time 0, so the first advance after this call measures
  // its time step from 0.
  const float zero[4] = {0, 0, 0, 0};
  material.SetParamVector(r.windOffset, zero);
  material.SetParamInt(r.windStamp, 0);
  material.SetFlags((material.GetFlags() & ~(0x1u | 0x10000u)) | 0x2000u);
  // Bits are cleared and none added: a pass that was off in the mask stays off.
  material.SetPassMask(
      static_cast<uint16_t>(material.PassMask() & ~(0x02 | 0x04 | 0x08 | 0x40 | 0x80)));
  // The flags and the reflection alpha must agree with the presence of the map, because
  // BindMaterial decides from the flags whether slot 4 gets a texture.
  if (material.Value(r.environmentMap) != nullptr) {
    uint32_t flags = material.GetFlags() | kWaterEnvironmentFlag | kWaterEnvironmentBound;
    const TextureEntry* const entry = material.GetParamTexture(r.environmentMap, nullptr, nullptr);
    const char* const name =
        entry != nullptr ? ResourceNameRef::GetName(entry->name.Get()) : nullptr;
    // A name that starts with '$' does not get the loaded bit; a map with any other name, or with
    // none, does.
    if (name == nullptr || name[0] != '$') flags |= kWaterEnvironmentLoaded;
    material.SetFlags(flags);
  } else {
    material.SetFlags(material.GetFlags() & ~(kWaterEnvironmentFlag | kWaterEnvironmentBound));
    float reflection[4];
    const float fallback[4] = {0.5f, 0.5f, 0.5f, 0};
    material.GetParamColor(reflection, r.reflectionColor, fallback);
    // Without an environment map the alpha goes to 1, the end of the blend at which the plain
    // reflection colour is used; a lower value would mix in a map that is not bound.
    reflection[3] = 1.0f;
    material.SetParamVector(r.reflectionColor, reflection);
  }
  material.SetSortBias(13);
  material.SetSortGroup(3);
}

// Sets up what all water materials of the pass share, so BindMaterial has just the material's own
// data left to bind. The view is kept for WaterConstants until ResetRenderState drops it.
void MatWaterPool::BeginPass(int32_t context, const RenderView* view, int32_t pass) {
  view_ = view;
  IMaterialSystem& system = Owner();
  MaterialRenderer* const renderer = system.Renderer();
  if (renderer != nullptr) {
    renderer->SetRenderState(context, kStateCullMode, 0);
    renderer->SetRenderState(context, kStateColorWriteMask, 15);
  }
  // Water is drawn without depth bias; ResetRenderState puts the bias to -1 when the pass ends.
  system.SetDepthBias(context, 0.0f);
  BindViewConstants(context, view, pass);
  if (renderer != nullptr) {
    renderer->SetRasterValues(context, renderer->DepthModeState(DepthMode::kTest), 0);
    const uint32_t wrap = renderer->AddressState(AddressMode::kWrap);
    const uint32_t clamp = renderer->AddressState(AddressMode::kClamp);
    // The colour passes sample slot 6 as a volume (wrapped in all three
    // directions, filtered as kind 10) and set it below; it is left alone
    // here so that it is not switched twice a pass.
    const bool colourPass = pass == 4 || pass == 5;
    for (uint32_t slot = 0; slot <= 6; ++slot)
      if ((slot != 6 || !colourPass) && renderer->SamplerAddress(context, slot) != wrap)
        renderer->SetSamplerAddress(context, slot, wrap);
    for (const uint32_t slot : {10u, 11u})
      if (renderer->SamplerAddress(context, slot) != clamp)
        renderer->SetSamplerAddress(context, slot, clamp);
    // Pairs of slot and sampler kind. Slots 7 to 10 are missing because their address and filter
    // are set by hand below.
    static constexpr struct {
      uint32_t slot;
      int32_t kind;
    } kKinds[] = {{0, 2}, {1, 2}, {2, 0}, {3, 8}, {4, 10}, {5, 0}, {6, 2}, {11, 0}};
    for (const auto& k : kKinds)
      if (k.slot != 6 || !colourPass) Material::BindKindSampler(system, context, k.slot, k.kind);
    const uint32_t linear = renderer->FilterState(FilterPreset::kLinear);
    if (renderer->SamplerFilter(context, 10) != linear)
      renderer->SetSamplerFilter(context, 10, linear);
    // Passes 4 and 5 replace the pixel, while pass 6 adds its light on top of it. The fog is bound
    // with the same blend value as the renderer, so the two have to be changed together.
    if (pass == 4 || pass == 5 || pass == 6) {
      const int32_t blend = pass == 6 ? kBlendAdd : kBlendOff;
      renderer->SetBlendState(context, renderer->BlendState(BlendPresetOf(blend)));
      BindAerialFog(context, view, pass, blend);
      if (colourPass) {
        const uint32_t volume = renderer->AddressState(AddressMode::kWrap3D);
        if (renderer->SamplerAddress(context, 6) != volume)
          renderer->SetSamplerAddress(context, 6, volume);
        Material::BindKindSampler(system, context, 6, 10);
      }
      // A copy of the frame is bound because a shader can't sample the target it is drawing to.
      // Clamping keeps refracted coordinates near the edge from reading the opposite side of the
      // screen.
      renderer->SetPixelTexture(context, 7, system.GetFrameCopy());
      Sampler(*renderer, context, 7, clamp, linear);
      // Depth is read with point filtering: averaging two depths across an edge would give a depth
      // at which there is no surface.
      renderer->SetPixelTexture(context, 8, view != nullptr ? view->depthTexture : nullptr);
      Sampler(*renderer, context, 8, clamp, renderer->FilterState(FilterPreset::kPoint));
      if (colourPass) {
        renderer->SetPixelTexture(context, 9, view != nullptr ? view->sharedTexture : nullptr);
        Sampler(*renderer, context, 9, wrap, linear);
      }
    }
  }
  // Passed through the virtual call below. Both versions of BindWaveConstants take the depth
  // values from the system themselves, and just the ocean uses the time.
  const float depth[4] = {system.VariableFloat(kMvNearPlane), system.VariableFloat(kMvFarPlane),
                          system.VariableFloat(kMvDepthRange), 0};
  BindWaveConstants(context, depth, static_cast<float>(frame_.worldTime));
  // The view block.
  MaterialConstants constants;
  ConstantRowWriter out(constants);
  const float width = view != nullptr && view->width > 0 ? view->width : 1.0f;
  const float height = view != nullptr && view->height > 0 ? view->height : 1.0f;
  // Size of one pixel and of half a pixel in texture coordinates: a view 1000 wide gives 0.001 and
  // 0.0005. A missing or zero size counts as 1, which keeps the divisions defined.
  out.Floats(1 / width, 1 / height, 0.5f / width, 0.5f / height);
  const float* const params = system.VariableVector(kMvDepthParams);
  out.Floats(params[0], params[1], params[2], params[3]);
  const float* const eye = system.VariableVector(kMvEyePos);
  out.Floats(eye[0], eye[1], eye[2], eye[3]);
  const float* q = view != nullptr ? view->lighting.secondDirection : nullptr;
  const float none[3] = {0, 0, 0};
  if (q == nullptr) q = none;
  out.Floats(q[0], q[1], q[2], 0);
  // The next row is the direction scaled to a height of 1, so it tells how far it moves sideways
  // per unit of height. For (0.6, -0.8, 0) m is -0.8 and the row starts with -0.75. The limit of
  // -0.15 stops a flat or rising direction from dividing by almost zero: (0.9, -0.1, 0) gives -6
  // instead of -9.
  const float m = std::min(q[1], -0.15f);
  out.Floats(q[0] / m, 1, q[2] / m, 0);
  const PassViewport viewport =
      renderer != nullptr ? renderer->CurrentViewport(context) : PassViewport{};
  const float vw = viewport.width > 0 ? static_cast<float>(viewport.width) : 1.0f;
  const float vh = viewport.height > 0 ? static_cast<float>(viewport.height) : 1.0f;
  // The viewport's origin is given in units of its own size: one that starts at x = 960 and is 960
  // wide yields an offset of 1.
  out.Floats(1 / vw, 1 / vh, static_cast<float>(viewport.x) / vw,
             static_cast<float>(viewport.y) / vh);
  const auto& c = frame_.corners;
  const auto& ray = frame_.rays;
  // Corners 0 and 1 are sent whole, corners 2 and 3 as differences from them. Adding a fraction of
  // a difference walks along one edge, and the full difference gives corner 2 or 3 again. The four
  // rays below are packed in the same way.
  out.Floats(c[0][0], c[0][1], c[0][2], 0);
  out.Floats(c[1][0], c[1][1], c[1][2], 0);
  out.Floats(c[2][0] - c[0][0], c[2][1] - c[0][1], c[2][2] - c[0][2], 0);
  out.Floats(c[3][0] - c[1][0], c[3][1] - c[1][1], c[3][2] - c[1][2], 0);
  out.Floats(ray[0][0], ray[0][1], ray[0][2], 0);
  out.Floats(ray[1][0], ray[1][1], ray[1][2], 0);
  out.Floats(ray[2][0] - ray[0][0], ray[2][1] - ray[0][1], ray[2][2] - ray[0][2], 0);
  out.Floats(ray[3][0] - ray[1][0], ray[3][1] - ray[1][1], ray[3][2] - ray[1][2], 0);
  out.Done();
  BindWaterConstants(system, context, 0, 1, constants);
}

// Ends what BeginPass began. After this WaterConstants has no view and falls back on default
// lighting and a size of 1 by 1, so materials must be bound before it.
void MatWaterPool::ResetRenderState(int32_t context) {
  MatWorldClass::ResetRenderState(context);
  Owner().SetDepthBias(context, -1.0f);
  view_ = nullptr;
}

// Turns the TimeMul slider into a speed factor: 0.25 gives 1 / (0.25 * 20) = 0.2, 0.75 gives 5 and
// 1 gives 10. Exactly 0.5 passes both comparisons and returns 1, which also keeps it away from the
// division by 0.5 - f.
float MatWaterPool::TimeFactor(float f) {
  if (f < 0.000001f) return 0.0f;
  if (f < 0.5f) return 1.0f / ((0.5f - f) * 20.0f);
  if (f > 0.5f) return (f - 0.5f) * 20.0f;
  return 1.0f;
}

// Moves the material's wave shift by the time since its last advance. The state lives in the
// material's rows and not in this class, so materials with different speeds keep their own phases.
// Returns false when this frame has already been counted.
bool MatWaterPool::AdvanceWind(Material& material) const {
  const Rows& r = rows_;
  const auto stamp = static_cast<int32_t>(frame_.frame);
  // Without this check a material drawn for several objects or passes would move once per bind,
  // and its waves would run faster the more often it is drawn.
  if (material.Value(r.windStamp) != nullptr && material.GetParamInt(r.windStamp, 0) == stamp)
    return false;
  const float c = TimeFactor(material.GetParamFloat(r.timeMul, 0.5f));
  // Multiplied in double and narrowed once at the end, so a large world time loses as little
  // precision as possible.
  const auto t = static_cast<float>(static_cast<double>(c) * frame_.worldTime);
  float offset[4] = {0, 0, 0, 0};
  if (material.Value(r.windOffset) != nullptr) material.GetParamVector(offset, r.windOffset);
  // The step comes from the scaled time kept in z. For example, a step of 16, influence 0.5 and
  // wind speed 20 give h = 0.001 * 16 * 0.5 * 20 = 0.16.
  const float dt = t - offset[2];
  const float h = 0.001f * dt * material.GetParamFloat(r.windInfl, 0.5f) * frame_.windSpeed;
  const float hx = h * frame_.windDirectionX;
  // The test below compares the squared length, so it replaces hz for moves shorter than 0.1. Wind
  // along x with h = 0.16 gives 0.0256 and is kept; h = 0.04 gives 0.0016, so hz becomes the small
  // constant while hx stays 0.04.
  float hz = h * frame_.windDirectionZ;
  // The waves move a little every frame even without wind.
  if (hx * hx + hz * hz < 0.01f) hz = 0.000025f;
  offset[0] += hx;
  offset[1] += hz;
  offset[2] = t;
  material.SetParamVector(r.windOffset, offset);
  material.SetParamInt(r.windStamp, stamp);
  return true;
}

// The blend length must be above zero because WaterConstants divides by it when foam is on.
bool MatWaterPool::FoamOn(const Material& material) const {
  return material.Value(rows_.foamMap) != nullptr &&
         material.GetParamFloat(rows_.foamTerrainBlend, 1) > 0;
}

// Needs both an amount above zero and a texture that is really there; an amount that was never set
// counts as 0.
bool MatWaterPool::CausticOn(Material& material) const {
  return material.GetParamFloat(rows_.caustic, 0) > 0 && TextureOf(material, rows_.causticMap);
}

// The user layer is recognised by its albedo: any texture other than the system's default albedo
// switches it on.
bool MatWaterPool::UserOn(Material& material) const {
  Texture* const albedo = TextureOf(material, WorldRows().albedoMap);
  return albedo != Owner().VariableTexture(kMvDefAlbedoTex);
}

// The three switches are worked out once and then used for the textures, the constants and the
// variant. If these disagreed, the shader could sample a slot that was not bound for this
// material.
int32_t MatWaterPool::BindMaterial(int32_t context, int32_t, Material& material, const LightList*) {
  // Has to come before WaterConstants, which sends the wind shift that this call updates.
  AdvanceWind(material);
  IMaterialSystem& system = Owner();
  MaterialRenderer* const renderer = system.Renderer();
  const Rows& r = rows_;
  const bool foam = FoamOn(material);
  const bool caustic = CausticOn(material);
  const bool user = UserOn(material);
  if (renderer != nullptr) {
    renderer->SetPixelTexture(context, 0, TextureOf(material, r.normalMap));
    renderer->SetPixelTexture(context, 1, TextureOf(material, r.normalMapDetail));
    if (foam) renderer->SetPixelTexture(context, 2, TextureOf(material, r.foamMap));
    if (caustic) renderer->SetPixelTexture(context, 3, TextureOf(material, r.causticMap));
    if (user) {
      renderer->SetPixelTexture(context, 5, TextureOf(material, r.userNormalMap));
      renderer->SetPixelTexture(context, 6, TextureOf(material, WorldRows().albedoMap));
    }
    // Null is bound on purpose when the flag is off, so that slot 4 does not keep the environment
    // map of the material drawn before.
    renderer->SetPixelTexture(context, 4,
                              (material.GetFlags() & kWaterEnvironmentBound) != 0
                                  ? TextureOf(material, r.environmentMap)
                                  : nullptr);
  }
  float coord[4] = {0, 0, 1, 1};
  if (material.Value(r.deepMapCoord) != nullptr) material.GetParamVector(coord, r.deepMapCoord);
  // Stands for no region: with size 1 the block becomes (1, 0.5, 1, 0), (0, 0, 0, 0), (-1, 0, -1,
  // 0) and then the deep map's rectangle. The call is virtual, so the ocean clears its vertex
  // texture here as well.
  const float f[4] = {0, -1, 0, -1};
  BindRegionTexture(context, 1.0f, f, nullptr, coord);
  if (renderer != nullptr) {
    // The white texture replaces a missing deep map, so slot 11 does not keep the map of an
    // earlier material.
    Texture* deep = TextureOf(material, r.deepMap);
    if (deep == nullptr) deep = system.VariableTexture(kMvWhiteTexture);
    renderer->SetPixelTexture(context, 11, deep);
  }
  BindWaterConstants(system, context, 0, 2, WaterConstants(material, foam, caustic, user));
  if (renderer != nullptr) {
    // The index is the sum of the strides of the switches that are on. It is checked against the
    // variant count before use, and a family that is missing or has no variants yet results in a
    // null shader.
    const uint32_t variant = (foam ? SwitchWeight(pixel_, "FOAM") : 0) +
                             (caustic ? SwitchWeight(pixel_, "CAUSTIC") : 0) +
                             (user ? SwitchWeight(pixel_, "USER") : 0);
    RendererShader* const pixel =
        pixel_ != nullptr && variant < pixel_->VariantCount() && pixel_->VariantsAllocated()
            ? pixel_->GetVariant(variant)
            : nullptr;
    RendererShader* const vertex =
        vertex_ != nullptr && vertex_->VariantsAllocated() ? vertex_->GetVariant(0) : nullptr;
    renderer->SetShaders(context, vertex, pixel);
  }
  return 1;
}

// Builds the pixel block from the material, the view's lighting and the system's depth range. The
// order of the writer calls is the row order the shader reads, so a row can't be moved or left out
// on one side alone.
MaterialConstants MatWaterPool::WaterConstants(const Material& material, bool foam, bool caustic,
                                               bool user) const {
  const Rows& r = rows_;
  const auto value = [&](uint32_t row, float fallback) {
    return material.GetParamFloat(row, fallback);
  };
  const auto colour = [&](uint32_t row, float(&out)[4], float fallback) {
    const float in[4] = {fallback, fallback, fallback, fallback};
    material.GetParamColor(out, row, in);
  };
  const ViewLighting none;
  const ViewLighting& l = view_ != nullptr ? view_->lighting : none;
  float a[4];
  // A quarter of the sun plus the ambient light, as one factor for the water and foam colours: sun
  // 1 and ambient 0.2 give 0.45. Those colours are lit here once per bind and not in the shader.
  for (int i = 0; i < 4; ++i) a[i] = 0.25f * l.sunDiffuse[i] + l.ambient[i];
  IMaterialSystem& system = Owner();
  MaterialConstants constants;
  ConstantRowWriter out(constants);
  // Written as integers, not floats; BindWaterConstants keeps their bits unchanged.
  out.Ints(foam, caustic, user, 0);
  out.Floats(value(r.normalMapping, 1), value(r.normalDetailMapping, 0.2f), value(r.foamMapping, 1),
             value(r.userMapping, 1));
  out.Floats(value(r.normalPower, 0.1f), value(r.sunNormalMul, 1), 0, 0);
  float offset[4] = {0, 0, 0, 0};
  if (material.Value(r.windOffset) != nullptr) material.GetParamVector(offset, r.windOffset);
  out.Floats(offset[0], offset[1], offset[2], offset[3]);
  float c[4], shallow[4], reflection[4], foamColour[4];
  colour(WorldRows().color, c, 0);
  colour(r.shallowColor, shallow, 0);
  colour(r.reflectionColor, reflection, 0.5f);
  colour(r.foamColor, foamColour, 1);
  out.Floats(c[0] * a[0], c[1] * a[1], c[2] * a[2], l.lightScale);
  out.Floats(shallow[0] * a[0], shallow[1] * a[1], shallow[2] * a[2], value(r.greyModifier, 0));
  out.Floats(a[0], a[1], a[2], a[3]);
  out.Floats(2 * reflection[0], 2 * reflection[1], 2 * reflection[2], reflection[3]);
  const float influence = value(r.sunInfluence, 4);
  out.Floats(influence * l.sunSpecular[0], influence * l.sunSpecular[1],
             influence * l.sunSpecular[2], value(r.sunPower, 128));
  // A depth range of 1000 and a blend of 0.1 give a factor of 10000. A blend of 0 would divide by
  // zero, so it takes the large constant instead.
  const float range = system.VariableFloat(kMvDepthRange);
  const float blend = value(r.geometryBlend, 0.1f);
  out.Floats(value(r.caustic, 0), value(r.depthScattering, 0.8f),
             blend > 0 ? range / blend : kNoDivisor, value(r.wetFloor, 0.8f));
  // Sends the distance e, e as a fraction of the depth range, and a rate per meter. For e = 2 the
  // rate is about -2.303; as an exponent over 2 meters it leaves about 1 percent, since
  // exp(-4.605) is about 0.01. Neither e nor the range may be 0; the slider for e starts at 0.01.
  const float e = value(r.waterExtinction, 2);
  out.Floats(e, e / range, static_cast<float>(-4.6051701859881 / static_cast<double>(e)),
             value(r.fresnel, 0.05f));
  const float width = view_ != nullptr && view_->width > 0 ? view_->width : 1.0f;
  const float height = view_ != nullptr && view_->height > 0 ? view_->height : 1.0f;
  // The offset is divided by the view's size, so it covers the same number of pixels at any
  // resolution: with the factor at 1 it is 40 pixels, or 0.02 of a view 2000 wide.
  const float chrom = value(r.chromAberation, 1);
  out.Floats(40 * chrom / width, 40 * chrom / height, value(r.refractScale, 0.05f),
             value(r.refractOffset, 0.001f));
  out.Floats(1, 0.5f, 1, 0);
  out.Floats(foamColour[0] * a[0], foamColour[1] * a[1], foamColour[2] * a[2],
             value(r.foamPower, 0));
  // The division relies on the caller taking foam from FoamOn, which is false for a blend length
  // of zero or less.
  out.Floats(foam ? 1.0f / value(r.foamTerrainBlend, 1) : kNoDivisor, value(r.foamMove, 0.005f), 0,
             0);
  out.Done();
  return constants;
}

// One row with near, far, their distance and far over the depth range. Near 1, far 1001 and range
// 500 give 1, 1001, 1000 and 2.002; a range of 0 gives 0 for the last entry.
MaterialConstants MatWaterPool::PoolWaveConstants() const {
  const IMaterialSystem& system = Owner();
  const float n = system.VariableFloat(kMvNearPlane);
  const float f = system.VariableFloat(kMvFarPlane);
  const float range = system.VariableFloat(kMvDepthRange);
  MaterialConstants constants;
  ConstantRowWriter out(constants);
  out.Floats(n, f, f - n, range != 0 ? f / range : 0.0f);
  out.Done();
  return constants;
}

void MatWaterPool::BindWaveConstants(int32_t context, const float (&)[4], float) {
  BindWaterConstants(Owner(), context, 1, 2, PoolWaveConstants());
}

// Fills the stage 1 block that places the region and the deep map, and binds the region's first
// render target to slot 10, or null without a region. The size must not be 0, as the block holds
// its inverse.
void MatWaterPool::BindRegionTexture(int32_t context, float size, const float (&f)[4],
                                     const MaterialDrawObject* region,
                                     const float (&deepMapCoord)[4]) {
  MaterialConstants constants;
  ConstantRowWriter out(constants);
  out.Floats(1 / size, 0.5f / size, size, 0);
  out.Floats(f[0], 0, f[2], 0);
  out.Floats(f[1], 0, f[3], 0);
  out.Floats(deepMapCoord[0], deepMapCoord[1], deepMapCoord[2], deepMapCoord[3]);
  out.Done();
  BindWaterConstants(Owner(), context, 1, 3, constants);
  if (MaterialRenderer* const renderer = Owner().Renderer())
    renderer->SetPixelTexture(context, 10, region != nullptr ? region->RenderTarget(0) : nullptr);
}

// The vertex shader gets the same target as the pixel shader, in a slot of its own with its filter
// and address mode, so the base call has to stay for the pixel side and the constants.
void MatOceanOld::BindRegionTexture(int32_t context, float size, const float (&f)[4],
                                    const MaterialDrawObject* region,
                                    const float (&deepMapCoord)[4]) {
  MatWaterPool::BindRegionTexture(context, size, f, region, deepMapCoord);
  if (MaterialRenderer* const renderer = Owner().Renderer())
    renderer->SetVertexTexture(context, 0, region != nullptr ? region->RenderTarget(0) : nullptr,
                               renderer->FilterState(FilterPreset::kLinear),
                               renderer->AddressState(AddressMode::kClamp));
}

// Extends the pool's row by three more, so the first row means the same in both vertex shaders.
MaterialConstants MatOceanOld::OceanWaveConstants(float time) const {
  const MaterialConstants head = PoolWaveConstants();
  MaterialConstants constants;
  ConstantRowWriter out(constants);
  out.Floats(head.Float(0, 0), head.Float(0, 1), head.Float(0, 2), head.Float(0, 3));
  const float* const w = waves;
  constexpr float kTwoPi = 6.2831855f;
  // The two products turn a frequency and a factor into radians: w[0] = 0.5 and w[1] = 2 give
  // about 6.283, one full turn.
  out.Floats(time, w[0], kTwoPi * w[0] * w[1], kTwoPi * w[0] * w[2]);
  // A zero divisor leaves its entry 0 rather than dividing by zero.
  const bool divisible = w[4] - 1 != 0 && w[5] != 0;
  // With w[3] = 5, w[4] = 3 and w[5] = 2 the first entry is 4 / 2 / 2 = 1. If w[4] is 1 or w[5] is
  // 0 it is 0.
  out.Floats(divisible ? (w[3] - 1) / (w[4] - 1) / w[5] : 0.0f, w[3], w[3] - 1, 0.5f * (w[3] - 1));
  out.Floats(w[6], w[7], 0, 0);
  out.Done();
  return constants;
}

void MatOceanOld::BindWaveConstants(int32_t context, const float (&)[4], float time) {
  BindWaterConstants(Owner(), context, 1, 2, OceanWaveConstants(time));
}

// The base call comes first and also runs for a null object; the transform is sent as four rows
// when there is one. DrawGeometry later asks for the current object, so this has to be called
// before it.
void MatWaterPool::BindObject(int32_t context, const MaterialDrawObject* object) {
  MaterialClass::BindObject(context, object);
  const float* const transform = object != nullptr ? object->Transform() : nullptr;
  if (MaterialRenderer* const renderer = Owner().Renderer(); renderer != nullptr && transform)
    renderer->SetConstants(context, 1, 4, transform, 4);
}

void MatWaterPool::DrawGeometry(int32_t context, const MaterialGeometry& geometry) {
  MaterialRenderer* const renderer = Owner().Renderer();
  if (renderer == nullptr) return;
  renderer->SetVertexDeclaration(context, declaration_);
  // Geometry without streams is still drawn, with the vertex and index buffers that are already
  // bound.
  const MaterialStreams* const streams = geometry.streams;
  if (streams != nullptr) {
    VertexBuffer* vertices = streams->vertexBuffer;
    IndexBuffer* indices = streams->indexBuffer;
    // Buffers a worker may still be creating: wait for them, vertices first.
    ComRef<VertexBuffer> madeVertices;
    // These references keep the finished buffers alive until they have been handed to the
    // renderer.
    ComRef<IndexBuffer> madeIndices;
    const MaterialDrawObject* const object = CurrentObject();
    // For such an object both buffers are taken from the futures, and the plain pointers in the
    // streams are ignored; a future that is not there leaves its buffer null.
    if (object != nullptr && (object->DrawFlags() & kDrawObjectFutures) != 0) {
      if (streams->vertexFuture != nullptr) madeVertices = streams->vertexFuture->GetResult();
      if (streams->indexFuture != nullptr) madeIndices = streams->indexFuture->GetResult();
      vertices = madeVertices.Get();
      indices = madeIndices.Get();
    }
    // The stride comes from the geometry's stream, so its vertices must match the declaration set
    // above.
    renderer->SetVertexStream(context, 0, vertices, streams->offset, streams->stride);
    renderer->SetIndexBuffer(context, indices);
  }
  Owner().DrawIndexed(context, geometry, false);
}

// A class name in the filter decides alone, and the creation flags are not looked at. The name is
// asked through the virtual GetClassName and compared exactly, so a filter for the pool does not
// match a derived class that reports another name.
bool MatWaterPool::MatchesFilter(const MaterialFilter& filter) const {
  if (filter.className != nullptr && filter.className[0] != '\0') {
    const char* own = nullptr;
    GetClassName(own);
    return std::strcmp(filter.className, own) == 0;
  }
  // Without a class name the water answers just to filters that carry this flag.
  return (filter.creationFlags & 0x800) != 0;
}

}  // namespace zrn
