#pragma once
// The loop every pass draws a sorted item list with: it hands each item to
// its material class, switching classes, objects and materials only when
// they change, and gathers consecutive instanced items of one draw record
// and batch key into draws of at most 1024 instances.
//
// A class sees BeginPass and EndPass only around a run of its items; an
// instanced batch ends the run of another class but not its own, so a
// non-instanced item after a batch of the same class goes on without a new
// BeginPass. The loop allocates nothing.

#include <cstdint>

#include "src/render/pipeline/pipeline_items.h"

namespace zrn {

class IRenderer;
class Pipeline;
struct DrawContext;

// Pass numbers, and what each hands its classes as pass data.
enum DrawPass : uint32_t {
  kPassDepthPrePass = 1,
  kPassDepthOnly = 2,    // sun cascades, rain mask
  kPassLocalShadow = 3,  // the light record
  kPassLayerMain = 4,
  kPassLayerDepthTested = 5,
  kPassLit = 6,  // the packed light list
};

// The material-class operations the loop calls; each does nothing unless
// a class draws.
class PassClass {
 public:
  virtual ~PassClass() = default;
  virtual void BeginPass(DrawContext&, uint32_t /*pass*/) {}
  virtual void EndPass(DrawContext&, uint32_t /*pass*/) {}
  virtual void SetMaterial(DrawContext&, uint32_t /*pass*/, const PipelineMaterial&,
                           const void* /*passData*/) {}
  virtual void SetObject(DrawContext&, uint32_t /*pass*/, const PipelineInstance*) {}
  virtual void Draw(DrawContext&, uint32_t /*pass*/, const PipelineMaterial&, const MeshDrawRecord&,
                    int32_t) {}
  virtual void SetBatch(DrawContext&, uint32_t /*pass*/, const PipelineInstance* /*first*/,
                        const PipelineMaterial&, const MeshDrawRecord&, const void* /*passData*/) {}
  virtual void DrawInstanced(DrawContext&, uint32_t /*pass*/, const MeshDrawRecord&,
                             const PipelineInstance* const* /*instances*/, uint32_t /*count*/) {}
};

// Asks the material system for a copy of the scene colour.
struct SceneColourGrab {
  void (*grab)(void* owner) = nullptr;
  void* owner = nullptr;
};

// One list being drawn.
struct DrawContext {
  Pipeline* pipeline = nullptr;
  IRenderer* renderer = nullptr;
  SceneColourGrab sceneColour;
  const PipelineInstance* instance = nullptr;
  const PipelineMaterial* material = nullptr;
  PassClass* passClass = nullptr;
  // The class that last received SetObject.
  PassClass* objectClass = nullptr;
  int64_t sortValue = -1;
  // The items drawn: [first, end), clipped to the list.
  uint32_t first = 0;
  uint32_t end = UINT32_MAX;
  uint64_t drawCalls = 0;
  uint64_t materialChanges = 0;
};

// Which items a list's pass draws.
enum class DrawVariant : uint8_t {
  kLayerDepthTested,  // class flag bit 5; grabs the scene colour
  kLayerMain,         // all; grabs the scene colour
  kDepthPrePass,      // material flag bit 17
  kGeneric,           // all
  kShadowCaster,      // material flag bit 0
};

struct DrawBatch {
  static constexpr uint32_t kMaxInstances = 1024;

  const MeshDrawRecord* record = nullptr;
  const PipelineMaterial* material = nullptr;
  uint32_t count = 0;
  uint32_t max = 0;
  const PipelineInstance* instances[kMaxInstances];
};

void DrawItemList(DrawContext& context, DrawVariant variant, uint32_t pass, const MeshItemSet& list,
                  const void* passData);
// Draws a pending batch and empties it.
void DrawPendingBatch(DrawContext& context, DrawBatch& batch, uint32_t pass, const void* passData);

// Draw calls and material changes of every list drawn, for statistics.
struct DrawTotals {
  uint64_t drawCalls = 0;
  uint64_t materialChanges = 0;
};
DrawTotals ReadDrawTotals();

}  // namespace zrn
