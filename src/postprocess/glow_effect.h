#pragma once
// The HDR stage of the screen effects: measures the frame's brightness for
// the camera's eye adaptation, extracts and blurs the bright parts into a
// bloom image and writes the frame through one of three tone mappings (or
// the debug composition).
//
// The adaptation state lives in the camera's measure, made on the first HDR
// frame; without HDR the composition reads neutral exposure values.

#include <array>
#include <cstdint>

#include "src/postprocess/effect_type.h"
#include "src/postprocess/mat_postprocess.h"
#include "src/postprocess/post_process_effect.h"
#include "src/postprocess/post_process_manager.h"
#include "src/system/gauss_kernel.h"

namespace zrn {

class HistApertureMeasure;
class MatGlow;

class GlowEffect final : public PostProcessEffect {
  VORN_POST_PROCESS_EFFECT(GlowEffect)
 public:
  static constexpr uint32_t kBloomTaps = 19;
  GlowEffect();
  bool IsActive(int32_t camera, BaseWorld* world, void* binding, Material* material) const override;
  void Render(int32_t context, int32_t position, const PostProcessView& view, int32_t camera,
              BaseWorld* world, void* binding, Material* material) override;
  const GaussKernel& BloomKernel() const { return bloomKernel_; }

 private:
  // The histogram draws of the frame and the measure's step.
  void MeasureHistogram(MaterialRenderer& renderer, int32_t context, const MatGlow& shaders,
                        HistApertureMeasure& measure, RenderTarget* half, uint32_t halfWidth,
                        uint32_t halfHeight, BaseWorld& world);

  GaussKernel bloomKernel_;
};

class MatGlow final : public MatPostprocess {
 public:
  enum Row : uint32_t {
    kVisiblePercent,
    kTargetBrightness,
    kSpeedDarkToBright,
    kSpeedBrightToDark,
    kBloomThreshold,
    kBloomSteepness,
    kBloomIntensity,
    kToneMapping,
    kHDR
  };
  enum ShaderSlot : uint32_t {
    kHistogram,
    kUnused,
    kLinear,
    kReinhard,
    kFilmic,
    kDebug,
    kCopy,
    kCopyAlphaToRed,
    kShaderCount
  };
  explicit MatGlow(IMaterialSystem& owner);
  ~MatGlow() override;
  void GetClassName(const char*& name) const override { name = "GlowEffect"; }
  void GetDescription(const char*& text) const override { text = "HDR and bloom simulation"; }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, "GlowEffect"); }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  void CreateShaders() override;
  RendererShader* Shader(ShaderSlot which) const { return shaders_[which]; }
  const DownSizeShaders& BloomShaders() const { return bloom_; }
  const DownSizeShaders& PrepareShaders() const { return prepare_; }

 private:
  std::array<RendererShader*, kShaderCount> shaders_{};
  DownSizeShaders bloom_;
  DownSizeShaders prepare_;
};

// The glow's camera measure for an HDR frame: the camera's, or a new one
// starting at the world's default exposure (1 when that is negative); the
// material's settings copied in, the target scaled by the exposure scale.
// Null for a camera outside the world's table.
HistApertureMeasure* PrepareGlowMeasure(BaseWorld& world, int32_t camera, const Material& material);

// The histogram's images for a half-size frame: a reduction by d to e x K
// (none when the half width is at most 128), then a copy to the histogram
// size when that differs.
struct GlowHistogramPlan {
  bool reduce = false;
  uint32_t divisor = 1;
  uint32_t reducedWidth = 0;
  uint32_t reducedHeight = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool copy = false;
};
GlowHistogramPlan PlanGlowHistogram(uint32_t halfWidth, uint32_t halfHeight);

// The bloom's values for intensity, threshold and steepness under the
// exposure scale; run false when the bloom is skipped.
struct GlowBloom {
  bool run = false;
  float intensity = 0;
  float threshold = 0;
  float steepness = 0;
  std::array<float, 4> constants{};
};
GlowBloom PlanGlowBloom(float intensity, float threshold, float steepness, float exposureScale);

// The composition's pixel constants: 1 / (k s), the bloom intensity and the
// output range's scale and offset.
std::array<float, 4> GlowCompositionConstants(float exposureEV, float exposureScale,
                                              float bloomIntensity,
                                              const std::array<float, 2>& outputRange);
// The composition shader of a "ToneMapping" value: linear for anything
// outside 0-3.
MatGlow::ShaderSlot GlowCompositionShader(int32_t toneMapping);

}  // namespace zrn
