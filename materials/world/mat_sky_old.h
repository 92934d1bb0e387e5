#pragma once
// The older sky model: MatSkyOld draws the dome (with its horizon, sun, moon
// and halo variants), MatSkyOldClouds the cloud layer, MatSkyOldStars the
// star field and MatSkyOldFlares additive lens flares as screen quads.
//
// They sit behind the scene with depth values just below 1, taking the sun
// from the view's lighting and the overcast and fog from their materials.
// A dome variant outside the seven of the table draws nothing.

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "materials/world/mat_generic.h"

namespace zrn {

// What the view gives the sky classes beside its lighting.
struct SkyOldView {
  int32_t renderMode = 0;  // 8: the reflection pass, drawn without lighting
  float starValue = 0;     // of the view camera
  float eyePosition[3] = {};
  float farPlane = 0;
};

class MatSkyOld final : public MatGeneric {
 public:
  struct Rows {
    uint32_t albedoMap2, skyTexLerp, overcast, fog;
  };
  static const Rows& SkyRows() { return rows_; }
  // One dome variant: the pixel define, the blend (-1 keeps the current),
  // the depth state, the sort bias and the depth the dome is drawn at.
  struct Variant {
    const char* define;
    int32_t blend;
    DepthMode depth;
    int32_t sortBias;
    float farDepth;
  };
  static constexpr uint32_t kVariants = 7;
  static const std::array<Variant, kVariants>& Variants();
  static constexpr int32_t kRenderModeReflection = 8;

  explicit MatSkyOld(IMaterialSystem& owner);
  ~MatSkyOld() override;

  void GetClassName(const char*& name) const override { name = "MatSkyOld"; }
  bool IsSelectable() const override { return false; }
  bool IsKindOf(const char* name) const override;
  void CreateShaders() override;
  void FillDefaults(Material& material) override;
  void BeginPass(int32_t context, const RenderView* view, int32_t pass) override;
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;
  void DrawGeometry(int32_t context, const MaterialGeometry& geometry) override;
  void DrawInstances(int32_t context, const MaterialGeometry& geometry, const float* matrices,
                     uint32_t count) override;
  Texture* GetDefaultTexture(uint32_t) const override { return skyColour_; }

  // The variant's pixel shader and the unlit vertex shader of the format.
  void SetSkyShaders(int32_t context, const Material& material, uint32_t format) const;

  void SetSkyView(const SkyOldView& view) { sky_ = view; }
  // The variant of the material, or -1 outside the table.
  static int32_t VariantOf(const Material& material);
  MaterialConstants SkyConstants(const Material& material) const;
  RendererShader* VariantShader(uint32_t variant) const { return variantPixel_[variant]; }

 private:
  void ReleaseVariants();
  // True the first time the material is found with a variant outside the table.
  bool FirstBadVariant(const Material& material);

  static Rows rows_;
  std::array<RendererShader*, kVariants> variantPixel_{};
  Texture* skyColour_ = nullptr;
  SkyOldView sky_;
  bool skipDraw_ = false;
  std::set<std::string> reportedVariants_;
};

class MatSkyOldClouds final : public MatGeneric {
 public:
  explicit MatSkyOldClouds(IMaterialSystem& owner);
  void GetClassName(const char*& name) const override { name = "MatSkyOldClouds"; }
  bool IsSelectable() const override { return false; }
  bool IsKindOf(const char* name) const override;
  void CreateShaders() override;
  void FillDefaults(Material& material) override;
  void BeginPass(int32_t context, const RenderView* view, int32_t pass) override;
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;

  void SetSkyView(const SkyOldView& view) { sky_ = view; }
  MaterialConstants CloudConstants(const Material& material) const;
  uint32_t OvercastRow() const { return overcast_; }
  uint32_t FogRow() const { return fog_; }

 private:
  uint32_t overcast_ = 0, fog_ = 0;
  SkyOldView sky_;
};

class MatSkyOldStars final : public MatGeneric {
 public:
  explicit MatSkyOldStars(IMaterialSystem& owner);
  void GetClassName(const char*& name) const override { name = "MatSkyOldStars"; }
  bool IsSelectable() const override { return false; }
  bool IsKindOf(const char* name) const override;
  void CreateShaders() override;
  void FillDefaults(Material& material) override;
  void BeginPass(int32_t context, const RenderView* view, int32_t pass) override;
  int32_t BindMaterial(int32_t context, int32_t pass, Material& material,
                       const LightList* lights) override;

  void SetSkyView(const SkyOldView& view) { sky_ = view; }
  MaterialConstants StarConstants() const;
  MaterialConstants StarVertexConstants(const Material& material) const;
  uint32_t OvercastRow() const { return overcast_; }

 private:
  uint32_t overcast_ = 0, fog_ = 0;
  SkyOldView sky_;
};

// Where a flare is drawn on the screen: its centre and half size.
struct SkyFlare {
  float x = 0, y = 0, halfWidth = 0, halfHeight = 0;
};

class MatSkyOldFlares final : public MatGeneric {
 public:
  explicit MatSkyOldFlares(IMaterialSystem& owner);
  ~MatSkyOldFlares() override;
  void GetClassName(const char*& name) const override { name = "MatSkyOldFlares"; }
  bool IsSelectable() const override { return false; }
  bool IsKindOf(const char* name) const override;
  void CreateShaders() override;
  void FillDefaults(Material& material) override;
  void BeginPass(int32_t context, const RenderView* view, int32_t pass) override;
  int32_t BindMaterial(int32_t, int32_t, Material&, const LightList*) override { return 0; }
  // Draws the flare set last over the record's geometry.
  void DrawGeometry(int32_t context, const MaterialGeometry& geometry) override;

  void SetFlare(const SkyFlare& flare) { flare_ = flare; }
  static std::array<float, 4> FlareQuad(const SkyFlare& flare);

 private:
  void ReleaseFlareShaders();
  RendererShader* flareVertex_ = nullptr;
  RendererShader* flarePixel_ = nullptr;
  SkyFlare flare_;
};

}  // namespace zrn
