#pragma once
// The camera and the planes one view of the render pipeline is drawn
// from, as the scene hands them to BeginView, and the views its passes
// push on the material side.

#include <array>
#include <cstdint>

#include "core/math/matrix3.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"
#include "src/base_world/camera.h"

namespace zrn {

// Render modes run from 1 to 8: modes 1 to 3 draw the depth pre-pass, the
// sun shadows and the rain mask; modes 7 and 8 draw no light lists; mode 8
// is wireframe and leaves the material system's layer settings alone.
inline constexpr int32_t kRenderModeWireframe = 8;

struct ViewCamera {
  CameraParams params;
  int32_t renderMode = 1;

  const Vector3& Position() const { return params.transform.position; }
};

// Inside a plane is normal . p - d <= 0: normals point out.
struct PlaneSet {
  static constexpr uint32_t kMax = 8;
  uint32_t count = 0;
  std::array<Plane, kMax> planes{};

  void Add(const Plane& plane) {
    if (count < kMax) planes[count++] = plane;
  }
};

// A view pushed on the material system: an orthographic box (width,
// height) or a perspective cone (field of view in degrees, aspect).
struct PassView {
  Vector3 position;
  Matrix3 orientation;
  bool orthographic = false;
  float width = 0;
  float height = 0;
  float fieldOfView = 90;
  float aspect = 1;
  float nearDistance = 0;
  float farDistance = 0;
};

}  // namespace zrn
