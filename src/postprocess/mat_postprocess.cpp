/*
 * Loads, stores and hands out the shaders that the post-process material classes share, and gives
 * those classes their common name, filter and default handling. A derived class calls
 * LoadSharedShaders and LoadScreenVertexShaders with the sets it needs; the lookup functions then
 * compute the same array index as the loaders did, and give null for a slot that was not filled.
 * Slots own their shaders: a reload releases the old one and the destructor releases the rest.
 */
#include "src/postprocess/mat_postprocess.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "materials/material.h"
#include "materials/material_renderer.h"
#include "materials/material_system.h"

namespace zrn {
namespace {

// The position in this array is the mode number that DownsizeShader takes, so a change of order
// changes which shader a caller gets.
constexpr const char* kDownsizeModes[] = {"COL", "COLLUM", "AVG", "AVGLUM", "A2R"};
// TapIndex turns a tap count into its position here, so 8 gives 4 and 5 gives -1.
constexpr uint32_t kDownsizeTaps[] = {1, 2, 3, 4, 8};

int32_t TapIndex(uint32_t taps) {
  for (int32_t i = 0; i < 5; ++i)
    if (kDownsizeTaps[i] == taps) return i;
  return -1;
}

}  // namespace

void ReleaseShader(RendererShader*& slot) {
  if (slot != nullptr) slot->Release();
  // Clearing the slot makes a second release of it do nothing.
  slot = nullptr;
}

MatPostprocess::~MatPostprocess() {
  ReleaseShared();
}

void MatPostprocess::ReleaseShared() {
  for (RendererShader*& shader : downsize_) ReleaseShader(shader);
  for (RendererShader*& shader : filter_) ReleaseShader(shader);
  for (RendererShader*& shader : screenSpace_) ReleaseShader(shader);
  for (RendererShader*& shader : screenVertex_) ReleaseShader(shader);
}

bool MatPostprocess::AnswersTo(const char* name, const char* own) const {
  if (name == nullptr) return false;
  // Comparing pointers first spares the string comparison when the caller passes the very same
  // literal.
  return name == own || name == kBaseName || std::strcmp(name, own) == 0 ||
         std::strcmp(name, kBaseName) == 0;
}

bool MatPostprocess::IsKindOf(const char* name) const {
  return AnswersTo(name, kBaseName);
}

void MatPostprocess::FillDefaults(Material& material) {
  // Only rows without a value are filled, so values already set on the material stay.
  for (uint32_t row = 0; row < ParameterCount(); ++row)
    if (material.Value(row) == nullptr && Parameter(row)->DefaultText() != nullptr)
      material.SetParamDefault(row);
}

bool MatPostprocess::MatchesFilter(const MaterialFilter& filter) const {
  if (filter.className == nullptr || filter.className[0] == '\0') return true;
  const char* own = nullptr;
  GetClassName(own);
  // Compares with the exact class name, so unlike AnswersTo a filter on the base name does not
  // match a derived class.
  return std::strcmp(filter.className, own) == 0;
}

void MatPostprocess::Load(RendererShader*& slot, const char* name, int32_t stage,
                          const char* defineName, const char* defineValue) {
  MaterialRenderer* const renderer = Owner().Renderer();
  // The new shader is fetched before the old one is released, so a shader that the renderer hands
  // out again keeps a holder throughout. Without a renderer the slot ends up null.
  RendererShader* const made = [&]() -> RendererShader* {
    if (renderer == nullptr) return nullptr;
    const ShaderDefine define{defineName, defineValue};
    return renderer->GetShader(name, stage, defineName != nullptr ? &define : nullptr,
                               defineName != nullptr ? 1u : 0u);
  }();
  ReleaseShader(slot);
  slot = made;
}

void MatPostprocess::LoadSharedShaders(uint32_t flags) {
  MaterialRenderer* const renderer = Owner().Renderer();
  if ((flags & kSharedDeclaration) != 0 && renderer != nullptr) {
    const MaterialVertexElement elements[] = {{"POSITION", 0, 6}, {"BLENDINDICES", 0, 41}};
    declaration_ = renderer->CreateVertexDeclaration(elements, 2);
  }
  if ((flags & kSharedDownsize) != 0) {
    for (uint32_t mode = 0; mode < 5; ++mode)
      for (uint32_t tap = 0; tap < 5; ++tap)
        for (uint32_t clamp = 0; clamp < 2; ++clamp) {
          char taps[4];
          std::snprintf(taps, sizeof taps, "%u", kDownsizeTaps[tap]);
          RendererShader* made = nullptr;
          if (renderer != nullptr) {
            // CLAMP stands last so that a count of 2 + clamp can leave it off.
            const ShaderDefine defines[] = {
                {kDownsizeModes[mode], nullptr}, {"SAMP", taps}, {"CLAMP", nullptr}};
            made = renderer->GetShader("postprocess/ps_Downsize", 4, defines, 2 + clamp);
          }
          // Mode 2 with tap index 3 and clamping lands in slot (2 * 5 + 3) * 2 + 1 = 27.
          // DownsizeShader must use the same formula.
          RendererShader*& slot = downsize_[(mode * 5 + tap) * 2 + clamp];
          ReleaseShader(slot);
          slot = made;
        }
  }
  if ((flags & kSharedFilter) != 0) {
    // Sizes start at 1, so size 1 takes slots 0 and 1 and size 18 takes 34 and 35.
    for (uint32_t size = 1; size <= 18; ++size)
      for (uint32_t clamp = 0; clamp < 2; ++clamp) {
        char text[4];
        std::snprintf(text, sizeof text, "%u", size);
        RendererShader* made = nullptr;
        if (renderer != nullptr) {
          const ShaderDefine defines[] = {{"SIZE", text}, {"CLAMP", nullptr}};
          made = renderer->GetShader("postprocess/ps_Filter", 4, defines, 1 + clamp);
        }
        RendererShader*& slot = filter_[(size - 1) * 2 + clamp];
        ReleaseShader(slot);
        slot = made;
      }
  }
  if ((flags & kSharedScreenSpace) != 0) {
    for (uint32_t out = 0; out < screenSpace_.size(); ++out) {
      char text[4];
      std::snprintf(text, sizeof text, "%u", out);
      Load(screenSpace_[out], "vs_screenspace", 3, "OUT_TEX", text);
    }
  }
}

void MatPostprocess::LoadScreenVertexShaders(uint32_t mask) {
  for (uint32_t out = 0; out < screenVertex_.size(); ++out) {
    // A clear bit leaves its slot as it was, and bits above 8 have no effect.
    if (((mask >> out) & 1u) == 0) continue;
    char text[4];
    std::snprintf(text, sizeof text, "%u", out);
    Load(screenVertex_[out], "postprocess/vs_Screenspace2", 3, "OUT_TEX", text);
  }
}

RendererShader* MatPostprocess::DownsizeShader(uint32_t mode, uint32_t taps, bool clamp) const {
  const int32_t tap = TapIndex(taps);
  if (mode >= 5 || tap < 0) return nullptr;
  return downsize_[(mode * 5 + static_cast<uint32_t>(tap)) * 2 + (clamp ? 1 : 0)];
}

RendererShader* MatPostprocess::FilterShader(uint32_t size, bool clamp) const {
  // Size 0 must be refused before the unsigned subtraction below, which would wrap.
  if (size < 1 || size > 18) return nullptr;
  return filter_[(size - 1) * 2 + (clamp ? 1 : 0)];
}

}  // namespace zrn
