#pragma once
// Three small world classes of the older world's surfaces: MatRoad (roads
// over the terrain: alpha-blended, no depth writes, a stencil mark),
// MatOceanOldShore (the shore band as an alpha-blended decal with a
// periodic phase) and MatOldSprite (translucent, double-sided sprites drawn
// in the colour passes only, instanced with three vectors each).
//
// None of them has depth-write shaders, so a draw of theirs in a depth-only
// pass binds nothing and is skipped. Their material files cannot make them
// write depth or cast shadows: the defaults force that.

#include <cstdint>

#include "materials/world/lit_constants.h"
#include "materials/world/mat_generic.h"
#include "materials/world/mat_object_classes.h"

namespace zrn {

class MatRoad final : public MatGeneric {
 public:
  struct Rows {
    uint32_t normalMap, detailMap, smdiMap;
  };
  static const Rows& RoadRows() { return rows_; }
  static constexpr int32_t kStencilMark = 1;

  explicit MatRoad(IMaterialSystem& owner);

  void GetClassName(const char*& name) const override { name = "MatRoad"; }
  void GetDescription(const char*& text) const override;
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  bool IsKindOf(const char* name) const override;
  void CreateShaders() override;
  void FillDefaults(Material& material) override;
  void BeginPass(int32_t context, const RenderView* view, int32_t pass) override;
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;
  Texture* GetDefaultTexture(uint32_t row) const override;

  // The road's depth-stencil state: its description, and the renderer's
  // handle (-1 until a renderer registers it).
  const DepthStencilDescription& DepthStencil() const { return depthStencil_; }
  int32_t DepthStencilHandle() const { return depthStencilHandle_; }

  MaterialConstants Constants(int32_t pass, const Material& material, const WorldLighting& lighting,
                              const WorldLightCounts& counts) const;
  MaterialConstants RoadConstants() const;

 private:
  static Rows rows_;
  float roadValues_[4] = {};
  DepthStencilDescription depthStencil_;
  int32_t depthStencilHandle_ = -1;
};

class MatOceanOldShore final : public MatGeneric {
 public:
  static constexpr int32_t kSortDecal = 3;
  static constexpr int32_t kShoreSortBias = 14;

  explicit MatOceanOldShore(IMaterialSystem& owner);

  void GetClassName(const char*& name) const override { name = "MatOceanOldShore"; }
  void GetDescription(const char*& text) const override { text = ""; }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return false; }
  bool IsKindOf(const char* name) const override;
  void CreateShaders() override;
  void FillDefaults(Material& material) override;
  void BeginPass(int32_t context, const RenderView* view, int32_t pass) override;
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;

  uint32_t NormalMapRow() const { return normalMap_; }
  MaterialConstants Constants(int32_t pass, const Material& material, const WorldLighting& lighting,
                              const WorldLightCounts& counts) const;
  // The vertex constants of the shore: its three values and the phase,
  // cycling every 8 units of the material time.
  MaterialConstants ShoreConstants(float time) const;

 private:
  uint32_t normalMap_ = 0;
  // Nothing sets these yet; the shader reads them, so they start at 0.
  float shoreValues_[3] = {};
};

class MatOldSprite final : public MatCommon {
 public:
  static constexpr uint32_t kRowsPerSprite = 3;

  explicit MatOldSprite(IMaterialSystem& owner);

  void GetClassName(const char*& name) const override { name = "MatOldSprite"; }
  bool IsKindOf(const char* name) const override;
  void CreateShaders() override;
  void FillDefaults(Material& material) override;
  void BeginPass(int32_t context, const RenderView* view, int32_t pass) override;
  // Records are 16 floats each; a sprite sends its first 12.
  void DrawInstances(int32_t context, const MaterialGeometry& geometry, const float* records,
                     uint32_t count) override;
};

}  // namespace zrn
