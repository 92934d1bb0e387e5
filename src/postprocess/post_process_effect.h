#pragma once
// The base of the drawn screen effects: the manager's quality check, the
// states every pass starts from, and the screen-space arithmetic the
// effects share (constant layouts, corner coordinates, clamp rectangles,
// target sizes, down-size and filter taps).
//
// The arithmetic is free functions over plain arrays so that each effect's
// constants are computed the same way wherever they are filled; registers
// are four floats, written row by row.

#include <array>
#include <cstdint>
#include <vector>

#include "materials/material_renderer.h"
#include "src/base_world/post_process.h"
#include "src/base_world/render_list.h"
#include "src/render/zrn_rendtargetcache.h"

namespace zrn {

class DownSizeShaders;
class MatPostprocess;

// A rectangle in pixels: x, y, width, height.
struct PixelRect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
};

// A texture's size as the corner coordinates need it.
struct TextureSize {
  float width = 1;
  float height = 1;
};

class PostProcessEffect : public PostProcessEffectBase {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr uint32_t kQuadDeclaration = 0x200;
  static constexpr uint32_t kQuadBuffer = 0x400;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || PostProcessEffectBase::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "PostProcessEffect"; }

  // The material's class answers to the effect's class name.
  bool AcceptsMaterial(Material* material, BaseWorld* world, void* binding) const override;
  // The checks every drawn effect makes before its own: the manager's
  // quality, a material, and one of the effect's class.
  bool PassesCommonChecks(BaseWorld* world, void* binding, Material* material) const;

  // The quad resources asked for (flags kQuadDeclaration, kQuadBuffer).
  void InitQuad(uint32_t flags) { quadFlags_ |= flags; }
  uint32_t QuadFlags() const { return quadFlags_; }
  // The states of a pass, each written only when it differs.
  static void BeginPass(MaterialRenderer& renderer, int32_t context);
  // A target of the renderer's cache at least the wanted size and a power-
  // of-two fraction of the full size (ChooseTargetSize); the caller gives it
  // back with Reset. Empty without a renderer.
  static CachedTargetHandle AcquireTarget(uint32_t format, uint32_t wantedWidth,
                                          uint32_t wantedHeight, uint32_t fullWidth,
                                          uint32_t fullHeight, uint32_t flags);

  // The six screen triangles in the renderer's vertex cache, written again
  // only when the cache dropped them, bound as stream 0 with the
  // declaration; false when the cache had no room.
  bool BindScreenTriangles(MaterialRenderer& renderer, int32_t context, uint32_t declaration);
  // A triangle list of the six vertices from the start vertex (-1: the
  // effect's own); nothing before they were bound.
  void DrawScreenTriangles(MaterialRenderer& renderer, int32_t context,
                           int32_t startVertex = -1) const;
  int32_t StartVertex() const { return startVertex_; }
  // The shaders and a strip of primitives from the caller's buffer;
  // nothing without both shaders.
  static void DrawBuffer(MaterialRenderer& renderer, int32_t context, RendererShader* vertex,
                         RendererShader* pixel, uint32_t declaration, VertexBuffer* buffer,
                         uint32_t stride, uint32_t primitives);
  // The screen triangles drawn from the source into the target (null: the
  // current one) over the viewport, the context's viewport restored after.
  // Nothing without both shaders.
  void RenderPass(MaterialRenderer& renderer, int32_t context, Texture* source,
                  RenderTarget* target, const PassViewport& viewport, RendererShader* pixel,
                  RendererShader* vertex) const;
  // A horizontal then a vertical pass of the taps over the rectangle
  // through a temporary target; from the source, or in place without one.
  // The screen triangles must be bound. False when nothing was drawn.
  bool SeparableFilter(MaterialRenderer& renderer, int32_t context, const MatPostprocess& shaders,
                       RendererShader* pixel, RendererShader* clampedPixel, RenderTarget* target,
                       const PixelRect& rect, uint32_t fullWidth, uint32_t fullHeight,
                       const float* weights, uint32_t count, Texture* source,
                       const float* offsets) const;
  // The source rectangle reduced by the factor into the target rectangle;
  // mode 0-4 picks the shared shaders' kind unless a provider gives its
  // own. False (nothing drawn) for a factor without a shader.
  bool Downsize(MaterialRenderer& renderer, int32_t context, const MatPostprocess& shaders,
                Texture* source, RenderTarget* target, uint32_t factor, const PixelRect& sourceRect,
                const PixelRect& targetRect, uint32_t mode, bool bilinear,
                const DownSizeShaders* provider) const;
  // An item of the material for the row of the render list, the effect its
  // owner; nothing in list mode 4, for a material without a class or a row
  // the list lacks.
  virtual void AddRenderItem(RenderList* list, int32_t row, int32_t listMode, Material* material,
                             uint32_t sortValue);

 private:
  uint32_t quadFlags_ = 0;
  int32_t startVertex_ = -1;
  CachedVertices screenTriangles_;
};

// A cached target given back when the holder goes.
class HeldTarget {
 public:
  HeldTarget() = default;
  explicit HeldTarget(CachedTargetHandle handle) : handle_(handle) {}
  ~HeldTarget() {
    if (handle_.slot != 0) handle_.Reset();
  }
  HeldTarget(const HeldTarget&) = delete;
  HeldTarget& operator=(const HeldTarget&) = delete;
  RenderTarget* Get() const { return handle_.target; }

 private:
  CachedTargetHandle handle_;
};

// The render-list mode in which a list takes no post-process items.
inline constexpr int32_t kListWithoutPostProcessItems = 4;
// The kind a post-process render item carries in its first state byte.
inline constexpr uint8_t kPostProcessItemKind = 5;
// What a post-process render item's extra record holds: its material
// binding and the effect that added it.
struct PostProcessItemRecord {
  RenderMaterialBinding binding;
  const PostProcessEffect* owner = nullptr;
};

// A cached target effects share: the first user of a frame acquires and
// fills it, the last one gives it back.
class PPSharedRenderTarget {
 public:
  virtual ~PPSharedRenderTarget() {
    if (handle_.slot != 0) handle_.Reset();
  }
  // The held target, acquired when none is; created tells whether this call
  // acquired it, so its caller renders the contents.
  CachedTargetHandle Acquire(uint32_t format, uint32_t wantedWidth, uint32_t wantedHeight,
                             uint32_t fullWidth, uint32_t fullHeight, uint32_t flags,
                             bool& created);
  virtual void Release();
  int32_t Users() const { return users_; }
  // The target of the current frame, null before its first user.
  RenderTarget* Held() const { return handle_.target; }

 private:
  CachedTargetHandle handle_;
  int32_t users_ = 0;
};

// The unit quad's four vertices and the six screen-triangle vertices
// (x, y, z, corner).
extern const std::array<float, 8> kUnitQuad;
extern const std::array<std::array<float, 4>, 6> kScreenTriangles;

// Register 0 the unit-square to clip transform, then count texture-
// coordinate transforms (36 floats for the nine registers).
void FillScreenConstants(float* out, float width, float height, const PixelRect& viewport,
                         const PixelRect& source, uint32_t count, uint32_t mask,
                         const float* pixelOffsets);
// u for corners 0 to 3 in registers 0 to 3, v in 4 to 7, component 0
// (32 floats). Without a rectangle the whole texture.
void FillCornerCoords(float width, float height, float* out, const PixelRect* rect);
// The same for up to four textures (component i for texture i); shift
// mode 0 none, 1 half a texel, 2 -0.375 texel; a clip rectangle rounds the
// rectangles' sizes as down-sizing needs.
void FillSampleCornerCoords(const TextureSize* textures, uint32_t textureCount, int32_t shiftMode,
                            float* out, const PixelRect* rects, uint32_t rectCount,
                            const PixelRect* clip);
// The texel centres of the rectangle's edge texels: (u max, v max, u min,
// v min).
std::array<float, 4> ComputeClampRect(const TextureSize& texture, const PixelRect& rect);

// The size of a target for the wanted size: the full size divided by the
// largest power of two not above full / wanted, per axis.
struct TargetSize {
  uint32_t width = 0;
  uint32_t height = 0;
};
TargetSize ChooseTargetSize(uint32_t wantedWidth, uint32_t wantedHeight, uint32_t fullWidth,
                            uint32_t fullHeight);

// The taps per axis of a down-size by the factor: 0 for a factor without a
// shader. Bilinear sampling stays on unless the factor is 3.
struct DownsizePlan {
  uint32_t taps = 0;
  bool bilinear = false;
};
DownsizePlan PlanDownsize(uint32_t factor, bool bilinear);
// The down-size pixel constants: the clamp rectangle (or zeros), then the
// taps two per register and one spare register.
std::vector<float> DownsizeConstants(uint32_t taps, const TextureSize& source,
                                     const std::array<float, 4>* clamp);
// One pass of a separable filter: the clamp rectangle (or zeros), a zero
// register, then one register per tap (offset along the axis / size, 0, 0,
// weight). Offsets null: i - count / 2.
std::vector<float> FilterConstants(const float* weights, uint32_t count, const float* offsets,
                                   float size, bool horizontal, const std::array<float, 4>* clamp);

}  // namespace zrn
