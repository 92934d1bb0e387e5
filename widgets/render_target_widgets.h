#pragma once
// The widgets that join widgets and 3D rendering: a view of a world seen
// through one of its cameras inside the widget's rectangle, and the root of
// a subtree drawn into a texture that the 3D scene shows.
//
// Both reach the renderer through WidgetWorldRenderer: the one installed on
// the widget, else the manager's, else one over the current renderer. A
// world is never owned and is checked to be alive before every render; a
// world still rendering, or none, leaves a cleared rectangle. The
// dedicated server has no world camera, so nothing is drawn there.

#include <array>
#include <atomic>
#include <cstdint>

#include "resources/textures/zrn_texture.h"
#include "widgets/widget.h"
#include "widgets/widget_class.h"

namespace zrn {

class BaseWorld;

// What the render-target widgets ask of the renderer.
class WidgetWorldRenderer {
 public:
  virtual ~WidgetWorldRenderer() = default;
  // A new target of the size, or null when none can be made.
  virtual TextureRef CreateTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t flags,
                                  const char* name) = 0;
  // The colour format of the target drawn into now.
  virtual uint32_t CurrentFormat() = 0;
  // Colour 0, depth 1, stencil 0 over the rectangle (the whole target for null).
  virtual void Clear(const WidgetRect* rect) = 0;
  virtual void PushTarget(Texture& target) = 0;
  virtual void PopTarget() = 0;
  // The world from the camera into the viewport of the current target;
  // false when nothing was rendered (a free camera, a world busy).
  virtual bool RenderWorld(BaseWorld& world, int32_t camera, const WidgetRect& viewport) = 0;
};

// The renderer the engine runs now; without one, nothing is made or drawn.
class CurrentWorldRenderer final : public WidgetWorldRenderer {
 public:
  TextureRef CreateTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t flags,
                          const char* name) override;
  uint32_t CurrentFormat() override;
  void Clear(const WidgetRect* rect) override;
  void PushTarget(Texture& target) override;
  void PopTarget() override;
  bool RenderWorld(BaseWorld& world, int32_t camera, const WidgetRect& viewport) override;
};

class RenderTargetWidget : public Widget {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr float kSmallestScale = 1.0f / 256.0f;
  static constexpr float kLargestScale = 256.0f;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Widget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "RenderTargetWidget"; }
  const TypeInfo* GetClassType() const override;
  void LoadProperties(const BaseContainer& source) override;
  void Draw(void* context) override;

  // Null detaches the world; the widget's own renderer goes back to the
  // manager's.
  void SetWorld(BaseWorld* world, int32_t camera);
  // Every refresh-th frame from the offset's phase (0 and 1: every frame).
  void SetRefresh(int32_t refresh, int32_t offset);
  // Each clamped to [kSmallestScale, kLargestScale].
  void SetResolutionScale(float x, float y);
  // Null uses the manager's.
  void SetWorldRenderer(WidgetWorldRenderer* renderer) { worldRenderer_ = renderer; }

  BaseWorld* GetWorld() const { return world_; }
  int32_t GetCamera() const { return cameraIndex_; }
  uint32_t GetRefresh() const { return refresh_; }
  uint32_t GetFrameCounter() const { return frameCounter_; }
  std::array<float, 2> GetResolutionScale() const { return resolutionScale_; }
  Texture* GetTarget() const { return renderTarget_.Get(); }

 private:
  WidgetWorldRenderer& Renderer() const;
  // Renders into the offscreen target; false when it cannot be made.
  bool RenderOffscreen(WidgetWorldRenderer& renderer, BaseWorld& world, const WidgetRect& rect);

  WidgetWorldRenderer* worldRenderer_ = nullptr;
  BaseWorld* world_ = nullptr;
  int32_t cameraIndex_ = 0;
  uint32_t refresh_ = 1;
  std::array<float, 2> resolutionScale_{1.0f, 1.0f};
  uint32_t frameCounter_ = 0;
  TextureRef renderTarget_;
  // The start phases handed to widgets that ask for none.
  static inline std::atomic<uint32_t> nextPhase_{0};
};

class RTTextureWidget : public Widget {
 public:
  static const TypeInfo kTypeInfo;
  // Asked for once by GetRenderTexture, cleared by the next draw.
  static constexpr uint32_t kRedrawRequest = RTTEXTURE_OWNED;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || Widget::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "RTTextureWidget"; }
  const TypeInfo* GetClassType() const override;
  bool IsWorkspace() const override { return true; }
  void LoadProperties(const BaseContainer& source) override;
  bool BeginDraw(void* context) override;
  void Draw(void* context) override;
  void EndDraw(void* context) override;

  // Asks for a redraw and answers the texture; null before the first draw.
  Texture* GetRenderTexture();
  void SetWorldRenderer(WidgetWorldRenderer* renderer) { worldRenderer_ = renderer; }

 private:
  WidgetWorldRenderer& Renderer() const;

  WidgetWorldRenderer* worldRenderer_ = nullptr;
  TextureRef renderTarget_;
  // The subtree draws into the target: EndDraw makes the previous current.
  bool pushed_ = false;
};

class RenderTargetWidgetClass : public WidgetClassT<RenderTargetWidgetClass, WidgetClass> {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr const char* kClassName = "RenderTargetWidgetClass";
  RenderTargetWidgetClass();
};

class RTTextureWidgetClass : public WidgetClassT<RTTextureWidgetClass, WidgetClass> {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr const char* kClassName = "RTTextureWidgetClass";
  RTTextureWidgetClass();
};

}  // namespace zrn
