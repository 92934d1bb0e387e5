#pragma once
// What the renderer and its pipeline reach of the material system, which
// lies above them: the material class registered under a name, and the
// view, global-parameter and pass operations the pipeline calls.
//
// The material system installs both at start-up. Until a class lookup is
// installed every name answers null (no class: the quad clear then clears
// nothing) and the first question writes one report line. Until the
// material side is installed the base answers: it keeps the global
// parameters itself, finds no class and does nothing for the view and pass
// operations, the first of which writes one report line.

#include <array>
#include <atomic>
#include <cstdint>

#include "src/render/pipeline/pipeline_view.h"

namespace zrn {

class MaterialClass;
class Material;
class Texture;
class Pipeline;
struct DrawContext;
struct MeshDrawRecord;

// The registered class of that name, or null.
using MaterialClassLookup = MaterialClass* (*)(const char* name);

// Null takes the lookup back out.
void SetMaterialClassLookup(MaterialClassLookup lookup);

// The class the installed lookup answers, or null.
MaterialClass* FindMaterialClass(const char* name);

// The engine-common class: the shaders of the quad clear, the shadow
// resolves, the textured quad and the stencil view.
inline constexpr const char* kEngineCommonClass = "__EngineCommon__";

// The global parameters the pipeline writes or reads.
namespace global_float {
inline constexpr uint32_t kAspect = 11;
inline constexpr uint32_t kShadowDistance = 25;
inline constexpr uint32_t kViewDistance = 30;
}  // namespace global_float
namespace global_vector {
inline constexpr uint32_t kOriginOffset = 6;
inline constexpr uint32_t kRenderOrigin = 7;
}  // namespace global_vector

using GlobalVector = std::array<float, 4>;

// A viewport with its projection as a pass pushes it.
struct PipelineViewport {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  float nearPlane = 0;
  float farPlane = 1;
  // Orthographic width and height of the projection (0: the camera's own).
  float orthoWidth = 0;
  float orthoHeight = 0;
};

// What the list drawing reads of a material; the installed side answers.
struct MaterialFacts {
  MaterialClass* materialClass = nullptr;
  uint32_t flags = 0;
  uint8_t classFlags = 0;
  uint8_t layer = 0;
  uint16_t group = 0;
  uint16_t index = 0;
};

class PipelineMaterials {
 public:
  static constexpr uint32_t kGlobalCount = 64;

  PipelineMaterials() = default;
  virtual ~PipelineMaterials() = default;
  PipelineMaterials(const PipelineMaterials&) = delete;
  PipelineMaterials& operator=(const PipelineMaterials&) = delete;

  // ---- views ----
  virtual void StartView(const ViewCamera& camera, int32_t renderMode) { Missing(); }
  virtual void SetView(const ViewCamera& camera, int32_t renderMode) { Missing(); }
  virtual void EndView() { Missing(); }
  // False when the stack (16 deep) is full.
  virtual bool PushViewport(const PipelineViewport& viewport);
  virtual void PopViewport() { Missing(); }
  virtual bool PushView(const Matrix4& camera, const Matrix4& view);
  virtual void PopView() { Missing(); }
  // A copy of the current colour target, or null.
  virtual Texture* GrabSceneColour();
  virtual void SetDepthBias(int32_t context, float bias) { Missing(); }
  // Used where a local-light map is missing.
  virtual Texture* DefaultTexture() { return nullptr; }

  // ---- global parameters; indices at or above kGlobalCount are ignored ----
  virtual void SetGlobalFloat(uint32_t index, float value);
  virtual float GetGlobalFloat(uint32_t index) const;
  virtual void SetGlobalVector(uint32_t index, const GlobalVector& value);
  virtual GlobalVector GetGlobalVector(uint32_t index) const;

  // ---- materials and their classes ----
  virtual MaterialClass* FindClass(const char* name) { return FindMaterialClass(name); }
  virtual MaterialFacts FactsOf(const Material& material) const { return {}; }
  // Stamps the material as used this frame; false when it is not ready.
  virtual bool MarkUsed(Material& material) { return false; }

  // ---- a class's pass operations, in the order list drawing calls them ----
  virtual void BeginPass(MaterialClass& materialClass, Pipeline& pipeline, DrawContext& context,
                         int32_t pass) {
    Missing();
  }
  virtual void EndPass(MaterialClass& materialClass, Pipeline& pipeline, DrawContext& context,
                       int32_t pass) {
    Missing();
  }
  virtual void SetMaterial(MaterialClass& materialClass, Pipeline& pipeline, DrawContext& context,
                           int32_t pass, Material& material, const void* passData) {
    Missing();
  }
  virtual void SetObject(MaterialClass& materialClass, Pipeline& pipeline, DrawContext& context,
                         int32_t pass, const void* instance) {
    Missing();
  }
  virtual void Draw(MaterialClass& materialClass, Pipeline& pipeline, DrawContext& context,
                    int32_t pass, Material& material, const MeshDrawRecord& record) {
    Missing();
  }
  virtual void SetBatch(MaterialClass& materialClass, Pipeline& pipeline, DrawContext& context,
                        int32_t pass, const void* firstInstance, Material& material,
                        const MeshDrawRecord& record, const void* passData) {
    Missing();
  }
  virtual void DrawInstanced(MaterialClass& materialClass, Pipeline& pipeline, DrawContext& context,
                             int32_t pass, const MeshDrawRecord& record,
                             const void* const* instances, uint32_t count) {
    Missing();
  }

 protected:
  // The base's view and pass operations: the first writes the report line.
  void Missing();

 private:
  std::array<std::atomic<float>, kGlobalCount> floats_{};
  std::array<GlobalVector, kGlobalCount> vectors_{};
  std::atomic<bool> reported_{false};
};

// Null restores the base.
void SetPipelineMaterials(PipelineMaterials* materials);
// The installed side, or the process's base.
PipelineMaterials& CurrentPipelineMaterials();

// ---- the quad clear's shaders ----
// The material system installs, beside its class lookup, how the renderer
// reads the clear shaders of the engine-common class; until then a class
// found answers none and the quad clear clears nothing.

class RenderShader;

struct ClearShaders {
  const RenderShader* vertex = nullptr;
  // The pixel shader of a colour clear.
  const RenderShader* colourPixel = nullptr;
};

using ClearShaderLookup = ClearShaders (*)(MaterialClass& engineCommon);

// Null takes the lookup back out.
void SetClearShaderLookup(ClearShaderLookup lookup);

// The shaders of the engine-common class, none without a class or a lookup.
ClearShaders FindClearShaders();

}  // namespace zrn
