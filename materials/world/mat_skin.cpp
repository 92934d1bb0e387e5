/*
 * Registers the parameter rows of the skin material, fills in values a material lacks and hands
 * the shaders their textures and constants. The MatSkin constructor adds its rows to those of
 * MatGeneric and keeps their indexes in the static rows_, through which FillDefaults and
 * LayerValues find values in a Material. On binding, MatGeneric works first, then LayerValues
 * gathers the skin numbers and Constants packs them with the lighting. An instance must exist
 * before the static helpers are used, since the indexes are 0 until then. MatSkinSkinned reuses
 * all this and adds a creation flag and the skinned state.
 */
#include "materials/world/mat_skin.h"

#include "materials/material.h"
#include "materials/material_system.h"
#include "materials/world/mat_object_classes.h"

namespace zrn {
// Shared by MatSkin and MatSkinSkinned: each constructor run writes it again. This works as long
// as both classes add the same rows in the same order, so rows belonging to the skinned class
// alone should not be stored here.
MatSkin::Rows MatSkin::rows_{};

MatSkin::MatSkin(IMaterialSystem& owner) : MatGeneric(owner) {
  SetCreationMask(kObjectCreationMask);
  SetRowTooltip(WorldRows().albedoMap,
                "albedo/epidermal texture, which effect is used depends on mask in "
                "SubdermalMaskMap");
  SetRowTooltip(GenericRows().uvSrcAlbedoMap, "UV source of albedo and Subdermal map");
  rows_.normalMap =
      AddTextureRow("NormalMap", 2, "Normal texture in QW format, rgba = xyz0 || rgba = 0yz(1-x)");
  rows_.uvSrcNormalMap = AddUvSourceRow("UVSrcNormalMap", "UV source of normal map");
  // Maps that hold colours are added with kSrgbTexture. The normal, AS, SMDI and Fresnel maps go
  // without it because their channels are plain numbers, which an sRGB conversion would bend.
  rows_.subdermalMaskMap = AddTextureRow("SubdermalMaskMap", kSrgbTexture,
                                         "Subdermal texture with mask in alpha channel");
  rows_.macroMap =
      AddTextureRow("MacroMap", 6 | kSrgbTexture,
                    "Macro texture, alpha value defines lerp between albedo and macro map RGB");
  rows_.uvSrcMacroMap = AddUvSourceRow("UVSrcMacroMap", "UV source of macro map");
  rows_.asMap = AddTextureRow(
      "ASMap", 5,
      "AmbientShadow map, green channel defines ambient occlusion which multiplies indirect "
      "lighting, blue channel is shadow coefficient, multiplies specular and directional light");
  rows_.uvSrcAsMap = AddUvSourceRow("UVSrcASMap", "UV source of albedo map");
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
  rows_.unscatteredColor =
      AddParameter(MaterialVarDef(kTypeColor, 0, "UnscattererColor", 3, "0.6 0.8 1.0 1.0", "color",
                                  nullptr, "Unscattered layer color"));
  // The fourth argument is the default as text. FillDefaults applies it to a material that has no
  // value in this row.
  rows_.unscatteredWeight =
      AddSliderRow(*this, "UnscatteredWeight", "0 1 0.01", "0.2", "Unscattered weight");
  rows_.hemisphereSpecLevel =
      AddSliderRow(*this, "HemisphereSpecLevel", "0 2 0.01", "1.0", "Hemisphere specular level");
  rows_.epidermalWeight =
      AddSliderRow(*this, "EpidermalWeight", "0 1 0.01", "0.4", "Epidermal weight");
  rows_.epidermalMul =
      AddSliderRow(*this, "EpidermalMul", "0 2 0.01", "1.6", "Epidermal multiplication");
  rows_.epidermalAdd = AddSliderRow(*this, "EpidermalAdd", "0 1 0.01", "0.8", "Epidermal bias");
  rows_.epidermalRimDark =
      AddSliderRow(*this, "EpidermalRimDark", "0 1 0.01", "0.3", "Epidermal dark rim factor");
  rows_.subdermalWeight =
      AddSliderRow(*this, "SubdermaldWeight", "0 1 0.01", "0.4", "Subdermal weight");
  rows_.subdermalMul =
      AddSliderRow(*this, "SubdermalMul", "0 2 0.01", "1.3", "Subdermal multiplication");
  rows_.subdermalAdd = AddSliderRow(*this, "SubdermalAdd", "0 1 0.01", "0.65", "Subdermal bias");
  rows_.subdermalRimDark =
      AddSliderRow(*this, "SubdermalRimDark", "0 1 0.01", "0.7", "Subdermal dark rim factor");
  // The position in this array is the texture slot, and it differs from the order in which the
  // rows were added: slot 2 takes macroMap and slot 3 subdermalMaskMap, though the subdermal row
  // was added first. Reordering the entries would feed the pixel shader the wrong maps.
  const uint32_t slots[] = {WorldRows().albedoMap,  rows_.normalMap, rows_.macroMap,
                            rows_.subdermalMaskMap, rows_.asMap,     rows_.smdiMap,
                            rows_.fresnelMap,       rows_.envReflMap};
  // The bound 8 is the length of slots written out by hand, so it has to change together with the
  // array.
  for (uint32_t slot = 0; slot < 8; ++slot)
    SetTextureSlotRow(slot, static_cast<int32_t>(slots[slot]));
}

void MatSkin::GetDescription(const char*& text) const {
  text = "Simple human skin simulation, similar to MatSuper";
}

// Tests its own name, then passes the question up, so a MatSkinSkinned also answers to "MatSkin"
// and to whatever MatGeneric accepts.
bool MatSkin::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatSkin") || MatGeneric::IsKindOf(name);
}

void MatSkin::CreateShaders() {
  // Two vertex formats are built, with one and with two UV sets by their names. The 2 passed below
  // is the length of this table.
  static constexpr SetRow kSets[] = {{kDefNormal, 7}, {kDefNormalUV2, 7}};
  BuildShaders({"world/vs_super", "world/ps_skin", kSets, 2});
}

// The base class goes first, so that its rows are filled before the skin rows and before the sort
// setting is worked out from the blend mode at the end.
void MatSkin::FillDefaults(Material& material) {
  MatGeneric::FillDefaults(material);
  DefaultTexture(material, rows_.normalMap, kMvDefNormalTex);
  DefaultTexture(material, rows_.subdermalMaskMap, kMvDefAlbedoTex);
  DefaultTexture(material, rows_.macroMap, kMvDefMacroTex);
  DefaultTexture(material, rows_.asMap, kMvDefAmbShadTex);
  DefaultTexture(material, rows_.smdiMap, kMvDefSmdiTex);
  DefaultTexture(material, rows_.fresnelMap, kMvDefFresnelTex);
  DefaultTexture(material, rows_.envReflMap, kMvDefEnvReflTex);
  // Only rows without a value are touched. The test is on the pointer, so a weight stored as 0
  // counts as set and is kept.
  for (const uint32_t row :
       {rows_.unscatteredColor, rows_.unscatteredWeight, rows_.epidermalWeight,
        rows_.subdermalWeight, rows_.hemisphereSpecLevel, rows_.epidermalMul, rows_.epidermalAdd,
        rows_.epidermalRimDark, rows_.subdermalMul, rows_.subdermalAdd, rows_.subdermalRimDark})
    if (material.Value(row) == nullptr) material.SetParamDefault(row);
  SortFromBlendMode(material);
}

// Starts from a default-constructed SkinLayerValues and uses each of its members as the fallback
// for its own row. A material that never went through FillDefaults therefore still yields a
// complete set of values.
SkinLayerValues MatSkin::LayerValues(const Material& material) {
  SkinLayerValues v;
  const float fallback[4] = {v.unscatteredColour[0], v.unscatteredColour[1], v.unscatteredColour[2],
                             v.unscatteredColour[3]};
  float colour[4];
  material.GetParamColor(colour, rows_.unscatteredColor, fallback);
  for (int i = 0; i < 4; ++i) v.unscatteredColour[i] = colour[i];
  v.unscatteredWeight = material.GetParamFloat(rows_.unscatteredWeight, v.unscatteredWeight);
  v.epidermalWeight = material.GetParamFloat(rows_.epidermalWeight, v.epidermalWeight);
  v.subdermalWeight = material.GetParamFloat(rows_.subdermalWeight, v.subdermalWeight);
  v.hemisphereSpecLevel = material.GetParamFloat(rows_.hemisphereSpecLevel, v.hemisphereSpecLevel);
  v.epidermalMul = material.GetParamFloat(rows_.epidermalMul, v.epidermalMul);
  v.epidermalAdd = material.GetParamFloat(rows_.epidermalAdd, v.epidermalAdd);
  v.epidermalRimDark = material.GetParamFloat(rows_.epidermalRimDark, v.epidermalRimDark);
  v.subdermalMul = material.GetParamFloat(rows_.subdermalMul, v.subdermalMul);
  v.subdermalAdd = material.GetParamFloat(rows_.subdermalAdd, v.subdermalAdd);
  v.subdermalRimDark = material.GetParamFloat(rows_.subdermalRimDark, v.subdermalRimDark);
  return v;
}

int32_t MatSkin::BindMaterial(int32_t context, int32_t pass, Material& material,
                              const LightList* lights) {
  // The base must bind first: the constants written next go to stage 0, slot 0, and have to be the
  // last ones put there. Its return value is passed on unchanged, and the light list is used by
  // the base alone, as Constants gets empty light counts.
  const int32_t answer = MatGeneric::BindMaterial(context, pass, material, lights);
  BindConstants(context, 0, 0, Constants(pass, material, ViewLighting(), {}));
  return answer;
}

MaterialConstants MatSkin::Constants(int32_t pass, const Material& material,
                                     const WorldLighting& lighting,
                                     const WorldLightCounts& counts) const {
  const SkinLayerValues layers = LayerValues(material);
  // The layers are passed by address and live only until this function returns, so
  // FillLitConstants has to read them during the call.
  return FillLitConstants(LitClassKind::kSkin, pass, material, lighting, counts,
                          Owner().VariableFloat(kMvTime), &layers);
}

MatSkinSkinned::MatSkinSkinned(IMaterialSystem& owner) : MatSkin(owner) {
  // The sum equals a bitwise or only while the mask set by MatSkin shares no bit with
  // kSkinnedCreationFlag; a shared bit would carry into its neighbour.
  SetCreationMask(CreationMask() + kSkinnedCreationFlag);
  SetSkinned(true);
}

bool MatSkinSkinned::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatSkinSkinned") || MatSkin::IsKindOf(name);
}

}  // namespace zrn
