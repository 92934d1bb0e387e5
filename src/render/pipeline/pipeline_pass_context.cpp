/*
 * Ties changes of renderer and material state to scopes, and picks the shaders of shadow resolves.
 * BoundTarget and OriginAt make their change in the constructor and undo it in the destructor, so
 * an early return in a pass stays balanced.
 */
#include "src/render/pipeline/pipeline_pass_context.h"

#include <algorithm>
#include <bit>

#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendrendertarget.h"

namespace zrn {

BoundTarget::BoundTarget(IRenderer& renderer, RenderTarget* target, uint32_t face, uint32_t flags)
    : renderer_(renderer) {
  // A null target leaves bound_ false, and the destructor then pops nothing.
  if (target == nullptr) return;
  renderer_.PushRenderTarget(0, target, face, 0, flags);
  bound_ = true;
}

BoundTarget::~BoundTarget() {
  if (bound_) renderer_.PopRenderTarget(0);
}

OriginAt::OriginAt(PipelineMaterials& materials, const Vector3& position)
    : materials_(materials), remembered_(materials.GetGlobalVector(global_vector::kRenderOrigin)) {
  // The fourth component is carried over. With the old x at 10 and position.x at 4, the offset's x
  // is 6.
  materials_.SetGlobalVector(global_vector::kRenderOrigin,
                             {position.x, position.y, position.z, remembered_[3]});
  materials_.SetGlobalVector(
      global_vector::kOriginOffset,
      {remembered_[0] - position.x, remembered_[1] - position.y, remembered_[2] - position.z, 0});
}

OriginAt::~OriginAt() {
  materials_.SetGlobalVector(global_vector::kRenderOrigin, remembered_);
  materials_.SetGlobalVector(global_vector::kOriginOffset, {0, 0, 0, 0});
}

void BindResolveShaders(PassContext& context, ShadowResolve kind, uint32_t count) {
  const RenderTarget* const depth = context.targets.sceneDepth;
  // A count of 0 is raised to 1, as the level would otherwise wrap below 0. The level is log2 of
  // the count: 4 samples give 3 - 1 = 2.
  const uint32_t samples = depth != nullptr ? std::max<uint32_t>(depth->SampleCount(), 1) : 1;
  const auto level = static_cast<uint32_t>(std::bit_width(samples) - 1);
  const ResolveShaders shaders = FindResolveShaders(kind, level, count);
  IRenderer& renderer = context.renderer;
  renderer.SetVertexDeclaration(context.renderContext, shaders.declaration);
  renderer.SetVertexShader(context.renderContext, shaders.vertex);
  renderer.SetPixelShader(context.renderContext, shaders.pixel);
}

}  // namespace zrn
