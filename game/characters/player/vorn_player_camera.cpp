/*
 * Supplies the geometry the cameras share: the final transform, the eased curve, and orientation
 * and offset helpers. An offset is turned by the orientation already in the transform, so the
 * angles are set first.
 */
#include "game/characters/player/vorn_player_camera.h"

#include <algorithm>
#include <cmath>

Matrix4 VornPlayerCamera::SCameraResult::CameraTransform() const {
  Matrix4 camera = transform;
  camera.position -= transform.orientation.Direction() * distance;
  return camera;
}

Vector3 VornPlayerCamera::SCameraResult::WorldDirection(const Matrix3& characterOrientation) const {
  return characterOrientation * transform.orientation.Direction();
}

float VornPlayerCameraCurve::Lookup(float at) const {
  const int32_t knots = std::clamp(count, 0, kMaxKnots);
  if (knots == 0) return kEmptyValue;
  if (at <= x[0]) return y[0];
  for (int32_t i = 1; i < knots; ++i) {
    // Reached only with x[i - 1] < at <= x[i], so the span is positive.
    if (at <= x[i]) {
      // With knots (0, 2) and (1, 4), 0.25 gives t = 0.25, an ease of 0.15625 and the answer
      // 2.3125.
      const float t = (at - x[i - 1]) / (x[i] - x[i - 1]);
      return y[i - 1] + (y[i] - y[i - 1]) * (3.0f * t * t - 2.0f * t * t * t);
    }
  }
  return y[knots - 1];
}

void SetCameraOrientationFromAngles(Matrix4& transform, float pitch, float yaw) {
  Matrix3 pitched;
  pitched.SetDirectionAndAside({0.0f, std::sin(pitch), std::cos(pitch)}, {1.0f, 0.0f, 0.0f});
  Matrix3 turn;
  turn.SetRotationY(yaw);
  // Pitch applies first, then yaw about the vertical; the other order would tilt the side axis.
  transform.orientation = turn * pitched;
}

void ApplyCameraOffset(Matrix4& transform, const Vector3& offset) {
  transform.position += transform.orientation * offset;
}
