#pragma once
// Path queries on the navigation mesh: nearest point, paths (a corridor of
// at most 512 polygons, straightened into at most 512 points), ray casts
// along the surface, the nearest point outside obstacle cylinders, and the
// walls of an area around a point. Each query owns one Detour query and
// its node pool; a query serves one thread at a time.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "navmesh/path_graph_query.h"

namespace zrn {

class PathGraphNavMesh;

// A Detour filter with the whole pass rule of a path filter (include,
// exclude and exclusive masks, a zero area cost closing the area) and the
// traffic cost factor of off-mesh links.
class NavmeshQueryFilter final : public dtQueryFilter {
 public:
  NavmeshQueryFilter(const PathGraphFilter& filter, const PathGraphNavMesh* mesh);

  bool passFilter(const dtPolyRef ref, const dtMeshTile* tile, const dtPoly* poly) const override;
  float getCost(const float* pa, const float* pb, const dtPolyRef prevRef, const dtMeshTile* prevTile,
                const dtPoly* prevPoly, const dtPolyRef curRef, const dtMeshTile* curTile, const dtPoly* curPoly,
                const dtPolyRef nextRef, const dtMeshTile* nextTile, const dtPoly* nextPoly) const override;

 private:
  PathGraphFilter filter_;
  const PathGraphNavMesh* mesh_;
};

// The polygon corridor of a path.
class NMPathResultMeta final : public PathResultMeta {
 public:
  explicit NMPathResultMeta(std::vector<uint64_t> polygons) : polygons_(std::move(polygons)) {}
  const std::vector<uint64_t>& Polygons() const { return polygons_; }
  const std::vector<uint64_t>* Corridor() const override;
  void SetPolygons(std::vector<uint64_t> polygons) { polygons_ = std::move(polygons); }

 private:
  std::vector<uint64_t> polygons_;
};

struct NavmeshRaycastHit {
  Vector3 position;
  Vector3 normal;
  float distance = 0.0f;
  bool hit = false;
};

struct NavmeshFreePoint {
  Vector3 position;
  float distance = 0.0f;
  uint8_t area = 0;
  bool found = false;
};

struct NavmeshSegment {
  Vector3 from;
  Vector3 to;
};

class NavmeshPathGraphQuery final : public PathGraphQuery {
 public:
  static constexpr int32_t kMaxCorridorPolygons = 512;
  static constexpr int32_t kMaxStraightPoints = 512;
  static constexpr int32_t kMaxRaycastPolygons = 128;
  static constexpr int32_t kMaxAreaPolygons = 1024;

  NavmeshPathGraphQuery(PathGraphNavMesh& mesh, int32_t maxNodes);
  ~NavmeshPathGraphQuery() override;

  // Again on the mesh's current Detour mesh (after it was loaded anew).
  bool Init(int32_t maxNodes);
  int32_t MaxNodes() const { return maxNodes_; }
  PathGraphPosition NearestPathPoint(const Vector3& point, const PathGraphFilter& filter) override;
  // The nearest point of a polygon that passes the filter no farther than
  // radius from the point (polygon 0: none).
  PathGraphPosition NearestPointWithin(const Vector3& point, float radius,
                                       const PathGraphFilter& filter);
  // The same with a filter made once for many questions.
  PathGraphPosition NearestPointWithin(const Vector3& point, float radius,
                                       const NavmeshQueryFilter& filter);
  Ref<PathResult> FindPath(const PathGraphPosition& start, const PathGraphPosition& end,
                           const PathGraphFilter& filter) override;
  Ref<PathResult> FindPath(const Vector3& start, const Vector3& end, const PathGraphFilter& filter);
  bool Raycast(const PathGraphPosition& start, const Vector3& reference, const Vector3& end,
               const PathGraphFilter& filter, NavmeshRaycastHit& hit);
  bool RaycastFromPosition(const Vector3& start, const Vector3& end, const PathGraphFilter& filter,
                           NavmeshRaycastHit& hit);
  bool FindNearestFreePoint(const Vector3& point, float radius, const PathGraphFilter& filter,
                            NavmeshFreePoint& out);
  // Walls (area 0) or the borders towards polygons of the area around the
  // start, at most capacity of them.
  size_t FindAreaSegments(const PathGraphPosition& start, const PathGraphFilter& filter, float radius,
                          uint8_t area, NavmeshSegment* out, size_t capacity);

  dtNavMeshQuery& Detour() { return *query_; }

 private:
  struct DetourQueryFree {
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
  };

  PathGraphNavMesh& mesh_;
  std::unique_ptr<dtNavMeshQuery, DetourQueryFree> query_;
  int32_t maxNodes_;
  float extents_[3] = {30.0f, 30.0f, 3.0f};
  // The program-wide 15-bit generator's rule, for a point on a cylinder's
  // axis; each query keeps its own state.
  uint32_t randomState_ = 1;
};

}  // namespace zrn
