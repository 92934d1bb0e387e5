#pragma once
// The default pipeline's parts: the item stores with their sorts on the
// render threads and their merge, the view's lights, the sun cascades, the
// rain view and the passes that draw them, over the pipeline's maps,
// targets and material side.
//
// The parts are made before their pipeline (they make its stores) and are
// attached to it once it exists; the passes read the pipeline's targets,
// maps and view values as they are at drawing time. Light 0 of a view is
// the sun when the world has one.

#include <cstdint>
#include <memory>
#include <optional>

#include "src/render/pipeline/pipeline_cascades.h"
#include "src/render/pipeline/pipeline_items.h"
#include "src/render/pipeline/pipeline_lights.h"
#include "src/render/pipeline/pipeline_parts.h"
#include "src/render/pipeline/pipeline_pass_context.h"
#include "src/render/pipeline/pipeline_passes.h"

namespace zrn {

class DefaultPipeline;

class DefaultPipelineParts final : public PipelineParts {
 public:
  DefaultPipelineParts();
  ~DefaultPipelineParts() override;

  // Once, by the pipeline's constructor; the parts draw nothing before.
  void Attach(DefaultPipeline& pipeline) { pipeline_ = &pipeline; }

  // What the scene files into and registers with, between BeginView and
  // Render. Null before CreateStores.
  PipelineItems* Items() { return items_.get(); }
  PipelineLights& Lights() { return lights_; }
  const CascadeData& Cascades() const { return cascades_; }
  const RainView& Rain() const { return rain_; }
  // The weather's rain: above 0 draws the rain occluders into the mask.
  void SetRainValue(float value);
  Texture* ShadowRotation() const;
  Texture* OmniShadowRotation() const;

  void CreateStores(uint32_t threadCount, LocklessStackAlloc& frameMemory) override;
  void CreateRotationTextures(TextureDevice& device) override;
  void ReserveThreadStore(uint32_t thread) override;

  void ClearLists(uint32_t viewCounter) override;
  void ClearCascadeMasks() override;
  void ClearLights() override;
  int32_t AddSunLight(const ILight& sun) override;
  uint32_t SetupCascades(CascadeRequest& request) override;
  void SetupRainView(const RainRequest& request) override;

  void ScheduleDepthTestedSorts(uint32_t thread, RenderThreads& threads) override;
  void ScheduleOtherSorts(uint32_t thread, RenderThreads& threads) override;
  bool HasSunShadowItems() const override;

  void MergeAllSets() override;
  void RenderDepthPass() override;
  void RenderShadowPass(uint32_t light) override;
  void RenderRainMaskPass() override;
  void DrawLayer(uint32_t layer, int32_t pass) override;
  void RenderLightListPass(uint32_t layer) override;

  void DrawTexture(uint32_t context, Texture* texture, const TextureQuad& quad) override;
  void DrawTextureWithTransform(uint32_t context, const std::array<float, 16>& matrix,
                                const std::array<float, 4>& vector, Texture* texture,
                                const TextureQuad& quad) override;
  void DrawStencilDebug(uint32_t context) override;

  void AddViewStatistics(PipelineStatistics& statistics) override;

 private:
  // The context a pass of this frame draws with; null before Attach.
  PassContext* Context(uint32_t renderContext = 0);
  bool SunCastsShadows() const;

  DefaultPipeline* pipeline_ = nullptr;
  std::unique_ptr<PipelineItems> items_;
  LocklessStackAlloc* frameMemory_ = nullptr;
  PipelineLights lights_;
  // The sun as the light list holds it, stamped per view.
  PipelineLight sun_;
  CascadeData cascades_;
  RainView rain_;
  std::unique_ptr<ShadowRotTexture> shadowRotation_;
  std::unique_ptr<OmniShadowRotTexture> omniShadowRotation_;
  std::optional<PassContext> context_;
};

}  // namespace zrn
