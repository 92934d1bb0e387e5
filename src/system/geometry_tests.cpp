/*
 * Holds a plane set that a camera fills and a direction can stretch, and a group of stateless
 * overlap and hit tests. The segment and box tests share one path: outside codes choose which
 * faces are worth cutting, and the first face cut within the box's other two ranges gives the
 * answer. Both triangle tests go through one determinant routine and differ in their threshold.
 * The hit tests write their output parameters only on success, so a caller must not read them
 * after false.
 */
#include "src/system/geometry_tests.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#endif

namespace zrn {
namespace {

Vector3 UnitOrZero(const Vector3& v) {
  const float squared = v.SquaredSize();
  // The negated comparison also sends a NaN length to the zero vector.
  if (!(squared > kTinySquaredLength)) return {};
  return v * (1.0f / std::sqrt(squared));
}

double DotD(const Vector3& a, const Vector3& b) {
  // Widening comes before the multiplication, so each product of two floats is exact and only the
  // sums round.
  return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
         static_cast<double>(a.z) * b.z;
}

// The determinant test shared by both triangle forms, in double precision.
bool RayTriangleEdges(const Vector3& origin, const Vector3& direction, const Vector3& corner,
                      const Vector3& e1, const Vector3& e2, double threshold, float& u, float& v) {
  const Vector3 q = direction.Cross(e2);
  const double det = DotD(e1, q);
  // A determinant near zero means a ray almost parallel to the triangle, or a triangle almost
  // without area. It grows with the lengths of the edges and the direction, so the threshold is
  // not an angle. Both signs pass, so either side can be hit.
  if (det > -threshold && det < threshold) return false;
  const Vector3 s = origin - corner;
  const double uu = DotD(s, q) / det;
  if (uu < 0.0 || uu > 1.0) return false;
  const double vv = DotD(direction, s.Cross(e1)) / det;
  if (vv < 0.0 || uu + vv > 1.0) return false;
  // The hit point is corner + u * e1 + v * e2. No distance along the ray is worked out, so a
  // triangle behind the origin counts too.
  u = static_cast<float>(uu);
  v = static_cast<float>(vv);
  return true;
}

// The segment's cut with the face of the axis at the value, when it lies
// within the box's other two ranges.
bool CutFace(const Vector3& a, const Vector3& b, const Vector3& boxMin, const Vector3& boxMax,
             int axis, float face, float& t) {
  const float span = b[axis] - a[axis];
  if (span == 0.0f) return false;
  const float cut = (face - a[axis]) / span;
  if (!(cut >= 0.0f && cut <= 1.0f)) return false;
  const Vector3 point = a + (b - a) * cut;
  for (int other = 0; other < 3; ++other) {
    // The cut axis is left out because rounding can put the point slightly off the very face it
    // was computed for.
    if (other == axis) continue;
    if (point[other] < boxMin[other] || point[other] > boxMax[other]) return false;
  }
  t = cut;
  return true;
}

// The faces of the codes, x first, then y, then z.
bool CutFaces(const Vector3& a, const Vector3& b, const Vector3& boxMin, const Vector3& boxMax,
              uint32_t codes, float& t) {
  // The codes must match BoxOutsideCodes, where z breaks the rising order: 32 is its maximum face
  // and 16 its minimum.
  static constexpr struct {
    uint32_t code;
    int axis;
    bool maximum;
  } kFaces[] = {{1, 0, true},  {2, 0, false}, {4, 1, true},
                {8, 1, false}, {32, 2, true}, {16, 2, false}};
  for (const auto& face : kFaces) {
    if ((codes & face.code) == 0) continue;
    const float value = face.maximum ? boxMax[face.axis] : boxMin[face.axis];
    if (CutFace(a, b, boxMin, boxMax, face.axis, value, t)) return true;
  }
  return false;
}

}  // namespace

bool PlaneSet::Add(const SetPlane& plane) {
  if (count_ >= kMaxPlanes) return false;
  planes_[count_++] = plane;
  return true;
}

void PlaneSet::FromOrthoCamera(uint32_t sides, const CameraFrame& camera, float width, float height,
                               float depth) {
  // Refilling drops the old planes. New ones are packed without gaps, so near and left alone take
  // indices 0 and 1; Extrude's mask follows these indices, not the side flags.
  count_ = 0;
  const Vector3& p = camera.position;
  if (sides & kPlaneSetNear) Add({camera.direction, camera.direction.Dot(p)});
  // Both sides are negated to turn an upper limit into the set's "at least d" form: with depth
  // 100, points up to 100 ahead of the position along the direction stay inside.
  if (sides & kPlaneSetFar) Add({-camera.direction, -camera.direction.Dot(p) - depth});
  if (sides & kPlaneSetLeft) Add({-camera.right, -camera.right.Dot(p) - width * 0.5f});
  if (sides & kPlaneSetRight) Add({camera.right, camera.right.Dot(p) - width * 0.5f});
  if (sides & kPlaneSetBottom) Add({-camera.up, -camera.up.Dot(p) - height * 0.5f});
  if (sides & kPlaneSetTop) Add({camera.up, camera.up.Dot(p) - height * 0.5f});
}

void PlaneSet::FromPerspectiveCamera(uint32_t sides, const CameraFrame& camera, float aspect,
                                     float verticalFov, float depth) {
  count_ = 0;
  const Vector3& p = camera.position;
  if (sides & kPlaneSetNear) Add({camera.direction, camera.direction.Dot(p)});
  if (sides & kPlaneSetFar) Add({-camera.direction, -camera.direction.Dot(p) - depth});
  // Half the view's height at distance 1; times the aspect it is half the width. At 90 degrees and
  // aspect 1 both are 1, and the side normals lean 45 degrees from the view direction.
  const float t = std::tan(verticalFov * 0.5f);
  const struct {
    uint32_t flag;
    Vector3 local;
  } kSides[] = {{kPlaneSetLeft, {1.0f, 0.0f, t * aspect}},
                {kPlaneSetRight, {-1.0f, 0.0f, t * aspect}},
                {kPlaneSetBottom, {0.0f, -1.0f, t}},
                {kPlaneSetTop, {0.0f, 1.0f, t}}};
  for (const auto& side : kSides) {
    if ((sides & side.flag) == 0) continue;
    const Vector3 local = UnitOrZero(side.local);
    const Vector3 normal =
        camera.right * local.x + camera.up * local.y + camera.direction * local.z;
    // The side planes all pass through the camera position, so that point alone fixes d.
    Add({normal, normal.Dot(p)});
  }
}

uint32_t PlaneSet::Extrude(const Vector3& direction, float distance, float amounts[kMaxPlanes]) {
  uint32_t moved = 0;
  for (uint32_t i = 0; i < count_; ++i) {
    const float a = planes_[i].normal.Dot(direction);
    if (a > 0.0f) {
      // Lowering d widens the set against the direction: with a normal equal to the direction, d =
      // 10 and distance 5, d becomes 5. Adding amounts[i] back undoes the move, up to rounding.
      planes_[i].d -= a * distance;
      amounts[i] = a * distance;
      moved |= 1u << i;
    } else {
      amounts[i] = 0.0f;
    }
  }
  return moved;
}

bool PlaneSet::Contains(const Vector3& point) const {
  // A set without planes contains every point.
  for (uint32_t i = 0; i < count_; ++i)
    if (planes_[i].normal.Dot(point) < planes_[i].d) return false;
  return true;
}

bool ComputeTriangleTangentFrame(TangentFrame& out, const Vector3* normal, const Vector3& p0,
                                 float s0, float t0, const Vector3& p1, float s1, float t1,
                                 const Vector3& p2, float s2, float t2) {
  const Vector3 e1 = p1 - p0;
  const Vector3 e2 = p2 - p0;
  const float ds1 = s1 - s0, dt1 = t1 - t0, ds2 = s2 - s0, dt2 = t2 - t0;
  const float denominator = ds1 * dt2 - ds2 * dt1;
  // Texture coordinates without area would divide by almost zero, so the scale falls back to 1.
  // Tangent and bitangent are not normalised: an edge of length 2 that spans one unit of s alone
  // gives a tangent of length 2.
  const float r = std::fabs(denominator) > 0.00002f ? 1.0f / denominator : 1.0f;
  out.normal = normal != nullptr ? *normal : UnitOrZero(UnitOrZero(e1).Cross(UnitOrZero(e2)));
  out.tangent = (e1 * dt2 - e2 * dt1) * r;
  out.bitangent = (e2 * ds1 - e1 * ds2) * r;
  return true;
}

bool IntersectObbAabb(const Vector3& minA, const Vector3& maxA, const Vector3 rotation[3],
                      const Vector3& minB, const Vector3& maxB) {
  constexpr float kEpsilon = 0.000001f;
  const Vector3 ea = (maxA - minA) * 0.5f;
  const Vector3 eb = (maxB - minB) * 0.5f;
  const Vector3 centreB = (minB + maxB) * 0.5f;
  float r[3][3];
  float absR[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = rotation[i][j];
      // Two parallel edges have a cross product near zero, whose test would be decided by
      // rounding. The small addition tips such cases towards overlap.
      absR[i][j] = std::fabs(r[i][j]) + kEpsilon;
    }
  }
  // The rotation turns B about the coordinate origin, not about its own centre, so the centre
  // moves as well.
  const Vector3 rotatedCentreB(rotation[0].Dot(centreB), rotation[1].Dot(centreB),
                               rotation[2].Dot(centreB));
  const Vector3 t = rotatedCentreB - (minA + maxA) * 0.5f;
  for (int i = 0; i < 3; ++i) {
    const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
    // Strict comparison here and below: boxes that only touch still overlap. One axis that
    // separates the boxes is enough to answer false.
    if (std::fabs(t[i]) > ea[i] + rb) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const float ra = ea[0] * absR[0][i] + ea[1] * absR[1][i] + ea[2] * absR[2][i];
    if (std::fabs(t[0] * r[0][i] + t[1] * r[1][i] + t[2] * r[2][i]) > ra + eb[i]) return false;
  }
  // The nine cross products of an axis of A with an axis of B.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      // Both sides leave out the length of the cross product, as it would scale them equally.
      if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

uint32_t BoxOutsideCodes(const Vector3& point, const Vector3& boxMin, const Vector3& boxMax) {
  uint32_t codes = 0;
  if (point.x > boxMax.x) codes |= 1;
  if (point.x < boxMin.x) codes |= 2;
  if (point.y > boxMax.y) codes |= 4;
  if (point.y < boxMin.y) codes |= 8;
  if (point.z > boxMax.z) codes |= 32;
  if (point.z < boxMin.z) codes |= 16;
  return codes;
}

bool SegmentBoxHit(const Vector3& start, const Vector3& end, const Vector3& boxMin,
                   const Vector3& boxMax, float& t) {
  const uint32_t startCodes = BoxOutsideCodes(start, boxMin, boxMax);
  if (startCodes == 0) {
    t = 0.0f;
    return true;
  }
  // Both ends beyond the same face means that the segment cannot reach the box.
  if ((startCodes & BoxOutsideCodes(end, boxMin, boxMax)) != 0) return false;
  // The segment can only enter through a face that the start lies beyond. For a box from -1 to 1,
  // a start at x = 3 and an end at the centre, t is (1 - 3) / (0 - 3) = 2/3.
  return CutFaces(start, end, boxMin, boxMax, startCodes, t);
}

bool IntersectSegmentBox(const Vector3& start, const Vector3& end, const Vector3& boxMin,
                         const Vector3& boxMax, uint32_t codes) {
  float t = 0.0f;
  // With codes 0 no face is tried and the answer is false, even for a segment inside the box.
  return CutFaces(start, end, boxMin, boxMax, codes, t);
}

bool RayTriangleHit(const Vector3& origin, const Vector3& direction, const Vector3& c0,
                    const Vector3& c1, const Vector3& c2, float& u, float& v) {
  return RayTriangleEdges(origin, direction, c0, c1 - c0, c2 - c0, 0.001, u, v);
}

bool RayTriangleHitEdges(const Vector3& origin, const Vector3& direction, const Vector3& corner,
                         const Vector3& edge1, const Vector3& edge2, float& u, float& v) {
  // The lower threshold accepts triangles that the corner form rejects, such as one with a
  // determinant of 0.0005.
  return RayTriangleEdges(origin, direction, corner, edge1, edge2, 0.00003125, u, v);
}

bool SphereBoxOverlap(const Vector3& centre, float squaredRadius, const Vector3& boxMin,
                      const Vector3& boxMax) {
  float sum = 0.0f;
  for (int axis = 0; axis < 3; ++axis) {
    float outside = 0.0f;
    // An axis on which the centre lies within the box adds nothing, so sum is the squared distance
    // to the box's nearest point.
    if (centre[axis] < boxMin[axis]) outside = boxMin[axis] - centre[axis];
    if (centre[axis] > boxMax[axis]) outside = centre[axis] - boxMax[axis];
    sum += outside * outside;
  }
  return sum <= squaredRadius;
}

bool SphereConeOverlap(const Vector3& centre, float radius, const Vector3& apex,
                       const Vector3& axis, float halfAngle) {
  const float s = std::sin(halfAngle);
  const float k = std::cos(halfAngle);
  if (!(s > 0.0f)) return false;
  // Moving the apex back by radius / sin pushes the cone's wall out by the radius: at 30 degrees
  // and radius 1 it moves by 2. The axis must have unit length for this and for the squared cosine
  // tests.
  const Vector3 v = centre - (apex - axis * (radius / s));
  const float along = axis.Dot(v);
  if (!(along > 0.0f) || along * along < v.SquaredSize() * k * k) return false;
  const Vector3 fromApex = centre - apex;
  const float behind = -axis.Dot(fromApex);
  // Behind the apex the widened cone reaches too far. Where the apex is the cone's nearest point,
  // the plain distance to it decides.
  if (behind > 0.0f && behind * behind >= s * s * fromApex.SquaredSize())
    return fromApex.SquaredSize() <= radius * radius;
  return true;
}

bool PointInConeInset(const Vector3& point, float inset, const Vector3& apex, const Vector3& axis,
                      float halfAngle) {
  const float s = std::sin(halfAngle);
  if (!(s > 0.0f)) return false;
  const float k = std::cos(halfAngle);
  // The opposite shift to SphereConeOverlap: the apex moves forward, so a point passes only if it
  // keeps at least the inset from the wall.
  const Vector3 g = point - (apex + axis * (inset / s));
  const float along = axis.Dot(g);
  return along > 0.0f && along * along >= g.SquaredSize() * k * k;
}

bool RaySphereHit(const Vector3& origin, const Vector3& direction, const Vector3& centre,
                  float radius, float* t) {
  const Vector3 w = origin - centre;
  // The quadratic has no term for the direction's length, so the direction must be a unit vector.
  const double b = DotD(w, direction);
  const double disc =
      b * b - (DotD(w, w) - static_cast<double>(radius) * static_cast<double>(radius));
  if (!(disc >= 0.0)) return false;
  // From z = -5 towards +z, a unit sphere at zero gives b = -5, disc = 1 and t = 4. A sphere
  // wholly behind the origin also answers true, with a negative t.
  if (t != nullptr) *t = static_cast<float>(-b) - std::sqrt(static_cast<float>(disc));
  return true;
}

bool RayUnitSphereHit(const Vector3& origin, const Vector3& direction, float* t) {
  return RaySphereHit(origin, direction, Vector3(), 1.0f, t);
}

}  // namespace zrn
