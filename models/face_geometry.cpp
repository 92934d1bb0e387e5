/*
 * Measures packed faces (planes, bounds, areas), blends new vertices along an edge and flattens a
 * skeleton's parent table into depth-first order. Faces are addressed by byte offset and their
 * indices go straight into the position array, so the caller must pass the start of a whole face
 * whose indices are in range. The area functions share one split of a face into a fan around its
 * first vertex. The skeleton walks work on local lists and append to the caller's vectors only
 * once the whole table has passed.
 */
#include "models/face_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/diagnostics.h"
#include "models/uv_set.h"
#include "models/vertex_encodings.h"
#include "models/vertex_table.h"

namespace {

// The mean of a face's vertices; the origin for none.
Vector3 Centroid(const FaceData& faces, int32_t offset, ArrayView<Vector3> positions) {
  const int16_t n = faces.VertexCountAt(offset);
  Vector3 mean;
  // Leaves before the division by the vertex count.
  if (n <= 0) return mean;
  for (int32_t i = 0; i < n; ++i) mean += positions[faces.VertexAt(offset, i)];
  mean *= 1.0f / static_cast<float>(n);
  return mean;
}

// Visits the fan's triangles (A, B, C) as vertex indices.
template <class Visit>
void ForEachFanTriangle(const FaceData& faces, int32_t offset, Visit&& visit) {
  // A face of n vertices gives n - 2 triangles: the quad 0 1 2 3 is visited as (0, 1, 2) and (0,
  // 2, 3). Fewer than 3 vertices give none, so the areas built on this come out as 0.
  const int16_t n = faces.VertexCountAt(offset);
  if (n < 3) return;
  const uint16_t a = faces.VertexAt(offset, 0);
  for (int32_t k = 2; k < n; ++k)
    visit(a, faces.VertexAt(offset, k - 1), faces.VertexAt(offset, k));
}

// The children of each node, in index order; false for a parent out of
// range.
bool ChildLists(std::span<const int32_t> parents, std::vector<std::vector<int32_t>>& children,
                std::vector<int32_t>& roots) {
  // A parent of -1 marks a root, and several roots are allowed. On failure the lists are left
  // partly filled, which is harmless because WalkTable discards them.
  const auto count = static_cast<int32_t>(parents.size());
  children.assign(parents.size(), {});
  for (int32_t node = 0; node < count; ++node) {
    const int32_t parent = parents[static_cast<size_t>(node)];
    if (parent == -1) {
      roots.push_back(node);
    } else if (parent < 0 || parent >= count) {
      return false;
    } else {
      children[static_cast<size_t>(parent)].push_back(node);
    }
  }
  return true;
}

// Depth first without recursion; the counts byte of a node is written once
// its children are known. A node met twice means a cycle.
bool WalkTable(std::span<const int32_t> parents, std::span<const bool> selected,
               std::vector<uint8_t>& childCounts, std::vector<int32_t>& order) {
  // The counts begin with the number of roots and then follow the walk, so they have one entry
  // more than the order. Parents {-1, 0, 0, 1} with every node chosen give order 0 1 3 2 and
  // counts 1 2 1 0 0.
  std::vector<std::vector<int32_t>> children;
  std::vector<int32_t> roots;
  if (!ChildLists(parents, children, roots)) return false;
  // Here an empty selection means every node; HierarchyWalkSelected handles its own empty case
  // before it gets this far. Nodes past the end of a shorter selection are not chosen.
  const auto chosen = [&selected](int32_t node) {
    return selected.empty() ||
           (static_cast<size_t>(node) < selected.size() && selected[static_cast<size_t>(node)]);
  };
  std::vector<uint8_t> counts;
  std::vector<int32_t> walked;
  std::vector<bool> visited(parents.size(), false);
  // Held at 255 because a plain cast would wrap, turning 256 children into 0.
  const auto countByte = [](size_t n) { return static_cast<uint8_t>(std::min<size_t>(n, 255)); };
  // The root (-1) first.
  std::vector<int32_t> rootChildren;
  for (const int32_t root : roots) {
    if (chosen(root)) rootChildren.push_back(root);
  }
  counts.push_back(countByte(rootChildren.size()));
  struct Frame {
    const std::vector<int32_t>* list;
    size_t next;
  };
  std::vector<Frame> stack{{&rootChildren, 0}};
  // Sized once up front: the stack keeps pointers to these inner lists, and growing the outer
  // vector would invalidate them.
  std::vector<std::vector<int32_t>> chosenChildren(parents.size());
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.list->size()) {
      stack.pop_back();
      continue;
    }
    // The position is advanced before the push below, which may move the frames and leave top
    // dangling.
    const int32_t node = (*top.list)[top.next++];
    if (visited[static_cast<size_t>(node)]) return false;
    visited[static_cast<size_t>(node)] = true;
    walked.push_back(node);
    std::vector<int32_t>& kids = chosenChildren[static_cast<size_t>(node)];
    // A child that is not chosen is left out together with everything beneath it, even nodes that
    // are chosen themselves.
    for (const int32_t child : children[static_cast<size_t>(node)]) {
      if (chosen(child)) kids.push_back(child);
    }
    counts.push_back(countByte(kids.size()));
    stack.push_back({&kids, 0});
  }
  // Nodes in a cycle are never reached from the root.
  for (size_t node = 0; node < parents.size(); ++node) {
    if (!visited[node] && chosen(static_cast<int32_t>(node))) {
      bool reachable = true;
      // Separates a chosen node cut off by an unchosen ancestor, which is fine, from one in or
      // below a cycle. A climb without a cycle reaches -1 in fewer steps than there are nodes.
      // With parents {1, 0} the third step exceeds 2 and the table is refused. The indices are in
      // range because ChildLists has already checked them.
      for (int32_t up = parents[node], steps = 0; up != -1; up = parents[static_cast<size_t>(up)]) {
        if (++steps > static_cast<int32_t>(parents.size())) {
          reachable = false;
          break;
        }
      }
      if (!reachable) return false;
    }
  }
  // Appended rather than assigned, so results already in the caller's vectors stay in front, and a
  // refused table leaves them untouched.
  childCounts.insert(childCounts.end(), counts.begin(), counts.end());
  order.insert(order.end(), walked.begin(), walked.end());
  return true;
}

bool Walk(const char* model, std::span<const int32_t> parents, std::span<const bool> selected,
          std::vector<uint8_t>& childCounts, std::vector<int32_t>& order) {
  if (WalkTable(parents, selected, childCounts, order)) return true;
  LstF("Skeleton of %s: its parent table has a cycle or a parent out of range, not walked",
       model != nullptr ? model : "");
  return false;
}

}  // namespace

// Points on the plane satisfy normal . p + d = 0: normal (0, 0, 1) through (5, 5, 2) gives d = -2.
FacePlane PlaneFromNormalAndPoint(const Vector3& normal, const Vector3& point) {
  return {normal, -normal.Dot(point)};
}

// Narrows the range [lower, upper] of a segment's parameter to the part on the plane's positive
// side; a positive offset widens that side. With signed distances -1 at the start and 3 at the
// end, e = 4, b = -1 and f = 0.25, so lower rises to 0.25. Calling it for one plane after another
// intersects the ranges, and lower above upper means nothing is left. The returned crossing may
// lie outside the segment.
float ClipSegment(const FacePlane& plane, float& lower, float& upper, const Vector3& start,
                  const Vector3& end, float offset) {
  const float e = plane.normal.Dot(end - start);
  const float b = plane.normal.Dot(start) + plane.d + offset;
  // A segment parallel to the plane has no crossing: it is kept whole when on or inside the plane,
  // otherwise the range shrinks to nothing.
  if (e == 0.0f) {
    if (b < 0.0f) lower = upper;
    return lower;
  }
  const float f = -b / e;
  if (e > 0.0f) {
    if (f > lower) lower = f;
  } else if (f < upper) {
    upper = f;
  }
  return f;
}

// Sums over the edges instead of crossing two of them, so collinear corners or a slightly bent
// face still give a usable direction. The length is twice the area. The sign is opposite to the
// right-hand rule: the unit square (0,0) (1,0) (1,1) (0,1) at z = 0 gives (0, 0, -2).
Vector3 FaceNormalSum(const FaceData& faces, int32_t offset, ArrayView<Vector3> positions) {
  const int16_t n = faces.VertexCountAt(offset);
  Vector3 sum;
  for (int32_t i = 0; i < n; ++i) {
    const Vector3& p = positions[faces.VertexAt(offset, i)];
    // The remainder closes the loop from the last vertex back to the first.
    const Vector3& q = positions[faces.VertexAt(offset, (i + 1) % n)];
    sum.x += (q.y - p.y) * (p.z + q.z);
    sum.y += (p.x + q.x) * (q.z - p.z);
    sum.z += (q.x - p.x) * (p.y + q.y);
  }
  return sum;
}

// The plane passes through the mean of the vertices, which spreads the error when they are not
// quite flat. Fewer than 3 vertices give a default plane.
FacePlane CalculateFacePlane(const FaceData& faces, int32_t offset, ArrayView<Vector3> positions) {
  if (faces.VertexCountAt(offset) < 3) return {};
  Vector3 normal = FaceNormalSum(faces, offset, positions);
  normal.Normalize();
  return {normal, -normal.Dot(Centroid(faces, offset, positions))};
}

// For a plane whose normal is already set; only the distance is computed again.
void SetFacePlaneD(const FaceData& faces, int32_t offset, ArrayView<Vector3> positions,
                   FacePlane& plane) {
  plane.d = -plane.normal.Dot(Centroid(faces, offset, positions));
}

void FaceMinMax(const FaceData& faces, int32_t offset, ArrayView<Vector3> positions,
                Vector3& minimum, Vector3& maximum) {
  constexpr float kBig = std::numeric_limits<float>::max();
  // Starting inverted lets the first vertex set both corners. A face without vertices keeps the
  // inverted box, which changes nothing when merged into another by minimum and maximum.
  minimum = Vector3(kBig, kBig, kBig);
  maximum = Vector3(-kBig, -kBig, -kBig);
  const int16_t n = faces.VertexCountAt(offset);
  for (int32_t i = 0; i < n; ++i) {
    const Vector3& p = positions[faces.VertexAt(offset, i)];
    minimum = Vector3(std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z));
    maximum = Vector3(std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z));
  }
}

// Each cross product is as long as twice its triangle's area, hence the half at the end. Lengths
// have no sign, so the sum is the true area for flat convex faces.
float FaceArea(const FaceData& faces, int32_t offset, ArrayView<Vector3> positions) {
  float twice = 0.0f;
  ForEachFanTriangle(faces, offset, [&](uint16_t a, uint16_t b, uint16_t c) {
    twice += (positions[b] - positions[a]).Cross(positions[c] - positions[a]).Size();
  });
  return 0.5f * twice;
}

float FaceUVArea(const FaceData& faces, int32_t offset, const UVSet& uv) {
  float twice = 0.0f;
  ForEachFanTriangle(faces, offset, [&](uint16_t a, uint16_t b, uint16_t c) {
    const float ua = uv.GetU(a);
    const float va = uv.GetV(a);
    // The absolute value makes mirrored texture mapping count the same as unmirrored.
    twice +=
        std::fabs((uv.GetV(b) - va) * (uv.GetU(c) - ua) - (uv.GetU(b) - ua) * (uv.GetV(c) - va));
  });
  return 0.5f * twice;
}

// Area seen along the y axis, counting triangles of one winding only. w is the y component of (b -
// a) x (c - a), and triangles where it is not positive add nothing. FaceNormalSum has the opposite
// sign, so a triangle counted here has a negative y there. The corners (0,0,0), (0,0,1), (1,0,0)
// give w = 1 and an area of 0.5.
float FaceProjectedArea(const FaceData& faces, int32_t offset, ArrayView<Vector3> positions) {
  float twice = 0.0f;
  ForEachFanTriangle(faces, offset, [&](uint16_t a, uint16_t b, uint16_t c) {
    const Vector3& pa = positions[a];
    const Vector3& pb = positions[b];
    const Vector3& pc = positions[c];
    const float w = (pb.z - pa.z) * (pc.x - pa.x) - (pc.z - pa.z) * (pb.x - pa.x);
    if (w > 0.0f) twice += w;
  });
  return 0.5f * twice;
}

// t runs from a at 0 to b at 1, so 0.25 takes three quarters of a. Both must be existing vertices.
int32_t AddInterpolatedVertex(VertexTable& level, int32_t a, int32_t b, float t, bool exact) {
  level.EnsureData();
  VertexTableData& data = *level.Data();
  const int32_t count = level.VertexCount();
  const float wa = 1.0f - t;
  // 1.
  const Vector3 position = data.positions[a] * wa + data.positions[b] * t;
  Vector3 normal =
      UnpackNormal101010(data.normals[a]) * wa + UnpackNormal101010(data.normals[b]) * t;
  // A blend of two unit vectors is shorter than 1, about 0.71 halfway between perpendicular ones,
  // so the length is restored before packing.
  normal.Normalize();
  const float u = data.uv0.GetU(a) * wa + data.uv0.GetU(b) * t;
  const float v = data.uv0.GetV(a) * wa + data.uv0.GetV(b) * t;
  // 2.
  const uint32_t flags = ((data.clipFlags[a] & data.clipFlags[b]) & 0x0FFFFF00u) | 0x3Fu;
  // 3. Read before the add, which may grow the arrays.
  const bool tangents = data.tangentPairs.Size() == count;
  const VertexTangentPair ta = tangents ? data.tangentPairs[a] : VertexTangentPair{};
  const VertexTangentPair tb = tangents ? data.tangentPairs[b] : VertexTangentPair{};
  const bool bytes = data.vertexBytes.Size() == count && count > 0;
  const float blendedByte = bytes ? static_cast<float>(data.vertexBytes[a]) * wa +
                                        static_cast<float>(data.vertexBytes[b]) * t
                                  : 0.0f;
  // With exact set both tolerances are negative, a bound no distance can meet.
  const float positionTolerance = exact ? -1.0f : 0.01f;
  const float normalTolerance = exact ? -1.0f : 0.0001f;
  const int32_t index =
      level.AddVertexMerged(position, normal, flags, data.uv0.Scale(), u, v, nullptr, -1,
                            positionTolerance, normalTolerance, nullptr, UVPair());
  VertexTableData& grown = *level.Data();
  // 4.
  if (tangents) {
    const auto blend = [wa, t](uint32_t x, uint32_t y) {
      Vector3 direction = UnpackNormal101010(x) * wa + UnpackNormal101010(y) * t;
      direction.Normalize();
      return PackNormal101010(direction);
    };
    // Grown only when the index lies past the end; an entry already there is overwritten.
    if (grown.tangentPairs.Size() <= index) grown.tangentPairs.Resize(index + 1);
    grown.tangentPairs[index] = {blend(ta.tangentU, tb.tangentU), blend(ta.tangentV, tb.tangentV)};
  }
  // 5. Scaled twice, as built: any blend of 1 or more gives 255.
  if (bytes) {
    const auto clampByte = [](float value) {
      return std::clamp(std::nearbyint(value), 0.0f, 255.0f);
    };
    const float once = clampByte(blendedByte);
    if (grown.vertexBytes.Size() <= index) grown.vertexBytes.Resize(index + 1);
    grown.vertexBytes[index] = static_cast<uint8_t>(clampByte(once * 255.0f));
  }
  return index;
}

bool HierarchyWalkIndices(const char* model, std::span<const int32_t> parents,
                          std::vector<uint8_t>& childCounts, std::vector<int32_t>& order) {
  return Walk(model, parents, {}, childCounts, order);
}

bool HierarchyWalkSelected(const char* model, std::span<const int32_t> parents,
                           std::span<const bool> selected, std::vector<uint8_t>& childCounts,
                           std::vector<int32_t>& order) {
  // An empty selection selects nothing.
  if (selected.empty()) {
    // Just the root's count of 0 is written and nothing joins the order. The parent table is not
    // checked in this case.
    childCounts.push_back(0);
    return true;
  }
  return Walk(model, parents, selected, childCounts, order);
}
