#include "materials/world/mat_super.h"

#include "materials/material.h"
#include "materials/material_system.h"
#include "materials/world/mat_object_classes.h"

namespace zrn {
namespace {}  // namespace

MatSuper::Rows MatSuper::rows_{};

MatSuper::MatSuper(IMaterialSystem& owner) : MatGeneric(owner) {
  SetCreationMask(kObjectCreationMask);
  rows_.normalMap =
      AddTextureRow("NormalMap", 2, "Normal texture in QW format, rgba = xyz0 || rgba = 0yz(1-x)");
  rows_.uvSrcNormalMap = AddUvSourceRow("UVSrcNormalMap", "UV source of normal map");
  rows_.detailMap =
      AddTextureRow("DetailMap", 7, "Detail texture, multiplies albedo texture, default is 0.5!");
  rows_.uvSrcDetailMap = AddUvSourceRow("UVSrcDetailMap", "UV source of detail map");
  rows_.macroMap =
      AddTextureRow("MacroMap", 6 | kSrgbTexture,
                    "Macro texture, alpha value defines lerp between albedo and macro map RGB");
  rows_.uvSrcMacroMap = AddUvSourceRow("UVSrcMacroMap", "UV source of macro map");
  rows_.asMap = AddTextureRow(
      "ASMap", 5,
      "AmbientShadow map, green channel defines ambient occlusion which multiplies indirect "
      "lighting, blue channel is shadow coefficient, multiplies specular and directional light");
  rows_.uvSrcAsMap = AddUvSourceRow("UVSrcASMap", "UV source of AS map");
  rows_.smdiMap = AddTextureRow(
      "SMDIMap", 4,
      "SMDI texture, green channel is specular multiplicator, blue channel specular power");
  rows_.uvSrcSmdiMap = AddUvSourceRow("UVSrcSMDIMap", "UV source of SMDI map");
  rows_.fresnelMap = AddTextureRow("FresnelMap", 8,
                                   "1D fresnel map, in alpha is specular and environment "
                                   "reflactance, index is dot product between normal and "
                                   "reflection vector");
  rows_.envReflMap =
      AddTextureRow("EnvReflMap", 8 | kSrgbTexture, "2D (not cube!) environment reflectance map");
  rows_.emissiveMap = AddTextureRow("EmissiveMap", 0, "Emissive map");
  rows_.colorizeMap = AddTextureRow(
      "ColorizeMap", 0,
      "Colorization map, RGB multiplies final combination of macro, detail and albedo map");
  const uint32_t slots[] = {WorldRows().albedoMap, rows_.normalMap, rows_.detailMap,
                            rows_.macroMap,        rows_.asMap,     rows_.smdiMap,
                            rows_.fresnelMap,      rows_.envReflMap};
  for (uint32_t slot = 0; slot < 8; ++slot)
    SetTextureSlotRow(slot, static_cast<int32_t>(slots[slot]));
}

void MatSuper::GetDescription(const char*& text) const {
  text =
      "Commonly used material class for objects with all lighting abilities and light "
      "contribution normalization";
}

bool MatSuper::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatSuper") || MatGeneric::IsKindOf(name);
}

void MatSuper::CreateShaders() {
  static constexpr SetRow kSets[] = {{kDefNormal, 7}, {kDefNormalUV2, 7}};
  BuildShaders({"world/vs_super", "world/ps_super", kSets, 2});
}

void MatSuper::FillDefaults(Material& material) {
  MatGeneric::FillDefaults(material);
  DefaultTexture(material, rows_.normalMap, kMvDefNormalTex);
  DefaultTexture(material, rows_.detailMap, kMvDefDetailTex);
  DefaultTexture(material, rows_.macroMap, kMvDefMacroTex);
  DefaultTexture(material, rows_.asMap, kMvDefAmbShadTex);
  DefaultTexture(material, rows_.smdiMap, kMvDefSmdiTex);
  DefaultTexture(material, rows_.fresnelMap, kMvDefFresnelTex);
  DefaultTexture(material, rows_.envReflMap, kMvDefEnvReflTex);
  DefaultTexture(material, rows_.emissiveMap, kMvDefEmissiveTex);
  DefaultTexture(material, rows_.colorizeMap, kMvWhiteTexture);
  SortFromBlendMode(material);
}

int32_t MatSuper::BindMaterial(int32_t context, int32_t pass, Material& material,
                               const LightList* lights) {
  const int32_t answer = MatGeneric::BindMaterial(context, pass, material, lights);
  BindConstants(context, 0, 0, Constants(pass, material, ViewLighting(), {}));
  return answer;
}

MaterialConstants MatSuper::Constants(int32_t pass, const Material& material,
                                      const WorldLighting& lighting,
                                      const WorldLightCounts& counts) const {
  return FillLitConstants(LitClassKind::kSuper, pass, material, lighting, counts,
                          Owner().VariableFloat(kMvTime));
}

MatSuperSkinned::MatSuperSkinned(IMaterialSystem& owner) : MatSuper(owner) {
  SetCreationMask(CreationMask() + kSkinnedCreationFlag);
  SetSkinned(true);
}

bool MatSuperSkinned::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatSuperSkinned") || MatSuper::IsKindOf(name);
}

}  // namespace zrn
