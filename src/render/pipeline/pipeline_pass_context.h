#pragma once
// What a pass of the pipeline draws with: the renderer, the material
// system's views and global parameters, the view's three targets and the
// drawing loop's context.
//
// The material system lies above the renderer; the passes reach its side
// through PipelineMaterials. Targets may be null (the server
// sets none): a pass then draws nothing into them.

#include <array>
#include <cstdint>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"
#include "src/render/pipeline/draw_lists.h"
#include "src/render/pipeline/pipeline_materials.h"

namespace zrn {

class IRenderer;
class RenderTarget;

// The renderer's primitive type of a triangle strip.
inline constexpr uint32_t kTriangleStrip = 5;

struct PassTargets {
  RenderTarget* sceneDepth = nullptr;
  RenderTarget* shadowMask = nullptr;
  RenderTarget* rainMask = nullptr;
};

struct PassContext {
  IRenderer& renderer;
  PipelineMaterials& materials;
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
  OriginAt(PipelineMaterials& materials, const Vector3& position);
  ~OriginAt();
  OriginAt(const OriginAt&) = delete;
  OriginAt& operator=(const OriginAt&) = delete;

 private:
  PipelineMaterials& materials_;
  std::array<float, 4> remembered_;
};

// Binds the engine-common class's shadow-combine shaders for a resolve of
// `count` cascades or lights, chosen by the scene depth's multisample
// level; with none found the resolve draws with no shaders bound.
void BindResolveShaders(PassContext& context, ShadowResolve kind, uint32_t count);

}  // namespace zrn
