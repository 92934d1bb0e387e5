#pragma once
// A counted path: points on the graph, a status (2 is "no path", the value
// at construction), the graph's extra data, and two observers the graph
// tells when regenerated tiles touch the path (invalidated) or a door or
// link cost on it changes (changed). The graph keeps results registered and
// the result leaves the registry when it dies.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "navmesh/path_graph_position.h"

namespace zrn {

class PathGraph;

struct PathPoint {
  Vector3 point;
  uint64_t polygon = 0;
};

// The graph's own data on a result (the mesh's polygon corridor).
class PathResultMeta {
 public:
  virtual ~PathResultMeta() = default;
  // The polygons the path runs through, when the graph keeps them.
  virtual const std::vector<uint64_t>* Corridor() const { return nullptr; }
};

class PathResult : public RefCountSafe {
 public:
  static constexpr uint8_t kNoPath = 2;
  using Observer = void (*)(void* user, PathResult& result);

  explicit PathResult(PathGraph* graph) : graph_(graph) {}
  PathResult(const PathResult&) = delete;
  PathResult& operator=(const PathResult&) = delete;
  ~PathResult() override;

  void SetPoints(std::vector<PathPoint> points) { points_ = std::move(points); }
  const std::vector<PathPoint>& Points() const { return points_; }
  void SetMeta(std::unique_ptr<PathResultMeta> meta) { meta_ = std::move(meta); }
  PathResultMeta* Meta() const { return meta_.get(); }
  uint8_t Status() const { return status_; }
  void SetStatus(uint8_t status) { status_ = status; }
  bool HasPath() const { return status_ != kNoPath; }
  PathGraph* Graph() const { return graph_; }

  // The graph's check; a path no longer valid from there becomes "no path".
  bool IsValidFrom(const PathGraphPosition& position);
  uint32_t GetPathPointArea(size_t i) const;

  void SetInvalidatedObserver(void* user, Observer observer) {
    invalidatedUser_ = user, invalidated_ = observer;
  }
  void SetChangedObserver(void* user, Observer observer) { changedUser_ = user, changed_ = observer; }
  void NotifyInvalidated() {
    if (invalidated_ != nullptr) invalidated_(invalidatedUser_, *this);
  }
  void NotifyChanged() {
    if (changed_ != nullptr) changed_(changedUser_, *this);
  }

 private:
  std::vector<PathPoint> points_;
  uint8_t status_ = kNoPath;
  std::unique_ptr<PathResultMeta> meta_;
  PathGraph* graph_;
  void* invalidatedUser_ = nullptr;
  Observer invalidated_ = nullptr;
  void* changedUser_ = nullptr;
  Observer changed_ = nullptr;
};

// The result's points as a polyline, for agents, territory zones and herds.
namespace Polyline {

// 0 for "no path"; else the sum of the 3D segment lengths.
float Length(const PathResult& path);
// The point of the polyline nearest to position (the first segment with the
// strictly smallest distance wins) and that segment's index; false, writing
// nothing, with fewer than two points.
bool NearestPoint(const PathResult& path, const Vector3& position, Vector3& nearest,
                  uint32_t& segment);
// The point distance further along from start, which lies on the segment;
// the last point when the polyline ends first.
Vector3 PointAhead(const PathResult& path, const Vector3& start, uint32_t segment, float distance);

}  // namespace Polyline

}  // namespace zrn
