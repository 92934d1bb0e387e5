/*
 * Sets up a lit world material that blends four layers of albedo, SMDI and normal maps under one
 * mask. The constructor adds the parameter rows, records their indices in the static rows_ and
 * ties fifteen of them to texture slots. FillDefaults uses those indices to give a material its
 * textures, and each bind sends the lit constants after the generic bind. The skinned form adds no
 * rows of its own and changes only its creation mask, skinned mark and names.
 */
#include "materials/world/mat_multi.h"

#include "materials/material.h"
#include "materials/material_system.h"
#include "materials/world/mat_object_classes.h"
#include "src/system/engine_log.h"
#include "src/system/log_print.h"

namespace zrn {
namespace {

constexpr uint32_t kMultiLogChannel = 4;
constexpr const char* kSmdiTip =
    "SMDI texture, green channel is specular multiplicator, blue channel specular power";
constexpr const char* kNormalTip = "Normal texture in QW format, rgba = xyz0 || rgba = 0yz(1-x)";

}  // namespace

// One record serves both classes, and each run of the constructor writes it again. This holds only
// while the plain and the skinned class get the same row numbers, so rows have to be added in the
// same order for both.
MatMulti::Rows MatMulti::rows_{};

MatMulti::MatMulti(IMaterialSystem& owner) : MatGeneric(owner) {
  SetCreationMask(kObjectCreationMask);
  SetRowTooltip(GenericRows().uvSrcAlbedoMap, "UV source of first albedo and normal map");
  rows_.albedoMap[0] = WorldRows().albedoMap;
  rows_.uvSrcAlbedoMap[0] = GenericRows().uvSrcAlbedoMap;
  const char* const albedoNames[] = {nullptr, "AlbedoMap1", "AlbedoMap2", "AlbedoMap3"};
  const char* const uvNames[] = {nullptr, "UVSrcAlbedoMap1", "UVSrcAlbedoMap2", "UVSrcAlbedoMap3"};
  const char* const uvTips[] = {nullptr, "UV source of second albedo and normal map",
                                "UV source of third albedo and normal map",
                                "UV source of fourth albedo, smdi and normal map"};
  // Layer 0 reuses the inherited albedo row and its UV row, so new rows start at layer 1 and entry
  // 0 of the name tables stays null.
  for (uint32_t layer = 1; layer < kLayers; ++layer) {
    rows_.albedoMap[layer] = AddTextureRow(albedoNames[layer], kSrgbTexture, "sRGB albedo texture");
    rows_.uvSrcAlbedoMap[layer] = AddUvSourceRow(uvNames[layer], uvTips[layer]);
  }
  rows_.maskMap = AddTextureRow("MaskMap", 8, "Mask of material");
  rows_.uvSrcMaskMap = AddUvSourceRow("UVSrcMaskMap", "UV source of mask, AO and macro map");
  const char* const smdiNames[] = {"SMDIMap0", "SMDIMap1", "SMDIMap2", "SMDIMap3"};
  const char* const smdiUvNames[] = {"UVSrcSMDI0Map", "UVSrcSMDI1Map", "UVSrcSMDI2Map"};
  const char* const smdiUvTips[] = {"UV source of first SMDI map", "UV source of second SMDI map",
                                    "UV source of third SMDI map"};
  // Only three SMDI maps get a UV row; the fourth follows the UV choice of AlbedoMap3, so it is
  // added apart with a tooltip saying so.
  for (uint32_t layer = 0; layer < kLayers - 1; ++layer) {
    rows_.smdiMap[layer] = AddTextureRow(smdiNames[layer], 4, kSmdiTip);
    rows_.uvSrcSmdiMap[layer] = AddUvSourceRow(smdiUvNames[layer], smdiUvTips[layer]);
  }
  rows_.smdiMap[3] = AddTextureRow(
      "SMDIMap3", 4,
      "SMDI texture, green channel is specular multiplicator, blue channel specular power (UV "
      "source is taken from AlbedoMap3)");
  rows_.macroMap =
      AddTextureRow("MacroMap", 6 | kSrgbTexture,
                    "Macro texture, alpha value defines lerp between albedo and macro map RGB");
  rows_.asMap = AddTextureRow(
      "ASMap", 5,
      "AmbientShadow map, green channel defines ambient occlusion which multiplies indirect "
      "lighting, blue channel is shadow coefficient, multiplies specular and directional light");
  const char* const normalNames[] = {"NormalMap0", "NormalMap1", "NormalMap2", "NormalMap3"};
  for (uint32_t layer = 0; layer < kLayers; ++layer)
    rows_.normalMap[layer] = AddTextureRow(normalNames[layer], 2, kNormalTip);
  // The position in this list is the texture slot: albedo 0 to 3, mask 4, SMDI 5 to 8, macro 9,
  // ambient shadow 10, normal 11 to 14. Layer 2, for example, uses slots 2, 7 and 13. The pixel
  // shader has to sample in this order, and the loop bound must equal the list's length.
  const uint32_t slots[] = {rows_.albedoMap[0], rows_.albedoMap[1], rows_.albedoMap[2],
                            rows_.albedoMap[3], rows_.maskMap,      rows_.smdiMap[0],
                            rows_.smdiMap[1],   rows_.smdiMap[2],   rows_.smdiMap[3],
                            rows_.macroMap,     rows_.asMap,        rows_.normalMap[0],
                            rows_.normalMap[1], rows_.normalMap[2], rows_.normalMap[3]};
  for (uint32_t slot = 0; slot < 15; ++slot)
    SetTextureSlotRow(slot, static_cast<int32_t>(slots[slot]));
}

void MatMulti::GetDescription(const char*& text) const {
  text = "Typically for houses with the ability of blend between four layers.";
}

bool MatMulti::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatMulti") || MatGeneric::IsKindOf(name);
}

void MatMulti::CreateShaders() {
  static constexpr SetRow kSets[] = {{kDefNormal, 7}, {kDefNormalUV2, 7}};
  BuildShaders({"world/vs_multi", "world/ps_multi", kSets, 2});
}

void MatMulti::FillDefaults(Material& material) {
  MatGeneric::FillDefaults(material);
  for (uint32_t layer = 1; layer < kLayers; ++layer)
    DefaultTexture(material, rows_.albedoMap[layer], kMvDefAlbedoTex);
  DefaultTexture(material, rows_.maskMap, kMvDefMaskTex);
  for (const uint32_t row : rows_.smdiMap) DefaultTexture(material, row, kMvDefSmdiTex);
  DefaultTexture(material, rows_.macroMap, kMvDefMacroTex);
  DefaultTexture(material, rows_.asMap, kMvDefAmbShadTex);
  for (const uint32_t row : rows_.normalMap) DefaultTexture(material, row, kMvDefNormalTex);
  const uint32_t alphaTest = GenericRows().alphaTest;
  // An AlphaTest of 0.5, for example, is logged and stored as 0. A missing value reads as 0 and
  // passes without a warning.
  if (material.GetParamFloat(alphaTest, 0.0f) > 0.0f) {
    EngineLog(kLogWarning, kMultiLogChannel,
              "MatMulti: material %s forces alpha test, disabling, multi material has not to have "
              "alpha tested textures",
              material.NameText());
    material.SetParamFloat(alphaTest, 0.0f);
  }
}

int32_t MatMulti::BindMaterial(int32_t context, int32_t pass, Material& material,
                               const LightList* lights) {
  // The generic bind's answer is kept and returned unchanged, while the constants go out after it
  // so that this class's block is the last one written at slot 0.
  const int32_t answer = MatGeneric::BindMaterial(context, pass, material, lights);
  BindConstants(context, 0, 0, Constants(pass, material, ViewLighting(), {}));
  return answer;
}

MaterialConstants MatMulti::Constants(int32_t pass, const Material& material,
                                      const WorldLighting& lighting,
                                      const WorldLightCounts& counts) const {
  return FillLitConstants(LitClassKind::kMulti, pass, material, lighting, counts,
                          Owner().VariableFloat(kMvTime));
}

MatMultiSkinned::MatMultiSkinned(IMaterialSystem& owner) : MatMulti(owner) {
  // The flag is added, not or-ed, so the mask must not hold it yet. The base constructor has just
  // set the mask afresh; with the bit already there, the sum would carry into another bit.
  SetCreationMask(CreationMask() + kSkinnedCreationFlag);
  SetSkinned(true);
}

bool MatMultiSkinned::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatMultiSkinned") || MatMulti::IsKindOf(name);
}

}  // namespace zrn
