#pragma once
// The base of the post-process material classes: a material of a derived
// class carries its effect's parameters, and the class answers to its
// effect's class name. The base keeps the shader set the effects share
// (down-size, filter and screen-space shaders) and the nine screen vertex
// shader slots, each held shader released once.

#include <array>
#include <cstdint>
#include <vector>

#include "materials/material_class.h"

namespace zrn {

class RendererShader;
class Texture;
struct RenderView;

class MatPostprocess : public MaterialClass {
 public:
  static constexpr uint32_t kSharedDeclaration = 1;
  static constexpr uint32_t kSharedDownsize = 2;
  static constexpr uint32_t kSharedFilter = 4;
  static constexpr uint32_t kSharedScreenSpace = 8;
  static constexpr const char* kBaseName = "PostprocessEffect";

  explicit MatPostprocess(IMaterialSystem& owner) : MaterialClass(owner) {}
  ~MatPostprocess() override;

  using MaterialClass::GetClassName;
  using MaterialClass::IsKindOf;
  void GetClassName(const char*& name) const override { name = kBaseName; }
  bool IsKindOf(const char* name) const override;
  bool IsAbstract() const override { return true; }
  bool IsGeometryClass() const override { return false; }
  void FillDefaults(Material& material) override;
  bool MatchesFilter(const MaterialFilter& filter) const override;

  // What the clouds effect reads of a cloud class: whether its cloud
  // geometry was made, the vertices last uploaded, and its draw step.
  // Every other class answers no clouds.
  virtual bool CloudGeometryReady() const { return false; }
  virtual uint32_t CloudVertexCount() const { return 0; }
  virtual void DrawClouds(const RenderView* view, int32_t context, const float (&screen)[2],
                          Texture* noise) {}

  void LoadSharedShaders(uint32_t flags);
  // "postprocess/vs_Screenspace2" with "OUT_TEX" = i for each bit i (0-8).
  void LoadScreenVertexShaders(uint32_t mask);

  RendererShader* ScreenVertexShader(uint32_t outTex) const {
    return outTex < screenVertex_.size() ? screenVertex_[outTex] : nullptr;
  }
  // Mode 0-4, taps 1, 2, 3, 4 or 8; null for any other.
  RendererShader* DownsizeShader(uint32_t mode, uint32_t taps, bool clamp) const;
  // Size 1-18.
  RendererShader* FilterShader(uint32_t size, bool clamp) const;
  RendererShader* ScreenSpaceShader(uint32_t outTex) const {
    return outTex < screenSpace_.size() ? screenSpace_[outTex] : nullptr;
  }
  uint32_t SharedDeclaration() const { return declaration_; }

 protected:
  // True when the name is the class's own or the base's.
  bool AnswersTo(const char* name, const char* own) const;
  // The renderer's shader (stage 3 vertex, 4 pixel), replacing and
  // releasing what the slot held.
  void Load(RendererShader*& slot, const char* name, int32_t stage, const char* defineName,
            const char* defineValue);

 private:
  void ReleaseShared();

  uint32_t declaration_ = 0;
  std::array<RendererShader*, 50> downsize_{};
  std::array<RendererShader*, 36> filter_{};
  std::array<RendererShader*, 5> screenSpace_{};
  std::array<RendererShader*, 9> screenVertex_{};
};

// Releases the shader in the slot and clears it.
void ReleaseShader(RendererShader*& slot);

}  // namespace zrn
