/*
 * Describes a physically-based material to the generic base class and supplies its constants. The
 * constructor registers the parameter rows and keeps their numbers in the static rows_, which
 * FillDefaults later uses to pair each added map with a default texture. Binding leaves textures
 * and state to the base class, then adds the block built by Constants.
 */
#include "materials/world/mat_simple_pbr.h"

#include "materials/material.h"
#include "materials/material_system.h"

namespace zrn {
namespace {}  // namespace

MatSimplePBR::Rows MatSimplePBR::rows_{};

MatSimplePBR::MatSimplePBR(IMaterialSystem& owner) : MatGeneric(owner) {
  SetCreationMask(kObjectCreationMask);
  SetRowTooltip(WorldRows().albedoMap,
                "Albedo (reflectance) map with possible alpha translucency channel");
  // Rows are numbered as they are added, and the static rows_ is rewritten by each new instance,
  // so the registration order should stay the same for all of them.
  rows_.normalMap =
      AddTextureRow("NormalMap", 2, "Normal texture, only XY of format is used (_no usually)");
  rows_.uvSrcNormalMap = AddUvSourceRow("UVSrcNormalMap", "UV source of normal map");
  rows_.detailMap = AddTextureRow(
      "DetailMap", 7,
      "Detail texture, multiplies diffuse texture, default is 0.5 (_dt or _cdt usually) ");
  rows_.uvSrcDetailMap = AddUvSourceRow("UVSrcDetailMap", "UV source of detail map");
  // Macro and environment maps carry the sRGB flag because they hold colour. The normal, detail,
  // packed and emissive mask maps are registered without it, so their values are read as plain
  // numbers.
  rows_.macroMap = AddTextureRow("MacroMap", 6 | kSrgbTexture,
                                 "Macro texture, alpha value defines lerp between diffuse and "
                                 "macro map RGB (_mco usually)");
  rows_.uvSrcMacroMap = AddUvSourceRow("UVSrcMacroMap", "UV source of macro map");
  rows_.ambientMetalnessMap = AddTextureRow(
      "AmbientMetalnessMap", 5,
      "AmbientMetalness map, red channel defines ambient occlusion which multiplies indirect "
      "lighting, green channel is metalness mask (_am usually)");
  rows_.uvSrcAmMap = AddUvSourceRow("UVSrcAMMap", "UV source of diffuse map");
  rows_.glossinessSpecularMap = AddTextureRow(
      "GlossinesSpecularMap", 4,
      "GlossinesSpecular map, red channel is specular multiplicator, green channel specular "
      "power (_gs usually)");
  rows_.uvSrcGsMap = AddUvSourceRow("UVSrcGSMap", "UV source of SMDI map");
  // This map and the emissive mask have no UV source row, unlike the maps above.
  rows_.envReflMap =
      AddTextureRow("EnvReflMap", 8 | kSrgbTexture, "Cube environment reflectance map");
  rows_.emissiveMap = AddTextureRow(
      "EmissiveMap", 0,
      "Emissive map mask, red channel specifies part of albedo texture which is glowing");
}

void MatSimplePBR::GetDescription(const char*& text) const {
  text =
      "Commonly used material class for objects with all lighting abilities and light "
      "contribution normalization";
}

bool MatSimplePBR::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatSimplePBR") || MatGeneric::IsKindOf(name);
}

void MatSimplePBR::CreateShaders() {
  static constexpr SetRow kSets[] = {{kDefNormal, 7}, {kDefNormalUV2, 7}};
  // The final 2 is the length of kSets and must change with it. The depth shader sources are left
  // at their defaults.
  BuildShaders({"world/vs_super", "world/ps_simplePBR", kSets, 2});
}

void MatSimplePBR::FillDefaults(Material& material) {
  MatGeneric::FillDefaults(material);
  DefaultTexture(material, rows_.normalMap, kMvDefNormalTex);
  DefaultTexture(material, rows_.detailMap, kMvDefDetailTex);
  DefaultTexture(material, rows_.macroMap, kMvDefMacroTex);
  DefaultTexture(material, rows_.ambientMetalnessMap, kMvDefAmbMetTex);
  DefaultTexture(material, rows_.glossinessSpecularMap, kMvDefGsTex);
  DefaultTexture(material, rows_.envReflMap, kMvDefEnvReflTex);
  DefaultTexture(material, rows_.emissiveMap, kMvDefEmissiveTex);
  // Comes last so that sorting is worked out from the material as the base defaults left it.
  SortFromBlendMode(material);
}

// The base bind must come first, because the constants then replace anything it bound to the same
// place. This happens in every pass, with default light counts; the light list goes only to the
// base call.
int32_t MatSimplePBR::BindMaterial(int32_t context, int32_t pass, Material& material,
                                   const LightList* lights) {
  const int32_t answer = MatGeneric::BindMaterial(context, pass, material, lights);
  BindConstants(context, 0, 0, Constants(pass, material, ViewLighting(), {}));
  return answer;
}

// Binds nothing and changes no member, but reads the material time on each call, so equal
// arguments can give different results as time passes.
MaterialConstants MatSimplePBR::Constants(int32_t pass, const Material& material,
                                          const WorldLighting& lighting,
                                          const WorldLightCounts& counts) const {
  return FillLitConstants(LitClassKind::kSimplePbr, pass, material, lighting, counts,
                          Owner().VariableFloat(kMvTime));
}

}  // namespace zrn
