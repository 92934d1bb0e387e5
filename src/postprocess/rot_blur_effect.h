#pragma once
// The rotation blur: smears the image along the camera's rotation since the
// previous frame, scaled by depth, over a coarse 16 x 10 grid.
//
// The previous camera is kept per material and rewritten by every frame
// drawn, blurred or not; a material that never saw a camera blurs nothing.

#include <array>
#include <cstdint>
#include <vector>

#include "core/math/matrix3.h"
#include "src/postprocess/effect_type.h"
#include "src/postprocess/mat_postprocess.h"
#include "src/postprocess/post_process_effect.h"

namespace zrn {

class VertexBuffer;

class RotBlurEffect final : public PostProcessEffect {
  VORN_POST_PROCESS_EFFECT(RotBlurEffect)
 public:
  RotBlurEffect() { InitQuad(kQuadDeclaration); }
  bool IsActive(int32_t camera, BaseWorld* world, void* binding, Material* material) const override;
  void Render(int32_t context, int32_t position, const PostProcessView& view, int32_t camera,
              BaseWorld* world, void* binding, Material* material) override;
};

class MatRotBlur final : public MatPostprocess {
 public:
  enum Row : uint32_t { kPower, kMinAnglePerSec, kMaxAnglePerSec, kMinDepth, kMaxDepth, kPrevious };
  static constexpr uint32_t kGridVertices = 340;
  static constexpr uint32_t kGridPrimitives = 338;
  static constexpr uint32_t kGridStride = 8;

  explicit MatRotBlur(IMaterialSystem& owner);
  ~MatRotBlur() override;
  void GetClassName(const char*& name) const override { name = "RotBlurEffect"; }
  void GetDescription(const char*& text) const override {
    text = "Rotation blur simulation, obsolete.";
  }
  bool IsKindOf(const char* name) const override { return AnswersTo(name, "RotBlurEffect"); }
  bool IsAbstract() const override { return false; }
  bool IsSelectable() const override { return true; }
  // 3 when a device is there but the grid could not be made; a server
  // without a device draws nothing and keeps the class.
  int32_t CreateDeviceResources(const TiXmlElement* settings) override;
  void ReleaseResources() override;
  void CreateShaders() override;
  void FillDefaults(Material& material) override;

  RendererShader* VertexShader() const { return vertex_; }
  RendererShader* PixelShader() const { return pixel_; }
  VertexBuffer* Grid() const { return grid_; }
  uint32_t Declaration() const { return declaration_; }

 private:
  RendererShader* vertex_ = nullptr;
  RendererShader* pixel_ = nullptr;
  VertexBuffer* grid_ = nullptr;
  uint32_t declaration_ = 0;
};

// The grid's 340 (x, y) vertices: per row of ten, 17 columns of a top and a
// bottom vertex, one strip over the unit square.
std::vector<float> RotBlurGrid();

// One frame of the blur from the previous and the current camera (their
// twelve floats: three axes, then the position).
struct RotBlurStep {
  bool draw = false;
  float angle = 0;   // degrees between the frames
  Matrix3 rotation;  // the blur's rotation, when drawn
};
RotBlurStep ComputeRotBlur(const float (&previous)[16], const std::array<float, 12>& current,
                           float dt, float minAnglePerSec, float maxAnglePerSec);

// The vertex constants' rows 2 to 5 (16 floats) and the pixel row.
std::array<float, 16> RotBlurVertexRows(const Matrix3& rotation, float p0, float p1, float power);
std::array<float, 4> RotBlurPixelRow(float minDepth, float maxDepth, float depthRange);

}  // namespace zrn
