#pragma once
// Three further screen effects: a whole-screen blur from a reduced copy of
// the image (never run on a camera: its activity test always refuses),
// film grain from a tiled noise texture that jumps to a new random place
// at a set period, and fast approximate anti-aliasing.

#include <array>
#include <cstdint>
#include <vector>

#include "src/postprocess/effect_type.h"
#include "src/postprocess/mat_postprocess.h"
#include "src/postprocess/post_process_effect.h"

namespace zrn {

class ISuperShader;

class DynamicBlurEffect final : public PostProcessEffect {
  VORN_POST_PROCESS_EFFECT(DynamicBlurEffect)
 public:
  // The reduced copies' format: B8G8R8A8_UNORM.
  static constexpr uint32_t kBlurFormat = 87;
  DynamicBlurEffect() { InitQuad(kQuadDeclaration | kQuadBuffer); }
  bool IsActive(int32_t, BaseWorld*, void*, Material*) const override { return false; }
  // The image reduced, blurred along two directions through a second
  // reduced copy, and blended back over the current target.
  void Render(int32_t context, int32_t position, const PostProcessView& view, int32_t camera,
              BaseWorld* world, void* binding, Material* material) override;

 private:
  // One blur pass: the target cleared, then the quad from the source.
  static void BlurInto(MaterialRenderer& renderer, int32_t context, RenderTarget* source,
                       RenderTarget* target, RendererShader* vertex, RendererShader* pixel);
};

class FilmGrainEffect final : public PostProcessEffect {
  VORN_POST_PROCESS_EFFECT(FilmGrainEffect)
 public:
  bool IsActive(int32_t camera, BaseWorld* world, void* binding, Material* material) const override;
  // Advances the material's noise clock by the world's frame step.
  void Render(int32_t context, int32_t position, const PostProcessView& view, int32_t camera,
              BaseWorld* world, void* binding, Material* material) override;
};

class FXAAEffect final : public PostProcessEffect {
  VORN_POST_PROCESS_EFFECT(FXAAEffect)
 public:
  FXAAEffect() { InitQuad(kQuadDeclaration | kQuadBuffer); }
  bool IsActive(int32_t camera, BaseWorld* world, void* binding,
                Material* material) const override {
    return PassesCommonChecks(world, binding, material);
  }
  void Render(int32_t context, int32_t position, const PostProcessView& view, int32_t camera,
              BaseWorld* world, void* binding, Material* material) override;
};

class MatDynamicBlur final : public MatPostprocess {
 public:
  enum Row : uint32_t { kBlurriness };
  explicit MatDynamicBlur(IMaterialSystem& owner);
  ~MatDynamicBlur() override;
  void GetClassName(const char*& name) const override { name = "DynamicBlurEffect"; }
  void GetDescription(const char*& text) const override { text = "Dynamic blur"; }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, "DynamicBlurEffect"); }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  void CreateShaders() override;
  ISuperShader* Family() const { return family_; }

 private:
  ISuperShader* family_ = nullptr;
};

class MatFilmGrain final : public MatPostprocess {
 public:
  enum Row : uint32_t {
    kIntensity,
    kSharpness,
    kGrainSize,
    kIntensityX0,
    kIntensityX1,
    kMonochromatic,
    kSimple,
    kDistort,
    kFrequency,
    kNoiseMap,
    kNoiseClock,
    kNoiseOffset
  };
  explicit MatFilmGrain(IMaterialSystem& owner);
  ~MatFilmGrain() override;
  void GetClassName(const char*& name) const override { name = "FilmGrainEffect"; }
  void GetDescription(const char*& text) const override {
    text = "Simulation of customizable camera grain";
  }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, "FilmGrainEffect"); }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  void FillDefaults(Material& material) override;
  void CreateShaders() override;
  ISuperShader* GrainFamily() const { return grain_; }
  ISuperShader* DistortFamily() const { return distort_; }

 private:
  ISuperShader* grain_ = nullptr;
  ISuperShader* distort_ = nullptr;
};

class MatFXAA final : public MatPostprocess {
 public:
  enum Row : uint32_t { kPreset };
  explicit MatFXAA(IMaterialSystem& owner);
  ~MatFXAA() override;
  void GetClassName(const char*& name) const override { name = "FXAAEffect"; }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, "FXAAEffect"); }
  bool IsAbstract() const override { return false; }
  void CreateShaders() override;
  ISuperShader* Family() const { return family_; }

 private:
  ISuperShader* family_ = nullptr;
};

// What a dynamic blur of blurriness b does to a viewport.
struct DynamicBlurPlan {
  uint32_t reduction = 2;  // e
  uint32_t downsizeFactor = 2;
  uint32_t smallWidth = 0;
  uint32_t smallHeight = 0;
  bool blurPasses = false;
  float radius = 0;  // (b - 1) / viewport width, at least 0
  float aspect = 1;
  float finalFactor = 0;  // min(b / 2, 1)
};
DynamicBlurPlan PlanDynamicBlur(float blurriness, float viewportWidth, float viewportHeight);
// The six blur weights, normalised so that the mirrored kernel sums to 1.
std::array<float, 6> DynamicBlurWeights();

// The engine's 15-bit linear congruential draw.
uint32_t NextRandom15(uint32_t& state);
// One frame of the film grain's noise clock: the clock advanced by the
// step; past the period, a new offset (integers within the noise size) and
// the period taken off. The phase is the fraction of the period reached.
struct GrainClock {
  float clock = 0;
  float offsetX = 0;
  float offsetY = 0;
  float phase = 0;
  bool moved = false;
};
GrainClock AdvanceGrainClock(float clock, float frequency, float stepMs, float noiseWidth,
                             float noiseHeight, float offsetX, float offsetY,
                             uint32_t& randomState);

// The film grain's four pixel registers for the frame's phase and the
// noise texture's texel size (h, g).
std::array<float, 16> FilmGrainConstants(const Material& material, float phase, float h, float g);

// The FXAA pixel constants: two registers for preset 0, four otherwise.
std::vector<float> FxaaConstants(int32_t preset, float width, float height);

}  // namespace zrn
