#pragma once
// Where the physics debug drawing lands: its lines, boxes and triangles
// become one-frame debug shapes of the current collection, its kept shapes
// shapes outside any collection that each drawn instance clones, and its
// texts the diagnostic texts of the process's Scene (none without one).
// Whatever flags the drawing passes, what it draws lives one frame, so
// nothing piles up across frames. The sink lives as long as the process: a
// physics world keeps the sink it was made with, and may outlive the Scene.

#include <memory>
#include <string_view>
#include <vector>

#include "src/physics/debug_shape_sink.h"

class SceneDebugShapes final : public zrn::DebugShapeSink {
 public:
  bool IsPresent() const override { return true; }
  void Line(const Vector3& from, const Vector3& to, uint32_t argb, uint32_t flags) override;
  void Box(const Vector3& minimum, const Vector3& maximum, uint32_t argb, uint32_t flags) override;
  void PlacedBox(const Vector3& minimum, const Vector3& maximum, const Matrix4& placement,
                 uint32_t argb, uint32_t flags) override;
  void Triangle(const Vector3& a, const Vector3& b, const Vector3& c, uint32_t argb,
                uint32_t flags) override;
  void Text(const Vector3& location, std::string_view text) override;

  std::shared_ptr<zrn::DebugShape> MakeSphere(float radius, uint32_t argb, uint32_t flags) override;
  std::shared_ptr<zrn::DebugShape> MakeCylinder(float radius, float height, int axis, uint32_t argb,
                                                uint32_t flags) override;
  std::shared_ptr<zrn::DebugShape> MakeMesh(std::vector<Vector3> corners, uint32_t argb,
                                            uint32_t flags) override;
  void DrawInstance(const std::shared_ptr<zrn::DebugShape>& shape, const Matrix4& placement,
                    uint32_t flags) override;
};

// The one sink, for the process's lifetime.
SceneDebugShapes& TheSceneDebugShapes();
