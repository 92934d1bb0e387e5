#pragma once
// The render pipeline module: it takes one view's worth of submitted
// meshes and lights between BeginView and Render and turns them into draw
// calls; EndView gathers the view's statistics and frees its memory.
//
// The pipeline keeps the view record, the light-parameter list, the
// per-frame allocator, two vertex caches and the render threads; the item
// stores, lights, cascades and passes are its parts (pipeline_parts.h).
// One exists, also on the server, where it is built with its threads and
// never draws. The threads are stopped and joined before the pipeline's
// members go.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/memory/lockless_stack_alloc.h"
#include "core/zrn/module.h"
#include "src/render/pipeline/pipeline_parts.h"
#include "src/render/pipeline/pipeline_view.h"
#include "src/render/pipeline/render_threads.h"
#include "src/render/zrn_rendtargetcache.h"
#include "src/render/zrn_rendvcache.h"

namespace zrn {

class BaseWorld;
class IRenderer;
class Texture;
class WorldLight;

struct VertexCacheDesc {
  uint32_t vertexBytes = 0x100000;
  uint32_t indexBytes = 0x40000;
  uint32_t ringSize = 1;
};

// The pipeline's construction values; Configure later overwrites the
// shadow map size, cascade count, light level and reflection level.
struct PipelineDesc {
  uint32_t framePageSize = 0x100000;
  uint32_t framePageCount = 16;
  // Item-submitting threads, the caller of Render included; at most 4.
  uint32_t renderThreadCount = 4;
  VertexCacheDesc vertexCacheA;
  VertexCacheDesc vertexCacheB;
  // 0: no sun shadows.
  uint32_t shadowMapSize = 0;
  uint32_t cascadeCount = 0;
  // The view distance when the camera gives none.
  float farDistance = 250.0f;
  int32_t submitterDistanceLimit = 3072;
  uint32_t lightLevel = 2;
  uint32_t reflectionLevel = 0;
  // 0: no rain mask.
  uint32_t rainMaskSize = 2048;
  uint32_t rainMaskDivisor = 4;
  float depthMargin = 80.0f;
};

// The values the start-up step passes, with the engine's view distance.
PipelineDesc StartUpPipelineDesc(float viewDistance);

// One record of the light-parameter list the material system reads.
struct LightParameterEntry {
  static constexpr size_t kFloats = 39;
  float intensity = 0;
  float brightness = 0;
  float direction[3] = {};
  // Four colours (rgb times the filter colour and the intensity), each
  // followed by its own fourth value.
  float colours[4][4] = {};
  // The filter colour times the intensity, and 1.
  float filter[4] = {};
  float tint[4] = {};
  float remaining[9] = {};
  // The light's flag bits as they are.
  float flags = 0;
};
static_assert(sizeof(LightParameterEntry) == LightParameterEntry::kFloats * sizeof(float));

class Pipeline;

// The caller's object given to Render: OnRenderIdle runs on the caller
// while the frame draws, OnRenderDone after it was drawn on another thread.
class RenderListener {
 public:
  virtual ~RenderListener() = default;
  virtual void OnRenderIdle(BaseWorld* world, int32_t viewIndex, int32_t renderMode,
                            Pipeline& pipeline) = 0;
  virtual void OnRenderDone(float seconds) = 0;
};

// The view record of the current view.
struct PipelineViewRecord {
  uint32_t counter = 0;
  ViewCamera camera;
  bool hasCamera = false;
  int32_t renderMode = 0;
  int32_t viewIndex = 0;
  BaseWorld* world = nullptr;
  uint32_t worldFrame = 0;
  std::array<int32_t, 3> gridCell{};
  PlaneSet mainPlanes;
  PlaneSet shadowPlanes;
  float viewDistance = 0;
  uint32_t cascadeCount = 0;
  bool rainViewSet = false;
  bool sceneColourRequested = false;
  uint32_t targetWidth = 0;
  uint32_t targetHeight = 0;
};

class Pipeline : public Module {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr size_t kStoreCount = 5;

  // The parts may be null (none yet: the base).
  Pipeline(IRenderer& renderer, const PipelineDesc& desc, std::unique_ptr<PipelineParts> parts);
  ~Pipeline() override;

  bool IsKindOf(const TypeInfo* type) const override;
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "Pipeline"; }

  virtual bool Configure(const TiXmlElement* settings) { return true; }
  // Starts a view; answers the current render target's height.
  virtual float BeginView(BaseWorld* world, int32_t viewIndex, const PlaneSet& frustum,
                          const ViewCamera& camera);
  virtual void ApplyView() {}
  virtual void EndView();
  virtual void Render(RenderListener* listener) {}
  virtual void DrawTexture(uint32_t context, Texture* texture, const TextureQuad& quad) {}
  virtual void DrawTextureWithTransform(uint32_t context, const std::array<float, 16>& matrix,
                                        const std::array<float, 4>& vector, Texture* texture,
                                        const TextureQuad& quad) {}

  // The three targets the passes draw into and read; the pipeline holds
  // them from now on and gives back those it held.
  void SetViewTargets(CachedTargetHandle depth, CachedTargetHandle shadowMask,
                      CachedTargetHandle rainMask);
  const CachedTargetHandle& DepthTarget() const { return depthTarget_; }
  const CachedTargetHandle& ShadowMaskTarget() const { return shadowMaskTarget_; }
  const CachedTargetHandle& RainMaskTarget() const { return rainMaskTarget_; }

  // Memory for this view from the per-frame allocator: null (counted) when
  // it is refused. The allocator itself is for the parts that keep their
  // own count of refusals.
  void* AllocFrameMemory(size_t bytes);
  LocklessStackAlloc& FrameMemory() { return frameMemory_; }
  uint64_t RefusedFrameAllocations() const { return refusedFrameAllocations_; }

  IRenderer& Renderer() const { return renderer_; }
  const PipelineDesc& Desc() const { return desc_; }
  PipelineDesc& MutableDesc() { return desc_; }
  const PipelineViewRecord& View() const { return view_; }
  void RequestSceneColour() { view_.sceneColourRequested = true; }
  const std::vector<LightParameterEntry>& LightParameters() const { return lightParameters_; }
  RenderThreads& Threads() { return *threads_; }
  PipelineParts& Parts() { return *parts_; }
  const PipelineStatistics& Statistics() const { return statistics_; }
  VCacheBuffer& VertexCacheA() { return vertexCacheA_; }
  VCacheBuffer& VertexCacheB() { return vertexCacheB_; }

 protected:
  // Stops and joins the render threads (first thing a destructor does).
  void StopThreads();
  PipelineViewRecord view_;

 private:
  void ReleaseViewTargets();
  void FillLightParameters(BaseWorld* world);
  void SetViewDistances(const ViewCamera& camera);
  void SetupSunCascades(BaseWorld* world);
  void SetupRain(BaseWorld* world);

  IRenderer& renderer_;
  PipelineDesc desc_;
  LocklessStackAlloc frameMemory_;
  uint64_t refusedFrameAllocations_ = 0;
  // After the frame memory, which the stores may allocate from.
  std::unique_ptr<PipelineParts> parts_;
  VCacheBuffer vertexCacheA_;
  VCacheBuffer vertexCacheB_;
  std::vector<LightParameterEntry> lightParameters_;
  PipelineStatistics statistics_;
  CachedTargetHandle depthTarget_;
  CachedTargetHandle shadowMaskTarget_;
  CachedTargetHandle rainMaskTarget_;
  // Made last: the workers go first.
  std::unique_ptr<RenderThreads> threads_;
};

}  // namespace zrn
