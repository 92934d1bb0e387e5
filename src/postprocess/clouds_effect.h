#pragma once
// CloudsEffect puts the sky kit's clouds into the scene: it draws nothing in
// the post-process walk but adds one triangle-strip item to the colour
// pass, which the cloud material class draws through RenderClouds.
//
// Everything it knows of the clouds it reads through the material's class
// (MatPostprocess): whether cloud geometry was made, how many vertices were
// uploaded, and the draw step. Without cloud geometry it is inactive.

#include <cstdint>

#include "src/postprocess/effect_type.h"
#include "src/postprocess/post_process_effect.h"

namespace zrn {

struct RenderView;

// The item's record: the material binding, the effect, and the strip.
struct CloudItemRecord {
  PostProcessItemRecord item;
  uint32_t vertexCount = 0;
  uint32_t primitiveCount = 0;
};
// The render-item kind of a triangle strip.
inline constexpr uint8_t kCloudItemKind = 5;

class CloudsEffect final : public PostProcessEffect {
  VORN_POST_PROCESS_EFFECT(CloudsEffect)

 public:
  bool IsActive(int32_t camera, BaseWorld* world, void* binding, Material* material) const override;
  // The cloud item of the material into the row (sort value 0), when
  // enabled.
  void CollectCloudItems(RenderList* list, int32_t row, bool enabled, Material* material);

  // The cloud draw step: the screen factors (w / (w + 1), h / (h + 1)) of
  // the context's target and the material's "NoiseTexture" (else the white
  // texture) handed to the class's draw; the frame copy goes stale.
  static void RenderClouds(const PostProcessEffect* effect, int32_t context, const RenderView* view,
                           Material* material);
  // The noise a draw uses.
  static Texture* NoiseOf(Material* material);
};

}  // namespace zrn
