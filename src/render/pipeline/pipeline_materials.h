#pragma once
// What the renderer and its pipeline reach of the material system, which
// lies above them: the material class registered under a name, and the
// view and global-parameter operations the pipeline calls. A material's
// pass operations are its class's own (PassClass, draw_lists.h), reached
// through the pipeline record the material system fills for it.
//
// The material system installs both at start-up. Until a class lookup is
// installed every name answers null (no class: the quad clear then clears
// nothing) and the first question writes one report line. Until the
// material side is installed the base answers: it keeps the global
// parameters itself, finds no class and does nothing for the view
// operations, the first of which writes one report line.

#include <array>
#include <atomic>
#include <cstdint>

#include "src/render/pipeline/pipeline_view.h"

namespace zrn {

class MaterialClass;
class Texture;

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
  // A pass's view as viewport and projection, then as camera; false when
  // the stack (16 deep) is full.
  virtual bool PushViewport(const PassView& view);
  virtual void PopViewport() { Missing(); }
  virtual bool PushView(const PassView& view);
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

  // ---- material classes; each draws through its own pass class ----
  virtual MaterialClass* FindClass(const char* name) { return FindMaterialClass(name); }

 protected:
  // The base's view operations: the first writes the report line.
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

// ---- the shadow resolves' shaders ----
// Installed the same way: the engine-common class's shadow-combine programs
// for a resolve of the sun's cascades or of local lights, by the scene
// depth's multisample level (log2 of its sample count) and the cascades or
// lights drawn.

enum class ShadowResolve : uint8_t { kSun, kSpotLights, kPointLights };

struct ResolveShaders {
  const RenderShader* vertex = nullptr;
  const RenderShader* pixel = nullptr;
  // The renderer's declaration of the corner vertices, 0 for none.
  int32_t declaration = 0;
};

using ResolveShaderLookup = ResolveShaders (*)(MaterialClass& engineCommon, ShadowResolve kind,
                                               uint32_t multisampleLevel, uint32_t count);

// Null takes the lookup back out.
void SetResolveShaderLookup(ResolveShaderLookup lookup);

// None without a class, a lookup or a compiled variant; `count` is at least 1.
ResolveShaders FindResolveShaders(ShadowResolve kind, uint32_t multisampleLevel, uint32_t count);

}  // namespace zrn
