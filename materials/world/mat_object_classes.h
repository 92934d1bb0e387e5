#pragma once
// The object material classes of the generic family and their skinned
// forms: MatBasic (per-vertex normal, detail, macro and ambient-shadow
// maps), MatCommon (the generic shaders, for developer use) and MatNormal
// (per-pixel normal with normal and SMDI maps).
//
// A skinned form differs only in its name, its filter (creation flag 0x04
// finds it) and drawing its instances one at a time. MatNormal's texture
// slots come from a table per hidden variant; a variant outside the table
// fills no slot.

#include <array>
#include <cstdint>

#include "materials/world/mat_generic.h"
#include "materials/world/material_constants.h"
#include "resources/textures/zrn_texture.h"

namespace zrn {

inline constexpr uint32_t kSkinnedCreationFlag = 0x04;

class MatBasic : public MatGeneric {
 public:
  struct Rows {
    uint32_t detailMap, uvSrcDetailMap, macroMap, uvSrcMacroMap, asMap, uvSrcAsMap;
  };
  static const Rows& BasicRows() { return rows_; }

  explicit MatBasic(IMaterialSystem& owner);

  void GetClassName(const char*& name) const override { name = "MatBasic"; }
  void GetDescription(const char*& text) const override;
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  bool IsKindOf(const char* name) const override;
  void CreateShaders() override;
  void FillDefaults(Material& material) override;
  // The generic binds, then the class's constants of the pass.
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;
  Texture* GetDefaultTexture(uint32_t row) const override;

  MaterialConstants Constants(int32_t pass, const Material& material, const WorldLighting& lighting,
                              const WorldLightCounts& counts) const;

 private:
  static Rows rows_;
};

class MatBasicSkinned final : public MatBasic {
 public:
  explicit MatBasicSkinned(IMaterialSystem& owner);
  void GetClassName(const char*& name) const override { name = "MatBasicSkinned"; }
  bool IsSelectable() const override { return false; }
  bool IsKindOf(const char* name) const override;
};

class MatCommon : public MatGeneric {
 public:
  explicit MatCommon(IMaterialSystem& owner);

  void GetClassName(const char*& name) const override { name = "MatCommon"; }
  void GetDescription(const char*& text) const override;
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  bool IsKindOf(const char* name) const override;
  void FillDefaults(Material& material) override;
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;

  MaterialConstants Constants(int32_t pass, const Material& material, const WorldLighting& lighting,
                              const WorldLightCounts& counts) const;
};

class MatCommonSkinned final : public MatCommon {
 public:
  explicit MatCommonSkinned(IMaterialSystem& owner);
  void GetClassName(const char*& name) const override { name = "MatCommonSkinned"; }
  bool IsSelectable() const override { return false; }
  bool IsKindOf(const char* name) const override;
};

class MatNormal : public MatGeneric {
 public:
  static constexpr uint32_t kVariants = 4;
  struct Rows {
    uint32_t normalMap, uvSrcNormalMap, detailMap, uvSrcDetailMap, macroMap, uvSrcMacroMap, asMap,
        uvSrcAsMap, smdiMap, uvSrcSmdiMap, normSpecSrcDI;
  };
  static const Rows& NormalRows() { return rows_; }

  explicit MatNormal(IMaterialSystem& owner);

  void GetClassName(const char*& name) const override { name = "MatNormal"; }
  bool IsAbstract() const override { return false; }
  bool IsKindOf(const char* name) const override;
  void CreateShaders() override;
  void ReleaseResources() override;
  void FillDefaults(Material& material) override;
  void SetTextureSlot(Material& material, Texture* texture, uint32_t slot, uint32_t flags) override;
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;
  Texture* GetDefaultTexture(uint32_t row) const override;

  // The row of a texture slot for a variant; -1 for none.
  int32_t VariantSlotRow(int32_t variant, uint32_t slot) const;
  // The texture role of a slot (0 albedo ... 5 SMDI); -1 for none.
  int32_t VariantSlotRole(int32_t variant, uint32_t slot) const;
  Texture* DefaultSmdi() const { return defaultSmdi_.Get(); }

  MaterialConstants Constants(int32_t pass, const Material& material, const WorldLighting& lighting,
                              const WorldLightCounts& counts) const;

 private:
  using SlotTable = std::array<std::array<int32_t, kTextureSlots>, kVariants>;

  static Rows rows_;
  SlotTable slotRows_;
  SlotTable slotRoles_;
  TextureRef defaultSmdi_;
};

class MatNormalSkinned final : public MatNormal {
 public:
  explicit MatNormalSkinned(IMaterialSystem& owner);
  void GetClassName(const char*& name) const override { name = "MatNormalSkinned"; }
  bool IsKindOf(const char* name) const override;
};

}  // namespace zrn
