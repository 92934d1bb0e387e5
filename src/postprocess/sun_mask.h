#pragma once
// The sun mask the god rays and the rain share: a quarter-size image of
// the sun disc and its streaks, cut by the scene's depth and blurred around
// the sun's screen position, drawn once per frame and render context by
// the first effect that asks and given back by the last that used it.
//
// Effects made after the first god-rays effect share its mask; the mask is
// drawn from a render item the effects add once the mask has a material,
// so the first frame after a material is named draws none.

#include <array>
#include <cstdint>
#include <memory>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "core/zrn/resource_name_ref.h"
#include "src/postprocess/mat_postprocess.h"
#include "src/postprocess/post_process_effect.h"

namespace zrn {

class SunMaskRT;
struct CameraParams;
struct RenderItem;

// What the sun passes read of the view: the sun's direction, intensity and
// colour, and the camera's rotation and projection.
struct SunView {
  Vector3 direction{0, -1, 0};
  float intensity = 0;
  std::array<float, 3> colour{1, 1, 1};
  Matrix3 rotation = kIdentityMatrix3;
  float farDistance = 1000;
  // tan of half the vertical field of view, and width / height.
  float tanHalfFov = 1;
  float aspect = 1;
  float projectionParam = 1;
};
// The view's sun, false when the view names no lighting or no camera.
bool ReadSunView(const PostProcessView& view, SunView& out);

// The sun's clip position and texture coordinates; visible false when it
// lies behind the camera or is too faint to draw.
struct SunScreen {
  bool visible = false;
  float x = 0;
  float y = 0;
  float u = 0;
  float v = 0;
};
SunScreen ProjectSun(const SunView& sun);

class PostProcessEffectWithSunMask : public PostProcessEffect {
 public:
  static constexpr uint32_t kSunMaskSortValue = 0x30000000;
  static constexpr uint8_t kSunMaskItemStage = 2;

  // Takes the mask of the engine's manager's first god-rays effect, or a
  // new one.
  PostProcessEffectWithSunMask();
  ~PostProcessEffectWithSunMask() override;

  // The mask's item, before the effect's own, once the mask has a material.
  void CollectRenderItems(RenderList* list, int32_t row, bool enabled) override;
  void AfterRender(int32_t position, const PostProcessView& view, int32_t camera, BaseWorld* world,
                   void* binding, Material* material) override;
  // Draws the mask unless this effect already has it this frame.
  void RenderSunMask(int32_t context, const PostProcessView& view);
  // The list mode the next CollectRenderItems reads (the pipeline's).
  void SetListMode(int32_t mode) { listMode_ = mode; }

  SunMaskRT* SunMask() const { return sunMask_.get(); }
  bool SunMaskUsed() const { return sunMaskUsed_; }

 protected:
  // Gives this frame's use of the mask back.
  void GiveSunMaskBack() const;

 private:
  std::shared_ptr<SunMaskRT> sunMask_;
  mutable bool sunMaskUsed_ = false;
  int32_t listMode_ = 0;
};

class SunMaskRT final : public PPSharedRenderTarget {
 public:
  static constexpr uint32_t kDefaultFormat = 91;
  SunMaskRT() = default;
  ~SunMaskRT() override;
  SunMaskRT(const SunMaskRT&) = delete;
  SunMaskRT& operator=(const SunMaskRT&) = delete;

  // Keeps the held material for the same resource; otherwise gives it back
  // and acquires the new resource's (none: the old resource name stays).
  void SetMaterial(const ResourceName& resource);
  Material* MaskMaterial() const { return maskMaterial_; }
  const ResourceName& MaskMaterialResource() const { return maskResource_; }
  // This frame's target, null without a material or before it was drawn.
  RenderTarget* GetTexture(uint32_t width, uint32_t height) const;
  // Counts a user and draws the mask when this frame has none yet; the
  // target, or null without a material.
  RenderTarget* Render(int32_t context, const PostProcessView& view,
                       PostProcessEffectWithSunMask& effect, uint32_t width, uint32_t height,
                       uint32_t format);
  // How often the mask was drawn (its first pass run), for the frame count.
  uint32_t DrawCount() const { return drawCount_; }

 private:
  void DrawMask(MaterialRenderer& renderer, int32_t context, const PostProcessView& view,
                PostProcessEffectWithSunMask& effect, RenderTarget* target, uint32_t width,
                uint32_t height, uint32_t format);
  void ReleaseMaterial();

  ResourceName maskResource_;
  Material* maskMaterial_ = nullptr;
  uint32_t drawCount_ = 0;
};

class MatSunMask final : public MatPostprocess {
 public:
  enum ShaderSlot : uint32_t {
    kMaskVertex,
    kMaskPixel,
    kBlur,
    kAccumulation,
    kScreenVertex,
    kCount
  };
  struct Rows {
    uint32_t intensity = 0;
    uint32_t sunSize = 1;
    uint32_t verticalStreak = 2;
    uint32_t diagonalStreak = 3;
    uint32_t sunMask = 4;
  };
  explicit MatSunMask(IMaterialSystem& owner);
  ~MatSunMask() override;
  void GetClassName(const char*& name) const override { name = "SunMaskEffect"; }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, "SunMaskEffect"); }
  bool IsAbstract() const override { return false; }
  void CreateShaders() override;
  void FillDefaults(Material& material) override;
  // Draws the mask of the item's effect; nothing in a list mode above 6.
  void DrawItem(int32_t context, const PostProcessView& view, const RenderItem& item,
                int32_t listMode) const;

  static const Rows& RowsOf() { return rows_; }
  RendererShader* Shader(ShaderSlot which) const { return shaders_[which]; }

 private:
  static Rows rows_;
  std::array<RendererShader*, kCount> shaders_{};
};

}  // namespace zrn
