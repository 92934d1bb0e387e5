/*
 * Declares the rows of the simple materials, turns their values into depth and alpha-test flags,
 * and makes the default materials, vertex declarations and shader families. Each concrete
 * constructor calls MakeDefaultMaterials, whose Prepare comes back to FillDefaults here;
 * CreateShaders is a separate step that may be repeated and replaces what it made before. A
 * derived constructor runs after its base's, so its own defaults take the place of those the base
 * stored.
 */
#include "materials/mat_simple.h"

#include <cstring>
#include <iterator>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "materials/super_shader.h"
#include "src/system/local_string.h"

namespace zrn {
namespace {

constexpr uint8_t kSimpleShort2 = 38;  // two 16-bit signed integers
constexpr uint8_t kSimpleUnorm4 = 28;  // four 8-bit unsigned normalised channels
constexpr int32_t kSimpleSortGroup = 7;

// The row of nulls ends the list. The numbers are what MakeDefaultMaterials stores in the
// BlendMode row.
constexpr PropertyChoice kBlendModes[] = {
    {"None", nullptr, MatSimple::kNone},
    {"Colormodulate", nullptr, MatSimple::kColorModulate},
    {"AlphaBlend", nullptr, MatSimple::kAlphaBlend},
    {"Additive", nullptr, MatSimple::kAdditive},
    {"Replace_AlphaModulate", nullptr, MatSimple::kReplaceAlphaModulate},
    {nullptr, nullptr, 0},
};

struct DefaultMode {
  const char* name;
  MatSimple::BlendState blend;
};

constexpr DefaultMode kDefaultModes[] = {
    {"SBM_NONE", MatSimple::kNone},
    {"SBM_ALPHA_BLEND", MatSimple::kAlphaBlend},
    {"SBM_ADDITVE", MatSimple::kAdditive},
};

bool SimpleNameIs(const char* name, const char* candidate) {
  return name != nullptr && std::strcmp(name, candidate) == 0;
}

}  // namespace

// The calls follow the order of Row. A row inserted in the middle would shift every index after
// it, so a new one goes at the end of both lists.
MatSimple::MatSimple(IMaterialSystem& owner, uint32_t pixelSizeMode)
    : MaterialClass(owner), pixelSizeMode_(pixelSizeMode) {
  AddParameter(MaterialVarDef(9, 0, "ColorMap", 0, "", "texture", nullptr,
                              "Color texture with possible alpha channel"));
  AddParameter(MaterialVarDef(7, 0, "Color", 3, "1 1 1 1", "color", nullptr,
                              "Color modificator. White by default"));
  AddParameter(MaterialVarDef(1, 0, "AlphaTest", 4, "0", "slider", "0 3 0.001",
                              "Defines value above which pixels are rendered, each material class "
                              "may have different meaning of this value"));
  AddParameter(MaterialVarDef(8, 0, "BlendMode", 0, "none", "combobox", nullptr,
                              "Defines how the material will be blended", kBlendModes));
  AddParameter(MaterialVarDef(10, 0, "ZEnable", 0, "false", "checkbox", nullptr,
                              "Enables Z-buffer compare"));
  AddParameter(
      MaterialVarDef(10, 0, "ZWrite", 0, "false", "checkbox", nullptr, "Enables Z-buffer writes"));
}

// Inside a destructor the call reaches only this class's ReleaseResources, which is why
// MatSimplePix gives back its shader families in its own destructor.
MatSimple::~MatSimple() {
  ReleaseResources();
}

bool MatSimple::IsKindOf(const char* name) const {
  return SimpleNameIs(name, "MatSimple");
}

void MatSimple::ReleaseResources() {
  for (Material*& material : defaults_) {
    if (material != nullptr) material->Release();
    material = nullptr;
  }
}

// Only empty rows get their default, so values set earlier survive. The flags are read from the
// rows afterwards, and both depth bits are cleared first: switching ZWrite from true to false
// therefore takes effect at the next Prepare. ColorMap is left out, so a material without a
// texture keeps an empty slot there.
void MatSimple::FillDefaults(Material& material) {
  for (const Row row : {kColor, kBlendMode, kZEnable, kZWrite, kAlphaTest})
    if (material.Value(row) == nullptr) material.SetParamDefault(row);
  uint32_t flags = material.GetFlags() & ~(kMatSimpleZWrite | kMatSimpleZEnable);
  if (material.GetParamBool(kZWrite) != 0) flags |= kMatSimpleZWrite;
  if (material.GetParamBool(kZEnable) != 0) flags |= kMatSimpleZEnable;
  // Set here, never cleared: a material once alpha-tested keeps its variant.
  if (material.GetParamFloat(kAlphaTest, 0.0f) > 0.0f) flags |= kMatSimpleAlphaTest;
  material.SetFlags(flags);
}

// The name must be the exact class name, not that of a base: a filter for "MatSimple" refuses a
// MatSimplePix, although IsKindOf would accept it. Without a name only the creation flag decides.
bool MatSimple::MatchesFilter(const MaterialFilter& filter) const {
  if (filter.className != nullptr) {
    const char* name = nullptr;
    GetClassName(name);
    if (!SimpleNameIs(name, filter.className)) return false;
  }
  return (filter.creationFlags & kSimpleMaterialFlag) != 0;
}

void MatSimple::MakeDefaultMaterials(const char* className) {
  for (size_t mode = 0; mode < std::size(kDefaultModes); ++mode) {
    LocalString name;
    // The 20 covers "Def", the underscore, the longest mode name (15 letters) and the terminating
    // zero. For "MatSimplePix" that is 12 + 20 = 32, just what "DefMatSimplePix_SBM_ALPHA_BLEND"
    // takes. A longer mode name needs a larger number.
    const ResourceName resource =
        ResourceName::FromName(name.FormatTwo(static_cast<uint32_t>(std::strlen(className) + 20),
                                              "Def%s_%s", className, kDefaultModes[mode].name));
    Material* material = Owner().FindMaterial(resource);
    if (material == nullptr) {
      // The creation's reference is the system's; the class adds its own.
      material = Owner().GetOrCreateMaterial(resource);
      // SetClass must come first: it allocates the slots, and SetParamInt ignores an index beyond
      // them. Prepare follows the blend mode so that it packs the finished values.
      material->SetClass(this);
      material->SetParamInt(kBlendMode, kDefaultModes[mode].blend);
      material->SetSortGroup(kSimpleSortGroup);
      material->Prepare();
      material->AddRef();
    }
    if (defaults_[mode] != nullptr) defaults_[mode]->Release();
    defaults_[mode] = material;
  }
}

MatSimplePix::MatSimplePix(IMaterialSystem& owner) : MatSimplePix(owner, false) {}

MatSimplePix::MatSimplePix(IMaterialSystem& owner, bool withNormal)
    : MatSimple(owner, 0), withNormal_(withNormal) {
  MakeDefaultMaterials("MatSimplePix");
}

MatSimplePix::~MatSimplePix() {
  ReleaseFamilies();
}

bool MatSimplePix::IsKindOf(const char* name) const {
  return SimpleNameIs(name, "MatSimplePix") || MatSimple::IsKindOf(name);
}

void MatSimplePix::ReleaseFamilies() {
  if (vertexFamily_ != nullptr) vertexFamily_->Release();
  if (pixelFamily_ != nullptr) pixelFamily_->Release();
  vertexFamily_ = pixelFamily_ = nullptr;
}

void MatSimplePix::CreateShaders() {
  const MaterialVertexElement position{"POSITION", 0, kSimpleShort2};
  const MaterialVertexElement texcoord{"TEXCOORD", 0, kSimpleShort2};
  const MaterialVertexElement colour{"COLOR", 0, kSimpleUnorm4};
  const MaterialVertexElement normal{"NORMAL", 0, kSimpleShort2};
  // The normal stands last in each row, so the count alone decides whether it is included: row 1
  // has 2 elements without it and 3 with it.
  const MaterialVertexElement layouts[3][4] = {
      {position, normal},
      {position, texcoord, normal},
      {position, colour, texcoord, normal},
  };
  const uint32_t counts[3] = {1, 2, 3};
  // Without a renderer the declarations keep the values they had; the shader families are still
  // made.
  if (MaterialRenderer* const renderer = Owner().Renderer()) {
    for (size_t i = 0; i < 3; ++i)
      declarations_[i] =
          renderer->CreateVertexDeclaration(layouts[i], counts[i] + (withNormal_ ? 1 : 0));
  }
  static const char* const kVertexDimensions[] = {"INST", "TEX0", "COL", "VER3D", nullptr};
  static const char* const kPixelDimensions[] = {"TEX0", "ALPHA", nullptr};
  static const char* const kNormalDefine[] = {"NORM", nullptr};
  // Made before the old ones are given back, so that an equal family is
  // shared rather than destroyed and made again.
  ISuperShader* const vertex = Owner().CreateSuperShader("vs_simple", 3, kVertexDimensions,
                                                         withNormal_ ? kNormalDefine : nullptr);
  ISuperShader* const pixel = Owner().CreateSuperShader("ps_simple", 4, kPixelDimensions, nullptr);
  ReleaseFamilies();
  vertexFamily_ = vertex;
  pixelFamily_ = pixel;
  if (vertexFamily_ != nullptr) vertexFamily_->Precompile();
  if (pixelFamily_ != nullptr) pixelFamily_->Precompile();
}

// The base constructor has already stored the "MatSimplePix" defaults; this call releases those
// and keeps the line class's own.
MatSimplePixLine::MatSimplePixLine(IMaterialSystem& owner) : MatSimplePix(owner, true) {
  MakeDefaultMaterials("MatSimplePixLine");
}

bool MatSimplePixLine::IsKindOf(const char* name) const {
  return SimpleNameIs(name, "MatSimplePixLine") || MatSimplePix::IsKindOf(name);
}

}  // namespace zrn
