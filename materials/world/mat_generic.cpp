/*
 * Declares the parameters of the generic world materials, builds their shaders and binds state and
 * shaders for drawing. BuildShaders fills a table of ShaderSets indexed by vertex format and
 * variant, from which SetShaders picks by pass. BeginPass stores the view that BindMaterial reads
 * later. A single item then goes through BindObject and DrawGeometry, a batch through
 * PrepareMaterialItem and DrawInstances. The draw kind answered by the preparation is kept in
 * drawKind_ and decides which draw call follows, and a scissor set for an object is cleared after
 * its draw.
 */
#include "materials/world/mat_generic.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"
#include "src/render/pipeline/render_view.h"

namespace zrn {
namespace {

constexpr uint32_t kScissorState = 17;
constexpr uint32_t kVertexStage = 1;
constexpr uint32_t kObjectSlot = 4;
constexpr uint32_t kInstanceStream = 1;
constexpr uint32_t kShadowTextureSlot = 15;
constexpr uint32_t kMatrixRegisters = 4;
constexpr uint32_t kScissorFlag = 0x80;
constexpr uint32_t kClampUOption = 0x200;
constexpr uint32_t kClampVOption = 0x400;
constexpr uint32_t kClampULoad = 0x80000;
constexpr uint32_t kClampVLoad = 0x100000;
// Most layouts carry texture coordinates as 16-bit integers; the default UV matrices use this
// factor, so 1024 in the stream is 1.0 in the texture.
constexpr float kUvScale = 1.0f / 1024.0f;

// The row with the null name ends the list, since the table is handed over without a count.
const PropertyChoice kBlendChoices[] = {
    {"None", nullptr, kBlendOff},
    {"ColorModulate", nullptr, kBlendModulate},
    {"AlphaBlend", nullptr, kBlendPremultiplied},
    {"Additive", nullptr, kBlendAdd},
    {"Replace_AlphaModulate", nullptr, kBlendReplace},
    {nullptr, nullptr, 0},
};

const PropertyChoice kUvSourceChoices[] = {
    {"UV set 0", nullptr, 0},
    {"UV set 1", nullptr, 1},
    {nullptr, nullptr, 0},
};

// Indexed by the format's number, so the order has to follow the kDef values; a null entry adds no
// define.
const char* const kFormatDefines[] = {
    nullptr,        "DEF_Point",     "DEF_Basic",        "DEF_Normal",
    "DEF_BasicUV2", "DEF_NormalUV2", "DEF_NormalCustom", "DEF_Tex0Only"};
// Indexed by variant number, which is also the bit tested in a set row's variantMask: 1 plain, 2
// skinned, 4 instanced.
const char* const kVariantDefines[] = {nullptr, "SKIN", "INST"};

constexpr MaterialVertexElement kPosition{"POSITION", 0, kVertexFloat3};
constexpr MaterialVertexElement kNormal{"NORMAL", 0, kVertexUnorm10x3};
constexpr MaterialVertexElement kUv0{"TEXCOORD", 0, kVertexShort2};
constexpr MaterialVertexElement kUv1{"TEXCOORD", 1, kVertexShort2};
constexpr MaterialVertexElement kTangent0{"TANGENT", 0, kVertexUnorm10x3};
constexpr MaterialVertexElement kTangent1{"TANGENT", 1, kVertexUnorm10x3};

// Nine places hold the largest skinned layout, six elements of kDefNormalUV2 plus two for
// skinning. The custom layout already has eight, so it must not be combined with the skinned
// variant; CreateShaders asks for its plain variant only.
struct FormatLayout {
  MaterialVertexElement elements[9];
  uint32_t count;
};

FormatLayout LayoutOf(uint32_t format) {
  switch (format) {
    case kDefPoint:
      return {{kPosition, kUv0, {"COLOR", 0, kVertexUnorm8x4}}, 3};
    case kDefBasic:
      return {{kPosition, kNormal, kUv0}, 3};
    case kDefNormal:
      return {{kPosition, kNormal, kUv0, kTangent0, kTangent1}, 5};
    case kDefBasicUV2:
      return {{kPosition, kNormal, kUv0, kUv1}, 4};
    case kDefNormalUV2:
      return {{kPosition, kNormal, kUv0, kUv1, kTangent0, kTangent1}, 6};
    case kDefTex0Only:
      return {{kPosition, {"TEXCOORD", 0, kVertexFloat2}}, 2};
    // kDefNormalCustom is handled here, and so is a format number without a case of its own.
    default:
      return {{kPosition,
               kNormal,
               kUv0,
               kTangent0,
               kTangent1,
               {"POSITION", 1, kVertexFloat3},
               {"POSITION", 2, kVertexFloat4},
               {"TEXCOORD", 2, kVertexFloat1}},
              8};
  }
}

// Skinning appends weights and indices after the format's own elements. The instanced variant adds
// nothing to the layout, because instance matrices travel as vertex constants through
// BindTransforms.
uint32_t MakeDeclaration(MaterialRenderer& renderer, uint32_t format, uint32_t variant) {
  FormatLayout layout = LayoutOf(format);
  if (variant == kVariantSkinned) {
    layout.elements[layout.count++] = {"BLENDWEIGHT", 0, kVertexUnorm8x4};
    layout.elements[layout.count++] = {"BLENDINDICES", 0, kVertexUnorm8x4};
  }
  return renderer.CreateVertexDeclaration(layout.elements, layout.count);
}

// Packs the non-null defines without gaps; four places are enough for the format, extra, variant
// and LIGHTS candidates. Without a renderer the answer is null, which the release helpers accept.
RendererShader* MakeShader(MaterialRenderer* renderer, const char* name, int32_t kind,
                           const char* format, const char* variant, bool lights,
                           const char* extra = nullptr) {
  if (renderer == nullptr) return nullptr;
  ShaderDefine defines[4] = {};
  uint32_t count = 0;
  for (const char* define : {format, extra, variant, lights ? "LIGHTS" : nullptr})
    if (define != nullptr) defines[count++] = {define, nullptr};
  return renderer->GetShader(name, kind, defines, count);
}

// Clearing the pointer makes a second release do nothing, so ReleaseResources and the destructor
// can both run.
void ReleaseShader(RendererShader*& shader) {
  if (shader != nullptr) shader->Release();
  shader = nullptr;
}

void ReleaseFamily(ISuperShader*& family) {
  if (family != nullptr) family->Release();
  family = nullptr;
}

// The weight of the named dimension in the family's variant index; 0 when
// the family has no such dimension.
uint32_t DimensionWeight(const ISuperShader* family, const char* name) {
  if (family == nullptr) return 0;
  const auto& dimensions = family->Dimensions();
  for (size_t d = 0; d < dimensions.size(); ++d)
    if (dimensions[d].name == name) return static_cast<uint32_t>(family->Stride(d));
  return 0;
}

// The same pass numbers as IsLitDepthPass in the lit constants. The two have to agree, or a pass
// would get depth shaders with the constants of another block.
bool IsDepthPass(int32_t pass) {
  return pass == 1 || pass == 2 || pass == 3 || pass == 8;
}

WorldDepth Either(bool on, WorldDepth state) {
  return on ? state : WorldDepth::kOff;
}

// The compiled variant, or null for a family without it.
RendererShader* VariantOf(const ISuperShader* family, uint32_t index) {
  if (family == nullptr || !family->VariantsAllocated() || index >= family->VariantCount())
    return nullptr;
  return family->GetVariant(index);
}

// A pixel coordinate of a rectangle, held inside the integers.
int32_t PixelOf(float value) {
  constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
  // The negated test sends NaN here too, where it becomes 0. Converting NaN or a value outside the
  // integer range directly would be undefined behaviour.
  if (!(value > -kLimit)) return std::isnan(value) ? 0 : -static_cast<int32_t>(kLimit);
  return value < kLimit ? static_cast<int32_t>(value) : static_cast<int32_t>(kLimit);
}

}  // namespace

MatGeneric::Rows MatGeneric::rows_{};

ShaderSet& ShaderSet::operator=(const ShaderSet& other) {
  // Assigning a set to itself through Assign would clear the pointers in Release and then copy the
  // nulls, losing the references; this test prevents that.
  if (this != &other) Assign(other);
  return *this;
}

void ShaderSet::Assign(const ShaderSet& other) {
  // Take the other's references before giving back ours: they may be shared.
  if (other.unlit != nullptr) other.unlit->AddRef();
  if (other.lit != nullptr) other.lit->AddRef();
  if (other.depthWrite != nullptr) other.depthWrite->AddRef();
  // Release also zeroes the declaration, so it has to come before the copies below.
  Release();
  declaration = other.declaration;
  unlit = other.unlit;
  lit = other.lit;
  depthWrite = other.depthWrite;
}

// Gives back one reference for each shader held. The declaration is a plain number and is only
// forgotten.
void ShaderSet::Release() {
  ReleaseShader(unlit);
  ReleaseShader(lit);
  ReleaseFamily(depthWrite);
  declaration = 0;
}

MatGeneric::MatGeneric(IMaterialSystem& owner) : MatWorldClass(owner) {
  // -1 marks a texture slot without a parameter row; SetTextureSlot refuses such slots.
  slotRows_.fill(-1);
  // The rows are numbered through AddParameter in the order of these calls. The base constructor
  // runs before a derived class adds rows of its own, so these stay ahead of them. rows_ is static
  // and written again by each construction, which relies on every class built on this one getting
  // the same numbers.
  rows_.firstHidden =
      AddParameter(MaterialVarDef(kTypeColor, 0, "", 3, nullptr, "color", nullptr, nullptr));
  rows_.specular = AddParameter(MaterialVarDef(kTypeColor, 0, "Specular", 3, "1 1 1 1", "color",
                                               nullptr, "Specular color modificator"));
  rows_.specularMul = AddParameter(MaterialVarDef(kTypeFloat, 0, "SpecularMul", 4, "1", "slider",
                                                  "0 5 0.01", "Specular intensity modificator"));
  rows_.specularPow = AddParameter(MaterialVarDef(kTypeFloat, 0, "SpecularPow", 4, "128", "slider",
                                                  "0 1024 0.1", "Specular power"));
  rows_.alphaTest = AddParameter(
      MaterialVarDef(kTypeFloat, 0, "AlphaTest", 4, "0", "slider", "0 3 0.001",
                     "Defines value above which pixels are rendered, each material class may have "
                     "different meaning of this value"));
  rows_.alphaMul = AddParameter(MaterialVarDef(kTypeFloat, 0, "AlphaMul", 4, "1", "slider",
                                               "0 5 0.001", "Multiplicator of alpha value"));
  rows_.blendMode =
      AddParameter(MaterialVarDef(kTypeInt, 0, "BlendMode", 0, "none", "combobox", nullptr,
                                  "Defines how the material will be blended", kBlendChoices));
  rows_.crossFade = AddParameter(MaterialVarDef(kTypeBool, 0, "CrossFade", 0, "false", "checkbox",
                                                nullptr, "Crossfades LODs"));
  rows_.uvSrcAlbedoMap =
      AddParameter(MaterialVarDef(kTypeInt, 0, "UVSrcAlbedoMap", 0, "0", "combobox", nullptr,
                                  "Defines how the material will be blended", kUvSourceChoices));
  for (uint32_t& row : rows_.uvMatrix)
    row = AddParameter(MaterialVarDef(kTypeMatrix, 0, "", 0, nullptr, "editbox", nullptr, nullptr));
  rows_.extraMatrix =
      AddParameter(MaterialVarDef(kTypeMatrix, 0, "", 0, nullptr, "editbox", nullptr, nullptr));
  rows_.secondHidden =
      AddParameter(MaterialVarDef(kTypeColor, 0, "", 3, nullptr, "color", nullptr, nullptr));
  rows_.thirdHidden =
      AddParameter(MaterialVarDef(kTypeColor, 0, "", 3, nullptr, "color", nullptr, nullptr));
  rows_.variant = AddParameter(MaterialVarDef(kTypeInt, 0, "", 0, nullptr, "", nullptr, nullptr));
}

MatGeneric::~MatGeneric() {
  ReleaseShaders();
}

bool MatGeneric::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatGeneric") || MatWorldClass::IsKindOf(name);
}

void MatGeneric::ReleaseResources() {
  ReleaseShaders();
}

void MatGeneric::ReleaseShaders() {
  ReleaseFamily(depthPixel_);
  ReleaseShader(litPixel_);
  ReleaseShader(unlitPixel_);
  for (ShaderSet& set : sets_) set.Release();
}

void MatGeneric::CreateShaders() {
  // Mask 7 asks for the plain, skinned and instanced variants, mask 1 for the plain one alone. The
  // count passed below has to match the number of rows here.
  static constexpr SetRow kSets[] = {
      {kDefPoint, 1},    {kDefBasic, 7},     {kDefNormal, 7},
      {kDefBasicUV2, 7}, {kDefNormalUV2, 7}, {kDefNormalCustom, 1},
  };
  BuildShaders({"world/vs_generic", "world/ps_generic", kSets, 6});
}

// Builds everything into locals first and replaces the members at the end. Sets and variants that
// the sources do not ask for stay empty, so a rebuild also drops shaders that an earlier call had
// made for them.
void MatGeneric::BuildShaders(const ShaderSources& sources) {
  MaterialRenderer* const renderer = Owner().Renderer();
  std::array<ShaderSet, kSetCount> sets{};
  for (uint32_t i = 0; i < sources.setCount; ++i) {
    const SetRow& row = sources.sets[i];
    const char* const format = kFormatDefines[row.format];
    for (uint32_t variant = 0; variant < 3; ++variant) {
      if ((row.variantMask & (1u << variant)) == 0) continue;
      // Three variants lie side by side for each format: format 3 with variant 2 is entry 11.
      ShaderSet& set = sets[row.format * 3 + variant];
      const char* const variantDefine = kVariantDefines[variant];
      if (renderer != nullptr) set.declaration = MakeDeclaration(*renderer, row.format, variant);
      set.unlit = MakeShader(renderer, sources.vertex, 3, format, variantDefine, false,
                             sources.vertexDefine);
      set.lit = MakeShader(renderer, sources.vertex, 3, format, variantDefine, true,
                           sources.vertexDefine);
      // The list ends at its first null, so no gap may stand before a define. With an extra define
      // X, the skinned variant gives format, SKIN, X; the plain one has no define of its own, and
      // X moves up to second place instead of being cut off behind a null.
      const char* const fixed[] = {
          format, variantDefine != nullptr ? variantDefine : sources.depthVertexDefine,
          variantDefine != nullptr ? sources.depthVertexDefine : nullptr, nullptr};
      if (sources.depthVertex != nullptr)
        set.depthWrite =
            Owner().CreateSuperShader(sources.depthVertex, 3, sources.depthVertexSwitches, fixed);
    }
  }
  // The pixel shaders depend on neither format nor variant, so one unlit and one lit shader serve
  // all the sets.
  RendererShader* const unlit =
      MakeShader(renderer, sources.pixel, 4, nullptr, nullptr, false, sources.pixelDefine);
  RendererShader* const lit =
      MakeShader(renderer, sources.pixel, 4, nullptr, nullptr, true, sources.pixelDefine);
  const char* const depthPixelFixed[] = {sources.pixelDefine, nullptr};
  ISuperShader* const depth =
      sources.depthPixel != nullptr
          ? Owner().CreateSuperShader(sources.depthPixel, 4, sources.depthPixelSwitches,
                                      sources.pixelDefine != nullptr ? depthPixelFixed : nullptr)
          : nullptr;
  // The new shaders are taken before the old are given back, so that a
  // shared family is kept rather than destroyed and made again.
  ReleaseShaders();
  for (uint32_t i = 0; i < kSetCount; ++i) {
    sets_[i] = sets[i];
  }
  unlitPixel_ = unlit;
  litPixel_ = lit;
  depthPixel_ = depth;
  // Follows the source name and not the created family, so a class that names depth shaders counts
  // as having them even when creation answered null.
  hasDepthShaders_ = sources.depthPixel != nullptr;
}

// Takes references of its own before giving back the old ones, so passing a shader that is already
// held cannot destroy it in between. The caller keeps its own references, and the next
// BuildShaders replaces what was set here.
void MatGeneric::SetPixelShaders(RendererShader* unlit, RendererShader* lit) {
  if (unlit != nullptr) unlit->AddRef();
  if (lit != nullptr) lit->AddRef();
  ReleaseShader(unlitPixel_);
  ReleaseShader(litPixel_);
  unlitPixel_ = unlit;
  litPixel_ = lit;
}

uint32_t MatGeneric::AddTextureRow(const char* name, uint32_t kind, const char* tooltip) {
  return AddParameter(
      MaterialVarDef(kTypeTexture, kind, name, 0, nullptr, "texture", nullptr, tooltip));
}

uint32_t MatGeneric::AddUvSourceRow(const char* name, const char* tooltip) {
  return AddParameter(
      MaterialVarDef(kTypeInt, 0, name, 0, "0", "combobox", nullptr, tooltip, kUvSourceChoices));
}

void MatGeneric::SetRowTooltip(uint32_t row, const char* tooltip) {
  const MaterialVarDef* const found = Parameter(row);
  if (found == nullptr) return;
  // The class's own row, held by the class and never shared: it is filled
  // afresh with what it had and the new tooltip. Its texts are copied
  // first, since refilling frees the row's own copies.
  auto& definition = const_cast<MaterialVarDef&>(*found);
  const std::string name = definition.Name();
  const std::string editor = definition.Editor();
  const std::string range = definition.Range();
  // The optional keeps a row without a default apart from one whose default text is empty.
  const std::optional<std::string> defaultText =
      definition.DefaultText() != nullptr ? std::optional(*definition.DefaultText()) : std::nullopt;
  std::vector<std::string> choiceNames, choiceSeconds;
  for (const PropertyChoice& choice : definition.Choices()) {
    choiceNames.emplace_back(choice.name);
    choiceSeconds.emplace_back(choice.second != nullptr ? choice.second : "");
  }
  // The choice pointers are taken in a second loop, once both text vectors have stopped growing.
  // Growth moves the strings, and pointers taken earlier would be left dangling.
  std::vector<PropertyChoice> choices;
  for (size_t i = 0; i < choiceNames.size(); ++i) {
    const PropertyChoice& was = definition.Choices()[i];
    choices.push_back({choiceNames[i].c_str(),
                       was.second != nullptr ? choiceSeconds[i].c_str() : nullptr, was.value});
  }
  choices.push_back({nullptr, nullptr, 0});
  // Refilling takes neither index nor category, so both are saved here and put back by JoinClass;
  // otherwise the definition would lose its place in the class.
  const int16_t index = definition.Index();
  const uint8_t category = definition.Category();
  BaseVariableDef::InitWithPairs(definition, definition.Type(), name, definition.Precision(),
                                 defaultText ? defaultText->c_str() : nullptr, editor,
                                 range.empty() ? nullptr : range.c_str(), tooltip, choices.data(),
                                 definition.Flags());
  definition.JoinClass(index, category);
}

void MatGeneric::BindConstants(int32_t context, uint32_t stage, uint32_t slot,
                               const MaterialConstants& constants) const {
  MaterialRenderer* const renderer = Owner().Renderer();
  // An empty block leaves the slot with whatever was bound before, it does not clear it.
  if (renderer == nullptr || constants.bytes == 0) return;
  const uint32_t registers = constants.bytes / 16;
  float values[MaterialConstants::kMaxRows * 4];
  // The words are carried over bit for bit, because some rows hold integers. A light count of 3
  // has to arrive as the integer 3; a numeric conversion would turn it into the bits of 3.0.
  for (uint32_t i = 0; i < registers * 4; ++i) values[i] = std::bit_cast<float>(constants.words[i]);
  renderer->SetConstants(context, stage, slot, values, registers);
}

void MatGeneric::DefaultTexture(Material& material, uint32_t row, uint32_t variable) const {
  // A row that already has a value is left alone, so a texture set by the material wins over the
  // engine's.
  if (material.Value(row) != nullptr) return;
  Texture* const texture = Owner().VariableTexture(variable);
  // The row is handed a reference of its own, in the same way as in SetTextureSlot, which releases
  // its texture whenever it does not pass it on.
  if (texture != nullptr) texture->AddRef();
  material.SetParamTexture(row, texture, 0);
}

// Fills just the rows that are still null, so values the material already has survive and a
// repeated call does not overwrite them. The base class goes first.
void MatGeneric::FillDefaults(Material& material) {
  MatWorldClass::FillDefaults(material);
  for (const uint32_t row : {rows_.specular, rows_.specularMul, rows_.specularPow, rows_.alphaTest,
                             rows_.alphaMul, rows_.crossFade, WorldRows().zBias})
    if (material.Value(row) == nullptr) material.SetParamDefault(row);
  const float clear[4] = {0, 0, 0, 0};
  const float white[4] = {1, 1, 1, 1};
  if (material.Value(rows_.firstHidden) == nullptr)
    material.SetParamVector(rows_.firstHidden, clear);
  for (const uint32_t row : {rows_.secondHidden, rows_.thirdHidden})
    if (material.Value(row) == nullptr) material.SetParamVector(row, white);
  if (material.Value(rows_.blendMode) == nullptr) material.SetParamInt(rows_.blendMode, kBlendOff);
  if (material.Value(rows_.variant) == nullptr) material.SetParamInt(rows_.variant, 0);
  uint32_t flags = material.GetFlags() | kGenericMaterialFlag;
  // The alpha test value becomes a flag because the later choices look at the flag: the depth
  // shader variants in SetShaders and the depth block of the lit constants. This runs after the
  // defaults, so a row that was missing is already filled.
  if (material.GetParamFloat(rows_.alphaTest, 0.0f) > 0.0f) flags |= kGenericAlphaTestFlag;
  material.SetFlags(flags);
  // The last two rows repeat the first two, each pair scaling u and v by 1/1024: a stored 512
  // becomes 0.5.
  const float uv[16] = {kUvScale, 0, 0, 0, 0, kUvScale, 0, 0, kUvScale, 0, 0, 0, 0, kUvScale, 0, 0};
  for (const uint32_t row : rows_.uvMatrix)
    if (material.Value(row) == nullptr) material.SetParamMatrix(row, uv);
  const float zeros[16] = {};
  if (material.Value(rows_.extraMatrix) == nullptr)
    material.SetParamMatrix(rows_.extraMatrix, zeros);
}

// Any blend mode other than off makes the material translucent. The group matters beyond sorting:
// DepthFor uses it in pass 5, and the lit constants raise the depth alpha reference by it.
void MatGeneric::SortFromBlendMode(Material& material) {
  material.SetSortGroup(material.GetParamInt(rows_.blendMode, kBlendOff) == kBlendOff
                            ? kSortOpaque
                            : kSortTranslucent);
}

// Of passes 4, 5 and 6, pass 4 alone can ask for a depth write: with both flags it tests and
// writes, with zWrite alone it writes without a test. Passes 5 and 6 only test, and switch depth
// off when zEnable is off.
WorldDepth MatGeneric::DepthFor(int32_t pass, const Material& material) {
  const bool zEnable = material.GetParamBool(WorldRows().zEnable) != 0;
  const bool zWrite = material.GetParamBool(WorldRows().zWrite) != 0;
  switch (pass) {
    case 4:
      if (zWrite) return zEnable ? WorldDepth::kTestWrite : WorldDepth::kAlwaysWrite;
      return Either(zEnable, WorldDepth::kTest);
    case 5:
      // Equality would need the item's own depth to be in the buffer already, so a translucent
      // item gets the plain test even when its zWrite is set.
      if (material.SortGroup() == kSortTranslucent) return Either(zEnable, WorldDepth::kTest);
      // An item already in the depth buffer draws only where it left its depth.
      return Either(zEnable, zWrite ? WorldDepth::kEqual : WorldDepth::kTest);
    case 6:
      return Either(zEnable, WorldDepth::kTest);
    default:
      return WorldDepth::kTestWrite;
  }
}

void MatGeneric::BeginPass(int32_t context, const RenderView* view, int32_t pass) {
  if (MaterialRenderer* const renderer = Owner().Renderer())
    renderer->UnbindVertexStream(context, kInstanceStream);
  // The pointer is borrowed: BindMaterial reads it for the fog and the shadow texture until
  // ResetRenderState clears it, so the view has to stay alive for that long.
  view_ = view;
  BindViewConstants(context, view, pass);
}

void MatGeneric::ResetRenderState(int32_t context) {
  MatWorldClass::ResetRenderState(context);
  view_ = nullptr;
}

// The stencil reference is read back and passed in again, because depth state and reference are
// set together and only the depth is meant to change.
void MatGeneric::BindDepth(int32_t context, WorldDepth depth) const {
  if (MaterialRenderer* const renderer = Owner().Renderer())
    renderer->SetRasterValues(context, renderer->DepthModeState(depth),
                              renderer->StencilReference(context));
}

// Sets the state that depends on the material and the pass: depth bias, depth mode, blending,
// shadow texture and culling. BeginPass has to run first, since fog and shadow come from the
// stored view. The answer is 1 on every path.
int32_t MatGeneric::BindMaterial(int32_t context, int32_t pass, Material& material,
                                 const LightList*) {
  Owner().SetDepthBias(context, material.GetParamFloat(WorldRows().zBias, 0.0f));
  MaterialRenderer* const renderer = Owner().Renderer();
  switch (pass) {
    case 1:
    case 2:
    case 8:
      BindDepth(context, WorldDepth::kTestWrite);
      break;
    case 3:
      BindDepth(context, WorldDepth::kTestWrite);
      if (noCullInPass3_) {
        // Returns straight away, because the common ending would put the material's own cull mode
        // back.
        Owner().ApplyCullMode(context, false);
        return 1;
      }
      break;
    case 4:
    case 5:
    case 6: {
      // Pass 6 adds its light to what is already drawn, so the material's own blend mode is not
      // consulted there.
      const int32_t blend =
          pass == 6 ? kBlendAdd : material.GetParamInt(rows_.blendMode, kBlendOff);
      BindAerialFog(context, view_, pass, blend);
      BindDepth(context, DepthFor(pass, material));
      // Without a renderer only the blend and shadow bindings are left out; the cull mode after
      // the switch is still applied.
      if (renderer == nullptr) break;
      renderer->SetBlendState(context, renderer->BlendState(BlendPresetOf(blend)));
      if (pass == 6) break;
      // A material that takes no shadow reads the engine's transparent one.
      Texture* const shadow = (material.GetFlags() & kGenericShadowFlag) != 0
                                  ? (view_ != nullptr ? view_->shadowTexture : nullptr)
                                  : Owner().VariableTexture(kMvDefTranspShadowTex);
      renderer->SetPixelTexture(context, kShadowTextureSlot, shadow);
      break;
    }
    default:
      break;
  }
  Owner().ApplyCullMode(context, material);
  return 1;
}

void MatGeneric::BindObject(int32_t context, const MaterialDrawObject* object) {
  MaterialClass::BindObject(context, object);
  BindTransforms(context, object != nullptr ? object->Transform() : nullptr, 1);
  ApplyObjectScissor(context);
}

// Each matrix is 16 floats in four registers, so 3 instances fill 12. With a null pointer or no
// matrices the constants bound before stay in place.
void MatGeneric::BindTransforms(int32_t context, const float* matrices, uint32_t count) const {
  MaterialRenderer* const renderer = Owner().Renderer();
  if (renderer == nullptr || matrices == nullptr || count == 0) return;
  renderer->SetConstants(context, kVertexStage, kObjectSlot, matrices, count * kMatrixRegisters);
}

void MatGeneric::SetShaders(int32_t context, const Material& material, int32_t pass,
                            uint32_t format, uint32_t variant) const {
  MaterialRenderer* const renderer = Owner().Renderer();
  // The bounds keep Set inside the table; a format or variant beyond them leaves the current
  // shaders bound.
  if (renderer == nullptr || format > kDefNormalCustom || variant > kVariantInstanced) return;
  const ShaderSet& set = Set(format, variant);
  if (IsDepthPass(pass)) {
    // The variant index is the sum of the weights of the switches that are on: if ALPHATEST weighs
    // 1 and CROSSFADE 2, both together give 3. The pixel index is summed separately, since the
    // same switch can have another weight in that family.
    uint32_t vertexVariant = 0;
    if ((material.GetFlags() & kGenericAlphaTestFlag) != 0)
      vertexVariant += DimensionWeight(set.depthWrite, "ALPHATEST");
    if (crossFade_) vertexVariant += DimensionWeight(set.depthWrite, "CROSSFADE");
    renderer->SetShaders(context, VariantOf(set.depthWrite, vertexVariant),
                         VariantOf(depthPixel_, DepthPixelVariant(pass, material)));
  } else if (pass == 4 || pass == 5) {
    renderer->SetShaders(context, set.unlit, unlitPixel_);
  } else if (pass == 6) {
    renderer->SetShaders(context, set.lit, litPixel_);
  }
}

uint32_t MatGeneric::DepthPixelVariant(int32_t pass, const Material& material) const {
  if (!IsDepthPass(pass)) return 0;
  // LINEAR is chosen in pass 1 only. A switch the family does not have weighs 0, so asking for it
  // leaves the index unchanged.
  uint32_t variant = pass == 1 ? DimensionWeight(depthPixel_, "LINEAR") : 0;
  if ((material.GetFlags() & kGenericAlphaTestFlag) != 0)
    variant += DimensionWeight(depthPixel_, "ALPHATEST");
  if (crossFade_) variant += DimensionWeight(depthPixel_, "CROSSFADE");
  return variant;
}

bool MatGeneric::MatchesFilter(const MaterialFilter& filter) const {
  if (filter.className != nullptr && filter.className[0] != '\0') {
    const char* name = nullptr;
    GetClassName(name);
    if (!MaterialNameIs(name, filter.className)) return false;
  }
  // The two masks differ in bit 0x4, which only a skinned class accepts. Flags of 0x4 therefore
  // match a skinned class and no other, while 0x8 is refused by both.
  const uint32_t refused = skinned_ ? 0x38u : 0x3Cu;
  return (filter.creationFlags & refused) == 0;
}

void MatGeneric::SetTextureSlot(Material& material, Texture* texture, uint32_t slot,
                                uint32_t flags) {
  // The caller's reference passes to this method: it goes on into the material's row, or is
  // released here when the slot has no row. Returning without the release would leak the texture.
  if (slot >= kTextureSlots || slotRows_[slot] < 0) {
    if (texture != nullptr) texture->Release();
    return;
  }
  // The clamp options are translated into load flags and the original bits stay set: 0x200 becomes
  // 0x80200.
  uint32_t load = flags;
  if ((flags & kClampUOption) != 0) load |= kClampULoad;
  if ((flags & kClampVOption) != 0) load |= kClampVLoad;
  material.SetParamTexture(static_cast<uint32_t>(slotRows_[slot]), texture, load);
}

void MatGeneric::ApplyObjectScissor(int32_t context) {
  MaterialRenderer* const renderer = Owner().Renderer();
  const MaterialDrawObject* const object = CurrentObject();
  if (object != nullptr && (object->DrawFlags() & kScissorFlag) != 0) {
    if (renderer != nullptr) {
      renderer->SetRenderState(context, kScissorState, 1);
      // The object gives a corner and a size, the renderer takes two corners: (10, 20, 100, 50)
      // becomes 10, 20, 110, 70.
      const std::array<float, 4> rect = object->ScissorRect();
      renderer->SetScissorRect(context, PixelOf(rect[0]), PixelOf(rect[1]),
                               PixelOf(rect[0] + rect[2]), PixelOf(rect[1] + rect[3]));
    }
    // Remembered so that ClearScissor switches the state off after the draw, and sends nothing for
    // objects that had no scissor.
    scissorActive_ = true;
  } else if (renderer != nullptr && renderer->RenderState(context, kScissorState) != 0) {
    // A scissor left on by an earlier object would clip this one. The state is read first, so
    // nothing is sent when it is already off.
    renderer->SetRenderState(context, kScissorState, 0);
  }
}

void MatGeneric::ClearScissor(int32_t context) {
  if (!scissorActive_) return;
  if (MaterialRenderer* const renderer = Owner().Renderer())
    renderer->SetRenderState(context, kScissorState, 0);
  scissorActive_ = false;
}

// First half of a batch: binds what all instances share and leaves the draw kind for
// DrawInstances, which uploads the matrices. When there is nothing to draw, no object, scissor or
// material is bound.
void MatGeneric::PrepareMaterialItem(int32_t context, int32_t pass,
                                     const MaterialDrawObject* object, Material& material,
                                     const MaterialGeometry& geometry) {
  // A class without depth-write shaders has nothing to bind in a depth
  // pass: its items are skipped there rather than drawn unshaded.
  if (IsDepthPass(pass) && !hasDepthShaders_) {
    drawKind_ = WorldDrawKind::kNothing;
    return;
  }
  drawKind_ = PrepareGeometry(*this, context, pass, geometry, object, 2, &material);
  if (drawKind_ == WorldDrawKind::kNothing) return;
  // The base version is called by name, because this class's own BindObject would also upload a
  // single transform, which the instance matrices replace anyway.
  MaterialClass::BindObject(context, object);
  ApplyObjectScissor(context);
  // Goes through the virtual call, so a derived class's own binding takes part here; no light list
  // is passed.
  BindMaterial(context, pass, material, nullptr);
  if (MaterialRenderer* const renderer = Owner().Renderer())
    renderer->UnbindVertexStream(context, kInstanceStream);
}

// A count of 0 means an ordinary draw call and not an empty one; a count of 1 still uses the
// instanced call.
void MatGeneric::DrawOnce(int32_t context, const MaterialGeometry& geometry, uint32_t instances) {
  const bool indexed = drawKind_ == WorldDrawKind::kIndexed;
  if (instances == 0) {
    indexed ? Owner().DrawIndexed(context, geometry, true) : Owner().Draw(context, geometry, true);
  } else {
    indexed ? Owner().DrawIndexedInstanced(context, geometry, instances, true)
            : Owner().DrawInstanced(context, geometry, instances, true);
  }
}

void MatGeneric::DrawInstances(int32_t context, const MaterialGeometry& geometry,
                               const float* matrices, uint32_t count) {
  // PrepareMaterialItem set no scissor in this case, so there is none to clear.
  if (drawKind_ == WorldDrawKind::kNothing) return;
  // A skinned class draws each instance with a call of its own, one matrix at a time.
  if (skinned_) {
    DrawInstancesOneByOne(context, geometry, matrices, count);
    return;
  }
  for (uint32_t done = 0; done < count;) {
    // The constants hold at most kMaxInstances matrices, so larger counts are split: with a limit
    // of 60, 130 instances would go out as 60, 60 and 10. Each batch overwrites the matrices of
    // the one before, hence an upload before every draw.
    const uint32_t batch = std::min(count - done, kMaxInstances);
    BindTransforms(context, matrices != nullptr ? matrices + done * 16 : nullptr, batch);
    DrawOnce(context, geometry, batch);
    done += batch;
  }
  // Cleared once after the last batch, because the scissor belongs to the object and all batches
  // share it.
  ClearScissor(context);
}

void MatGeneric::DrawInstancesOneByOne(int32_t context, const MaterialGeometry& geometry,
                                       const float* matrices, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    BindTransforms(context, matrices != nullptr ? matrices + i * 16 : nullptr, 1);
    // Each matrix goes to the start of the object slot, and the 0 selects the ordinary draw call.
    DrawOnce(context, geometry, 0);
  }
  ClearScissor(context);
}

// Draws a single item whose material and object were bound beforehand: this call prepares the
// geometry with item mode 0 and no material, and uploads no transform itself.
void MatGeneric::DrawGeometry(int32_t context, const MaterialGeometry& geometry) {
  drawKind_ = PrepareGeometry(*this, context, 0, geometry, CurrentObject(), 0, nullptr);
  if (drawKind_ == WorldDrawKind::kNothing) return;
  DrawOnce(context, geometry, 0);
  ClearScissor(context);
}

}  // namespace zrn
