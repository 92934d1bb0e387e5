#pragma once
// The older engine's terrain classes: MatTerrainOld blends six layers (an
// albedo and a normal texture each) under a mask and a detail texture,
// with four shader quality levels; MatTerrainOldSimple draws the albedo
// map alone through the terrain shader's "SATMASK" variant.
//
// Neither declares a named row, so a material file sets only the
// inherited ones; the layer textures come through the texture-slot map or
// the engine defaults. The layer vectors have no writer here and bind as
// zeros until code sets them. All quality levels' shaders are made at
// once, so a level switch is two reference swaps.

#include <array>
#include <cstdint>
#include <vector>

#include "materials/world/mat_generic.h"

namespace zrn {

inline constexpr uint32_t kTerrainOldCreationMask = 0x8000;

// The pixel constants of a terrain class's pass, in rows of four 32-bit
// words (the light counts and switches as integers).
struct TerrainOldConstants {
  std::vector<uint32_t> words;
  uint32_t Rows() const { return static_cast<uint32_t>(words.size() / 4); }
  float Float(uint32_t row, uint32_t c) const;
};

class MatTerrainOld final : public MatGeneric {
 public:
  static constexpr uint32_t kLayers = 6;
  static constexpr uint32_t kQualityLevels = 4;

  struct Rows {
    std::array<uint32_t, kLayers> layerVector;
    uint32_t maskMap, detailMap;
    std::array<uint32_t, kLayers> layerAlbedo, layerNormal;
  };
  static const Rows& TerrainOldRows() { return rows_; }

  explicit MatTerrainOld(IMaterialSystem& owner);
  ~MatTerrainOld() override;

  void GetClassName(const char*& name) const override { name = "MatTerrainOld"; }
  void GetDescription(const char*& text) const override { text = nullptr; }
  bool IsAbstract() const override { return false; }
  bool IsKindOf(const char* name) const override;
  void CreateShaders() override;
  void ReleaseResources() override;
  bool ApplySettings(const TiXmlElement* settings) override;
  void FillDefaults(Material& material) override;
  void BeginPass(int32_t context, const RenderView* view, int32_t pass) override;
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;

  int32_t QualityLevel() const { return quality_; }
  RendererShader* MainPixelShader(uint32_t level) const { return main_[level]; }
  RendererShader* LightPixelShader(uint32_t level) const { return light_[level]; }
  int32_t LightPassState() const { return lightPassState_; }
  const DepthStencilDescription& LightPassDescription() const { return lightPassDescription_; }

  // The colour (4, 5) and per-light (6) pass blocks; none for other passes.
  TerrainOldConstants Constants(int32_t pass, const Material& material,
                                const WorldLightCounts& counts) const;

 private:
  void ReleaseLevels();

  static Rows rows_;
  std::array<RendererShader*, kQualityLevels> main_{};
  std::array<RendererShader*, kQualityLevels> light_{};
  std::array<float, 8> passFloats_;
  int32_t quality_ = 0;
  DepthStencilDescription lightPassDescription_;
  int32_t lightPassState_ = -1;
};

class MatTerrainOldSimple final : public MatGeneric {
 public:
  explicit MatTerrainOldSimple(IMaterialSystem& owner);

  void GetClassName(const char*& name) const override { name = "MatTerrainOldSimple"; }
  void GetDescription(const char*& text) const override { text = nullptr; }
  bool IsAbstract() const override { return false; }
  bool IsKindOf(const char* name) const override;
  void CreateShaders() override;
  void FillDefaults(Material& material) override;
  void BeginPass(int32_t context, const RenderView* view, int32_t pass) override;
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;

  TerrainOldConstants Constants(int32_t pass, const Material& material,
                                const WorldLightCounts& counts) const;

 private:
  std::array<float, 8> passFloats_;
};

// The alpha reference of the terrain blocks: above 0.999 (compared in
// float) the highest reference an 8-bit alpha passes.
float TerrainAlphaReference(float alphaTest);

}  // namespace zrn
