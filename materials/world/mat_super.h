#pragma once
// The full object material of the generic family, MatSuper, and its skinned
// form: normal, detail, macro, ambient-shadow, SMDI, fresnel, environment,
// emissive and colorization maps, with specular normalisation in the colour
// and per-light passes.
//
// The colour passes limit the normalisation by the view's specular limit,
// the per-light pass only by 1000000; the emissive light has a row of its
// own, so the ambient rows carry none.

#include <cstdint>

#include "materials/world/lit_constants.h"
#include "materials/world/mat_generic.h"

namespace zrn {

class MatSuper : public MatGeneric {
 public:
  struct Rows {
    uint32_t normalMap, uvSrcNormalMap, detailMap, uvSrcDetailMap, macroMap, uvSrcMacroMap, asMap,
        uvSrcAsMap, smdiMap, uvSrcSmdiMap, fresnelMap, envReflMap, emissiveMap, colorizeMap;
  };
  static const Rows& SuperRows() { return rows_; }

  explicit MatSuper(IMaterialSystem& owner);

  void GetClassName(const char*& name) const override { name = "MatSuper"; }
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

 private:
  static Rows rows_;
};

class MatSuperSkinned final : public MatSuper {
 public:
  explicit MatSuperSkinned(IMaterialSystem& owner);
  void GetClassName(const char*& name) const override { name = "MatSuperSkinned"; }
  bool IsSelectable() const override { return false; }
  bool IsKindOf(const char* name) const override;
};

}  // namespace zrn
