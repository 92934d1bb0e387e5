#pragma once
// Subpixel morphological anti-aliasing in its three passes: edge
// detection, blending weights from the precomputed area and search
// textures, and neighbourhood blending; presets 0 to 3 rise in quality.

#include <array>
#include <cstdint>

#include "src/postprocess/effect_type.h"
#include "src/postprocess/mat_postprocess.h"
#include "src/postprocess/post_process_effect.h"

namespace zrn {

class ISuperShader;

class SMAAEffect final : public PostProcessEffect {
  VORN_POST_PROCESS_EFFECT(SMAAEffect)
 public:
  // The edge and weight targets' format: B8G8R8A8_UNORM.
  static constexpr uint32_t kTargetFormat = 87;
  SMAAEffect() { InitQuad(kQuadDeclaration | kQuadBuffer); }
  bool IsActive(int32_t camera, BaseWorld* world, void* binding,
                Material* material) const override {
    return PassesCommonChecks(world, binding, material);
  }
  void Render(int32_t context, int32_t position, const PostProcessView& view, int32_t camera,
              BaseWorld* world, void* binding, Material* material) override;
};

class MatSMAA final : public MatPostprocess {
 public:
  enum Row : uint32_t { kPreset, kAreaTexture, kSearchTexture };
  static constexpr int32_t kPresets = 4;
  explicit MatSMAA(IMaterialSystem& owner);
  ~MatSMAA() override;
  void GetClassName(const char*& name) const override { name = "SMAAEffect"; }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, "SMAAEffect"); }
  bool IsAbstract() const override { return false; }
  void CreateShaders() override;
  void FillDefaults(Material& material) override;
  ISuperShader* VertexFamily() const { return vertex_; }
  ISuperShader* PixelFamily() const { return pixel_; }

 private:
  ISuperShader* vertex_ = nullptr;
  ISuperShader* pixel_ = nullptr;
};

// The pixel family's variant of a pass (0 edges, 1 weights, 2 blending)
// for a preset, which is clamped to 0-3.
uint32_t SmaaPixelVariant(const ISuperShader& family, uint32_t pass, int32_t preset);
// (1 / W, 1 / H, W, H) of the target size.
std::array<float, 4> SmaaSizeRow(float width, float height);

}  // namespace zrn
