/*
 * Computes the scene camera's values for a frame from the arguments alone, with no state kept
 * between calls. The jump tests and TransformDifference share one orientation measure, and
 * DrawVisibleDistance builds on DrawShadowRange, so shadows can push the drawn range past both
 * view limits.
 */
#include "world/frame_camera.h"

#include <algorithm>
#include <cmath>

float CameraEase(float t) {
  constexpr float kThird = 1.0f / 3.0f;
  if (t < kThird) return 2.0f * t * t;
  if (t > 2.0f * kThird) return 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
  return 2.0f / 9.0f + (5.0f / 3.0f) * (t - kThird);
}

float CameraHeightAboveGround(float cameraHeight, float surfaceHeight) {
  return std::max(cameraHeight, surfaceHeight + kCameraGroundClearance);
}

// Both ramps are 0.4 m long, hence the 2.5, but the factor's lies 0.1 m higher than the fog's. At
// depth -0.1 with a scene fog of 900 the fog is 0.2 x 2.5 x (20 - 900) + 900 = 460 and the factor
// 0.3 x 2.5 = 0.75.
UnderwaterView UnderwaterViewAt(float depth, float sceneFogDistance) {
  constexpr float kUnderwaterFog = 20.0f;
  UnderwaterView view{};
  if (depth < -0.3f)
    view.fogDistance = sceneFogDistance;
  else if (depth > 0.1f)
    view.fogDistance = kUnderwaterFog;
  else
    view.fogDistance = (depth + 0.3f) * 2.5f * (kUnderwaterFog - sceneFogDistance) + sceneFogDistance;
  if (depth <= -0.4f)
    view.factor = 0.0f;
  else if (depth > 0.0f)
    view.factor = 1.0f;
  else
    view.factor = (depth + 0.4f) * 2.5f;
  return view;
}

float CameraFarClip(float sceneFogDistance) { return std::max(sceneFogDistance, 1250.0f); }

namespace frame_camera {
namespace {

// Between two pure rotations the sum is 4 - 4 cos(angle), so CameraJumped's 0.1 is a turn of about
// 12.8 degrees.
float OrientationDifference(const Matrix3& a, const Matrix3& b) {
  float sum = 0.0f;
  for (int index = 0; index < 9; ++index) {
    const float difference = a.m[index] - b.m[index];
    sum += difference * difference;
  }
  return sum;
}

}  // namespace
}  // namespace frame_camera

float TransformDifference(const Matrix4& a, const Matrix4& b) {
  return frame_camera::OrientationDifference(a.orientation, b.orientation) + (a.position - b.position).SquaredSize();
}

bool CameraJumped(const Matrix4& before, const Matrix4& after) {
  return (after.position - before.position).SquaredSize() > 100.0f ||
         frame_camera::OrientationDifference(before.orientation, after.orientation) > 0.1f;
}

bool FieldOfViewJumped(float before, float after) {
  // The change is measured against the new value, so a new value of zero needs its own answer.
  if (after == 0.0f) return before != 0.0f;
  return std::abs(before - after) / after > 0.1f;
}

Matrix3 SaneCameraOrientation(const Matrix3& orientation) {
  bool nearUnit = true;
  bool longEnough = true;
  for (int column = 0; column < 3; ++column) {
    const float squared = orientation.Column(column).SquaredSize();
    // The negated comparisons make a NaN column fail both tests, so it ends as the identity.
    if (!(std::abs(squared - 1.0f) <= 0.1f)) nearUnit = false;
    if (!(squared >= 0.1f)) longEnough = false;
  }
  if (nearUnit) return orientation;
  Matrix3 result;
  if (longEnough) {
    result.SetDirectionAndUp(orientation.Direction(), orientation.Up());
  } else {
    result.SetIdentity();
  }
  return result;
}

Vector3 OutsideCameraOffsetStep(const Vector3& offset, const Vector3& target, float deltaT) {
  const Vector3 towards = target - offset;
  const float distance = towards.Size();
  const float step = (4.0f * distance + 0.4f) * deltaT;
  // Also catches a distance of zero before the division below. A deltaT of 0.25 or more reaches
  // any target in one step.
  if (distance <= step) return target;
  return offset + towards * (step / distance);
}

float DrawShadowRange(float detailLevel, float shadowSetting) {
  return detailLevel < 1.0f ? 0.0f : shadowSetting + std::max(shadowSetting, 100.0f);
}

float DrawVisibleDistance(float farDistance, float objectViewDistance, float detailLevel, float shadowSetting) {
  return std::max(std::min(farDistance, objectViewDistance), DrawShadowRange(detailLevel, shadowSetting));
}
