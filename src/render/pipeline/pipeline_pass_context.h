#pragma once
// What a pass of the pipeline draws with: the renderer, the material
// system's views and global parameters, the view's three targets and the
// drawing loop's context.
//
// The material system lies above the renderer; the pipeline hands the
// passes its side through PassMaterials. Targets may be null (the server
// sets none): a pass then draws nothing into them.

#include <array>
#include <cstdint>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "src/render/pipeline/draw_lists.h"

namespace zrn {

class IRenderer;
class RenderTarget;

// The renderer's primitive type of a triangle strip.
inline constexpr uint32_t kTriangleStrip = 5;

// A view pushed on the material system: an orthographic box (width,
// height) or a perspective cone (field of view in degrees, aspect).
struct PassView {
  Vector3 position;
  Matrix3 orientation;
  bool orthographic = false;
  float width = 0;
  float height = 0;
  float fieldOfView = 90;
  float aspect = 1;
  float nearDistance = 0;
  float farDistance = 0;
};

class PassMaterials {
 public:
  // Global parameter indexes the passes use.
  static constexpr uint32_t kAspect = 11;
  static constexpr uint32_t kShadowDistance = 25;
  static constexpr uint32_t kOriginOffset = 6;
  static constexpr uint32_t kRenderOrigin = 7;

  virtual ~PassMaterials() = default;
  virtual float GlobalFloat(uint32_t index) const = 0;
  virtual std::array<float, 4> GlobalVector(uint32_t index) const = 0;
  virtual void SetGlobalVector(uint32_t index, const std::array<float, 4>& value) = 0;
  // Views and viewports nest 16 deep; false when full.
  virtual bool PushViewport(const PassView& view) = 0;
  virtual void PopViewport() = 0;
  virtual bool PushView(const PassView& view) = 0;
  virtual void PopView() = 0;
  // The class that draws the resolves, the textured quad and the stencil
  // view; null without one.
  virtual PassClass* EngineCommon() = 0;
};

struct PassTargets {
  RenderTarget* sceneDepth = nullptr;
  RenderTarget* shadowMask = nullptr;
  RenderTarget* rainMask = nullptr;
};

struct PassContext {
  IRenderer& renderer;
  PassMaterials& materials;
  PassTargets targets;
  DrawContext draw;
  uint32_t renderContext = 0;
};

// Binds a target on slot 0 and ends it on leaving scope.
class BoundTarget {
 public:
  BoundTarget(IRenderer& renderer, RenderTarget* target, uint32_t face = 0, uint32_t flags = 0);
  ~BoundTarget();
  BoundTarget(const BoundTarget&) = delete;
  BoundTarget& operator=(const BoundTarget&) = delete;
  bool Bound() const { return bound_; }

 private:
  IRenderer& renderer_;
  bool bound_ = false;
};

// Sets the render origin to the view's position and the origin offset to
// the remembered origin minus it; both come back on leaving scope.
class OriginAt {
 public:
  OriginAt(PassMaterials& materials, const Vector3& position);
  ~OriginAt();
  OriginAt(const OriginAt&) = delete;
  OriginAt& operator=(const OriginAt&) = delete;

 private:
  PassMaterials& materials_;
  std::array<float, 4> remembered_;
};

}  // namespace zrn
