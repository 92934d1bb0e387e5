#pragma once
// The camera and the frustum one view of the render pipeline is drawn
// from, as the scene hands them to BeginView.

#include <array>
#include <cstdint>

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

// Planes as (normal, distance) with the normals pointing out: a point p is
// inside when normal·p - distance <= 0.
struct ViewFrustum {
  static constexpr uint32_t kMaxPlanes = 8;
  uint32_t planeCount = 0;
  std::array<std::array<float, 4>, kMaxPlanes> planes{};
};

}  // namespace zrn
