/*
 * Connects a path result to the graph that keeps it registered, and measures and walks its points
 * as a polyline. A follower can pass the point and segment from NearestPoint to PointAhead to get
 * a spot further along the path.
 */
#include "navmesh/path_result.h"

#include <cmath>

#include "navmesh/path_graph.h"

namespace zrn {
namespace {

float Distance(const Vector3& a, const Vector3& b) {
  const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

PathResult::~PathResult() {
  // A result with a graph calls into it here, so that graph must outlive the result.
  if (graph_ != nullptr) graph_->ReleasePath(*this);
}

// This check changes the result: after a failure HasPath is false, though the points stay. A
// result without a graph fails too.
bool PathResult::IsValidFrom(const PathGraphPosition& position) {
  const bool valid = graph_ != nullptr && graph_->IsPathValidFrom(*this, position);
  if (!valid) status_ = kNoPath;
  return valid;
}

uint32_t PathResult::GetPathPointArea(size_t i) const {
  if (graph_ == nullptr || i >= points_.size()) return 0;
  return graph_->GetPointArea(PathGraphPosition{points_[i].point, points_[i].polygon});
}

namespace Polyline {

float Length(const PathResult& path) {
  if (!path.HasPath()) return 0.0f;
  const std::vector<PathPoint>& points = path.Points();
  float length = 0.0f;
  for (size_t i = 1; i < points.size(); ++i) length += Distance(points[i - 1].point, points[i].point);
  return length;
}

bool NearestPoint(const PathResult& path, const Vector3& position, Vector3& nearest,
                  uint32_t& segment) {
  const std::vector<PathPoint>& points = path.Points();
  if (points.size() < 2) return false;
  float best = 0.0f;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Vector3& a = points[i].point;
    const Vector3& b = points[i + 1].point;
    const Vector3 ab(b.x - a.x, b.y - a.y, b.z - a.z);
    const float lengthSq = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    // t is the projection as a fraction of the segment, and a segment of zero length takes 0 to
    // avoid dividing by zero. From (0,0,0) to (10,0,0), position (4,3,0) gives 40 / 100 = 0.4, so
    // the point (4,0,0) at distance 3.
    const float t = lengthSq > 0.0f ? ((position.x - a.x) * ab.x + (position.y - a.y) * ab.y +
                                       (position.z - a.z) * ab.z) /
                                          lengthSq
                                    : 0.0f;
    const Vector3 onSegment = t <= 0.0f ? a : (t >= 1.0f ? b : a + ab * t);
    const float distance = Distance(position, onSegment);
    // The first segment is taken unconditionally, since best holds no real distance before it.
    if (i == 0 || distance < best) {
      best = distance;
      nearest = onSegment;
      segment = static_cast<uint32_t>(i);
    }
  }
  return true;
}

Vector3 PointAhead(const PathResult& path, const Vector3& start, uint32_t segment, float distance) {
  const std::vector<PathPoint>& points = path.Points();
  if (points.empty()) return start;
  Vector3 current = start;
  // The first target is the end of the given segment. With points at x 0, 10 and 20, start 4,
  // segment 0 and distance 9, reaching 10 uses 6 and the remaining 3 ends at 13.
  for (size_t next = static_cast<size_t>(segment) + 1; next < points.size(); ++next) {
    const Vector3& target = points[next].point;
    const float toNext = Distance(current, target);
    if (distance > toNext) {
      distance -= toNext;
      current = target;
      continue;
    }
    // Start can coincide with the target while no distance is left, and the division below would
    // then be by zero.
    if (toNext <= 0.0f) return current;
    const float scale = distance / toNext;
    return Vector3(current.x + (target.x - current.x) * scale,
                   current.y + (target.y - current.y) * scale,
                   current.z + (target.z - current.z) * scale);
  }
  return points.back().point;
}

}  // namespace Polyline
}  // namespace zrn
