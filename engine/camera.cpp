/*
 * Derives projection matrices and view planes from a camera's placement and perspective, then
 * tests spheres, boxes, moving spheres and directions against those planes. The setters store
 * values, Adjust computes everything that follows from them, and the tests read the result, so
 * Adjust must run again after the camera moves or its perspective changes. Plane normals point
 * into the view: a positive distance is inside. A test's outside bits mean certainly invisible,
 * while no bits means only possibly visible, since a shape near a frustum corner can pass each
 * plane on its own.
 */
#include "engine/camera.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/engine.h"

namespace camera_detail {
namespace {

// Bounds for the horizontal half-extent at distance 1; its inverse thus stays between 0.1 and 100.
constexpr float kMinLeft = 0.01f;
constexpr float kMaxLeft = 10.0f;
// The depth scale never runs on a far distance below this.
constexpr double kMinDepthFar = 500.0;
constexpr double kDepthFarMargin = 1.01;

// Adjust also passes the top extent, which is stored unclamped and may be 0.
float InverseOrOne(float value) {
  return value == 0.0f ? 1.0f : 1.0f / value;
}

Plane PlaneThrough(const Vector3& normal, const Vector3& point) {
  return Plane{normal, normal.Dot(point)};
}

Matrix4 ScaleMatrix(float x, float y, float z) {
  Matrix4 scale = kIdentityMatrix4;
  scale.orientation.SetScale(x, y, z);
  return scale;
}

// The orientation's rows each divided by their squared length: the inverse
// transpose of an orientation with orthogonal rows.
Matrix3 NormalTransform(const Matrix3& orientation) {
  Matrix3 normal = orientation;
  for (int row = 0; row < 3; ++row) {
    // A row of length 2 has squared length 4 and ends with length 0.5. A zero row stays zero
    // instead of dividing by zero.
    const float squared = orientation.Row(row).SquaredSize();
    const float inverse = squared > 0.0f ? 1.0f / squared : 0.0f;
    for (int column = 0; column < 3; ++column)
      normal(row, column) = orientation(row, column) * inverse;
  }
  return normal;
}

// One sphere against one plane: the bit into outside when wholly behind,
// into crossing when touching or crossing.
inline void SphereAgainst(const Plane& plane, uint32_t bit, const Vector3& centre, float radius,
                          uint32_t& outside, uint32_t& crossing) {
  // A sphere wholly behind sets both bits, so crossing really means "not wholly in front".
  const float distance = plane.Distance(centre);
  if (distance <= -radius) outside |= bit;
  if (distance <= radius) crossing |= bit;
}

// The interval of a moving sphere narrowed by one plane; false once empty.
inline bool NarrowSegment(const Plane& plane, const Vector3& start, const Vector3& delta,
                          float radius, float& tMin, float& tMax) {
  // s is the start's distance with the radius added, e its change over the whole segment; the
  // sphere reaches the front side where s + t * e > 0. With s = -2 and e = 4 that is t > 0.5; with
  // s = 3 and e = -4 it is t < 0.75.
  const float s = plane.Distance(start) + radius;
  const float e = plane.normal.Dot(delta);
  if (e > 0.0f) {
    tMin = std::max(tMin, -s / e);
  } else if (e < 0.0f) {
    tMax = std::min(tMax, -s / e);
  } else if (s < 0.0f) {
    // Parallel to the plane and behind it throughout: an empty interval makes the result false.
    tMin = tMax;
  }
  return tMin < tMax;
}

}  // namespace
}  // namespace camera_detail

Camera::Camera() {
  ResetTransform();
}

void Camera::ResetTransform() {
  SetDirectionAndUp(Vector3(1.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
  SetPosition(Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX));
  speed_ = Vector3();
}

// Only stores the values; matrices and planes keep their old state until Adjust runs.
void Camera::SetPerspective(float nearClip, float farClip, float left, float top,
                            float clipDistance1, float clipDistance2, float clipParam) {
  using namespace camera_detail;
  cNear_ = nearClip;
  cFar_ = farClip;
  cLeft_ = std::clamp(left, kMinLeft, kMaxLeft);
  cTop_ = top;
  clipDistance1_ = clipDistance1;
  clipDistance2_ = clipDistance2;
  clipParam_ = clipParam;
}

void Camera::SetClipRange(float nearClip, float farClip, float clipDistance1, float clipDistance2,
                          float clipParam) {
  cNear_ = nearClip;
  cFar_ = farClip;
  clipDistance1_ = clipDistance1;
  clipDistance2_ = clipDistance2;
  clipParam_ = clipParam;
  // Left and top stay as set before; the null engine makes Adjust take its screen size from the
  // drawing engine.
  Adjust(nullptr);
}

// The steps build on each other: the inverse extents feed the matrices, the depth factor q feeds
// both projections, and the placement must already be set because the planes are made in world
// space.
void Camera::Adjust(Engine* engine) {
  using namespace camera_detail;
  // 1.
  invLeft_ = InverseOrOne(cLeft_);
  invTop_ = InverseOrOne(cTop_);
  // 2. The depth scale keeps its precision for short far distances.
  const double depthFar = std::max(static_cast<double>(cFar_) * kDepthFarMargin, kMinDepthFar);
  // Depth is (q * z - q * near) / z, which gives 0 at the near distance and 1 at depthFar. A far
  // of 1000 uses 1010, so geometry at the far plane stays just below 1; a far of 100 uses 500.
  const auto q = static_cast<float>(depthFar / (depthFar - static_cast<double>(cNear_)));
  // 3.
  projection_.SetZero();
  projection_.orientation(0, 0) = invLeft_;
  projection_.orientation(1, 1) = invTop_;
  projection_.orientation(2, 2) = q;
  projection_.position = Vector3(0.0f, 0.0f, -q * cNear_);
  // 4.
  const Engine* const screen = engine != nullptr ? engine : GetDrawingEngine();
  const float w = screen != nullptr ? static_cast<float>(screen->Width()) : 0.0f;
  const float h = screen != nullptr ? static_cast<float>(screen->Height()) : 0.0f;
  screenProjection_.SetZero();
  // Expects x and y already divided by the extents. After the division by z, x / z from -1 to 1
  // maps to 0 to w, and the negative y scale puts y / z = 1 at the top row, 0.
  screenProjection_.orientation(0, 0) = w * 0.5f;
  screenProjection_.orientation(1, 1) = -h * 0.5f;
  screenProjection_.orientation.SetColumn(2, Vector3(w * 0.5f, h * 0.5f, q));
  screenProjection_.position = Vector3(0.0f, 0.0f, -q * cNear_);
  // 5.
  invScaleTangents_ = ScaleMatrix(invLeft_, invTop_, 1.0f);
  scaleTangents_ = ScaleMatrix(cLeft_, cTop_, 1.0f);
  // 6.
  scaledInvTransform_ = invScaleTangents_ * GetInvTransform();
  // Normals need their own matrix because the extents scale x and y unevenly.
  scaledInvTransformNormal_ = NormalTransform(scaledInvTransform_.orientation);
  scaledTransform_.SetInvertRotation(scaledInvTransform_);
  // 7.
  const Matrix3& r = Orientation();
  const Vector3& p = Position();
  // The side planes pass through the eye. With left 1 the right plane's view-space normal is
  // (-0.707, 0, 0.707): the edge point (1, 0, 1) gives 0 and the point (0, 0, 1) straight ahead
  // gives 0.707. The normals are normalized so that distances compare directly with radii.
  const Vector3 a = Vector3(1.0f, 0.0f, cLeft_).Normalized();
  const Vector3 b = Vector3(0.0f, 1.0f, cTop_).Normalized();
  rightPlane_ = PlaneThrough(r * Vector3(-a.x, 0.0f, a.z), p);
  leftPlane_ = PlaneThrough(r * Vector3(a.x, 0.0f, a.z), p);
  bottomPlane_ = PlaneThrough(r * Vector3(0.0f, b.y, b.z), p);
  topPlane_ = PlaneThrough(r * Vector3(0.0f, -b.y, b.z), p);
  // 8. The planes lie at the far value itself, not the depth scale's.
  const Vector3 view = r.Direction();
  nearPlane_ = PlaneThrough(view, p + view * cNear_);
  farPlane_ = FarPlaneAt(cFar_);
  clipPlane1_ = FarPlaneAt(clipDistance1_);
  clipPlane2_ = FarPlaneAt(clipDistance2_);
  // 9. Neither engine of this system reacts to the camera-changed notice.
  // 10.
  pixelAreaFactor_ = std::abs((w * 0.5f) * (-h * 0.5f)) * invLeft_ * invTop_;
  // At 800 by 600 with left 1 and top 0.75 the factor is 400 * 300 / 0.75 = 160000, the pixels a
  // unit square covers at distance 1.
  invPixelAreaFactor_ = 1.0f / pixelAreaFactor_;
}

// The normal faces back to the camera, so nearer points are inside. It reads the current
// placement, while the stored planes date from the last Adjust.
Plane Camera::FarPlaneAt(float distance) const {
  const Vector3 view = Orientation().Direction();
  return camera_detail::PlaneThrough(-view, Position() + view * distance);
}

uint32_t Camera::ClipFlags(const Vector3& centre, float radius, uint32_t* crossing) const {
  return ClipFlagsWithFarPlane(centre, radius, farPlane_, crossing);
}

// Replaces only the far plane, which lets one object have its own view distance without another
// Adjust.
uint32_t Camera::ClipFlagsWithFarPlane(const Vector3& centre, float radius, const Plane& farPlane,
                                       uint32_t* crossing) const {
  using namespace camera_detail;
  uint32_t outside = 0;
  uint32_t crossed = 0;
  SphereAgainst(nearPlane_, camera_clip::kNear, centre, radius, outside, crossed);
  SphereAgainst(farPlane, camera_clip::kFar, centre, radius, outside, crossed);
  SphereAgainst(leftPlane_, camera_clip::kLeft, centre, radius, outside, crossed);
  SphereAgainst(rightPlane_, camera_clip::kRight, centre, radius, outside, crossed);
  SphereAgainst(topPlane_, camera_clip::kTop, centre, radius, outside, crossed);
  SphereAgainst(bottomPlane_, camera_clip::kBottom, centre, radius, outside, crossed);
  if (crossing != nullptr) *crossing = crossed;
  return outside;
}

uint32_t Camera::ClipFlagsFarDistance(const Vector3& centre, float radius, uint32_t* crossing,
                                      float farDistance) const {
  return ClipFlagsWithFarPlane(centre, radius, FarPlaneAt(farDistance), crossing);
}

// For a box aligned to the world axes; planes whose bit is missing from the mask are skipped and
// never reported.
uint32_t Camera::ClipFlagsBox(const CameraBox& box, uint32_t mask) const {
  const struct {
    const Plane& plane;
    uint32_t bit;
  } planes[] = {{nearPlane_, camera_clip::kNear},     {farPlane_, camera_clip::kFar},
                {rightPlane_, camera_clip::kRight},   {leftPlane_, camera_clip::kLeft},
                {bottomPlane_, camera_clip::kBottom}, {topPlane_, camera_clip::kTop}};
  uint32_t outside = 0;
  for (const auto& [plane, bit] : planes) {
    if ((mask & bit) == 0) continue;
    // The corner furthest along the normal decides.
    const Vector3& n = plane.normal;
    // If even this corner is behind, the whole box is. For a normal along -x and a box from x = 2
    // to 5, it takes x = 2.
    const Vector3 corner(n.x >= 0.0f ? box.max.x : box.min.x, n.y >= 0.0f ? box.max.y : box.min.y,
                         n.z >= 0.0f ? box.max.z : box.min.z);
    if (plane.Distance(corner) <= 0.0f) outside |= bit;
  }
  return outside;
}

// The mask goes in as the planes to test and comes out without those the box is wholly in front
// of, so parts inside the box can skip them.
uint32_t Camera::ClipFlagsOrientedBox(const Matrix4& transform, const CameraBox& box,
                                      uint32_t& mask) const {
  const Vector3 centre = transform.TransformPoint((box.min + box.max) * 0.5f);
  const Vector3 half = (box.max - box.min) * 0.5f;
  const Matrix3& axes = transform.orientation;
  const auto test = [&](const Plane& plane, uint32_t bit, uint32_t& outside, uint32_t& inside) {
    if ((mask & bit) == 0) return;
    const Vector3& n = plane.normal;
    // The box's reach along the normal, scale of the transform included. With half sizes 1, 2, 3,
    // unit axes and a normal along the second axis, r is 2: a centre at distance 5 is wholly
    // inside, at -2 wholly outside.
    const float r = std::abs(n.Dot(axes.Column(0))) * half.x +
                    std::abs(n.Dot(axes.Column(1))) * half.y +
                    std::abs(n.Dot(axes.Column(2))) * half.z;
    const float d = plane.Distance(centre);
    if (d <= -r) outside |= bit;
    if (d >= r) inside |= bit;
  };
  uint32_t outside = 0;
  uint32_t inside = 0;
  test(nearPlane_, camera_clip::kNear, outside, inside);
  test(farPlane_, camera_clip::kFar, outside, inside);
  test(leftPlane_, camera_clip::kLeft, outside, inside);
  test(rightPlane_, camera_clip::kRight, outside, inside);
  test(topPlane_, camera_clip::kTop, outside, inside);
  test(bottomPlane_, camera_clip::kBottom, outside, inside);
  mask &= ~inside;
  return outside;
}

// The cheap sphere test settles most clear cases before the box is tried. The mask is left
// untouched when the sphere alone is clipped.
bool Camera::IsClipped(const Vector3& centre, float radius, const Matrix4& transform,
                       const CameraBox& box, uint32_t& mask) const {
  uint32_t crossing = 0;
  if (ClipFlags(centre, radius, &crossing) != 0) return true;
  // Only planes the sphere does not clear need the box test; with none left the object is fully
  // inside and the mask is 0.
  mask = crossing;
  if (crossing == 0) return false;
  return ClipFlagsOrientedBox(transform, box, mask) != 0;
}

// Each plane cuts the stretch of the path, from 0 at the start to 1 at the end, where the swept
// sphere can be seen; once nothing is left it is clipped. Equal ends work as a resting sphere.
bool Camera::IsSegmentClipped(const Vector3& start, const Vector3& end, float radius,
                              const Plane& farPlane) const {
  using camera_detail::NarrowSegment;
  const Vector3 delta = end - start;
  float tMin = 0.0f;
  float tMax = 1.0f;
  for (const Plane* plane :
       {&farPlane, &nearPlane_, &rightPlane_, &leftPlane_, &bottomPlane_, &topPlane_}) {
    if (!NarrowSegment(*plane, start, delta, radius, tMin, tMax)) return true;
  }
  return false;
}

bool Camera::IsSegmentClippedFarDistance(const Vector3& start, const Vector3& end, float radius,
                                         float farDistance) const {
  return IsSegmentClipped(start, end, radius, FarPlaneAt(farDistance));
}

// Treats the direction as a point infinitely far away, so plane offsets drop out and only the
// normals count. Looking straight along the view sets the far bit, straight back the near bit.
uint32_t Camera::DirectionClipFlags(const Vector3& direction, const Plane& farPlane) const {
  uint32_t outside = 0;
  if (nearPlane_.normal.Dot(direction) < 0.0f) outside |= camera_clip::kNear;
  if (farPlane.normal.Dot(direction) < 0.0f) outside |= camera_clip::kFar;
  if (leftPlane_.normal.Dot(direction) < 0.0f) outside |= camera_clip::kLeft;
  if (rightPlane_.normal.Dot(direction) < 0.0f) outside |= camera_clip::kRight;
  if (topPlane_.normal.Dot(direction) < 0.0f) outside |= camera_clip::kTop;
  if (bottomPlane_.normal.Dot(direction) < 0.0f) outside |= camera_clip::kBottom;
  return outside;
}

uint32_t Camera::DirectionClipFlagsFarDistance(const Vector3& direction, float farDistance) const {
  return DirectionClipFlags(direction, FarPlaneAt(farDistance));
}
