/*
 * Answers path questions by handing them to one Detour query and turning its float triples back
 * into engine types. World points are first snapped to a polygon, and polygon 0 means that none
 * was found; FindPath, Raycast and FindAreaSegments then give an empty answer. A path is built in
 * two stages, a corridor of polygons and then the straightened points through it, and is
 * registered with the mesh. The caller's filter is wrapped in a NavmeshQueryFilter, so that
 * searches and snapping follow the same pass rule. The calls share the query's working memory, and
 * Init must have succeeded before they use it.
 */
#include "navmesh/navmesh_path_query.h"

#include <DetourCommon.h>

#include <cfloat>
#include <cmath>
#include <numbers>

#include "core/profiler/profiler.h"
#include "navmesh/path_graph_navmesh.h"

namespace zrn {

namespace {

void ToDetour(const Vector3& v, float* out) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }
Vector3 FromDetour(const float* v) { return Vector3(v[0], v[1], v[2]); }

}  // namespace

// Keeps a copy of the filter but only a pointer to the mesh, which must outlive this object. Masks
// and costs are also written to the base class, so its getters agree with filter_, which the two
// overrides read. The filter needs a cost for each of Detour's DT_MAX_AREAS areas.
NavmeshQueryFilter::NavmeshQueryFilter(const PathGraphFilter& filter, const PathGraphNavMesh* mesh)
    : filter_(filter), mesh_(mesh) {
  for (int area = 0; area < DT_MAX_AREAS; ++area) setAreaCost(area, filter.costs[static_cast<size_t>(area)]);
  setIncludeFlags(filter.includeFlags);
  setExcludeFlags(filter.excludeFlags);
}

bool NavmeshQueryFilter::passFilter(const dtPolyRef, const dtMeshTile*, const dtPoly* poly) const {
  return filter_.Passes(poly->flags, poly->getArea());
}

// Prices a step by its length and the area of the polygon it crosses: 10 units at a cost of 2 make
// 20, and an off-mesh link with a factor of 1.5 makes that 30. Detour's search estimates the rest
// by nearly the straight distance, so costs below 1 can make it miss the cheapest path.
float NavmeshQueryFilter::getCost(const float* pa, const float* pb, const dtPolyRef, const dtMeshTile*,
                                  const dtPoly*, const dtPolyRef curRef, const dtMeshTile* curTile,
                                  const dtPoly* curPoly, const dtPolyRef, const dtMeshTile*, const dtPoly*) const {
  float cost = dtVdist(pa, pb) * filter_.costs[curPoly->getArea()];
  if (curPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION && mesh_ != nullptr) {
    cost *= mesh_->OffMeshCostFactor(curRef, curTile, curPoly);
  }
  return cost;
}

const std::vector<uint64_t>* NMPathResultMeta::Corridor() const { return &polygons_; }

// If the mesh has no Detour mesh yet, Init fails here without notice and has to be called again
// once there is one.
NavmeshPathGraphQuery::NavmeshPathGraphQuery(PathGraphNavMesh& mesh, int32_t maxNodes)
    : PathGraphQuery(mesh), mesh_(mesh), query_(dtAllocNavMeshQuery()), maxNodes_(maxNodes) {
  Init(maxNodes);
}

NavmeshPathGraphQuery::~NavmeshPathGraphQuery() = default;

bool NavmeshPathGraphQuery::Init(int32_t maxNodes) {
  if (query_ == nullptr || mesh_.DetourMesh() == nullptr) return false;
  return dtStatusSucceed(query_->init(mesh_.DetourMesh(), maxNodes));
}

// On failure the point comes back unchanged with polygon 0, so callers test the polygon and not
// the position.
PathGraphPosition NavmeshPathGraphQuery::NearestPathPoint(const Vector3& point, const PathGraphFilter& filter) {
  ProfilerScope nearestScope("nmNearestPathPoint", "zrn::NavmeshPathGraphQuery::NearestPathPoint");
  PathGraphPosition nearest{point, 0};
  if (!mesh_.Ready()) return nearest;
  const NavmeshQueryFilter detourFilter(filter, &mesh_);
  float centre[3], found[3];
  ToDetour(point, centre);
  dtPolyRef ref = 0;
  // Detour also reports success when the box holds no fitting polygon; only the reference tells,
  // and found is not written then.
  if (dtStatusSucceed(query_->findNearestPoly(centre, extents_, &detourFilter, &ref, found)) && ref != 0) {
    nearest = PathGraphPosition{FromDetour(found), ref};
  }
  return nearest;
}

PathGraphPosition NavmeshPathGraphQuery::NearestPointWithin(const Vector3& point, float radius,
                                                            const PathGraphFilter& filter) {
  return NearestPointWithin(point, radius, NavmeshQueryFilter(filter, &mesh_));
}

PathGraphPosition NavmeshPathGraphQuery::NearestPointWithin(
    const Vector3& point, float radius, const NavmeshQueryFilter& detourFilter) {
  const PathGraphPosition none{point, 0};
  // Written as a negated comparison so that a radius that is not a number is refused too.
  if (!mesh_.Ready() || !(radius >= 0.0f)) return none;
  float centre[3], found[3];
  ToDetour(point, centre);
  // Detour searches a box, so for a radius of 2 it may return a point 1.5 away on each axis, which
  // is about 2.6 in all; the distance test below drops it.
  const float extents[3] = {radius, radius, radius};
  dtPolyRef ref = 0;
  if (!dtStatusSucceed(query_->findNearestPoly(centre, extents, &detourFilter, &ref, found)) ||
      ref == 0)
    return none;
  // The box's corners lie beyond the radius.
  if (dtVdistSqr(centre, found) > radius * radius) return none;
  return PathGraphPosition{FromDetour(found), ref};
}

// The result is never null. Without a start or end polygon, or without a corridor, it is returned
// before its points and status are set and is not registered with the mesh.
Ref<PathResult> NavmeshPathGraphQuery::FindPath(const PathGraphPosition& start, const PathGraphPosition& end,
                                                const PathGraphFilter& filter) {
  ProfilerScope findPathScope("nmFindPath", "zrn::NavmeshPathGraphQuery::FindPath");
  Ref<PathResult> result(new PathResult(&mesh_));
  if (start.polygon == 0 || end.polygon == 0) return result;
  const NavmeshQueryFilter detourFilter(filter, &mesh_);
  float startPos[3], endPos[3];
  ToDetour(start.point, startPos);
  ToDetour(end.point, endPos);

  dtPolyRef corridor[kMaxCorridorPolygons];
  int corridorCount = 0;
  dtStatus status;
  {
    ProfilerScope detourPathScope("dtFindPath", "zrn::NavmeshPathGraphQuery::FindPath");
    status = query_->findPath(start.polygon, end.polygon, startPos, endPos, &detourFilter, corridor, &corridorCount,
                              kMaxCorridorPolygons);
  }
  if (corridorCount <= 0) return result;
  std::vector<uint64_t> polygons(corridor, corridor + corridorCount);
  const dtPolyRef last = corridor[corridorCount - 1];
  // When the end cannot be reached, Detour's corridor stops at the polygon nearest to it. The
  // target then moves to the closest point of that last polygon, so the points end inside the
  // corridor.
  if (last != end.polygon) {
    float closest[3];
    if (dtStatusSucceed(query_->closestPointOnPoly(last, endPos, closest, nullptr))) dtVcopy(endPos, closest);
  }

  float straight[kMaxStraightPoints * 3];
  unsigned char straightFlags[kMaxStraightPoints];
  dtPolyRef straightRefs[kMaxStraightPoints];
  int straightCount = 0;
  dtStatus straightStatus;
  {
    ProfilerScope straightPathScope("dtFindStraightPath", "zrn::NavmeshPathGraphQuery::FindPath");
    // The area crossings option adds a point wherever the area changes along the way, so a segment
    // does not run across two kinds of ground unnoticed.
    straightStatus = query_->findStraightPath(startPos, endPos, corridor, corridorCount, straight, straightFlags,
                                              straightRefs, &straightCount, kMaxStraightPoints,
                                              DT_STRAIGHTPATH_AREA_CROSSINGS);
  }
  ProfilerScope fillPathScope("nmFillPath", "zrn::NavmeshPathGraphQuery::FindPath");
  std::vector<PathPoint> points;
  if (dtStatusSucceed(straightStatus) && straightCount > 0) {
    // Detour gives the end point the reference 0; the corridor's last polygon is put in so that
    // flags and area can be asked for there too.
    straightRefs[straightCount - 1] = last;
    points.reserve(static_cast<size_t>(straightCount) + 1);
    for (int i = 0; i < straightCount; ++i) points.push_back(PathPoint{FromDetour(&straight[i * 3]), straightRefs[i]});
    // Start and end in the same place give a single point; it is doubled so that a path with
    // points has at least one segment.
    if (points.size() == 1) points.push_back(points.front());
  }
  result->SetMeta(std::make_unique<NMPathResultMeta>(std::move(polygons)));
  result->SetPoints(std::move(points));
  // 0 is a complete path, 1 one that stops short of the end, 2 a failure. Failed straightening
  // overrides the corridor's state, since there are no points to follow.
  uint8_t state = 2;
  if (dtStatusSucceed(status)) state = (status & DT_PARTIAL_RESULT) != 0 ? 1 : 0;
  if (!dtStatusSucceed(straightStatus) || straightCount <= 0) state = 2;
  result->SetStatus(state);
  // Registered last, when corridor, points and status are all in place.
  mesh_.RegisterPath(*result);
  return result;
}

// Both ends are snapped with the filter of the search itself, so they lie on polygons it may
// enter. An end too far from the mesh gets polygon 0 and the path stays empty.
Ref<PathResult> NavmeshPathGraphQuery::FindPath(const Vector3& start, const Vector3& end,
                                                const PathGraphFilter& filter) {
  ProfilerScope findPointsPathScope("nmFindPath", "zrn::NavmeshPathGraphQuery::FindPath");
  const PathGraphPosition endPosition = NearestPathPoint(end, filter);
  const PathGraphPosition startPosition = NearestPathPoint(start, filter);
  return FindPath(startPosition, endPosition, filter);
}

// The ray runs from start.point, but the distance is measured from reference, which
// RaycastFromPosition sets to the point before snapping. With start at x = 0, end at x = 10 and t
// = 0.4 the hit is at x = 4; from a reference at x = -1 the distance is 5.
bool NavmeshPathGraphQuery::Raycast(const PathGraphPosition& start, const Vector3& reference, const Vector3& end,
                                    const PathGraphFilter& filter, NavmeshRaycastHit& hit) {
  ProfilerScope raycastScope("nmRaycast", "zrn::NavmeshPathGraphQuery::Raycast");
  hit.hit = false;
  if (start.polygon == 0) return false;
  const NavmeshQueryFilter detourFilter(filter, &mesh_);
  float startPos[3], endPos[3], normal[3] = {0, 0, 0};
  ToDetour(start.point, startPos);
  ToDetour(end, endPos);
  float t = 0.0f;
  dtPolyRef visited[kMaxRaycastPolygons];
  int visitedCount = 0;
  const dtStatus status = query_->raycast(start.polygon, startPos, endPos, &detourFilter, &t, normal, visited,
                                          &visitedCount, kMaxRaycastPolygons);
  // Detour leaves t at FLT_MAX when the ray meets no wall. Position, distance and normal then keep
  // what the caller had in them, so they count only after a hit.
  if (!dtStatusSucceed(status) || t == FLT_MAX) return false;
  hit.hit = t < 1.0f;
  hit.position = start.point + (end - start.point) * t;
  hit.distance = (hit.position - reference).Size();
  hit.normal = t != 0.0f ? FromDetour(normal) : Vector3(0, 0, 0);
  return hit.hit;
}

bool NavmeshPathGraphQuery::RaycastFromPosition(const Vector3& start, const Vector3& end,
                                                const PathGraphFilter& filter, NavmeshRaycastHit& hit) {
  return Raycast(NearestPathPoint(start, filter), start, end, filter, hit);
}

// Snaps the point to the mesh, then moves it out of the cylinders stored with the tiles around it.
// If the first snap fails only out.found is written; if a later one fails, position and distance
// still tell where the point was pushed, with area 0.
bool NavmeshPathGraphQuery::FindNearestFreePoint(const Vector3& point, float radius, const PathGraphFilter& filter,
                                                 NavmeshFreePoint& out) {
  out.found = false;
  if (!mesh_.Ready()) return false;
  const NavmeshQueryFilter detourFilter(filter, &mesh_);
  float centre[3], found[3];
  ToDetour(point, centre);
  const float extents[3] = {radius, radius, radius};
  dtPolyRef ref = 0;
  if (!dtStatusSucceed(query_->findNearestPoly(centre, extents, &detourFilter, &ref, found)) || ref == 0) {
    return false;
  }
  bool foundPoint = true;
  Vector3 free = FromDetour(found);
  int32_t minX = 0, minZ = 0, maxX = 0, maxZ = 0;
  mesh_.ClampedTileRange(free - Vector3(radius, 0, radius), free + Vector3(radius, 0, radius), minX, minZ, maxX,
                         maxZ);
  for (int32_t z = minZ; z <= maxZ; ++z) {
    for (int32_t x = minX; x <= maxX; ++x) {
      const TileExtras* const extras = mesh_.ExtrasAt(x, z);
      if (extras == nullptr) continue;
      for (const TileCylinder& cylinder : extras->cylinders) {
        const float dx = free.x - cylinder.position.x, dz = free.z - cylinder.position.z;
        const float horizontal = std::sqrt(dx * dx + dz * dz);
        // Cylinders count from radius below their base to 2 above it: with a base at 10 and a
        // radius of 5, heights from 5 to 12. The radius here is the query's, not the cylinder's.
        if (free.y < cylinder.position.y - radius || free.y > cylinder.position.y + 2.0f ||
            horizontal >= cylinder.radius) {
          continue;
        }
        float dirX = 0.0f, dirZ = 0.0f;
        if (horizontal > 0.0f) {
          dirX = dx / horizontal, dirZ = dz / horizontal;
        } else {
          // On the axis itself there is no direction to push along, and dx / horizontal would
          // divide by zero, so an angle is drawn instead. Bits 16 to 30 of the state give 0 to
          // 32767, scaled to a full turn: the first state of 1 becomes 2745024, which gives 41 and
          // about 0.008 radians.
          randomState_ = randomState_ * 214013u + 2531011u;
          const float angle = static_cast<float>((randomState_ >> 16) & 0x7FFF) / 32767.0f * 2.0f *
                              std::numbers::pi_v<float>;
          dirX = std::cos(angle), dirZ = std::sin(angle);
        }
        // Just outside the cylinder (pushed by the query radius it could stay inside).
        const float pushed = cylinder.radius + 0.01f;
        // For a cylinder at x = 10 with radius 1 and a point at x = 10.5, the direction is 1 and
        // the pushed point is at x = 11.01, at the height of the cylinder's base.
        float pushedPoint[3] = {cylinder.position.x + dirX * pushed, cylinder.position.y,
                                cylinder.position.z + dirZ * pushed};
        const float around[3] = {2.0f * cylinder.radius, 5.0f, 2.0f * cylinder.radius};
        dtPolyRef pushedRef = 0;
        float pushedFound[3];
        // The pushed point is snapped to the mesh again, and the last push decides the outcome,
        // whatever the earlier ones found.
        foundPoint = dtStatusSucceed(query_->findNearestPoly(pushedPoint, around, &detourFilter, &pushedRef,
                                                             pushedFound)) &&
                     pushedRef != 0;
        free = foundPoint ? FromDetour(pushedFound) : FromDetour(pushedPoint);
        if (foundPoint) ref = pushedRef;
        // Leaves only this tile's cylinders; the tiles still to come test the moved point.
        break;
      }
    }
  }
  out.position = free;
  out.distance = (free - point).Size();
  out.area = foundPoint ? static_cast<uint8_t>(mesh_.GetPointArea(PathGraphPosition{free, ref})) : 0;
  out.found = foundPoint;
  return foundPoint;
}

size_t NavmeshPathGraphQuery::FindAreaSegments(const PathGraphPosition& start, const PathGraphFilter& filter,
                                               float radius, uint8_t area, NavmeshSegment* out, size_t capacity) {
  if (start.polygon == 0 || capacity == 0) return 0;
  const NavmeshQueryFilter detourFilter(filter, &mesh_);
  PathGraphFilter wallFilterSettings;
  // Only the include mask is taken over. The caller's exclude mask limits which polygons are
  // visited, but does not turn the edge towards an excluded neighbour into a wall.
  wallFilterSettings.includeFlags = filter.includeFlags;
  const NavmeshQueryFilter wallFilter(wallFilterSettings, &mesh_);
  float centre[3];
  ToDetour(start.point, centre);
  std::vector<dtPolyRef> polygons(kMaxAreaPolygons);
  int polygonCount = 0;
  // Detour returns the polygons in order of rising cost from the start, so a small capacity is
  // filled from the nearer ones first.
  if (!dtStatusSucceed(query_->findPolysAroundCircle(start.polygon, centre, radius, &detourFilter, polygons.data(),
                                                     nullptr, nullptr, &polygonCount, kMaxAreaPolygons))) {
    return 0;
  }
  constexpr int kMaxWallSegments = 6;
  size_t written = 0;
  for (int i = 0; i < polygonCount && written < capacity; ++i) {
    float segments[kMaxWallSegments * 6];
    dtPolyRef neighbours[kMaxWallSegments];
    int segmentCount = 0;
    // Because neighbours is passed, Detour returns the open edges as well as the walls. A wall has
    // the reference 0 and so counts as area 0 below.
    if (!dtStatusSucceed(query_->getPolyWallSegments(polygons[static_cast<size_t>(i)], &wallFilter, segments,
                                                     neighbours, &segmentCount, kMaxWallSegments))) {
      continue;
    }
    for (int s = 0; s < segmentCount && written < capacity; ++s) {
      const uint32_t neighbourArea =
          neighbours[s] == 0 ? 0 : mesh_.GetPointArea(PathGraphPosition{Vector3(), neighbours[s]});
      if (neighbourArea != area) continue;
      out[written++] = NavmeshSegment{FromDetour(&segments[s * 6]), FromDetour(&segments[s * 6 + 3])};
    }
  }
  return written;
}

}  // namespace zrn
