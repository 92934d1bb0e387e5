#pragma once
// A placement with its cached scale. A frame is either in uniform mode
// (an orthogonal orientation with one scale: only the scale is kept, the
// maximum scale reads -1) or in general mode, where the maximum scale bounds
// how far the orientation may stretch a vector.

#include "core/math/matrix3.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"

class FrameBase {
 public:
  // The identity, scale 1, uniform mode.
  FrameBase();
  // uniform: uniform mode with the direction axis's length as the scale;
  // otherwise the general scale.
  FrameBase(const Matrix4& transform, bool uniform);
  FrameBase(const FrameBase&) = default;
  FrameBase& operator=(const FrameBase&) = default;
  virtual ~FrameBase() = default;

  const Matrix4& Transform() const { return transform_; }
  const Matrix3& Orientation() const { return transform_.orientation; }
  const Vector3& Position() const { return transform_.position; }
  float Scale() const { return scale_; }
  float MaxScale() const { return maxScale_; }
  bool IsUniform() const { return maxScale_ < 0.0f; }

  // The scale is left alone.
  virtual void SetPosition(const Vector3& position);
  // The scale follows in the frame's current mode.
  virtual void SetTransform(const Matrix4& transform);
  // Goes to general mode; the new scale.
  virtual float SetTransformGeneral(const Matrix4& transform);
  // Stays uniform only while the axes are orthogonal with equal lengths;
  // the new scale.
  virtual float SetTransformDetect(const Matrix4& transform);
  // An orthonormal orientation: scale 1.
  virtual void SetDirectionAndUp(const Vector3& direction, const Vector3& up);
  // The scale follows in the frame's current mode.
  virtual void SetOrientation(const Matrix3& orientation);
  virtual void SetOrientationGeneral(const Matrix3& orientation);
  // The orientation becomes the uniform scale matrix of the value.
  virtual void SetScale(float scale);
  virtual Matrix4 GetInvTransform() const;

  // The orientation replaced with the cached scale left as it was: for
  // callers that keep the scale right themselves.
  void SetOrientationKeepScale(const Matrix3& orientation) { transform_.orientation = orientation; }

 protected:
  // The orientation and both scales, as a copy takes them.
  void SetState(const Matrix3& orientation, float scale, float maxScale);
  void UpdateScale();
  void UpdateUniformScale();
  void UpdateGeneralScale();

 private:
  Matrix4 transform_;
  float scale_ = 1.0f;
  float maxScale_ = -1.0f;
};

// The orientation halfway along the spherical path from a to b at t; both
// may carry a uniform scale, which is interpolated with them.
Matrix3 SlerpOrientation(const Matrix3& a, const Matrix3& b, float t);

// Between two transforms at t: the position linearly, the orientation
// spherically when the two differ (the later one's otherwise).
void InterpolateTransform(Matrix4& result, const Matrix4& earlier, const Matrix4& later, float t);
