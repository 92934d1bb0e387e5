#pragma once
// Small numeric routines shared across the program: comparing and
// multiplying orientations, scaling vectors, moving and widening boxes, the
// box of an entity tree for traces, and the view volumes and projections of
// a camera. An orientation's rows are the transform's three axes.

#include "core/math/matrix4.h"
#include "src/base_world/bounds.h"
#include "src/base_world/camera.h"
#include "src/system/engine_math.h"

namespace zrn {

class Entity;

// The nine orientation floats pairwise equal, a NaN pair counting as equal;
// positions are not compared.
bool Matrix33Equal(const Matrix4& a, const Matrix4& b);

// out's axis i = rows' axis i as a row vector times m's orientation; out's
// position is not written.
void RotationMultiply(Matrix4& out, const Matrix4& m, const Matrix4& rows);

// out = v x (1 / s), the reciprocal taken once.
void DivideByScalar(const Vector3& v, Vector3& out, float s);

// out = box moved by offset, widened by margin on every side.
void BoxOffsetGrow(Bounds& out, const Vector3& offset, const Bounds& box, float margin);

// Collects the box of the entity and its tree for a trace: a SOLID or
// TRIGGER root sets it (to its visual object's box, else zeros), a solid or
// trigger descendant widens it by its visual box at its world position (or
// by that position); a root that is neither sets zeros.
void HierarchyTraceBounds(Bounds& box, const Entity& entity);

// The eight corners of the camera's view volume: near (-w, +h), (+w, +h),
// (+w, -h), (-w, -h), then far in the same order. The near distance is at
// least the camera's and the far at most its, each moved outward by offset,
// which also widens every corner. Other camera types leave corners as they
// were.
void BuildCameraFrustum(const CameraParams& camera, float aspect, float nearDistance,
                        float farDistance, float offset, Vector3 corners[8]);
// out[0..3]: the near corners; out[4..7]: the rays to the far corners,
// scaled for depth reconstruction by far / (far - near).
void FrustumCornerRays(const CameraParams& camera, float aspect, float nearDistance,
                       float farDistance, Vector3 out[8]);
// out[0]: the apex; out[1..4]: the corners at distance, in frustum order.
void FrustumPyramid(const CameraParams& camera, float aspect, float distance, float offset,
                    Vector3 out[5]);

struct ProjectionRecord {
  int32_t type = kCameraNone;
  // One bit per clip plane.
  uint32_t planes = 0;
  Matrix44 matrix;
};
inline constexpr uint32_t kAllClipPlanes = 63;

// far: the argument when above 0, else the camera's, 2000 when that is 0;
// near: the camera's, 0.2 when it is 0. Other camera types give type and
// planes 0.
void CameraProjection(const CameraParams& camera, ProjectionRecord& out, float aspect,
                      float farDistance);
void RenderTargetProjection(const CameraParams& camera, Matrix44& out, float aspect);

}  // namespace zrn
