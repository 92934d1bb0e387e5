/*
 * Connects the renderer to a material system through process-wide hooks that can be installed or
 * removed at run time. Each hook is an atomic pointer that the find functions load once per call,
 * so a call works with one value even if the hook changes meanwhile. With no materials object
 * installed, a shared base object answers instead, keeping the global parameters and reporting the
 * view operations as missing.
 */
#include "src/render/pipeline/pipeline_materials.h"

#include <atomic>

#include "app/app_links.h"

namespace zrn {
namespace {

std::atomic<MaterialClassLookup> gLookup{nullptr};
std::atomic<ClearShaderLookup> gClearShaders{nullptr};
std::atomic<ResolveShaderLookup> gResolveShaders{nullptr};
std::atomic<PipelineMaterials*> gMaterials{nullptr};

// Built on first use; the language makes this initialisation safe when several threads arrive
// together.
PipelineMaterials& TheBase() {
  static PipelineMaterials base;
  return base;
}

}  // namespace

void SetMaterialClassLookup(MaterialClassLookup lookup) {
  gLookup.store(lookup);
}

MaterialClass* FindMaterialClass(const char* name) {
  const MaterialClassLookup lookup = gLookup.load(std::memory_order_acquire);
  if (lookup == nullptr) {
    ReportMissingStep("Find the renderer's material classes");
    return nullptr;
  }
  return name != nullptr ? lookup(name) : nullptr;
}

void PipelineMaterials::Missing() {
  if (reported_.load(std::memory_order_relaxed)) return;
  // The exchange lets exactly one thread report when several get past the cheap read above.
  if (!reported_.exchange(true))
    ReportMissingStep("Draw the render pipeline's views through the material system");
}

bool PipelineMaterials::PushViewport(const PassView&) {
  Missing();
  return false;
}

bool PipelineMaterials::PushView(const PassView&) {
  Missing();
  return false;
}

Texture* PipelineMaterials::GrabSceneColour() {
  Missing();
  return nullptr;
}

void PipelineMaterials::SetGlobalFloat(uint32_t index, float value) {
  if (index < kGlobalCount) floats_[index].store(value, std::memory_order_relaxed);
}

float PipelineMaterials::GetGlobalFloat(uint32_t index) const {
  return index < kGlobalCount ? floats_[index].load(std::memory_order_relaxed) : 0.0f;
}

// Vectors are plain arrays, unlike the atomic floats, so callers must keep a write from
// overlapping other access to the same index.
void PipelineMaterials::SetGlobalVector(uint32_t index, const GlobalVector& value) {
  if (index < kGlobalCount) vectors_[index] = value;
}

GlobalVector PipelineMaterials::GetGlobalVector(uint32_t index) const {
  return index < kGlobalCount ? vectors_[index] : GlobalVector{};
}

// Only the pointer is kept: the caller still owns the object and must keep it alive while it is in
// use.
void SetPipelineMaterials(PipelineMaterials* materials) {
  gMaterials.store(materials, std::memory_order_release);
}

PipelineMaterials& CurrentPipelineMaterials() {
  PipelineMaterials* const installed = gMaterials.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : TheBase();
}

void SetClearShaderLookup(ClearShaderLookup lookup) {
  gClearShaders.store(lookup);
}

void SetResolveShaderLookup(ResolveShaderLookup lookup) {
  gResolveShaders.store(lookup);
}

ResolveShaders FindResolveShaders(ShadowResolve kind, uint32_t multisampleLevel, uint32_t count) {
  MaterialClass* const engineCommon = FindMaterialClass(kEngineCommonClass);
  const ResolveShaderLookup lookup = gResolveShaders.load(std::memory_order_acquire);
  // An empty answer has null shaders and declaration 0. A count of 0 stops here, so the lookup
  // sees at least 1.
  if (engineCommon == nullptr || lookup == nullptr || count == 0) return {};
  return lookup(*engineCommon, kind, multisampleLevel, count);
}

ClearShaders FindClearShaders() {
  MaterialClass* const engineCommon = FindMaterialClass(kEngineCommonClass);
  const ClearShaderLookup lookup = gClearShaders.load(std::memory_order_acquire);
  if (engineCommon == nullptr || lookup == nullptr) return {};
  return lookup(*engineCommon);
}

}  // namespace zrn
