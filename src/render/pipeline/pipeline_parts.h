#pragma once
// What the pipeline's view cycle asks of its item stores, lights, shadow
// cascades, rain view and passes. The pipeline holds one set of parts; the
// base keeps nothing and draws nothing, so a view runs its whole cycle
// (BeginView, Render on the render threads, EndView) before they exist.

#include <array>
#include <cstdint>

#include "core/math/vector3.h"
#include "src/render/pipeline/pipeline_view.h"

namespace zrn {

class ILight;
class LocklessStackAlloc;
class Texture;
class RenderThreads;
class TextureDevice;

// What the cascade set-up of a view is given.
struct CascadeRequest {
  uint32_t cascadeCount = 0;
  uint32_t shadowMapSize = 0;
  const CameraParams* camera = nullptr;
  Vector3 sunDirection;
  const PlaneSet* shadowPlanes = nullptr;
  // In: the shadow distance; out: the depth extent of the cascade set.
  float depthExtent = 0;
  // Zero when the world has none.
  std::array<float, 4> clipPlane{};
};

// What the rain view of a view is set up from.
struct RainRequest {
  const CameraParams* camera = nullptr;
  Vector3 fallDirection;
  float depthMargin = 0;
  uint32_t maskSize = 0;
  uint32_t divisor = 1;
};

// A textured quad's rectangle in the target's coordinates and its options.
struct TextureQuad {
  float x0 = 0;
  float y0 = 0;
  float x1 = 0;
  float y1 = 0;
  // Linear filtering (point mips) instead of point filtering.
  bool linearFilter = false;
  // The cube face whose directions the quad shows; -1 for a flat texture.
  int32_t cubeFace = -1;
  // The material system's scene-colour copy bound beside the texture.
  bool sceneColour = false;
};

// Counters summed over the views (submitted items, light-face and layer
// list sizes, per-thread submissions, per-frame bytes).
struct PipelineStatistics {
  std::array<uint64_t, 9> counters{};
};

class PipelineParts {
 public:
  virtual ~PipelineParts() = default;

  // ---- construction ----
  // The five item stores (store 0 the merged one, then one per thread);
  // the per-frame allocator is the pipeline's and outlives the parts.
  virtual void CreateStores(uint32_t threadCount, LocklessStackAlloc& frameMemory) {}
  // "ShadowRotTexture" and "OmniShadowRotTexture" (32 x 32, A8R8G8B8).
  virtual void CreateRotationTextures(TextureDevice& device) {}
  // First capacities of the lists of thread t's store.
  virtual void ReserveThreadStore(uint32_t thread) {}

  // ---- a view's start ----
  // Empties every store's lists for the view of that counter.
  virtual void ClearLists(uint32_t viewCounter) {}
  virtual void ClearCascadeMasks() {}
  virtual void ClearLights() {}
  // Registers the sun (not forced): its index, or -1 when refused.
  virtual int32_t AddSunLight(const ILight& sun) { return -1; }
  // The view's cascade count.
  virtual uint32_t SetupCascades(CascadeRequest& request) { return 0; }
  virtual void SetupRainView(const RainRequest& request) {}

  // ---- Render ----
  // Thread t's depth-tested lists, then (after its ring drained) the rest.
  virtual void ScheduleDepthTestedSorts(uint32_t thread, RenderThreads& threads) {}
  virtual void ScheduleOtherSorts(uint32_t thread, RenderThreads& threads) {}
  // Light 0 exists, casts sun shadows and some store's cascade list holds
  // an item.
  virtual bool HasSunShadowItems() const { return false; }

  // ---- one frame, on the drawing thread ----
  virtual void MergeAllSets() {}
  virtual void RenderDepthPass() {}
  virtual void RenderShadowPass(uint32_t light) {}
  virtual void RenderRainMaskPass() {}
  // Pass 5 draws the layer's depth-tested list, pass 4 its main list.
  virtual void DrawLayer(uint32_t layer, int32_t pass) {}
  virtual void RenderLightListPass(uint32_t layer) {}

  // ---- utility drawing ----
  virtual void DrawTexture(uint32_t context, Texture* texture, const TextureQuad& quad) {}
  virtual void DrawTextureWithTransform(uint32_t context, const std::array<float, 16>& matrix,
                                        const std::array<float, 4>& vector, Texture* texture,
                                        const TextureQuad& quad) {}
  virtual void DrawStencilDebug(uint32_t context) {}

  // ---- a view's end ----
  virtual void AddViewStatistics(PipelineStatistics& statistics) {}
};

}  // namespace zrn
