#pragma once
// The geometry of model faces: planes, the clipping of a segment by a
// plane, a face's normal, bounds and areas (in space, projected on the
// ground and in texture space), and the walks over a skeleton's table of
// parent indices. A face is read by its offset in a level's face store
// over the level's positions.

#include <cstdint>
#include <span>
#include <vector>

#include "core/math/vector3.h"
#include "models/array_view.h"
#include "models/face_data.h"

class UVSet;
class VertexTable;

// A face's plane: a point p lies on the inner side when normal . p + d >= 0.
struct FacePlane {
  Vector3 normal;
  float d = 0.0f;
  constexpr bool operator==(const FacePlane&) const = default;
};

// (normal, -normal . point).
FacePlane PlaneFromNormalAndPoint(const Vector3& normal, const Vector3& point);
// Narrows [lower, upper] on t to the part of start + t (end - start) where
// the plane's value plus offset is not negative; a segment parallel to the
// plane and outside it leaves nothing (lower = upper). Returns the crossing
// t, or lower for a parallel segment.
float ClipSegment(const FacePlane& plane, float& lower, float& upper, const Vector3& start,
                  const Vector3& end, float offset);

// The sum over the face's edges that points to its inner side; not
// normalised, zero for fewer than three vertices.
Vector3 FaceNormalSum(const FaceData& faces, int32_t offset, ArrayView<Vector3> positions);
// The normal sum normalised (a zero sum stays zero) and d through the mean
// of the vertices; the zero plane for a face without vertices.
FacePlane CalculateFacePlane(const FaceData& faces, int32_t offset, ArrayView<Vector3> positions);
// The plane's normal kept, d through the mean of the face's vertices.
void SetFacePlaneD(const FaceData& faces, int32_t offset, ArrayView<Vector3> positions,
                   FacePlane& plane);
// The corners of the face's box (from +-3.4028235e38 for no vertex).
void FaceMinMax(const FaceData& faces, int32_t offset, ArrayView<Vector3> positions,
                Vector3& minimum, Vector3& maximum);
// The area of the fan of triangles from the first vertex; 0 for fewer than
// three vertices.
float FaceArea(const FaceData& faces, int32_t offset, ArrayView<Vector3> positions);
// The fan's area in the coordinates of a UV set.
float FaceUVArea(const FaceData& faces, int32_t offset, const UVSet& uv);
// The fan's area projected on the ground (x-z), of the triangles facing up
// only.
float FaceProjectedArea(const FaceData& faces, int32_t offset, ArrayView<Vector3> positions);

// The vertex clipping inserts where the edge from vertex a to vertex b
// crosses a plane, at t from a: position, normal, first coordinates (and the
// tangents and per-vertex byte where the level keeps them for every vertex)
// blended; the clip flags both share, their user bits kept, all clip bits
// set. With exact it is always a new vertex, else one equal to it within
// the level's merge tolerances is used. Returns its index.
int32_t AddInterpolatedVertex(VertexTable& level, int32_t a, int32_t b, float t, bool exact);

// Walks over a table of parent indices (-1: a child of the root), from the
// root down, children in index order: one byte per node visited, the root's
// first, then each replaced by the number of children the node had (at
// most 255). A table with a cycle or a parent out of range is refused whole
// (false, nothing written) with one line naming the model.
bool HierarchyWalkIndices(const char* model, std::span<const int32_t> parents,
                          std::vector<uint8_t>& childCounts, std::vector<int32_t>& order);
// The same, visiting only the nodes whose selected entry is set.
bool HierarchyWalkSelected(const char* model, std::span<const int32_t> parents,
                           std::span<const bool> selected, std::vector<uint8_t>& childCounts,
                           std::vector<int32_t>& order);
// The same, handing each node (not the root) to collect in walk order.
template <class Collect>
bool HierarchyWalkNames(const char* model, std::span<const int32_t> parents,
                        std::vector<uint8_t>& childCounts, Collect&& collect) {
  std::vector<int32_t> order;
  if (!HierarchyWalkIndices(model, parents, childCounts, order)) return false;
  for (const int32_t node : order) collect(node);
  return true;
}
