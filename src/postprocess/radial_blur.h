#pragma once
// The radial blur: one pass that blurs the image more towards the screen's
// edges while a central area stays sharp.

#include <array>
#include <cstdint>

#include "src/postprocess/effect_type.h"
#include "src/postprocess/mat_postprocess.h"
#include "src/postprocess/post_process_effect.h"

namespace zrn {

class RadialBlurEffect final : public PostProcessEffect {
  VORN_POST_PROCESS_EFFECT(RadialBlurEffect)
 public:
  RadialBlurEffect() { InitQuad(kQuadDeclaration | kQuadBuffer); }
  bool IsActive(int32_t camera, BaseWorld* world, void* binding, Material* material) const override;
  void Render(int32_t context, int32_t position, const PostProcessView& view, int32_t camera,
              BaseWorld* world, void* binding, Material* material) override;
};

class MatRadialBlur final : public MatPostprocess {
 public:
  enum Row : uint32_t { kPowerX, kPowerY, kOffsetX, kOffsetY };
  explicit MatRadialBlur(IMaterialSystem& owner);
  ~MatRadialBlur() override;
  void GetClassName(const char*& name) const override { name = "RadialBlurEffect"; }
  void GetDescription(const char*& text) const override {
    text = "To simulate the effect of more blured screen parts near the edges.";
  }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, "RadialBlurEffect"); }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  void CreateShaders() override;
  RendererShader* PixelShader() const { return pixel_; }

 private:
  RendererShader* pixel_ = nullptr;
};

// The eight pixel constants: the four powers and sizes, the viewport's
// centre in texture coordinates, its aspect and 1.
std::array<float, 8> RadialBlurConstants(const float (&values)[4], const PixelRect& viewport,
                                         float renderWidth, float renderHeight);

}  // namespace zrn
