#pragma once
// Screen-space ambient occlusion from the view's depth with normals faked
// from depth, blurred by a depth-aware separable blur and written into the
// blue channel of the view's shadow texture.
//
// It does not run in the post-process walk: the effect adds a render item
// to the scene's colour pass, and the item's draw through the material
// class renders the whole effect, in pass kind 5 only.

#include <array>
#include <cstdint>
#include <memory>

#include "core/math/vector3.h"
#include "resources/textures/procedural_texture.h"
#include "src/postprocess/effect_type.h"
#include "src/postprocess/mat_postprocess.h"
#include "src/postprocess/post_process_effect.h"

namespace zrn {

class DefaultPipeline;
class ISuperShader;
class RenderList;
struct RenderItem;

// What an effect's own render item carries after it: the material binding
// and owner every post-process item has, the pass kind whose list takes it
// and the camera slot's binding block (null when the effect has none).
struct EffectItemRecord {
  PostProcessItemRecord item;
  // The same effect as the item's owner, for its draw.
  PostProcessEffect* effect = nullptr;
  int32_t passKind = 0;
  void* block = nullptr;
};

// The pass kinds of the scene's colour lists.
inline constexpr int32_t kPassKindPostProcess = 4;
inline constexpr int32_t kPassKindAmbientOcclusion = 5;
// Render-list modes above this draw no effect items.
inline constexpr int32_t kLastListModeWithEffectItems = 6;

// An item with room for extra bytes after it, cleared; any thread may take
// items from one list at once (one atomic add per attempt). Null without a
// list.
RenderItem* TakeRenderItem(RenderList* list, uint32_t extra);
// An effect's item of the material for the row, with the identity
// transform, pushed for the pass kind; false when none was added (no
// list, no row, a material without a class).
bool AddEffectItem(RenderList* list, int32_t row, Material* material, uint32_t sortValue,
                   int32_t passKind, PostProcessEffect* owner, void* block);

// The view camera as the passes reconstruct positions from it: the eye,
// its axes, the tangents of half the field across and up, the planes.
struct ViewFrustum {
  Vector3 eye;
  Vector3 aside{1, 0, 0};
  Vector3 up{0, 1, 0};
  Vector3 direction{0, 0, 1};
  float tanX = 1;
  float tanY = 1;
  float nearPlane = 0.1f;
  float farPlane = 1000;
};
// The material system's current camera variables.
ViewFrustum CurrentViewFrustum();
// The corner rays at depth D: top-left, bottom-right, top-right,
// bottom-left.
std::array<Vector3, 4> CornerRays(const ViewFrustum& frustum, float depthRange);

class SSAOEffect final : public PostProcessEffect {
  VORN_POST_PROCESS_EFFECT(SSAOEffect)
 public:
  static constexpr uint32_t kSortValue = 0x8FFFFFFF;
  // The occlusion targets' format: R8_UNORM.
  static constexpr uint32_t kOcclusionFormat = 61;
  SSAOEffect() { InitQuad(kQuadDeclaration | kQuadBuffer); }
  bool IsActive(int32_t camera, BaseWorld* world, void* binding, Material* material) const override;
  // Nothing in list mode 4 or when not enabled.
  void CollectItem(RenderList* list, int32_t row, int32_t listMode, bool enabled,
                   Material* material);
  // The occlusion, its blur and the final write into the shadow texture's
  // blue channel; the pipeline gives the fog rows (zeros without one).
  void RenderSSAO(int32_t context, const PostProcessView& view, Material& material,
                  const DefaultPipeline* pipeline) const;
};

class MatSSAO final : public MatPostprocess {
 public:
  enum Row : uint32_t {
    kNumPasses,
    kIntensity,
    kRadiusNear,
    kRadiusFar,
    kCosAngle0,
    kCosAngle1,
    kMaxDistance,
    kMaxBlurDistance,
    kNearIntensity,
    kFarIntensity,
    kFarIntensityDistance,
    kNumBlurPasses,
    kBlurSize,
    kColorAmount,
    kColorSsaoAmount
  };

  // The 32 x 32 two-channel noise the occlusion pass tiles.
  class SemiRandNoiseTexture final : public ProceduralTexture {
   public:
    explicit SemiRandNoiseTexture(TextureDevice& device);

   protected:
    void GenerateLevel(const ProceduralLevel& level) override;
  };

  explicit MatSSAO(IMaterialSystem& owner);
  ~MatSSAO() override;
  void GetClassName(const char*& name) const override { name = "SSAOEffect"; }
  void GetDescription(const char*& text) const override {
    text =
        "SSAO with fake normal computations, it's rendered with normal geometry, not in "
        "postprocess pass.";
  }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, "SSAOEffect"); }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  int32_t CreateDeviceResources(const TiXmlElement* settings) override;
  void CreateShaders() override;
  void FillDefaults(Material& material) override;
  // The item's draw: the effect it carries renders in pass kind 5 of a
  // list mode up to 6; false when nothing was drawn.
  bool DrawItem(int32_t context, const PostProcessView& view, int32_t passKind, int32_t listMode,
                Material& material, const RenderItem& item, const DefaultPipeline* pipeline) const;

  // The noise texture, its texels generated when stale; null without one.
  Texture* Noise() const;
  RendererShader* OcclusionVertex() const { return vertex_; }
  ISuperShader* OcclusionFamily() const { return occlusion_; }
  ISuperShader* FinalFamily() const { return final_; }
  RendererShader* BlurVertex() const { return blurVertex_; }
  // BlurSize 1 to 4: "SIZE" = 2 BlurSize; null outside.
  RendererShader* BlurPixel(int32_t blurSize) const;

 private:
  RendererShader* vertex_ = nullptr;
  ISuperShader* occlusion_ = nullptr;
  ISuperShader* final_ = nullptr;
  RendererShader* blurVertex_ = nullptr;
  std::array<RendererShader*, 4> blurPixel_{};
  std::unique_ptr<SemiRandNoiseTexture> noise_;
};

// The noise texel (two channels) of row i, column j.
std::array<uint8_t, 2> SsaoNoiseTexel(uint32_t i, uint32_t j);
// The occlusion pass's variant: NumPasses 2 to 7 (8 is taken as 7).
uint32_t SsaoOcclusionVariant(int32_t numPasses);
// Rows 0 to 9 of the occlusion pass's pixel constants (40 floats).
std::array<float, 40> SsaoPixelRows(const Material& material, const ViewFrustum& frustum,
                                    float depthRange, float width, float height);

}  // namespace zrn
