#pragma once
// MatMulti blends four material layers (albedo, SMDI and normal map each)
// under a mask texture, typically on building walls; MatMultiSkinned is its
// skinned form.
//
// Layered textures must not be alpha tested: a material asking for it is
// repaired to AlphaTest 0 with a warning naming it. The class keeps the
// sort group the file gave.

#include <array>
#include <cstdint>

#include "materials/world/lit_constants.h"
#include "materials/world/mat_generic.h"

namespace zrn {

class MatMulti : public MatGeneric {
 public:
  static constexpr uint32_t kLayers = 4;
  struct Rows {
    std::array<uint32_t, kLayers> albedoMap;  // layer 0: the inherited AlbedoMap
    std::array<uint32_t, kLayers> uvSrcAlbedoMap;
    uint32_t maskMap, uvSrcMaskMap;
    std::array<uint32_t, kLayers> smdiMap;
    std::array<uint32_t, kLayers - 1> uvSrcSmdiMap;
    uint32_t macroMap, asMap;
    std::array<uint32_t, kLayers> normalMap;
  };
  static const Rows& MultiRows() { return rows_; }

  explicit MatMulti(IMaterialSystem& owner);

  void GetClassName(const char*& name) const override { name = "MatMulti"; }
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

class MatMultiSkinned final : public MatMulti {
 public:
  explicit MatMultiSkinned(IMaterialSystem& owner);
  void GetClassName(const char*& name) const override { name = "MatMultiSkinned"; }
  bool IsSelectable() const override { return false; }
  bool IsKindOf(const char* name) const override;
};

}  // namespace zrn
