#include "objects/contact_generation.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

#include "models/convex_components.h"
#include "models/shape.h"
#include "objects/level_geometry.h"

namespace {

// Points nearer than this (squared) are one point.
constexpr float kMergeDistanceSquared = 1e-8f;
// A summed normal shorter than this has no direction.
constexpr float kMinimumAreaNormal = 1e-4f;
// Points shallower than this are no contact.
constexpr float kMinimumDepth = 0.001f;
// A candidate normal agreeing with every face normal to this (cosine)
// pushes the two apart; a worse one opposes a face.
constexpr float kConsistentCosine = -0.2f;
constexpr float kEmptySetSimple = -1e10f;
constexpr float kEmptySetPrecise = -100000.0f;

// A list whose first N entries stand in place (left unset until written,
// so a pair costs no clearing of room it does not use), the rest on the
// heap.
template <class T, int32_t N>
class InPlaceList {
 public:
  InPlaceList() = default;
  InPlaceList(const InPlaceList&) = delete;
  InPlaceList& operator=(const InPlaceList&) = delete;

  void Add(const T& value) {
    if (count_ < N) {
      new (&InPlace()[count_]) T(value);
      ++count_;
    } else {
      more_.push_back(value);
    }
  }
  int32_t Size() const { return count_ + static_cast<int32_t>(more_.size()); }
  const T& At(int32_t i) const { return i < count_ ? InPlace()[i] : more_[i - count_]; }
  bool Empty() const { return Size() == 0; }

 private:
  T* InPlace() { return reinterpret_cast<T*>(room_); }
  const T* InPlace() const { return reinterpret_cast<const T*>(room_); }

  alignas(T) unsigned char room_[sizeof(T) * N];
  int32_t count_ = 0;
  std::vector<T> more_;
};

// Distinct points.
class PointSet {
 public:
  // False when a point within the merge distance is held already.
  bool Add(const Vector3& point) {
    for (int32_t i = 0; i < Size(); ++i) {
      if ((At(i) - point).SquaredSize() < kMergeDistanceSquared) return false;
    }
    points_.Add(point);
    return true;
  }
  int32_t Size() const { return points_.Size(); }
  const Vector3& At(int32_t i) const { return points_.At(i); }
  bool Empty() const { return points_.Empty(); }

 private:
  InPlaceList<Vector3, 256> points_;
};

// Points as they come: for a caller that only looks for the farthest along
// a direction, which merging would not change.
class PointList {
 public:
  void Add(const Vector3& point) { points_.Add(point); }
  // The largest n . p of the points; empty gives the floor.
  float Farthest(const Vector3& n, float floor) const {
    float farthest = floor;
    for (int32_t i = 0; i < points_.Size(); ++i) farthest = std::max(farthest, n.Dot(points_.At(i)));
    return farthest;
  }

 private:
  InPlaceList<Vector3, 256> points_;
};

// Face normals.
using NormalList = InPlaceList<Vector3, 64>;

// A polygon being clipped: two buffers, each with room for one vertex past
// the cap a clip may add before the cap is applied again.
struct ClipBuffers {
  Vector3 a[kMaxQueryFaceVertices + 1];
  Vector3 b[kMaxQueryFaceVertices + 1];
  // The distances of the polygon being clipped from the plane at hand.
  float sides[kMaxQueryFaceVertices + 1];
};

// A component's planes and box carried into the first component's frame
// once per pair, so that faces are clipped there without carrying each of
// their vertices out and back.
class ClipVolume {
 public:
  ClipVolume(const ComponentInFrame& component, const Matrix4& toFirst, const Matrix4& fromFirst, bool carried) {
    const ArrayView<FacePlane> planes = component.level.Planes();
    for (int32_t p = 0; p < component.component.faces.Size(); ++p) {
      const FacePlane* const plane = ComponentPlane(component.component, planes, p);
      if (plane == nullptr || plane->normal.SquaredSize() == 0.0f) continue;
      if (!carried) {
        Add(*plane);
        continue;
      }
      // n . (F p) + d = (F^T n) . p + (n . F t + d) for p in the first frame.
      const Vector3 normal = fromFirst.orientation.Transform(plane->normal);
      Add(FacePlane{normal, plane->normal.Dot(fromFirst.position) + plane->d});
    }
    const Vector3& low = component.level.ComponentMinimum(component.index);
    const Vector3& high = component.level.ComponentMaximum(component.index);
    if (!carried) {
      min_ = low;
      max_ = high;
      return;
    }
    const Vector3 centre = toFirst.TransformPoint((low + high) * 0.5f);
    const Vector3 half = (high - low) * 0.5f;
    for (int row = 0; row < 3; ++row) {
      float reach = 0.0f;
      for (int column = 0; column < 3; ++column) reach += std::fabs(toFirst.orientation(row, column)) * half[column];
      min_[row] = centre[row] - reach;
      max_[row] = centre[row] + reach;
    }
  }

  // The face's vertices carried by the transform into the first frame (none:
  // they are in it) and clipped by every plane; the count left (0 below
  // three) and the polygon in result.
  int32_t ClipFace(const LevelGeometry& faceLevel, int32_t face, const Matrix4* toFirst, ClipBuffers& buffers,
                   Vector3*& result) const {
    int32_t count = toFirst != nullptr ? faceLevel.FaceVertices(face, *toFirst, buffers.a)
                                       : faceLevel.FaceVertices(face, buffers.a);
    // The component lies within its box: a face wholly beyond one of the
    // box's sides keeps nothing.
    for (int axis = 0; axis < 3 && count >= 3; ++axis) {
      bool below = true;
      bool above = true;
      for (int32_t v = 0; v < count; ++v) {
        below = below && buffers.a[v][axis] < min_[axis];
        above = above && buffers.a[v][axis] > max_[axis];
      }
      if (below || above) return 0;
    }
    Vector3* in = buffers.a;
    Vector3* out = buffers.b;
    for (int32_t p = 0; p < Count() && count >= 3; ++p) {
      const FacePlane& plane = At(p);
      // Most planes leave a face whole or take all of it: only a face the
      // plane crosses is clipped.
      bool anyOutside = false;
      bool anyInside = false;
      for (int32_t v = 0; v < count; ++v) {
        buffers.sides[v] = plane.normal.Dot(in[v]) + plane.d;
        const bool inside = buffers.sides[v] >= 0.0f;
        anyInside = anyInside || inside;
        anyOutside = anyOutside || !inside;
      }
      if (!anyOutside) continue;
      if (!anyInside) return 0;
      count = std::min(ClipPolygonBySides(in, buffers.sides, count, out), kMaxQueryFaceVertices);
      std::swap(in, out);
    }
    if (count < 3) return 0;
    result = in;
    return count;
  }

 private:
  void Add(const FacePlane& plane) { planes_.Add(plane); }
  int32_t Count() const { return planes_.Size(); }
  const FacePlane& At(int32_t i) const { return planes_.At(i); }

  InPlaceList<FacePlane, 64> planes_;
  Vector3 min_;
  Vector3 max_;
};

struct PairFrames {
  // Into the first component's frame and out of it.
  Matrix4 secondToFirst;
  Matrix4 firstToSecond;
};

PairFrames FramesOf(const Matrix4& secondToFirst) {
  PairFrames frames;
  frames.secondToFirst = secondToFirst;
  frames.firstToSecond.SetInvertScaled(secondToFirst);
  return frames;
}

// The first component's faces clipped by the second's planes: the points
// and, per face left, its outward normal (not unit) through the visitor.
template <class Points, class OnFace>
void ClipFirstBySecond(const ComponentInFrame& first, const ComponentInFrame& second, const PairFrames& frames,
                       Points& points, OnFace onFace) {
  const ClipVolume volume(second, frames.secondToFirst, frames.firstToSecond, true);
  ClipBuffers buffers;
  for (const int32_t face : first.component.faces) {
    Vector3* polygon = nullptr;
    const int32_t count = volume.ClipFace(first.level, face, nullptr, buffers, polygon);
    if (count == 0) continue;
    onFace(PolygonNormal(polygon, count));
    for (int32_t v = 0; v < count; ++v) points.Add(polygon[v]);
  }
}

template <class OnPoint>
void ClipSecondByFirst(const ComponentInFrame& first, const ComponentInFrame& second, const PairFrames& frames,
                       OnPoint onPoint) {
  const ClipVolume volume(first, kIdentityMatrix4, kIdentityMatrix4, false);
  ClipBuffers buffers;
  for (const int32_t face : second.component.faces) {
    Vector3* polygon = nullptr;
    const int32_t count = volume.ClipFace(second.level, face, &frames.secondToFirst, buffers, polygon);
    for (int32_t v = 0; v < count; ++v) onPoint(polygon[v]);
  }
}

bool HasVolumes(const ComponentInFrame& first, const ComponentInFrame& second) {
  return first.level.HasVolume(first.component) && second.level.HasVolume(second.component);
}

CollisionResult& AddContact(CollisionBuffer& out, const Vector3& position, const Vector3& normal,
                            const Vector3& areaNormal, float depth) {
  CollisionResult& record = out.Append();
  record.position = position;
  record.exit = position;
  record.normal = normal;
  record.areaNormal = areaNormal;
  record.under = depth;
  return record;
}

}  // namespace

Vector3 PolygonNormal(const Vector3* points, int32_t count) {
  Vector3 normal;
  for (int32_t i = 0; i < count; ++i) {
    const Vector3& p = points[i];
    const Vector3& q = points[(i + 1) % count];
    normal.x += (p.y - q.y) * (p.z + q.z);
    normal.y += (p.z - q.z) * (p.x + q.x);
    normal.z += (p.x - q.x) * (p.y + q.y);
  }
  return normal;
}

int32_t GenerateSimpleContacts(CollisionBuffer& out, const ComponentInFrame& first, const ComponentInFrame& second,
                               const Matrix4& secondToFirst) {
  if (!HasVolumes(first, second)) return 0;
  const PairFrames frames = FramesOf(secondToFirst);
  PointList points;
  Vector3 area;
  ClipFirstBySecond(first, second, frames, points, [&](const Vector3& normal) { area += normal; });
  if (area.Size() < kMinimumAreaNormal) return 0;
  const Vector3 n = area.Normalized();
  const float deepest = points.Farthest(n, kEmptySetSimple);
  PointSet contacts;
  const int32_t before = out.Size();
  ClipSecondByFirst(first, second, frames, [&](const Vector3& p) {
    const float depth = deepest - n.Dot(p);
    if (!(depth > kMinimumDepth) || out.Size() - before >= kMaxPairContacts) return;
    if (contacts.Add(p)) AddContact(out, p, n, area, depth);
  });
  return out.Size() - before;
}

int32_t GeneratePreciseContacts(CollisionBuffer& out, const ComponentInFrame& first, const ComponentInFrame& second,
                                const Matrix4& secondToFirst) {
  if (!HasVolumes(first, second)) return 0;
  const PairFrames frames = FramesOf(secondToFirst);
  PointSet firstPoints;
  NormalList faceNormals;
  Vector3 sum;
  ClipFirstBySecond(first, second, frames, firstPoints, [&](const Vector3& normal) {
    const Vector3 unit = normal.Normalized();
    faceNormals.Add(unit);
    sum += unit;
  });
  NormalList candidates;
  for (int32_t i = 0; i < faceNormals.Size(); ++i) candidates.Add(faceNormals.At(i));
  if (sum.Size() >= kMinimumAreaNormal && faceNormals.Size() >= 2) candidates.Add(sum.Normalized());
  NormalList consistent;
  NormalList opposing;
  for (int32_t c = 0; c < candidates.Size(); ++c) {
    const Vector3& candidate = candidates.At(c);
    bool agrees = true;
    for (int32_t f = 0; f < faceNormals.Size() && agrees; ++f) agrees = candidate.Dot(faceNormals.At(f)) >= kConsistentCosine;
    (agrees ? consistent : opposing).Add(candidate);
  }
  const int32_t before = out.Size();
  if (consistent.Size() > 0) {
    PointSet secondPoints;
    ClipSecondByFirst(first, second, frames, [&](const Vector3& p) { secondPoints.Add(p); });
    if (secondPoints.Empty()) return 0;
    for (int32_t c = 0; c < consistent.Size(); ++c) {
      const Vector3& n = consistent.At(c);
      if (out.Size() - before >= kMaxPairContacts) break;
      float top = kEmptySetPrecise;
      for (int32_t i = 0; i < firstPoints.Size(); ++i) top = std::max(top, n.Dot(firstPoints.At(i)));
      int32_t lowest = 0;
      for (int32_t i = 1; i < secondPoints.Size(); ++i) {
        if (n.Dot(secondPoints.At(i)) < n.Dot(secondPoints.At(lowest))) lowest = i;
      }
      const Vector3& q = secondPoints.At(lowest);
      AddContact(out, q, n, sum, top - n.Dot(q));
    }
  }
  if (opposing.Size() > 0 && !firstPoints.Empty()) {
    // The second component's vertices in the first one's frame.
    const ArrayView<Vector3> positions = second.level.Positions();
    for (int32_t c = 0; c < opposing.Size(); ++c) {
      const Vector3& n = opposing.At(c);
      if (out.Size() - before >= kMaxPairContacts) break;
      int32_t highest = 0;
      for (int32_t i = 1; i < firstPoints.Size(); ++i) {
        if (n.Dot(firstPoints.At(i)) > n.Dot(firstPoints.At(highest))) highest = i;
      }
      float lowest = FLT_MAX;
      for (int32_t i = 0; i < second.component.vertices.Size(); ++i) {
        const int32_t vertex = second.component.vertices[i];
        if (vertex < 0 || vertex >= positions.Size()) continue;
        lowest = std::min(lowest, n.Dot(frames.secondToFirst.TransformPoint(positions[vertex])));
      }
      if (lowest == FLT_MAX) continue;
      const Vector3& p = firstPoints.At(highest);
      AddContact(out, p, n, sum, n.Dot(p) - lowest);
    }
  }
  return out.Size() - before;
}
