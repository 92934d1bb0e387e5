#pragma once
// The Gauss image filter: blurs the whole image with a Gaussian kernel
// whose width and working resolution (full, 1/2, 1/4 or 1/8) follow one
// intensity value.
//
// The kernel is built lazily per material and kept until the intensity
// changes; it lives and dies with its material.

#include <cstdint>
#include <map>
#include <memory>

#include "src/postprocess/effect_type.h"
#include "src/postprocess/mat_postprocess.h"
#include "src/postprocess/post_process_effect.h"
#include "src/system/gauss_kernel.h"

namespace zrn {

class GaussFilterEffect final : public PostProcessEffect {
  VORN_POST_PROCESS_EFFECT(GaussFilterEffect)
 public:
  bool IsActive(int32_t camera, BaseWorld* world, void* binding, Material* material) const override;
  void Render(int32_t context, int32_t position, const PostProcessView& view, int32_t camera,
              BaseWorld* world, void* binding, Material* material) override;
};

class MatGaussImageFilter final : public MatPostprocess {
 public:
  // The last three rows are per-material state no material file names.
  enum Row : uint32_t { kIntensity, kBuiltFor, kKernel, kLevel };
  explicit MatGaussImageFilter(IMaterialSystem& owner);
  ~MatGaussImageFilter() override;
  void GetClassName(const char*& name) const override { name = "GaussFilterEffect"; }
  void GetDescription(const char*& text) const override {
    text = "Image filtering by gauss filter";
  }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, "GaussFilterEffect"); }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  void CreateShaders() override;
  void FillDefaults(Material& material) override;
  void OnMaterialDestroyed(Material& material) override;

  // The material's kernel for its intensity, rebuilt only when the
  // intensity differs from the one it was built for; rebuilt tells which.
  const GaussKernel* PrepareKernel(Material& material, bool& rebuilt);
  RendererShader* CopyShader() const { return copy_; }

 private:
  RendererShader* copy_ = nullptr;
  // The pointer row names the entry; the entry owns the kernel.
  std::map<const Material*, std::unique_ptr<GaussKernel>> kernels_;
};

// The kernel of an intensity: its row's interpolated sigma and the working
// level (0 full size, h: 1 / 2^h).
struct GaussFilterChoice {
  uint32_t level = 0;
  float sigma = 0;
};
GaussFilterChoice ChooseGaussFilter(float intensity);

}  // namespace zrn
