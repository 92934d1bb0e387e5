#pragma once
// The underwater effect: redraws the screen from the frame copy and the
// depth, with positions reconstructed from the camera frustum, the view's
// lighting colours and eleven values of the camera slot's own block; it
// runs as a render item of the scene's colour pass.
//
// Every binding of the effect carries a block made zeroed with it; the
// block's owner writes it through SetUnderWaterParams. A slot without a
// block is never active.

#include <array>
#include <cstdint>

#include "src/postprocess/effect_type.h"
#include "src/postprocess/mat_postprocess.h"
#include "src/postprocess/post_process_effect.h"

namespace zrn {

class RenderList;
struct RenderItem;
struct ViewFrustum;
struct ViewLighting;

// The eleven values d0 to d10 (d6 is not read).
struct UnderWaterParams {
  std::array<float, 11> d{};
};
// Writes the values into a binding block of the effect; false for none.
bool SetUnderWaterParams(void* binding, const std::array<float, 11>& values);

class UnderWaterEffect final : public PostProcessEffect {
  VORN_POST_PROCESS_EFFECT(UnderWaterEffect)
 public:
  static constexpr uint32_t kSortValue = 0x78000000;
  void* CreateBinding(Material* material, BaseWorld* world, int32_t camera) override;
  void DestroyBinding(void* binding) override;
  bool IsActive(int32_t camera, BaseWorld* world, void* binding, Material* material) const override;
  // The item of pass kind 4 with the binding's block beside the effect;
  // nothing in list mode 4 or when not enabled.
  void CollectItem(RenderList* list, int32_t row, int32_t listMode, bool enabled, void* binding,
                   Material* material);
  void RenderUnderWater(int32_t context, const PostProcessView& view, const UnderWaterParams& block,
                        Material& material);
};

class MatUnderWater final : public MatPostprocess {
 public:
  explicit MatUnderWater(IMaterialSystem& owner) : MatPostprocess(owner) {}
  ~MatUnderWater() override;
  void GetClassName(const char*& name) const override { name = "UnderWaterEffect"; }
  void GetDescription(const char*& text) const override {
    text = "Simulation of under water effect";
  }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, "UnderWaterEffect"); }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  void CreateShaders() override;
  // The item's draw in a list mode up to 6; false when nothing was drawn.
  bool DrawItem(int32_t context, const PostProcessView& view, int32_t listMode, Material& material,
                const RenderItem& item) const;
  RendererShader* VertexShader() const { return vertex_; }
  RendererShader* PixelShader() const { return pixel_; }

 private:
  RendererShader* vertex_ = nullptr;
  RendererShader* pixel_ = nullptr;
};

// The pixel constants (16 floats) from the lighting, the eye, the planes
// and the block.
std::array<float, 16> UnderWaterPixelRows(const ViewLighting& lighting, const ViewFrustum& frustum,
                                          float depthRange, const UnderWaterParams& block);

}  // namespace zrn
