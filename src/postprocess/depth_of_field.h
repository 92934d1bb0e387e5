#pragma once
// The depth-of-field effect: blurs the image by distance from a focal
// plane read from the view's linear depth, with scattered taps (12, or 4
// in low quality) or, in the simple mode, towards a reduced and
// Gauss-filtered copy of the image.

#include <array>
#include <cstdint>
#include <string>

#include "src/postprocess/effect_type.h"
#include "src/postprocess/mat_postprocess.h"
#include "src/postprocess/post_process_effect.h"
#include "src/system/gauss_kernel.h"

namespace zrn {

class ISuperShader;

class DepthOfFieldEffect final : public PostProcessEffect {
  VORN_POST_PROCESS_EFFECT(DepthOfFieldEffect)
 public:
  static constexpr uint32_t kKernelTaps = 9;
  DepthOfFieldEffect();
  // The common checks; a material with a value that is not finite stays
  // off rather than reaching the constants.
  bool IsActive(int32_t camera, BaseWorld* world, void* binding, Material* material) const override;
  void Render(int32_t context, int32_t position, const PostProcessView& view, int32_t camera,
              BaseWorld* world, void* binding, Material* material) override;
  const GaussKernel& Kernel() const { return kernel_; }

 private:
  GaussKernel kernel_;
};

class MatDepthOfField final : public MatPostprocess {
 public:
  enum Row : uint32_t {
    kLowQuality,
    kFocalDistance,
    kHyperFocal,
    kBlurFactor,
    kSimple,
    kSimpleHyperFocalNear,
    kSimpleSize,
    kSimpleGauss
  };
  explicit MatDepthOfField(IMaterialSystem& owner);
  ~MatDepthOfField() override;
  void GetClassName(const char*& name) const override { name = "DepthOfFieldEffect"; }
  void GetDescription(const char*& text) const override {
    text = "Simple depth of field effect simulation.";
  }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, "DepthOfFieldEffect"); }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  void CreateShaders() override;
  ISuperShader* Family() const { return family_; }

 private:
  ISuperShader* family_ = nullptr;
};

// The taps of a frame: 12, or 4 with the radius times 1.25 in low quality.
struct DofTaps {
  uint32_t count = 12;
  float radius = 0;
};
DofTaps ChooseDofTaps(bool lowQuality, float blurFactor);
// Whether the simple mode applies: set, and a size other than 1 or a
// filter count other than 0.
bool UsesSimpleDof(bool simple, int32_t size, int32_t gaussCount);
// The reduced size of a viewport: each side / k, at least 1.
TargetSize SmallDofSize(float width, float height, int32_t k);
// Registers 2 onward of the final pass: one per tap (r X / W, r Y / H, z, w),
// z and w the previous tap's pair in the simple mode.
std::vector<float> DofTapConstants(const DofTaps& taps, float frameWidth, float frameHeight,
                                   bool simple);
// The final pass's pixel constants: the focal values, the viewport's
// texel-centre rectangle in the frame image (W by H), then the taps.
std::vector<float> DofPixelConstants(const Material& material, const PixelRect& viewport,
                                     float frameWidth, float frameHeight, bool simple);

// The reduced image's debug file name made from the module's source name:
// "!depthoffieldSmall.dds" for "Postprocess/zrn_depthoffield". Empty when
// the name gives none. A bare name, never a path.
std::string DofDebugImageName(const char* sourceName);

}  // namespace zrn
