#pragma once
// MatTreeTrunk draws the opaque parts of trees and MatTreeCrown their alpha
// tested leaves: generic meshes moved by the perlin wind, colourised by
// world position, faded near the camera and where faces are seen edge-on,
// dissolved in screen space, with the crown's fake translucency and shade.
//
// The wind phases are hidden values of each material, advanced at most once
// per frame however often the material is drawn; the scene copies them
// between the tree materials of one model through the WindNoise rows. The
// two noise textures are made in code from the engine's shared random state.

#include <cstdint>
#include <memory>
#include <vector>

#include "materials/world/mat_generic.h"
#include "materials/world/mat_grass.h"
#include "resources/textures/procedural_texture.h"

namespace zrn {

class MatTreeTrunk : public MatGeneric {
 public:
  struct Rows {
    uint32_t normalMap, uvSrcNormalMap, macroMap, uvSrcMacroMap, worldColorizeMap,
        worldColorizeMapSize, colorizeHeightOffset, colorizeDir, colorizeMaskLerp, volumeShadowMul,
        volumeShadowBias, specAmbColor, specAmbColorInt, backCoef, fresnel, modifMacroMap,
        windStiffness, windPerlinDirAff, windLocalSpeed, windSmoothness, windLocalBranchSpeed,
        windLocalBranchLength;
  };
  static const Rows& TreeRows() { return rows_; }
  static constexpr uint32_t kCreationMask = 0xC00;
  static constexpr uint32_t kTextureSlotCount = 3;
  static constexpr uint32_t kNoiseFormat = 65;  // one 8-bit channel

  // 64 x 64 with a full chain: noise around 128 at the top, fading towards
  // 128 in the deeper levels.
  class RandNoiseTexture final : public ProceduralTexture {
   public:
    static constexpr uint32_t kSize = 64;
    explicit RandNoiseTexture(TextureDevice& device);
    // One level of a chain of `levels`: `top` is the top level's bytes
    // (w x h == W x H for level 0, which draws from the shared state).
    static void FillLevel(uint8_t* out, const uint8_t* top, uint32_t w, uint32_t h, uint32_t W,
                          uint32_t H, uint32_t level, uint32_t levels);

   protected:
    void GenerateLevel(const ProceduralLevel& level) override;

   private:
    std::vector<uint8_t> top_;
  };

  // 32 x 32, one level of random bytes over 0..255.
  class DisolveTexture final : public ProceduralTexture {
   public:
    static constexpr uint32_t kSize = 32;
    explicit DisolveTexture(TextureDevice& device);
    static void FillLevel(uint8_t* out, uint32_t count);

   protected:
    void GenerateLevel(const ProceduralLevel& level) override;
  };

  explicit MatTreeTrunk(IMaterialSystem& owner);
  ~MatTreeTrunk() override;

  void GetClassName(const char*& name) const override { name = "MatTreeTrunk"; }
  void GetDescription(const char*& text) const override {
    text = "Mainly for opaque parts of tree geometry";
  }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  bool IsKindOf(const char* name) const override;
  void ReleaseResources() override;
  int32_t CreateDeviceResources(const TiXmlElement* settings) override;
  void CreateShaders() override;
  void FillDefaults(Material& material) override;
  void BeginPass(int32_t context, const RenderView* view, int32_t pass) override;
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;

  // The view's frame and wind, which the binds of the frame read.
  void SetWindFrame(const WindFrame& frame) { frame_ = frame; }
  const WindFrame& Frame() const { return frame_; }
  const WindNoise& Wind() const { return wind_; }
  RandNoiseTexture* Noise() const { return noise_.get(); }
  DisolveTexture* Dissolve() const { return dissolve_.get(); }

  // Advances the material's phases once per frame; false when they stayed.
  bool AdvanceWind(Material& material) const;
  // The pixel block of a colour pass (4, 5) and of the light pass (6).
  virtual MaterialConstants ColorConstants(const Material& material) const;
  virtual MaterialConstants LightConstants(const Material& material,
                                           const WorldLightCounts& counts) const;
  // The 24-row vertex block with the material's current phases.
  MaterialConstants VertexConstants(const Material& material) const;
  MaterialConstants FadeConstants() const;
  MaterialConstants DissolveConstants() const;
  // Whether the crown's alpha to coverage is in use: never for the trunk.
  virtual bool CoverageInUse() const { return false; }

  // The perlin weights of `WindPerlinDirAff`.
  static void DirectionWeights(float affection, float& d1, float& d2);

 protected:
  // The colour block's rows the two classes share (R0 to R8).
  MaterialConstants BaseColorRows(const Material& material) const;
  MaterialConstants BaseLightRows(const Material& material, const WorldLightCounts& counts) const;

 private:
  void BindTreeTextures(int32_t context);

  static Rows rows_;
  WindNoise wind_;
  WindFrame frame_;
  std::unique_ptr<RandNoiseTexture> noise_;
  std::unique_ptr<DisolveTexture> dissolve_;
};

class MatTreeCrown final : public MatTreeTrunk {
 public:
  struct Rows {
    uint32_t treeMoveMap, fadeFaces, pixelShadowMul, pixelShadowBias, transparencyMul,
        transparencyBias, crownAOMul, crownAOBias, transColor, sunTransMul, oldTree;
  };
  static const Rows& CrownRows() { return rows_; }

  explicit MatTreeCrown(IMaterialSystem& owner);

  void GetClassName(const char*& name) const override { name = "MatTreeCrown"; }
  void GetDescription(const char*& text) const override {
    text =
        "For alpha tested parts of tree geometry, it implements moreover some kind of simulation "
        "of lights passing the crown.";
  }
  bool IsKindOf(const char* name) const override;
  void CreateShaders() override;
  bool ApplySettings(const TiXmlElement* settings) override;
  void FillDefaults(Material& material) override;
  void BeginPass(int32_t context, const RenderView* view, int32_t pass) override;
  void ResetRenderState(int32_t context) override;
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;

  MaterialConstants ColorConstants(const Material& material) const override;
  MaterialConstants LightConstants(const Material& material,
                                   const WorldLightCounts& counts) const override;
  // The depth passes' block (48 bytes); 0 bytes outside them.
  MaterialConstants DepthConstants(int32_t pass, const Material& material) const;
  bool AlphaToCoverageSwitch() const { return alphaToCoverage_; }
  bool CoverageInUse() const override { return alphaToCoverage_ && Frame().multisampling; }
  // K: 1.2 while alpha to coverage is in use, else 1.
  float CoverageFactor() const { return CoverageInUse() ? 1.2f : 1.0f; }

 private:
  static Rows rows_;
  bool alphaToCoverage_ = false;
  bool coverageSwitched_ = false;
};

}  // namespace zrn
