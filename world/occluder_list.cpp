/*
 * Builds volumes of space hidden behind occluders and tests world boxes against them. After Clear,
 * AddBox and AddPolygon turn an occluder into planes through its visible faces and through the
 * camera and its outline, all facing the hidden side. Planes go past the end of the shared pool
 * and count only once Commit records them, so a refused occluder changes neither count. IsVisible
 * tests a box directly, while SelectFor and IsVisibleAmong split the work between a large box and
 * the smaller ones within it.
 */
#include "world/occluder_list.h"

#include <algorithm>
#include <cfloat>

namespace occluder_list {

// A corner this close to a silhouette plane lies on neither side.
constexpr float kOnPlane = 1e-5f;
// Planes through the camera whose unnormalised normal is shorter are
// skipped: the edge points at the camera.
constexpr float kDegenerate = 0.001f;

// The box lies on the plane's positive side: its corner nearest the
// negative side does.
bool HoldsBox(const Plane& plane, const Vector3& min, const Vector3& max) {
  // Testing the corner with the least distance decides for all eight. For a plane at x = 5 facing
  // +x, a box from 6 to 8 is held (6 - 5 = 1), and one from 4 to 8 is not (4 - 5 = -1).
  const Vector3 nearest{plane.normal.x >= 0.0f ? min.x : max.x, plane.normal.y >= 0.0f ? min.y : max.y,
                        plane.normal.z >= 0.0f ? min.z : max.z};
  return plane.Distance(nearest) >= 0.0f;
}

bool Inside(const Vector3& min, const Vector3& max, const OccluderList::Item& item) {
  return min.x >= item.min.x && min.y >= item.min.y && min.z >= item.min.z && max.x <= item.max.x &&
         max.y <= item.max.y && max.z <= item.max.z;
}

void Extend(Vector3& min, Vector3& max, const Vector3& point) {
  min = {std::min(min.x, point.x), std::min(min.y, point.y), std::min(min.z, point.z)};
  max = {std::max(max.x, point.x), std::max(max.y, point.y), std::max(max.z, point.z)};
}

float Component(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace occluder_list

OccluderList& TheOccluderList() {
  static OccluderList list;
  return list;
}

// Only the counts are reset; old items and planes stay in the arrays until overwritten. Selections
// made earlier no longer apply.
void OccluderList::Clear() {
  itemCount_ = 0;
  planeCount_ = 0;
  visits_ = 0;
}

bool OccluderList::IsVisible(const Vector3& min, const Vector3& max, int n) {
  const int count = n < 0 || n > itemCount_ ? itemCount_ : n;
  for (int i = 0; i < count; ++i) {
    const Item& item = items_[static_cast<size_t>(i)];
    const Plane* const planes = &planes_[static_cast<size_t>(item.firstPlane)];
    bool hidden = true;
    // Stops at the first plane that fails. An item without planes would hide everything, which is
    // why Commit refuses one.
    for (int k = 0; k < item.planeCount && hidden; ++k) hidden = occluder_list::HoldsBox(planes[k], min, max);
    // Most boxes are not hidden: the flag's box test waits for one that is.
    if (hidden && !(item.keepsInside && occluder_list::Inside(min, max, item))) {
      visits_ += i + 1;
      return false;
    }
  }
  visits_ += count;
  return true;
}

// A plane that holds the whole box also holds any box within it, so only failing planes go into
// the mask. The pairs are therefore valid only for boxes inside this one, and only until the list
// is cleared.
int OccluderList::SelectFor(const Vector3& min, const Vector3& max, Selected* out, int capacity) {
  int written = 0;
  for (int i = 0; i < itemCount_; ++i) {
    ++visits_;
    const Item& item = items_[static_cast<size_t>(i)];
    uint64_t mask = 0;
    for (int k = 0; k < item.planeCount; ++k) {
      if (!occluder_list::HoldsBox(planes_[static_cast<size_t>(item.firstPlane + k)], min, max)) {
        mask |= uint64_t{1} << k;
      }
    }
    if (mask == 0) return -1;
    // Items past the capacity are dropped, which can leave a hidden box reported visible but never
    // hides a visible one.
    if (out != nullptr && written < capacity) out[written++] = {i, mask};
  }
  return written;
}

bool OccluderList::IsVisibleAmong(const Vector3& min, const Vector3& max, const Selected* pairs, int count) {
  for (int p = 0; p < count; ++p) {
    ++visits_;
    const Selected& pair = pairs[p];
    if (pair.item < 0 || pair.item >= itemCount_) continue;
    const Item& item = items_[static_cast<size_t>(pair.item)];
    if (item.keepsInside && occluder_list::Inside(min, max, item)) continue;
    bool hidden = true;
    for (int k = 0; k < item.planeCount && hidden; ++k) {
      if ((pair.mask & (uint64_t{1} << k)) == 0) continue;
      hidden = occluder_list::HoldsBox(planes_[static_cast<size_t>(item.firstPlane + k)], min, max);
    }
    if (hidden) return false;
  }
  return true;
}

// The frustum test comes first and can spare the walk over earlier items. That walk adds to the
// visit count even though no box is being drawn.
bool OccluderList::Admits(const Vector3& min, const Vector3& max, const OccluderFrustum* frustum, uint32_t flags,
                          int n) {
  if (frustum != nullptr && frustum->IsOutside(min, max, flags)) return false;
  return IsVisible(min, max, n);
}

// Writes past the committed planes without moving planeCount_, so after a refusal the next
// occluder reuses the same slots.
bool OccluderList::PushPlane(int& written, const Plane& plane) {
  if (written >= kMaxItemPlanes || planeCount_ + written >= kMaxPlanes) return false;
  planes_[static_cast<size_t>(planeCount_ + written)] = plane;
  ++written;
  return true;
}

// Returns true also when the edge is skipped, and false only when there is no room for the plane.
bool OccluderList::AddSilhouettePlane(int& written, const Vector3& camera, const Vector3& a, const Vector3& b,
                                      const Vector3* others, int otherCount) {
  Vector3 normal = (a - camera).Cross(b - camera);
  // The squared length is compared, so the cutoff on the length itself is about 0.032. That length
  // is twice the area of the triangle formed by the camera and the edge.
  if (normal.SquaredSize() < occluder_list::kDegenerate) return true;
  normal = normal.Normalized();
  Plane plane{normal, normal.Dot(camera)};
  bool positive = false;
  bool negative = false;
  for (int i = 0; i < otherCount; ++i) {
    const float distance = plane.Distance(others[i]);
    positive = positive || distance > occluder_list::kOnPlane;
    negative = negative || distance < -occluder_list::kOnPlane;
  }
  // Points on both sides mean the edge crosses the occluder's interior as the camera sees it, so
  // it isn't part of the outline.
  if (positive && negative) return true;
  if (negative) plane = Plane{-normal, -plane.d};
  return PushPlane(written, plane);
}

// Relies on the caller having checked that an item slot is free.
bool OccluderList::Commit(int planeCount, bool keepsInside, const Vector3& min, const Vector3& max) {
  if (planeCount <= 0) return false;
  items_[static_cast<size_t>(itemCount_)] = {static_cast<uint16_t>(planeCount), keepsInside, planeCount_, min, max};
  planeCount_ += planeCount;
  ++itemCount_;
  return true;
}

bool OccluderList::AddBox(const Vector3& camera, const Matrix4& transform, const Vector3& localMin,
                          const Vector3& localMax, const OccluderFrustum* frustum, uint32_t frustumFlags, int n) {
  using occluder_list::Component;
  // 1.
  if (itemCount_ >= kMaxItems) return false;
  // 2.
  Matrix4 toLocal;
  toLocal.SetInvertRotation(transform);
  const Vector3 local = TransformPoint(toLocal, camera);
  bool inside = true;
  for (int axis = 0; axis < 3; ++axis) {
    inside = inside && Component(local, axis) >= Component(localMin, axis) &&
             Component(local, axis) <= Component(localMax, axis);
  }
  // A camera on the surface counts as inside. Past this point it lies strictly outside the bounds
  // on at least one axis.
  if (inside) return false;
  // 3. and 4.
  std::array<Vector3, 8> corners;
  Vector3 min{FLT_MAX, FLT_MAX, FLT_MAX};
  Vector3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the maximum on x, y and z, so corner 0 is the minimum corner and corner
    // 5 has maximum x and z.
    const Vector3 corner{(i & 1) != 0 ? localMax.x : localMin.x, (i & 2) != 0 ? localMax.y : localMin.y,
                         (i & 4) != 0 ? localMax.z : localMin.z};
    corners[static_cast<size_t>(i)] = TransformPoint(transform, corner);
    occluder_list::Extend(min, max, corners[static_cast<size_t>(i)]);
  }
  if (!Admits(min, max, frustum, frustumFlags, n)) return false;
  // 5. The faces the camera sees, their normals into the box.
  int written = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const Matrix3& orientation = transform.orientation;
    // The cross product of the other two axes is perpendicular to the face even if the axes are
    // skewed; the sign check below handles mirrored transforms.
    Vector3 normal = orientation.Column((axis + 1) % 3).Cross(orientation.Column((axis + 2) % 3));
    if (normal.Dot(orientation.Column(axis)) < 0.0f) normal = -normal;
    if (normal.SquaredSize() <= 0.0f) continue;
    normal = normal.Normalized();
    const int bit = 1 << axis;
    if (Component(local, axis) < Component(localMin, axis)) {
      if (!PushPlane(written, {normal, normal.Dot(corners[0])})) return false;
    } else if (Component(local, axis) > Component(localMax, axis)) {
      // Corner 1 << axis lies on the maximum face of that axis, as corner 0 does on each minimum
      // face.
      if (!PushPlane(written, {-normal, -normal.Dot(corners[static_cast<size_t>(bit)])})) return false;
    }
  }
  // The silhouette edges.
  for (int axis = 0; axis < 3; ++axis) {
    const int bit = 1 << axis;
    for (int i = 0; i < 8; ++i) {
      // Visiting only corners with the bit clear takes each of the twelve edges once.
      if ((i & bit) != 0) continue;
      std::array<Vector3, 6> others;
      int otherCount = 0;
      for (int k = 0; k < 8; ++k) {
        if (k != i && k != (i | bit)) others[static_cast<size_t>(otherCount++)] = corners[static_cast<size_t>(k)];
      }
      // A plane missing for lack of room would widen the hidden region, so the whole box is given
      // up.
      if (!AddSilhouettePlane(written, camera, corners[static_cast<size_t>(i)],
                              corners[static_cast<size_t>(i | bit)], others.data(), otherCount)) {
        return false;
      }
    }
  }
  // 6.
  return Commit(written, true, min, max);
}

bool OccluderList::AddPolygon(const Vector3& camera, const Vector3* points, int count,
                              const OccluderFrustum* frustum, uint32_t frustumFlags, int n) {
  // The face needs one plane besides those of the edges, so at most 63 points fit in the 64 bits
  // of a mask.
  if (itemCount_ >= kMaxItems || points == nullptr || count < 3 || count >= kMaxItemPlanes) return false;
  Vector3 min{FLT_MAX, FLT_MAX, FLT_MAX};
  Vector3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  Vector3 normal{};
  Vector3 centre{};
  for (int i = 0; i < count; ++i) {
    const Vector3& p = points[i];
    const Vector3& q = points[(i + 1) % count];
    // Newell's method: the sum is the polygon's normal with twice its area as length. A unit
    // square in the xy plane, in counter-clockwise order, gives (0, 0, 2); points on one line give
    // zero and are refused below.
    normal += Vector3{(p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x), (p.x - q.x) * (p.y + q.y)};
    centre += p;
    occluder_list::Extend(min, max, p);
  }
  if (normal.SquaredSize() <= 0.0f) return false;
  if (!Admits(min, max, frustum, frustumFlags, n)) return false;
  normal = normal.Normalized();
  centre = centre * (1.0f / static_cast<float>(count));
  Plane face{normal, normal.Dot(centre)};
  const float cameraSide = face.Distance(camera);
  // Seen edge-on, the polygon covers nothing.
  if (std::abs(cameraSide) <= occluder_list::kOnPlane) return false;
  // Turns the face so that its positive side is the one away from the camera.
  if (cameraSide > 0.0f) face = Plane{-normal, -face.d};
  int written = 0;
  if (!PushPlane(written, face)) return false;
  for (int i = 0; i < count; ++i) {
    // The centre is the only reference point, so no edge can be dropped for splitting the points;
    // it just tells which side is inward.
    if (!AddSilhouettePlane(written, camera, points[i], points[(i + 1) % count], &centre, 1)) return false;
  }
  return Commit(written, false, min, max);
}
