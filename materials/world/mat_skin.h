#pragma once
// MatSkin draws human skin: a lit, normal-mapped object material in the
// manner of MatSuper with a two-layer skin model on top (epidermal and
// subdermal layers chosen per pixel by a mask, an unscattered layer colour,
// dark rims and a hemisphere specular term). MatSkinSkinned is its skinned
// form.
//
// Two row names keep the spellings material files use: "SubdermaldWeight"
// and "UnscattererColor".

#include <cstdint>

#include "materials/world/lit_constants.h"
#include "materials/world/mat_generic.h"

namespace zrn {

class MatSkin : public MatGeneric {
 public:
  struct Rows {
    uint32_t normalMap, uvSrcNormalMap, subdermalMaskMap, macroMap, uvSrcMacroMap, asMap,
        uvSrcAsMap, smdiMap, uvSrcSmdiMap, fresnelMap, envReflMap, unscatteredColor,
        unscatteredWeight, hemisphereSpecLevel, epidermalWeight, epidermalMul, epidermalAdd,
        epidermalRimDark, subdermalWeight, subdermalMul, subdermalAdd, subdermalRimDark;
  };
  static const Rows& SkinRows() { return rows_; }

  explicit MatSkin(IMaterialSystem& owner);

  void GetClassName(const char*& name) const override { name = "MatSkin"; }
  void GetDescription(const char*& text) const override;
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  bool IsKindOf(const char* name) const override;
  void CreateShaders() override;
  void FillDefaults(Material& material) override;
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;

  MaterialConstants Constants(int32_t pass, const Material& material, const WorldLighting& lighting,
                              const WorldLightCounts& counts) const;
  static SkinLayerValues LayerValues(const Material& material);

 private:
  static Rows rows_;
};

class MatSkinSkinned final : public MatSkin {
 public:
  explicit MatSkinSkinned(IMaterialSystem& owner);
  void GetClassName(const char*& name) const override { name = "MatSkinSkinned"; }
  bool IsSelectable() const override { return false; }
  bool IsKindOf(const char* name) const override;
};

}  // namespace zrn
