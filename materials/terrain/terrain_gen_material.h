#pragma once
// The material class of the newer engine's terrain, "TerrainMaterial":
// every terrain layer is a material of it, and it draws far tiles with the
// super texture, near tiles with up to five blended detail layers, and a
// debug view of the layers.
//
// The detail level and the salpha switch come from the settings document
// and hold for the process. Its internal materials are made (or found) at
// registration and held until the class's resources go; a refused one is
// logged and left out. The last bound texture block belongs to the class
// and starts over with every material bind.

#include <array>
#include <cstdint>

#include "materials/material_source.h"
#include "materials/world/mat_world_class.h"

namespace zrn {

class ISuperShader;
class RendererShader;
class Terrain;

// A terrain item as the pipeline hands it to the terrain material.
class TerrainDrawObject : public MaterialDrawObject {
 public:
  explicit TerrainDrawObject(Terrain& terrain) : terrain_(terrain) {}
  Terrain& DrawnTerrain() const { return terrain_; }

 private:
  Terrain& terrain_;
};

// The creation flag whose clones this class makes.
inline constexpr uint32_t kTerrainCreationFlag = 0x8;

class TerrainGenMaterial final : public MatWorldClass {
 public:
  static constexpr const char* kSuperMaterial = "__TerrainSuperTextureMaterial__";
  static constexpr const char* kDebugMaterial = "__TerrainDebugTextureMaterial__";
  static constexpr const char* kDetailMaterialPrefix = "__TerrainDetailMaterial__";
  static constexpr const char* kDefaultMaterial = "terrain/default_material.emat";
  static constexpr uint32_t kDetailMaterials = 5;
  // The internal materials in the order they are made.
  static constexpr uint32_t kInternalMaterials = 3 + kDetailMaterials;

  struct Rows {
    uint32_t normalMap, specularPower, specularScale, projection, scaleU, scaleV, parallaxScale,
        plantMat, debugColor, emissiveColor, edSupertextureMap, edNormalMap, edNormalWeight,
        edHeightOffs, edScaleSupertextureMap, edScaleNormalMap, edGenSupertexture, firstVector,
        secondVector, layerCount;
  };
  static const Rows& TerrainRows() { return rows_; }

  explicit TerrainGenMaterial(IMaterialSystem& owner);
  ~TerrainGenMaterial() override;

  using MatWorldClass::GetClassName;
  using MatWorldClass::IsKindOf;
  void GetClassName(const char*& name) const override { name = "TerrainMaterial"; }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  bool IsKindOf(const char* name) const override;
  void ReleaseResources() override;
  int32_t CreateDeviceResources(const TiXmlElement* settings) override;
  void CreateShaders() override;
  bool ApplySettings(const TiXmlElement* settings) override;
  void FillDefaults(Material& material) override;
  void BeginPass(int32_t context, const RenderView* view, int32_t pass) override;
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;
  void BindObject(int32_t context, const MaterialDrawObject* object) override;
  void DrawGeometry(int32_t context, const MaterialGeometry& geometry) override;
  bool HasFeature(uint32_t flags) const override { return (flags & kTerrainCreationFlag) != 0; }
  bool MatchesFilter(const MaterialFilter& filter) const override;
  void BeginFrame() override;

  // The view's terrain detail level, which the bound terrain's texture
  // manager follows.
  void SetViewTerrainDetail(int32_t level) { viewTerrainDetail_ = level; }

  static int32_t DetailLevel();
  static bool SeparateAlpha();
  // The parallax factor of the detail level: 0, 0.75, 0.5, 1 for 0 to 3.
  static float DetailFactor(int32_t level);

  // The internal material in making order; null when it was refused.
  Material* InternalMaterial(uint32_t index) const {
    return index < kInternalMaterials ? internal_[index] : nullptr;
  }
  ISuperShader* DetailPixelFamily() const { return detailPixel_; }
  ISuperShader* DebugPixelFamily() const { return debugPixel_; }
  ISuperShader* DetailVertexFamily() const { return detailVertex_; }
  ISuperShader* DepthPixelFamily() const { return depthPixel_; }
  uint32_t Declaration(uint32_t vertexFormat) const {
    return vertexFormat == 1 ? declarations_[0] : declarations_[1];
  }
  int32_t LastTextureBlock() const { return lastBlock_; }
  // The shadow record handed to the renderer last, and the frame stamp
  // it was handed with.
  const void* HandedShadow() const { return handedShadow_; }
  uint32_t HandedShadowStamp() const { return handedShadowStamp_; }

 private:
  void MakeInternalMaterials();
  Material* MakeInternalMaterial(const char* name, int32_t layerCount);
  void ReleaseInternalMaterials();
  void CreateLayerFamilies();
  void ReleaseShaders();
  void BindColourPassStates(int32_t context, int32_t pass);
  void BindLightingConstants(int32_t context);
  void BindBlock(int32_t context, const Terrain& terrain, uint32_t block, uint32_t textures);
  void BindLayerConstants(int32_t context, const Terrain& terrain, uint32_t tileIndex,
                          uint32_t layers);
  bool BindSuperTextureLayers(int32_t context);

  static Rows rows_;
  std::array<Material*, kInternalMaterials> internal_{};
  ISuperShader* detailPixel_ = nullptr;
  ISuperShader* debugPixel_ = nullptr;
  ISuperShader* detailVertex_ = nullptr;
  ISuperShader* depthPixel_ = nullptr;
  RendererShader* superPixel_ = nullptr;
  RendererShader* superVertex_ = nullptr;
  RendererShader* depthVertex_ = nullptr;
  std::array<uint32_t, 2> declarations_{};
  const RenderView* view_ = nullptr;
  int32_t pass_ = 0;
  Terrain* terrain_ = nullptr;
  int32_t lastBlock_ = -1;
  int32_t viewTerrainDetail_ = 0;
  const void* handedShadow_ = nullptr;
  uint32_t handedShadowStamp_ = 0;
};

}  // namespace zrn
