#pragma once
// MatSimplePBR: a lit object material over physically-based texture sets
// (albedo, normal, detail, macro, ambient-occlusion-and-metalness,
// glossiness-and-specular, cube environment and emissive mask).
//
// Its colour goes to the shader unmultiplied, it sends no emissive colour
// and does not normalise the specular intensity. Its texture slots name no
// row, so a texture set by slot is not stored. It has no skinned form.

#include <cstdint>

#include "materials/world/lit_constants.h"
#include "materials/world/mat_generic.h"

namespace zrn {

class MatSimplePBR final : public MatGeneric {
 public:
  struct Rows {
    uint32_t normalMap, uvSrcNormalMap, detailMap, uvSrcDetailMap, macroMap, uvSrcMacroMap,
        ambientMetalnessMap, uvSrcAmMap, glossinessSpecularMap, uvSrcGsMap, envReflMap, emissiveMap;
  };
  static const Rows& PbrRows() { return rows_; }

  explicit MatSimplePBR(IMaterialSystem& owner);

  void GetClassName(const char*& name) const override { name = "MatSimplePBR"; }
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

}  // namespace zrn
