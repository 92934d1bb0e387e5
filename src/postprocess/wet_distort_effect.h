#pragma once
// The wet screen distortion: a fixed mesh of small triangles whose
// vertices carry random phases moves in two sine waves per axis, and the
// distorted image is mixed with a blurred copy, more towards the top or
// the bottom of the screen.
//
// The mesh is built once with the class; vertices that neighbouring rows
// share carry equal phases, so the mesh never tears.

#include <array>
#include <cstdint>
#include <vector>

#include "src/postprocess/effect_type.h"
#include "src/postprocess/mat_postprocess.h"
#include "src/postprocess/post_process_effect.h"
#include "src/system/gauss_kernel.h"

namespace zrn {

class VertexBuffer;

class WetDistortEffect final : public PostProcessEffect {
  VORN_POST_PROCESS_EFFECT(WetDistortEffect)
 public:
  static constexpr uint32_t kKernelTaps = 9;
  WetDistortEffect();
  bool IsActive(int32_t camera, BaseWorld* world, void* binding, Material* material) const override;
  void Render(int32_t context, int32_t position, const PostProcessView& view, int32_t camera,
              BaseWorld* world, void* binding, Material* material) override;
  const GaussKernel& Kernel() const { return kernel_; }

 private:
  GaussKernel kernel_;
};

class MatWetDistort final : public MatPostprocess {
 public:
  enum Row : uint32_t {
    kBlurPower,
    kLocalBlurPower,
    kEffectPowerTop,
    kEffectPowerBottom,
    kBlurDownSize,
    kBlurGauss,
    kWaveSpeedX1,
    kWaveSpeedX2,
    kWaveSpeedY1,
    kWaveSpeedY2,
    kWaveAmpX1,
    kWaveAmpX2,
    kWaveAmpY1,
    kWaveAmpY2,
    kPhaseRandX,
    kPhaseRandY,
    kPhasePosX,
    kPhasePosY
  };
  static constexpr uint32_t kMeshRows = 50;
  static constexpr uint32_t kMeshColumns = 82;
  static constexpr uint32_t kMeshVertices = 8200;
  static constexpr uint32_t kMeshPrimitives = 8198;
  static constexpr uint32_t kVertexFloats = 5;
  static constexpr uint32_t kPhaseCount = 12699;

  explicit MatWetDistort(IMaterialSystem& owner);
  ~MatWetDistort() override;
  void GetClassName(const char*& name) const override { name = "WetDistortEffect"; }
  void GetDescription(const char*& text) const override { text = "Screen wet distortion"; }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, "WetDistortEffect"); }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  // 3 when a device is there but the mesh could not be made; a server
  // without a device draws nothing and keeps the class.
  int32_t CreateDeviceResources(const TiXmlElement* settings) override;
  void ReleaseResources() override;
  void CreateShaders() override;

  RendererShader* VertexShader() const { return vertex_; }
  RendererShader* PixelShader() const { return pixel_; }
  VertexBuffer* Mesh() const { return mesh_; }
  uint32_t Declaration() const { return declaration_; }

 private:
  RendererShader* vertex_ = nullptr;
  RendererShader* pixel_ = nullptr;
  VertexBuffer* mesh_ = nullptr;
  uint32_t declaration_ = 0;
};

// The phase table from draws in 0 to 32767, each mapped into [-pi, pi].
std::vector<float> WetDistortPhases(int (*draw)());
// The mesh's vertices (x, y and three phases each), row by row, a top and
// a bottom vertex per column; phases holds kPhaseCount values.
std::vector<float> WetDistortMesh(const std::vector<float>& phases);
// Rows 2 to 5 of the vertex constants (16 floats).
std::array<float, 16> WetDistortVertexRows(const Material& material, float worldTime);

}  // namespace zrn
