#pragma once
// Small helpers the input-driven cameras share: the world's up, a view's
// heading on the ground and the value of a pair of opposite user actions.

#include "core/math/vector3.h"
#include "entities/camera_input.h"

namespace camera_steering {

inline constexpr Vector3 kWorldUp(0.0f, 1.0f, 0.0f);

// The view's heading on the ground; straight ahead along z for a view
// looking straight up or down.
inline Vector3 Heading(const Vector3& direction) {
  const Vector3 flat(direction.x, 0.0f, direction.z);
  return flat.SquaredSize() > 0.0f ? flat.Normalized() : Vector3(0.0f, 0.0f, 1.0f);
}

inline float Pair(CameraInput& input, CameraAction positive, CameraAction negative) {
  return input.Action(positive) - input.Action(negative);
}

inline bool EitherKey(CameraInput& input, int32_t left, int32_t right) {
  return input.KeyHeld(left) || input.KeyHeld(right);
}

}  // namespace camera_steering
