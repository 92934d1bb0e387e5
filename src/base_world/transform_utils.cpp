/*
 * Provides orientation, vector and box arithmetic, gathers the trace box of an entity tree, and
 * derives view volumes and projection matrices from camera parameters. The tree walk visits a
 * parent before its children, because a parentless entity overwrites the box while the others
 * widen it. The frustum routines share FourCorners, so their corners come in one order, and
 * FrustumCornerRays builds on BuildCameraFrustum. Results go to output arguments, some of which
 * are left untouched for camera types that are neither perspective nor orthographic.
 */
#include "src/base_world/transform_utils.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "src/base_world/entity.h"
#include "src/base_world/entity_flags.h"
#include "src/base_world/visual_object.h"

namespace zrn {

namespace {

constexpr float kCameraRadiansPerDegree = 3.14159265f / 180.0f;

// A NaN in mins or maxs leaves that side of the box as it was, because the box's own value is the
// first argument of std::min and std::max.
void Widen(Bounds& box, const float mins[3], const float maxs[3]) {
  for (int i = 0; i < 3; ++i) {
    box.mins[i] = std::min(box.mins[i], mins[i]);
    box.maxs[i] = std::max(box.maxs[i], maxs[i]);
  }
}

bool SolidOrTrigger(const Entity& entity) {
  return (entity.Flags() & (EntityFlags::kSolid | EntityFlags::kTrigger)) != 0;
}

void TraceBoundsOfOne(Bounds& box, const Entity& entity) {
  const VisualObject* const visual = entity.GetVisualObject();
  // An entity without a parent starts the box afresh, discarding what the caller passed in.
  if (entity.Parent() == nullptr) {
    box = SolidOrTrigger(entity) && visual != nullptr ? visual->LocalBounds() : Bounds{};
    return;
  }
  // From here on the box is only widened. When the walk starts at an entity that has a parent, the
  // caller's box is the starting value and must already be initialised.
  if (!SolidOrTrigger(entity)) return;
  const Vector3 at = entity.GetTransform().position;
  const float position[3] = {at.x, at.y, at.z};
  if (visual == nullptr) {
    Widen(box, position, position);
    return;
  }
  Bounds moved;
  // The zero margin makes this a pure move by the world position; the entity's rotation does not
  // enter.
  BoxOffsetGrow(moved, at, visual->LocalBounds(), 0);
  Widen(box, moved.mins, moved.maxs);
}

// The corner of the volume at a distance, half sizes and signs.
Vector3 Corner(const CameraParams& camera, float x, float y, float distance) {
  const Matrix3& axes = camera.transform.orientation;
  return camera.transform.position + axes.Column(0) * x + axes.Column(1) * y +
         axes.Column(2) * distance;
}

// Width and height are half sizes, measured from the view axis. The order runs round the
// rectangle, so neighbouring entries share an edge.
void FourCorners(const CameraParams& camera, float width, float height, float distance,
                 Vector3* out) {
  out[0] = Corner(camera, -width, height, distance);
  out[1] = Corner(camera, width, height, distance);
  out[2] = Corner(camera, width, -height, distance);
  out[3] = Corner(camera, -width, -height, distance);
}

}  // namespace

// Compares exactly, without a tolerance. A NaN on either side fails both comparisons and so counts
// as equal, and 0 equals -0.
bool Matrix33Equal(const Matrix4& a, const Matrix4& b) {
  for (int i = 0; i < 9; ++i) {
    const float x = a.orientation.m[i];
    const float y = b.orientation.m[i];
    if (x < y || x > y) return false;
  }
  return true;
}

void RotationMultiply(Matrix4& out, const Matrix4& m, const Matrix4& rows) {
  // The product is finished before out is written, so out may be the same object as m or rows.
  const Matrix3 product = m.orientation * rows.orientation;
  out.orientation = product;
}

void DivideByScalar(const Vector3& v, Vector3& out, float s) {
  // A zero s is not tested for: the reciprocal becomes infinite, and zero components of v turn
  // into NaN.
  const float reciprocal = 1.0f / s;
  out = v * reciprocal;
}

// A side from -1 to 1 with offset 5 and margin 2 becomes 2 to 8. Each side is read before it is
// written, so out may be box itself.
void BoxOffsetGrow(Bounds& out, const Vector3& offset, const Bounds& box, float margin) {
  const float move[3] = {offset.x, offset.y, offset.z};
  for (int i = 0; i < 3; ++i) {
    out.mins[i] = box.mins[i] + move[i];
    out.maxs[i] = box.maxs[i] + move[i];
    if (margin != 0) {
      out.mins[i] -= margin;
      out.maxs[i] += margin;
    }
  }
}

void HierarchyTraceBounds(Bounds& box, const Entity& entity) {
  // In list order, depth first, with an explicit stack: script-built trees
  // may be deep.
  std::vector<const Entity*> pending{&entity};
  while (!pending.empty()) {
    const Entity* const current = pending.back();
    pending.pop_back();
    TraceBoundsOfOne(box, *current);
    const size_t mark = pending.size();
    for (const Entity* child = current->FirstChild(); child != nullptr; child = child->NextSibling())
      pending.push_back(child);
    // The stack pops from its end, so the children just pushed are reversed to come out in list
    // order; entries below mark belong to earlier levels and keep their places.
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(mark), pending.end());
  }
}

void BuildCameraFrustum(const CameraParams& camera, float aspect, float nearDistance,
                        float farDistance, float offset, Vector3 corners[8]) {
  float t;
  if (camera.type == kCameraPerspective) {
    // The field of view is a full angle in degrees, and t is the half height per unit of distance:
    // 90 degrees gives 1, so with aspect 2 and no offset the half sizes at distance 10 are 20 by
    // 10.
    t = std::tan(camera.fov * kCameraRadiansPerDegree * 0.5f);
  } else if (camera.type == kCameraOrthographic) {
    t = camera.fov * 0.5f;
  } else {
    return;
  }
  // The clamp to 0 keeps the offset from moving the near face behind the camera. A requested 1
  // with a camera plane of 4 and offset 1 gives 3.
  const float nearAt = std::max(std::max(nearDistance, camera.nearPlane) - offset, 0.0f);
  const float farAt = std::min(farDistance, camera.farPlane) + offset;
  FourCorners(camera, t * aspect * nearAt + offset, t * nearAt + offset, nearAt, corners);
  FourCorners(camera, t * aspect * farAt + offset, t * farAt + offset, farAt, corners + 4);
}

void FrustumCornerRays(const CameraParams& camera, float aspect, float nearDistance,
                       float farDistance, Vector3 out[8]) {
  Vector3 corners[8];
  BuildCameraFrustum(camera, aspect, nearDistance, farDistance, 0, corners);
  // Stretches the near-to-far difference to the full far depth: with 1 and 5 the factor is 1.25,
  // and a difference 4 deep becomes 5 deep. This holds while the camera's own planes do not narrow
  // the range; the two distances must differ.
  const float scale = farDistance / (farDistance - nearDistance);
  for (int i = 0; i < 4; ++i) {
    out[i] = corners[i];
    out[4 + i] = (corners[4 + i] - corners[i]) * scale;
  }
}

void FrustumPyramid(const CameraParams& camera, float aspect, float distance, float offset,
                    Vector3 out[5]) {
  // The far plane limits the distance before the offset is added, so the base may lie up to offset
  // beyond that plane.
  distance = std::min(distance, camera.farPlane) + offset;
  const float t = std::tan(camera.fov * kCameraRadiansPerDegree * 0.5f);
  // The apex moves back along the view axis by the same offset that pushes the base outward.
  out[0] = camera.transform.position - camera.transform.orientation.Column(2) * offset;
  FourCorners(camera, t * aspect * distance + offset, t * distance + offset, distance, out + 1);
}

void CameraProjection(const CameraParams& camera, ProjectionRecord& out, float aspect,
                      float farDistance) {
  // A positive argument replaces the camera's far plane even when it lies beyond it.
  float farAt = farDistance > 0 ? farDistance : camera.farPlane;
  if (farAt == 0) farAt = 2000.0f;
  const float nearAt = camera.nearPlane != 0 ? camera.nearPlane : 0.2f;
  if (camera.type == kCameraPerspective) {
    out.matrix = BuildPerspectiveProjection(camera.fov * kCameraRadiansPerDegree, aspect, nearAt, farAt);
  } else if (camera.type == kCameraOrthographic) {
    // Here the field of view is a height in world units, not an angle: 10 with aspect 1.5 gives a
    // volume 15 wide and 10 high.
    out.matrix = BuildOrthographicProjection(camera.fov * aspect, camera.fov, nearAt, farAt);
  } else {
    // The matrix is not written in this case, so a reused record still holds its earlier one;
    // callers must go by type.
    out.type = kCameraNone;
    out.planes = 0;
    return;
  }
  out.type = camera.type;
  out.planes = kAllClipPlanes;
}

// Unlike CameraProjection, takes the camera's planes as they are, with no fallback for 0, and
// leaves out unchanged for other camera types.
void RenderTargetProjection(const CameraParams& camera, Matrix44& out, float aspect) {
  if (camera.type == kCameraPerspective) {
    out = BuildPerspectiveProjection(camera.fov * kCameraRadiansPerDegree, aspect, camera.nearPlane,
                                     camera.farPlane);
  } else if (camera.type == kCameraOrthographic) {
    out = BuildOrthographicProjection(camera.fov * aspect, camera.fov, camera.nearPlane,
                                      camera.farPlane);
  }
}

}  // namespace zrn
