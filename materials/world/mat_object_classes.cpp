/*
 * Implements three world material classes, MatBasic, MatCommon and MatNormal, with their skinned
 * forms, as thin layers over MatGeneric. Constructors add parameter rows and tie them to texture
 * slots, and FillDefaults completes a material through those row indices. All binds go through one
 * template that runs the generic bind, gathers the view's lighting, builds the class's constants
 * and uploads them. MatNormal also keeps a table of slot layouts, one for each material variant,
 * which decides where a texture given by slot is stored.
 */
#include "materials/world/mat_object_classes.h"

#include <algorithm>
#include <cstring>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"
#include "src/render/pipeline/render_view.h"

namespace zrn {
namespace {

constexpr const char* kDetailTip = "Detail texture, multiplies albedo texture, default is 0.5!";
constexpr const char* kMacroTip =
    "Macro texture, alpha value defines lerp between albedo and macro map RGB";
constexpr const char* kAsTip =
    "AmbientShadow map, green channel defines ambient occlusion which multiplies indirect "
    "lighting, blue channel is shadow coefficient, multiplies specular and directional light";

// The base test is called by its qualified name to switch off virtual dispatch. A plain
// base.IsKindOf(name) would land in the caller's own override, which calls this function again
// without end.
bool OwnOrGeneric(const char* name, const char* own, const MatGeneric& base) {
  return MaterialNameIs(name, own) || base.MatGeneric::IsKindOf(name);
}

// What the material constants read of a view's lighting; a view of none
// lights as the defaults do.
WorldLighting LightingFor(const RenderView* view) {
  WorldLighting out;
  if (view == nullptr) return out;
  const ViewLighting& l = view->lighting;
  // std::copy checks no bounds, so the length given here, three or four floats, has to fit both
  // the view's field and the target. A field that grows on one side needs its count changed here
  // too.
  std::copy(l.sunDirection, l.sunDirection + 3, out.sunDirection);
  std::copy(l.sunDiffuse, l.sunDiffuse + 4, out.sunDiffuse);
  std::copy(l.sunSpecular, l.sunSpecular + 3, out.sunSpecular);
  std::copy(l.ambient, l.ambient + 3, out.ambient);
  std::copy(l.ambient2, l.ambient2 + 4, out.ambient2);
  std::copy(l.emissiveMultiplier, l.emissiveMultiplier + 4, out.emissive);
  std::copy(l.sunDiffuseMultiplier, l.sunDiffuseMultiplier + 3, out.sunDiffuseMul);
  std::copy(l.objectColourMultiplier, l.objectColourMultiplier + 4, out.objectColour);
  return out;
}

// The generic binds, then the class's constants at pixel slot 0; the
// per-light pass binds its lights before and the shadow texture after.
template <typename ObjectClass>
int32_t BindObjectMaterial(ObjectClass& objectClass, int32_t context, int32_t pass,
                           Material& material, const LightList* lights) {
  // Qualified for the same reason as in OwnOrGeneric: the class's BindMaterial override calls this
  // template, so a virtual call would recurse. The generic answer is dropped, and the caller gets
  // 1 whatever it was.
  objectClass.MatGeneric::BindMaterial(context, pass, material, lights);
  const RenderView* const view = objectClass.View();
  WorldLightCounts counts;
  // The lights are bound before the constants are built because the counts returned here go into
  // them. In other passes, or without a light list, the counts stay as constructed.
  if (pass == 6 && lights != nullptr) counts = objectClass.BindLights(context, view, *lights);
  const MaterialConstants constants =
      objectClass.Constants(pass, material, LightingFor(view), counts);
  MaterialRenderer* const renderer = objectClass.Owner().Renderer();
  if (renderer != nullptr && constants.bytes > 0) {
    // The words are copied bit for bit, so values that are not floats reach the shader unchanged.
    // The renderer counts in rows of four floats, 16 bytes each: a block of 80 bytes is sent as 5
    // rows. The block must not exceed kMaxRows rows, which is all this buffer holds.
    float rows[MaterialConstants::kMaxRows * 4];
    std::memcpy(rows, constants.words.data(), constants.bytes);
    renderer->SetConstants(context, 0, 0, rows, constants.bytes / 16);
  }
  // This depends on the pass alone, so the shadow texture is bound even when no light list was
  // given.
  if (pass == 6) objectClass.BindShadowTexture(context, view);
  return 1;
}

// The engine texture variable a texture row falls back to.
Texture* EngineTexture(const IMaterialSystem& system, uint32_t variable) {
  return system.VariableTexture(variable);
}

}  // namespace

// ---- MatBasic ----

MatBasic::Rows MatBasic::rows_{};

// Unlike MatCommon and MatNormal, this class sets no creation mask and keeps the one MatGeneric
// leaves. The skinned form adds its flag to that mask.
MatBasic::MatBasic(IMaterialSystem& owner) : MatGeneric(owner) {
  rows_.detailMap = AddTextureRow("DetailMap", 7, kDetailTip);
  rows_.uvSrcDetailMap = AddUvSourceRow("UVSrcDetailMap", "UV source of detail map");
  rows_.macroMap = AddTextureRow("MacroMap", 6 | kSrgbTexture, kMacroTip);
  rows_.uvSrcMacroMap = AddUvSourceRow("UVSrcMacroMap", "UV source of macro map");
  rows_.asMap = AddTextureRow("ASMap", 0, kAsTip);
  rows_.uvSrcAsMap = AddUvSourceRow("UVSrcASMap", "UV source of albedo map");
  // List position is texture slot: albedo 0, detail 1, macro 2, ambient shadow 3. MatNormal orders
  // its slots differently, so a slot number means nothing without the class.
  const uint32_t slots[] = {WorldRows().albedoMap, rows_.detailMap, rows_.macroMap, rows_.asMap};
  for (uint32_t slot = 0; slot < 4; ++slot)
    SetTextureSlotRow(slot, static_cast<int32_t>(slots[slot]));
}

void MatBasic::GetDescription(const char*& text) const {
  text = "Very simple material class with no per pixel normal and basic Phong lighting";
}

bool MatBasic::IsKindOf(const char* name) const {
  return OwnOrGeneric(name, "MatBasic", *this);
}

void MatBasic::CreateShaders() {
  // The final argument of BuildShaders is the length of this table and has to change with it. The
  // table is static, so the pointer handed over stays valid after the call.
  static constexpr SetRow kSets[] = {
      {kDefBasic, 7}, {kDefBasicUV2, 7}, {kDefNormal, 7}, {kDefNormalUV2, 7}};
  BuildShaders({"world/vs_basic", "world/ps_basic", kSets, 4});
}

void MatBasic::FillDefaults(Material& material) {
  MatGeneric::FillDefaults(material);
  DefaultTexture(material, rows_.detailMap, kMvDefDetailTex);
  DefaultTexture(material, rows_.macroMap, kMvDefMacroTex);
  DefaultTexture(material, rows_.asMap, kMvDefAmbShadTex);
  // The sort group is worked out last, once the generic defaults are in place, so it follows the
  // material's final blend mode.
  SortFromBlendMode(material);
}

// Compares row indices, not names, and gives null for a row that is not one of this class's
// texture rows. No reference is added here for the caller.
Texture* MatBasic::GetDefaultTexture(uint32_t row) const {
  if (row == WorldRows().albedoMap) return EngineTexture(Owner(), kMvDefAlbedoTex);
  if (row == rows_.detailMap) return EngineTexture(Owner(), kMvDefDetailTex);
  if (row == rows_.macroMap) return EngineTexture(Owner(), kMvDefMacroTex);
  if (row == rows_.asMap) return EngineTexture(Owner(), kMvDefAmbShadTex);
  return nullptr;
}

int32_t MatBasic::BindMaterial(int32_t context, int32_t pass, Material& material,
                               const LightList* lights) {
  return BindObjectMaterial(*this, context, pass, material, lights);
}

MaterialConstants MatBasic::Constants(int32_t pass, const Material& material,
                                      const WorldLighting& lighting,
                                      const WorldLightCounts& counts) const {
  return FillMaterialConstants(ObjectClassKind::kBasic, pass, material, lighting, counts,
                               Owner().VariableFloat(kMvTime));
}

MatBasicSkinned::MatBasicSkinned(IMaterialSystem& owner) : MatBasic(owner) {
  // As a sum, this is right only while the base mask lacks the flag; a bit set twice would carry
  // into the next one. The same holds for the other skinned classes below.
  SetCreationMask(CreationMask() + kSkinnedCreationFlag);
  SetSkinned(true);
}

bool MatBasicSkinned::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatBasicSkinned") || MatBasic::IsKindOf(name);
}

// ---- MatCommon ----

MatCommon::MatCommon(IMaterialSystem& owner) : MatGeneric(owner) {
  SetCreationMask(kObjectCreationMask);
  SetTextureSlotRow(0, static_cast<int32_t>(WorldRows().albedoMap));
}

void MatCommon::GetDescription(const char*& text) const {
  text =
      "Common material class, can render almost all geometry but with no realtime usage, mainly "
      "for developer purposes.";
}

bool MatCommon::IsKindOf(const char* name) const {
  return OwnOrGeneric(name, "MatCommon", *this);
}

void MatCommon::FillDefaults(Material& material) {
  // These materials never test depth in the colour passes, whatever the
  // file says.
  material.SetParamBool(WorldRows().zEnable, 0);
  // Runs after the write above, so the generic fill already sees depth testing switched off.
  MatGeneric::FillDefaults(material);
  // Cleared after the generic fill, so the flag is gone even if that fill set it; the other flags
  // are kept.
  material.SetFlags(material.GetFlags() & ~kGenericMaterialFlag);
}

int32_t MatCommon::BindMaterial(int32_t context, int32_t pass, Material& material,
                                const LightList* lights) {
  return BindObjectMaterial(*this, context, pass, material, lights);
}

MaterialConstants MatCommon::Constants(int32_t pass, const Material& material,
                                       const WorldLighting& lighting,
                                       const WorldLightCounts& counts) const {
  return FillMaterialConstants(ObjectClassKind::kCommon, pass, material, lighting, counts,
                               Owner().VariableFloat(kMvTime));
}

MatCommonSkinned::MatCommonSkinned(IMaterialSystem& owner) : MatCommon(owner) {
  SetCreationMask(CreationMask() + kSkinnedCreationFlag);
  SetSkinned(true);
}

bool MatCommonSkinned::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatCommonSkinned") || MatCommon::IsKindOf(name);
}

// ---- MatNormal ----

MatNormal::Rows MatNormal::rows_{};

MatNormal::MatNormal(IMaterialSystem& owner) : MatGeneric(owner) {
  SetCreationMask(kObjectCreationMask);
  rows_.normalMap =
      AddTextureRow("NormalMap", 2, "Normal texture in QW format, rgba = xyz0 || rgba = 0yz(1-x)");
  rows_.uvSrcNormalMap = AddUvSourceRow("UVSrcNormalMap", "UV source of normal map");
  rows_.detailMap = AddTextureRow("DetailMap", 7, kDetailTip);
  rows_.uvSrcDetailMap = AddUvSourceRow("UVSrcDetailMap", "UV source of detail map");
  rows_.macroMap = AddTextureRow("MacroMap", 6 | kSrgbTexture, kMacroTip);
  rows_.uvSrcMacroMap = AddUvSourceRow("UVSrcMacroMap", "UV source of macro map");
  rows_.asMap = AddTextureRow("ASMap", 5, kAsTip);
  rows_.uvSrcAsMap = AddUvSourceRow("UVSrcASMap", "UV source of albedo map");
  rows_.smdiMap =
      AddTextureRow("SMDIMap", 4,
                    "SMDI texture, green channel is specular multiplicator, blue channel "
                    "specular power");
  rows_.uvSrcSmdiMap = AddUvSourceRow("UVSrcSMDIMap", "UV source of SMDI map");
  rows_.normSpecSrcDI = AddParameter(MaterialVarDef(
      kTypeBool, 0, "NormSpecSrcDI", 0, "true", "checkbox", nullptr,
      "Source channel of specular normalization, false = R channel of SMDI texture is used, true "
      "= DI variant = 1 - G channel is used"));

  // Minus one marks a slot the variant does not use. Both tables are filled with it first, because
  // the loops below write only the used slots.
  for (auto& row : slotRows_) row.fill(-1);
  for (auto& row : slotRoles_) row.fill(-1);
  struct Slot {
    uint32_t row;
    int32_t role;
  };
  const Slot albedo{WorldRows().albedoMap, 0}, normal{rows_.normalMap, 1},
      detail{rows_.detailMap, 2}, macro{rows_.macroMap, 3}, as{rows_.asMap, 4},
      smdi{rows_.smdiMap, 5};
  // Variant 0 has neither detail nor macro maps, 1 adds detail, 2 adds macro and ambient shadow, 3
  // has them all. Slots are packed without gaps, so SMDI, being last, moves with the variant: slot
  // 2, 3, 4 or 5. The role number tells what a slot holds whichever position it has.
  const std::array<std::array<Slot, 6>, kVariants> variants = {{
      {albedo, normal, smdi},
      {albedo, normal, detail, smdi},
      {albedo, normal, macro, as, smdi},
      {albedo, normal, detail, macro, as, smdi},
  }};
  // The shorter lists above are padded with zeroed entries, which would read as row 0 with role 0,
  // a real row and the albedo role. Copying only the used count leaves those slots at -1; variant
  // 0 stops after three.
  const uint32_t used[kVariants] = {3, 4, 5, 6};
  for (uint32_t v = 0; v < kVariants; ++v) {
    for (uint32_t s = 0; s < used[v]; ++s) {
      slotRows_[v][s] = static_cast<int32_t>(variants[v][s].row);
      slotRoles_[v][s] = variants[v][s].role;
    }
  }
  // The class-wide slot map takes the fullest layout, variant 3. Code that handles a material of
  // another variant has to ask VariantSlotRow instead.
  for (uint32_t s = 0; s < 6; ++s) SetTextureSlotRow(s, slotRows_[3][s]);
  // Read as an SMDI texture, this colour means a specular multiplier of 0.25 (green) and a
  // specular power value of 0.15 (blue). It is held for FillDefaults to hand out.
  const float smdiColour[4] = {1.0f, 0.25f, 0.15f, 1.0f};
  defaultSmdi_ = TextureRef::Share(owner.GetColorTexture(smdiColour, 0));
}

bool MatNormal::IsKindOf(const char* name) const {
  return OwnOrGeneric(name, "MatNormal", *this);
}

void MatNormal::CreateShaders() {
  static constexpr SetRow kSets[] = {{kDefNormal, 7}, {kDefNormalUV2, 7}};
  BuildShaders({"world/vs_super", "world/ps_normal", kSets, 2});
}

void MatNormal::ReleaseResources() {
  // After this, FillDefaults has no default SMDI texture left and stores null in an empty row.
  defaultSmdi_ = TextureRef();
  MatGeneric::ReleaseResources();
}

void MatNormal::FillDefaults(Material& material) {
  MatGeneric::FillDefaults(material);
  DefaultTexture(material, rows_.normalMap, kMvDefNormalTex);
  DefaultTexture(material, rows_.detailMap, kMvDefDetailTex);
  DefaultTexture(material, rows_.macroMap, kMvDefMacroTex);
  DefaultTexture(material, rows_.asMap, kMvDefAmbShadTex);
  // A texture the material already has is left alone. The reference added here goes with the
  // pointer into the material, while defaultSmdi_ keeps its own; without it, both would count on a
  // single one.
  if (material.Value(rows_.smdiMap) == nullptr) {
    Texture* const smdi = defaultSmdi_.Get();
    if (smdi != nullptr) smdi->AddRef();
    material.SetParamTexture(rows_.smdiMap, smdi, 0);
  }
  // The default is true, which takes specular normalization from 1 - G; a value already present,
  // false included, stays.
  if (material.Value(rows_.normSpecSrcDI) == nullptr) material.SetParamDefault(rows_.normSpecSrcDI);
  SortFromBlendMode(material);
}

// Gives the parameter row behind a slot, or -1 both for an unused slot and for arguments out of
// range. The signed checks come before the cast, since a negative variant would turn into a huge
// index. Variant 1, slot 2 gives the detail row; variant 0, slot 3 gives -1.
int32_t MatNormal::VariantSlotRow(int32_t variant, uint32_t slot) const {
  if (variant < 0 || variant >= static_cast<int32_t>(kVariants) || slot >= kTextureSlots) return -1;
  return slotRows_[static_cast<size_t>(variant)][slot];
}

// Same bounds and same -1 as VariantSlotRow, but the answer does not depend on row numbering:
// variant 2, slot 2 gives role 3, macro.
int32_t MatNormal::VariantSlotRole(int32_t variant, uint32_t slot) const {
  if (variant < 0 || variant >= static_cast<int32_t>(kVariants) || slot >= kTextureSlots) return -1;
  return slotRoles_[static_cast<size_t>(variant)][slot];
}

void MatNormal::SetTextureSlot(Material& material, Texture* texture, uint32_t slot,
                               uint32_t flags) {
  // The hidden variant comes from the material; one outside the table
  // names no slot rather than reading past it.
  const int32_t row = VariantSlotRow(material.GetParamInt(GenericRows().variant, 0), slot);
  // The caller's reference is taken over in either case: released here when no row matches, handed
  // to the material otherwise. A caller must not release the texture again. Because the variant
  // picks the row, it has to be set first: slot 2 means SMDI in variant 0 but detail in variant 1.
  if (row < 0) {
    if (texture != nullptr) texture->Release();
    return;
  }
  material.SetParamTexture(static_cast<uint32_t>(row), texture, flags);
}

Texture* MatNormal::GetDefaultTexture(uint32_t row) const {
  if (row == WorldRows().albedoMap) return EngineTexture(Owner(), kMvDefAlbedoTex);
  if (row == rows_.normalMap) return EngineTexture(Owner(), kMvDefNormalTex);
  if (row == rows_.detailMap) return EngineTexture(Owner(), kMvDefDetailTex);
  if (row == rows_.macroMap) return EngineTexture(Owner(), kMvDefMacroTex);
  if (row == rows_.asMap) return EngineTexture(Owner(), kMvDefAmbShadTex);
  // This is the engine's SMDI default, whereas FillDefaults puts the class's own colour texture
  // into an empty row.
  if (row == rows_.smdiMap) return EngineTexture(Owner(), kMvDefSmdiTex);
  return nullptr;
}

int32_t MatNormal::BindMaterial(int32_t context, int32_t pass, Material& material,
                                const LightList* lights) {
  return BindObjectMaterial(*this, context, pass, material, lights);
}

MaterialConstants MatNormal::Constants(int32_t pass, const Material& material,
                                       const WorldLighting& lighting,
                                       const WorldLightCounts& counts) const {
  return FillMaterialConstants(ObjectClassKind::kNormal, pass, material, lighting, counts,
                               Owner().VariableFloat(kMvTime));
}

// The base constructor runs again for this class, adding the rows anew, rewriting the shared rows_
// and fetching a default SMDI texture for this object. Row numbers must come out the same as for
// MatNormal.
MatNormalSkinned::MatNormalSkinned(IMaterialSystem& owner) : MatNormal(owner) {
  SetCreationMask(CreationMask() + kSkinnedCreationFlag);
  SetSkinned(true);
}

bool MatNormalSkinned::IsKindOf(const char* name) const {
  return MaterialNameIs(name, "MatNormalSkinned") || MatNormal::IsKindOf(name);
}

}  // namespace zrn
