#pragma once
// Light shafts from the sun over the frame: the frame copy combined with
// the shared sun mask, with an over-burn ramp.
//
// Equal over-burn start and end make the ramp's factor infinite; the
// constants are passed as computed and the shader bears them.

#include <array>
#include <cstdint>

#include "src/postprocess/effect_type.h"
#include "src/postprocess/sun_mask.h"

namespace zrn {

class GodRaysEffect final : public PostProcessEffectWithSunMask {
 public:
  static const TypeInfo kTypeInfo;
  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || PostProcessEffectWithSunMask::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return kTypeInfo.name; }

  GodRaysEffect();
  // Off (and the mask's use given back) without a sun-mask material name or
  // below 0.05 intensity.
  bool IsActive(int32_t camera, BaseWorld* world, void* binding, Material* material) const override;
  void Render(int32_t context, int32_t position, const PostProcessView& view, int32_t camera,
              BaseWorld* world, void* binding, Material* material) override;
};

class MatGodRays final : public MatPostprocess {
 public:
  enum Row : uint32_t {
    kIntensity,
    kSunVisible,
    kOverBurnIntensity,
    kOverBurnStart,
    kOverBurnEnd,
    kSunMaskMat
  };
  explicit MatGodRays(IMaterialSystem& owner);
  ~MatGodRays() override;
  void GetClassName(const char*& name) const override { name = "GodRaysEffect"; }
  void GetDescription(const char*& text) const override {
    text = "Effect used to see sun rays going through other geometry";
  }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, "GodRaysEffect"); }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  void CreateShaders() override;
  void FillDefaults(Material& material) override;
  RendererShader* VertexShader() const { return vertex_; }
  RendererShader* PixelShader() const { return pixel_; }

 private:
  RendererShader* vertex_ = nullptr;
  RendererShader* pixel_ = nullptr;
  RendererShader* unused_ = nullptr;
};

// The god rays' pixel constants for the sun's screen position (16 floats;
// 4 to 7 unused).
std::array<float, 16> GodRaysPixelConstants(const SunScreen& sun, float viewportHeight,
                                            const Material& material,
                                            const std::array<float, 3>& sunColour);

// The post-process classes' pass value and the state bits they keep.
inline constexpr int32_t kScreenEffectPassValue = 3;
inline constexpr uint16_t kScreenEffectPassBits = 0xfe91;

}  // namespace zrn
