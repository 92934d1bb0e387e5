#pragma once
// MatGrass draws ground clutter that moves with the wind (MatGrassSkinned
// is its skinned form), and WindNoise, the wind record it shares with the
// tree classes: the perlin noise texture and two noise phases kept in each
// material, advanced once per frame.
//
// The phases and their frame stamp are hidden values of each material, so
// binding a material many times in a frame advances it once; a non-finite
// time step or wind speed leaves them as they were. Alpha to coverage is
// used only when the "atoc" setting's lowest bit is on and the renderer
// draws with multisampling.

#include <cstdint>

#include "materials/world/lit_constants.h"
#include "materials/world/mat_generic.h"
#include "resources/textures/zrn_texture.h"

namespace zrn {

// What a frame of the view gives the wind: its frame counter and the wind
// record (speed, horizontal direction, time step).
struct WindFrame {
  uint32_t frame = 0;
  float speed = 0;
  float directionX = 0;
  float directionZ = 0;
  float timeStep = 0;
  bool multisampling = false;
};

class WindNoise {
 public:
  static constexpr const char* kPerlinName = "system/textures/perlin.edds";
  static constexpr uint32_t kPerlinLoadFlags = 0x10;
  static constexpr int32_t kPerlinKind = 8;

  // Asks the material system's texture loader for the perlin texture and
  // keeps it in place of the one held before.
  void LoadTexture(const IMaterialSystem& system);
  void ReleaseTexture() { perlin_ = TextureRef(); }
  Texture* Perlin() const { return perlin_.Get(); }

  // Appends the three hidden rows (slow phase, fast phase, frame stamp).
  void AddParameters(MaterialClass& owner);
  void ResetParameters(Material& material) const;
  // Advances the two phases once per frame; false when they stayed.
  bool Advance(Material& material, const WindFrame& frame) const;

  // The noise octaves: the highest set bit of the texture's width, 1 without one.
  uint32_t PerlinLevels() const;

  uint32_t slowPhaseRow = 0, fastPhaseRow = 0, frameStampRow = 0;

 private:
  TextureRef perlin_;
};

class MatGrass : public MatGeneric {
 public:
  struct Rows {
    uint32_t normalMap, colorizeMap, windMaskMap, windStiffness, windPerlinDirAff, windLocalSpeed,
        windSmoothness, windLightness, globNormalMap, globNormalMapWorldRect;
  };
  static const Rows& GrassRows() { return rows_; }

  explicit MatGrass(IMaterialSystem& owner);
  ~MatGrass() override;

  void GetClassName(const char*& name) const override { name = "MatGrass"; }
  void GetDescription(const char*& text) const override { text = "Grass clutter rendering"; }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  bool IsKindOf(const char* name) const override;
  void ReleaseResources() override;
  void CreateShaders() override;
  bool ApplySettings(const TiXmlElement* settings) override;
  void FillDefaults(Material& material) override;
  void BeginPass(int32_t context, const RenderView* view, int32_t pass) override;
  void ResetRenderState(int32_t context) override;
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;

  // The view's frame and wind, which the binds of the frame read.
  void SetWindFrame(const WindFrame& frame) { frame_ = frame; }
  const WindNoise& Wind() const { return wind_; }
  bool AlphaToCoverageSwitch() const { return alphaToCoverage_; }
  bool AlphaToCoverageInUse() const { return alphaToCoverage_ && frame_.multisampling; }
  // The pixel shader a pass draws with (the depth passes use the family).
  RendererShader* PixelShaderFor(int32_t pass) const;

  MaterialConstants Constants(int32_t pass, const Material& material, const WorldLighting& lighting,
                              const WorldLightCounts& counts) const;
  // The vertex wind block (80 bytes) with the material's current phases.
  MaterialConstants WindConstants(const Material& material) const;

 private:
  static constexpr uint32_t kPerlinVertexSlot = 0;
  static constexpr uint32_t kNormalVertexSlot = 2;

  void ReleaseCoverageShaders();
  // The global normal map's fallback at vertex slot 2.
  void BindClassParameters(int32_t context, const Material& material, int32_t pass) const;

  static Rows rows_;
  WindNoise wind_;
  WindFrame frame_;
  bool alphaToCoverage_ = false;
  bool coverageSwitched_ = false;
  RendererShader* coverageUnlit_ = nullptr;
  RendererShader* coverageLit_ = nullptr;
};

class MatGrassSkinned final : public MatGrass {
 public:
  explicit MatGrassSkinned(IMaterialSystem& owner);
  void GetClassName(const char*& name) const override { name = "MatGrassSkinned"; }
  bool IsSelectable() const override { return false; }
  bool IsKindOf(const char* name) const override;
};

}  // namespace zrn
