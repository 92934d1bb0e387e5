#pragma once
// The render camera: a world transform with a perspective frustum, every
// matrix and clip plane drawing and visibility code derive from it, and the
// sphere, box, segment and direction tests against those planes.
//
// The planes and derived matrices are valid only after Adjust. Every plane's
// normal points into the frustum (Plane::Distance > 0 inside). Clip bits: 1
// near, 2 far, 4 left, 8 right, 16 top, 32 bottom. The camera is a plain
// value: a copy keeps every derived field and owns nothing.

#include <cstdint>

#include "core/math/frame_base.h"
#include "core/math/matrix3.h"
#include "core/math/matrix4.h"
#include "core/math/plane.h"
#include "core/math/vector3.h"

class Engine;

namespace camera_clip {
inline constexpr uint32_t kNear = 1;
inline constexpr uint32_t kFar = 2;
inline constexpr uint32_t kLeft = 4;
inline constexpr uint32_t kRight = 8;
inline constexpr uint32_t kTop = 16;
inline constexpr uint32_t kBottom = 32;
inline constexpr uint32_t kAll = 63;
}  // namespace camera_clip

// A box by its minimum and maximum corners.
struct CameraBox {
  Vector3 min;
  Vector3 max;
};

class Camera : public FrameBase {
 public:
  // Near 1, far 100, both tangents 1, no position.
  Camera();

  // Looking along +x with world up; the position at the negated float
  // maximum, which callers read as no position; no speed.
  void ResetTransform();
  // Stores the values without recomputing anything; left is kept in
  // [0.01, 10].
  void SetPerspective(float nearClip, float farClip, float left, float top, float clipDistance1,
                      float clipDistance2, float clipParam);
  // Stores the values, then Adjust with the process's engine.
  void SetClipRange(float nearClip, float farClip, float clipDistance1, float clipDistance2,
                    float clipParam);
  // Every derived field recomputed; null: the process's engine (none: a
  // screen of 0 by 0 pixels).
  void Adjust(Engine* engine);

  // The planes the sphere lies wholly outside of (0: it may be seen);
  // crossing, when given, takes the planes it touches or crosses.
  uint32_t ClipFlags(const Vector3& centre, float radius, uint32_t* crossing = nullptr) const;
  uint32_t ClipFlagsWithFarPlane(const Vector3& centre, float radius, const Plane& farPlane,
                                 uint32_t* crossing = nullptr) const;
  uint32_t ClipFlagsFarDistance(const Vector3& centre, float radius, uint32_t* crossing,
                                float farDistance) const;
  // A world-space box against the planes of the mask: those it lies wholly
  // outside of.
  uint32_t ClipFlagsBox(const CameraBox& box, uint32_t mask) const;
  // A model-space box placed by the transform against the planes of mask;
  // mask loses the planes the box lies wholly inside of.
  uint32_t ClipFlagsOrientedBox(const Matrix4& transform, const CameraBox& box,
                                uint32_t& mask) const;
  // The sphere first, then the box on the planes the sphere crosses; mask
  // ends with the planes the object still has to be clipped against.
  bool IsClipped(const Vector3& centre, float radius, const Matrix4& transform,
                 const CameraBox& box, uint32_t& mask) const;
  // Whether a moving sphere (a segment with a radius) lies wholly outside.
  bool IsSegmentClipped(const Vector3& start, const Vector3& end, float radius,
                        const Plane& farPlane) const;
  bool IsSegmentClippedFarDistance(const Vector3& start, const Vector3& end, float radius,
                                   float farDistance) const;
  // A direction (a point at infinity) against the plane normals.
  uint32_t DirectionClipFlags(const Vector3& direction, const Plane& farPlane) const;
  uint32_t DirectionClipFlagsFarDistance(const Vector3& direction, float farDistance) const;

  // A far-type plane at a distance along the view.
  Plane FarPlaneAt(float distance) const;

  float Near() const { return cNear_; }
  float Far() const { return cFar_; }
  float Left() const { return cLeft_; }
  float Top() const { return cTop_; }
  float InvLeft() const { return invLeft_; }
  float InvTop() const { return invTop_; }
  float ClipDistance1() const { return clipDistance1_; }
  float ClipDistance2() const { return clipDistance2_; }
  float ClipParam() const { return clipParam_; }
  // Whether a position was ever set (a component above -1e30).
  bool HasPosition() const { return Position().x > -1.0e30f; }

  const Matrix4& ScreenProjection() const { return screenProjection_; }
  const Matrix4& Projection() const { return projection_; }
  const Matrix4& InvScaleTangents() const { return invScaleTangents_; }
  const Matrix4& ScaleTangents() const { return scaleTangents_; }
  const Matrix4& ScaledInvTransform() const { return scaledInvTransform_; }
  const Matrix3& ScaledInvTransformNormal() const { return scaledInvTransformNormal_; }
  const Matrix4& ScaledTransform() const { return scaledTransform_; }
  float PixelAreaFactor() const { return pixelAreaFactor_; }
  float InvPixelAreaFactor() const { return invPixelAreaFactor_; }
  const Plane& NearPlane() const { return nearPlane_; }
  const Plane& FarPlane() const { return farPlane_; }
  const Plane& LeftPlane() const { return leftPlane_; }
  const Plane& RightPlane() const { return rightPlane_; }
  const Plane& TopPlane() const { return topPlane_; }
  const Plane& BottomPlane() const { return bottomPlane_; }
  const Plane& ClipPlane1() const { return clipPlane1_; }
  const Plane& ClipPlane2() const { return clipPlane2_; }

  const Vector3& Speed() const { return speed_; }
  void SetSpeed(const Vector3& speed) { speed_ = speed; }
  float CarrierParam() const { return carrierParam_; }
  void SetCarrierParam(float value) { carrierParam_ = value; }

 private:
  Matrix4 screenProjection_ = kIdentityMatrix4;
  Matrix4 projection_ = kIdentityMatrix4;
  Matrix4 invScaleTangents_ = kIdentityMatrix4;
  Matrix4 scaleTangents_ = kIdentityMatrix4;
  float pixelAreaFactor_ = 1.0f;
  float invPixelAreaFactor_ = 1.0f;
  Matrix4 scaledInvTransform_ = kIdentityMatrix4;
  Matrix3 scaledInvTransformNormal_ = kIdentityMatrix3;
  Matrix4 scaledTransform_ = kIdentityMatrix4;
  float cNear_ = 1.0f;
  float cFar_ = 100.0f;
  float cLeft_ = 1.0f;
  float cTop_ = 1.0f;
  float clipDistance1_ = 1.0f;
  float clipDistance2_ = 1.0f;
  float clipParam_ = 1.0f;
  float invTop_ = 1.0f;
  float invLeft_ = 1.0f;
  Plane rightPlane_;
  Plane leftPlane_;
  Plane bottomPlane_;
  Plane topPlane_;
  Plane nearPlane_;
  Plane farPlane_;
  Plane clipPlane1_;
  Plane clipPlane2_;
  Vector3 speed_;
  float carrierParam_ = 0.0f;
};
