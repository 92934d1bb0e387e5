#include "src/render/pipeline/pipeline_materials.h"

#include <atomic>

#include "app/app_links.h"

namespace zrn {
namespace {

std::atomic<MaterialClassLookup> gLookup{nullptr};
std::atomic<ClearShaderLookup> gClearShaders{nullptr};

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

void SetClearShaderLookup(ClearShaderLookup lookup) {
  gClearShaders.store(lookup);
}

ClearShaders FindClearShaders() {
  MaterialClass* const engineCommon = FindMaterialClass(kEngineCommonClass);
  const ClearShaderLookup lookup = gClearShaders.load(std::memory_order_acquire);
  if (engineCommon == nullptr || lookup == nullptr) return {};
  return lookup(*engineCommon);
}

}  // namespace zrn
