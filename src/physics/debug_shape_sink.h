#pragma once
// Where the physics debug drawing puts its one-frame shapes: lines, boxes
// (axis-aligned or placed by a transform), one-triangle polygons and texts.
// The debug shapes and the scene's texts live in the drawing layers above
// the physics; until they install their sink there is none, nothing is
// drawn and the world keeps its debug mode at 0 (as on the dedicated
// server). Colours are 32-bit ARGB; flags are the debug shape flags.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"

namespace zrn {

// Debug shape flags.
inline constexpr uint32_t kDebugShapeNoZWrite = 2;
inline constexpr uint32_t kDebugShapeWireframe = 4;
inline constexpr uint32_t kDebugShapeTransparent = 8;
inline constexpr uint32_t kDebugShapeOnce = 32;

inline constexpr uint32_t kDebugLineFlags = kDebugShapeOnce;
inline constexpr uint32_t kDebugSolidFlags = kDebugShapeOnce | kDebugShapeWireframe;
inline constexpr uint32_t kDebugTranslucentFlags = kDebugShapeOnce | kDebugShapeTransparent;
inline constexpr uint32_t kDebugCentreOfMassFlags = kDebugShapeOnce | kDebugShapeTransparent | kDebugShapeNoZWrite;

// A debug shape the drawing layer keeps and draws again through one-frame
// instances of it.
class DebugShape {
 public:
  virtual ~DebugShape() = default;
};

// The flags of an instance of a kept debug shape.
inline constexpr uint32_t kDebugInstanceFlags = kDebugShapeOnce;

class DebugShapeSink {
 public:
  virtual ~DebugShapeSink() = default;

  // False for the sink that stands for no drawing layer.
  virtual bool IsPresent() const = 0;
  virtual void Line(const Vector3& from, const Vector3& to, uint32_t argb, uint32_t flags) = 0;
  virtual void Box(const Vector3& minimum, const Vector3& maximum, uint32_t argb, uint32_t flags) = 0;
  virtual void PlacedBox(const Vector3& minimum, const Vector3& maximum, const Matrix4& placement, uint32_t argb,
                         uint32_t flags) = 0;
  virtual void Triangle(const Vector3& a, const Vector3& b, const Vector3& c, uint32_t argb, uint32_t flags) = 0;
  virtual void Text(const Vector3& location, std::string_view text) = 0;

  // Kept shapes; a sink that keeps none makes nothing and draws no
  // instance. A sphere about the origin; a cylinder along the axis (0 x,
  // 1 y, 2 z) centred on the origin; triangles, three corners each.
  virtual std::shared_ptr<DebugShape> MakeSphere(float radius, uint32_t argb, uint32_t flags) { return nullptr; }
  virtual std::shared_ptr<DebugShape> MakeCylinder(float radius, float height, int axis, uint32_t argb,
                                                   uint32_t flags) {
    return nullptr;
  }
  virtual std::shared_ptr<DebugShape> MakeMesh(std::vector<Vector3> corners, uint32_t argb, uint32_t flags) {
    return nullptr;
  }
  // A one-frame instance of a kept shape placed by the transform.
  virtual void DrawInstance(const std::shared_ptr<DebugShape>& shape, const Matrix4& placement, uint32_t flags) {}
};

// The sink that draws nothing.
DebugShapeSink& NoDebugShapes();

// Null restores the sink that draws nothing. The sink must outlive its use.
void InstallDebugShapeSink(DebugShapeSink* sink);
DebugShapeSink& InstalledDebugShapeSink();

}  // namespace zrn
