/*
 * Caches the scale of a placement beside its transform. Setters that replace the orientation
 * either measure it again or assign the known scale directly, so Scale() and MaxScale() cost
 * nothing to read. The sign of maxScale_ doubles as the mode flag, which is why the setters test
 * IsUniform() before writing to it. The two interpolation functions work on bare matrices and
 * touch no frame's cache.
 */
#include "core/math/frame_base.h"

#include <algorithm>
#include <cmath>

#include "core/math/quaternion.h"

namespace {

constexpr float kSquaredLengthTolerance = 0.001f;

// The tolerance is absolute and applies to squared lengths, so it tightens as axes grow: at length
// 10 the squares are near 100 and the lengths must agree to about 0.00005. A NaN makes the answer
// false.
bool SquaredLengthsAgree(const Vector3& squared) {
  return std::fabs(squared.x - squared.y) <= kSquaredLengthTolerance &&
         std::fabs(squared.y - squared.z) <= kSquaredLengthTolerance &&
         std::fabs(squared.x - squared.z) <= kSquaredLengthTolerance;
}

// The rotation of a scaled quaternion at unit length, and the scale of the
// orientation it came from (its squared length).
Quaternion UnitPart(const Quaternion& q, float& scale) {
  scale = q.Dot(q);
  // The negated test also catches a NaN, so the division below is reached only with a usable
  // length. The scale is already written by then and keeps its measured value.
  if (!(scale > kTinySquaredLength)) return Quaternion{};
  return q * (1.0f / std::sqrt(scale));
}

}  // namespace

FrameBase::FrameBase() : transform_(kIdentityMatrix4) {}

FrameBase::FrameBase(const Matrix4& transform, bool uniform) : transform_(transform) {
  if (uniform) {
    UpdateUniformScale();
  } else {
    UpdateGeneralScale();
  }
}

void FrameBase::SetPosition(const Vector3& position) { transform_.position = position; }

void FrameBase::SetTransform(const Matrix4& transform) {
  transform_ = transform;
  UpdateScale();
}

float FrameBase::SetTransformGeneral(const Matrix4& transform) {
  transform_ = transform;
  UpdateGeneralScale();
  return scale_;
}

float FrameBase::SetTransformDetect(const Matrix4& transform) {
  transform_ = transform;
  Vector3 squared;
  // Order matters: a frame already in general mode stays there even for an orthogonal matrix, and
  // squared is filled in only when IsOrthogonal succeeds.
  if (IsUniform() && transform_.orientation.IsOrthogonal(&squared) && SquaredLengthsAgree(squared)) {
    UpdateUniformScale();
  } else {
    UpdateGeneralScale();
  }
  return scale_;
}

void FrameBase::SetDirectionAndUp(const Vector3& direction, const Vector3& up) {
  transform_.orientation.SetDirectionAndUp(direction, up);
  scale_ = 1.0f;
  // Writing 1 in uniform mode would overwrite the negative marker and switch the frame to general
  // mode.
  if (!IsUniform()) maxScale_ = 1.0f;
}

void FrameBase::SetOrientation(const Matrix3& orientation) {
  transform_.orientation = orientation;
  UpdateScale();
}

void FrameBase::SetOrientationGeneral(const Matrix3& orientation) {
  transform_.orientation = orientation;
  UpdateGeneralScale();
}

void FrameBase::SetScale(float scale) {
  transform_.orientation.SetScale(scale, scale, scale);
  scale_ = scale;
  if (!IsUniform()) maxScale_ = scale;
}

Matrix4 FrameBase::GetInvTransform() const {
  Matrix4 inverse;
  if (IsUniform()) {
    // Dividing by squared row lengths is enough here because uniform mode implies orthogonal rows;
    // general mode may hold a skewed orientation.
    inverse.SetInvertScaled(transform_);
  } else {
    inverse.SetInvertRotation(transform_);
  }
  return inverse;
}

// maxScale also sets the mode: a negative value makes the frame uniform. Nothing is measured, so
// the three values must belong together.
void FrameBase::SetState(const Matrix3& orientation, float scale, float maxScale) {
  transform_.orientation = orientation;
  scale_ = scale;
  maxScale_ = maxScale;
}

void FrameBase::UpdateScale() {
  if (IsUniform()) {
    UpdateUniformScale();
  } else {
    UpdateGeneralScale();
  }
}

void FrameBase::UpdateUniformScale() {
  const float squared = transform_.orientation.Direction().SquaredSize();
  scale_ = squared > kTinySquaredLength ? std::sqrt(squared) : 0.0f;
  maxScale_ = -1.0f;
}

// ScaleBounds works in squares, hence the roots. Orthogonal axes of lengths 1, 2 and 2 give a mean
// of 3 and a bound of 4, so scale 1.732 and maximum 2. The maximum is no longer negative, which
// puts the frame in general mode.
void FrameBase::UpdateGeneralScale() {
  float mean = 0.0f;
  float bound = 0.0f;
  transform_.orientation.ScaleBounds(mean, bound);
  scale_ = std::sqrt(mean);
  maxScale_ = std::sqrt(bound);
}


Matrix3 SlerpOrientation(const Matrix3& a, const Matrix3& b, float t) {
  float scaleA = 0.0f;
  float scaleB = 0.0f;
  // The scales are taken off so that the slerp sees unit quaternions, then blended linearly and
  // put back: scales 1 and 3 at t = 0.5 give 2.
  const Quaternion unitA = UnitPart(QuaternionFromScaledMatrix(a), scaleA);
  const Quaternion unitB = UnitPart(QuaternionFromScaledMatrix(b), scaleB);
  const Quaternion q = QuaternionSlerp(unitA, unitB, t).Normalize();
  // The matrix to quaternion conversion gives the conjugate of the
  // quaternion whose matrix is the source.
  Matrix3 result = Quaternion{-q.x, -q.y, -q.z, q.w}.ToMatrix();
  result.ScaleInPlace(scaleA + (scaleB - scaleA) * t);
  return result;
}

void InterpolateTransform(Matrix4& result, const Matrix4& earlier, const Matrix4& later, float t) {
  // Computed before result is written, so result may be the same object as earlier or later.
  const Vector3 position = earlier.position + (later.position - earlier.position) * t;
  if (earlier.orientation == later.orientation) {
    result.orientation = later.orientation;
  } else {
    result.orientation = SlerpOrientation(earlier.orientation, later.orientation, t);
  }
  result.position = position;
}
