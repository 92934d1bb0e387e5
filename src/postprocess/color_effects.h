#pragma once
// Three single-pass effects that recolour the rendered image: chromatic
// aberration, colour grading through a volume colour table, and simple
// colour adjustments; each with its material class. Colour grading never
// runs on a camera (its activity test always refuses); its constants and
// identity table are what a call to it draws with.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "resources/textures/procedural_texture.h"
#include "src/postprocess/effect_type.h"
#include "src/postprocess/mat_postprocess.h"
#include "src/postprocess/post_process_effect.h"

namespace zrn {

class ChromAberEffect final : public PostProcessEffect {
  VORN_POST_PROCESS_EFFECT(ChromAberEffect)
 public:
  ChromAberEffect() { InitQuad(kQuadDeclaration | kQuadBuffer); }
  bool IsActive(int32_t camera, BaseWorld* world, void* binding, Material* material) const override;
  void Render(int32_t context, int32_t position, const PostProcessView& view, int32_t camera,
              BaseWorld* world, void* binding, Material* material) override;
};

class ColorGradingEffect final : public PostProcessEffect {
  VORN_POST_PROCESS_EFFECT(ColorGradingEffect)
 public:
  ColorGradingEffect() { InitQuad(kQuadDeclaration | kQuadBuffer); }
  bool IsActive(int32_t, BaseWorld*, void*, Material*) const override { return false; }
  void Render(int32_t context, int32_t position, const PostProcessView& view, int32_t camera,
              BaseWorld* world, void* binding, Material* material) override;
};

class ColorsEffect final : public PostProcessEffect {
  VORN_POST_PROCESS_EFFECT(ColorsEffect)
 public:
  ColorsEffect() { InitQuad(kQuadDeclaration | kQuadBuffer); }
  bool IsActive(int32_t camera, BaseWorld* world, void* binding, Material* material) const override;
  void Render(int32_t context, int32_t position, const PostProcessView& view, int32_t camera,
              BaseWorld* world, void* binding, Material* material) override;
};

class MatChromAber final : public MatPostprocess {
 public:
  enum Row : uint32_t { kPowerX, kPowerY };
  explicit MatChromAber(IMaterialSystem& owner);
  ~MatChromAber() override;
  void GetClassName(const char*& name) const override { name = "ChromAberEffect"; }
  void GetDescription(const char*& text) const override { text = "Chromatical abberation"; }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, "ChromAberEffect"); }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  void CreateShaders() override;
  RendererShader* PixelShader() const { return pixel_; }

 private:
  RendererShader* pixel_ = nullptr;
};

class MatColorGrading final : public MatPostprocess {
 public:
  enum Row : uint32_t { kColorTable };
  static constexpr uint32_t kIdentitySize = 16;
  static constexpr uint32_t kIdentityFormat = 87;  // B8G8R8A8_UNORM
  explicit MatColorGrading(IMaterialSystem& owner);
  ~MatColorGrading() override;
  // Makes the identity table on the renderer's texture device (none
  // without one).
  int32_t CreateDeviceResources(const TiXmlElement* settings) override;
  // Drops the identity table.
  void ReleaseResources() override;
  // The identity table, filled first when its contents are stale; null
  // when it could not be made.
  Texture* IdentityTable();
  void GetClassName(const char*& name) const override { name = "ColorGradingEffect"; }
  void GetDescription(const char*& text) const override { text = "User color grading of image"; }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, "ColorGradingEffect"); }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  void CreateShaders() override;
  RendererShader* PixelShader() const { return pixel_; }

 private:
  RendererShader* pixel_ = nullptr;
  std::unique_ptr<ProceduralTexture> identity_;
  bool identityFilled_ = false;
};

class MatColors final : public MatPostprocess {
 public:
  enum Row : uint32_t {
    kBrightness,
    kContrast,
    kOffset,
    kOverlayFactor,
    kOverlayColor,
    kSaturation,
    kColorizationColor,
    kDesaturationWeights
  };
  explicit MatColors(IMaterialSystem& owner);
  ~MatColors() override;
  void GetClassName(const char*& name) const override { name = "ColorsEffect"; }
  void GetDescription(const char*& text) const override { text = "Simple screen color effects"; }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, "ColorsEffect"); }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  void CreateShaders() override;
  RendererShader* PixelShader() const { return pixel_; }

 private:
  RendererShader* pixel_ = nullptr;
};

// ("PowerX", "PowerY", centre u, centre v) of the viewport in a target.
std::array<float, 4> ChromAberConstants(float powerX, float powerY, const PixelRect& viewport,
                                        float targetWidth, float targetHeight);
// ((N - 1) / N, 0.5 / N, 0, 0) for a table N texels wide.
std::array<float, 4> ColorGradingConstants(float tableWidth);
// The identity volume table, B8G8R8A8 bytes, slice-major: texel (s, r, c)
// is (s * 255 / (d - 1), r * 255 / (h - 1), c * 255 / (w - 1), 255).
std::vector<uint8_t> IdentityColorTable(uint32_t width, uint32_t height, uint32_t depth);
// The colours effect's four registers from its material.
std::array<float, 16> ColorsConstants(const Material& material);

}  // namespace zrn
