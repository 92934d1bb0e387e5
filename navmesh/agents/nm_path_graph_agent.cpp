/*
 * Moves an agent over the navigation mesh and keeps its path in step with where it went. Move and
 * SetPosition record the polygons crossed in visited_, and UpdatePath consumes that list to
 * rebuild the front of the path's polygon corridor and its corner points. UpdatePositionOnPath
 * then advances pathIndex_ and starts or ends the crossing of an off-mesh link, while
 * UpdateBoundaries collects the walls for avoidance. UpdatePath has to come after a Move and
 * before the next one, since both reset the list. The state_ and onLink_ members switch most of
 * this off while a link is being crossed.
 */
#include "navmesh/agents/nm_path_graph_agent.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/profiler/profiler.h"
#include "navmesh/navmesh_path_query.h"
#include "navmesh/path_graph_query.h"
#include "navmesh/path_graph_navmesh.h"
#include "navmesh/path_graph_world.h"
#include "src/script/vm/weak_ptr.h"

namespace zrn {

namespace {

void NMToDetour(const Vector3& v, float* out) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }
Vector3 NMFromDetour(const float* v) { return Vector3(v[0], v[1], v[2]); }

float NMDistanceSqXZ(const Vector3& a, const Vector3& b) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  return dx * dx + dz * dz;
}

NMPathResultMeta* NMCorridorMeta(PathResult& result) {
  // The mesh's results carry the mesh's meta, and only they reach its agents.
  return static_cast<NMPathResultMeta*>(result.Meta());
}

}  // namespace

// The mesh is held by reference, so it has to outlive the agent.
NMPathGraphAgent::NMPathGraphAgent(PathGraphNavMesh& mesh) : PathGraphAgent(&mesh), mesh_(mesh) {}

bool NMPathGraphAgent::IsOffMeshConnection(uint64_t polygon) const {
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  // A polygon reference that is 0 or no longer valid fails the lookup and reads as no connection.
  if (!mesh_.Ready() || dtStatusFailed(mesh_.DetourMesh()->getTileAndPolyByRef(polygon, &tile, &poly))) return false;
  return poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
}

// Moving.

NMPathGraphAgent::CastResult NMPathGraphAgent::CastWithObstacles(const PathGraphPosition& start,
                                                                 const Vector3& target) const {
  CastResult result;
  // best is a share of the move from start to target: 0.25 stops after a quarter of it, and
  // FLT_MAX means nothing was met.
  float best = FLT_MAX;
  if (AvoidancePreset(avoidanceQuality_).enabled) {
    const Vector3 move = target - start.point;
    for (const GridCylinder* const cylinder : nearbyCylinders_) {
      const SweepHit sweep = SweepCircles(start.point, radius_, move, cylinder->centre, cylinder->radius);
      // A cylinder the agent already overlaps has tmin at or below 0 and is skipped, so it cannot
      // pin the agent in place.
      if (!sweep.hit || !(sweep.tmin > 0.0f && sweep.tmin < 1.0f) || sweep.tmin >= best) continue;
      best = sweep.tmin;
      const Vector3 at = start.point + move * best;
      result.normal = Vector3(at.x - cylinder->centre.x, 0.0f, at.z - cylinder->centre.z);
    }
  }
  if (start.polygon != 0 && mesh_.Ready()) {
    const NavmeshQueryFilter filter(filter_, &mesh_);
    float from[3], to[3], normal[3] = {0, 0, 0};
    NMToDetour(start.point, from);
    NMToDetour(target, to);
    float t = FLT_MAX;
    int count = 0;
    dtPolyRef polygons[32];
    const dtStatus status =
        mesh_.Query().Detour().raycast(start.polygon, from, to, &filter, &t, normal, polygons, &count, 32);
    if (dtStatusSucceed(status)) {
      result.crossed = std::clamp(count, 0, 32);
      for (int32_t i = 0; i < result.crossed; ++i) result.polygons[i] = polygons[i];
      // Detour leaves t at FLT_MAX when the ray reaches its end. A wall nearer than the best
      // cylinder replaces the normal, so the normal belongs to whatever stops the move first.
      if (t >= 0.0f && t < FLT_MAX && t < best) {
        best = t;
        result.normal = NMFromDetour(normal);
      }
    }
  }
  result.hit = best < 1.0f;
  result.t = best;
  return result;
}

void NMPathGraphAgent::AppendVisited(const uint64_t* polygons, int32_t count) {
  // Polygons beyond kMaxVisited are dropped, and a count of 0 or -1 adds nothing, which lets
  // callers pass crossed - 1 without a check.
  for (int32_t i = 0; i < count && visitedCount_ < kMaxVisited; ++i) visited_[static_cast<size_t>(visitedCount_++)] = polygons[i];
}

// Uses Detour's constrained surface walk, which slides along walls by itself, and records the
// polygons it crossed. On failure neither out nor visited_ changes. Cylinders are not considered.
bool NMPathGraphAgent::WalkSurface(const PathGraphPosition& start, const Vector3& target, PathGraphPosition& out) {
  if (start.polygon == 0 || !mesh_.Ready()) return false;
  const NavmeshQueryFilter filter(filter_, &mesh_);
  float begin[3], end[3], result[3];
  NMToDetour(start.point, begin);
  NMToDetour(target, end);
  dtPolyRef crossed[kMaxVisited];
  int count = 0;
  if (!dtStatusSucceed(mesh_.Query().Detour().moveAlongSurface(start.polygon, begin, end, &filter, result, crossed,
                                                               &count, kMaxVisited)) ||
      count <= 0) {
    return false;
  }
  uint64_t polygons[kMaxVisited];
  // dtPolyRef may be 32 or 64 bits wide depending on how Detour is built, so the references are
  // copied one by one.
  for (int i = 0; i < count; ++i) polygons[i] = crossed[i];
  AppendVisited(polygons, count);
  out = PathGraphPosition{NMFromDetour(result), polygons[count - 1]};
  return true;
}

// Casts towards the target and, at each hit, turns the rest of the move along the obstacle and
// casts again, up to kMaxSlides times. A stretched body is then pulled back from the walls ahead
// of it, and last the height is taken from the mesh. The polygons crossed go into visited_ in
// walking order, which UpdatePath relies on.
PathGraphPosition NMPathGraphAgent::MoveAlongSurface(const PathGraphPosition& start, const Vector3& target,
                                                     const Vector3& facing, float minSlideLength) {
  PathGraphPosition from = start;
  Vector3 to = target;
  CastResult cast = CastWithObstacles(from, to);
  Vector3 reached = to;
  uint64_t lastPolygon = cast.crossed > 0 ? cast.polygons[cast.crossed - 1] : start.polygon;
  // A ray from a polygon's edge or corner (where the last move left the
  // agent at a wall or a tile border) cannot enter the polygon or tell the
  // wall's normal: the surface walk moves the agent instead.
  const auto blind = [](const CastResult& result) {
    return result.crossed == 0 || (result.hit && result.normal.x * result.normal.x + result.normal.z * result.normal.z < 1e-12f);
  };
  bool walked = false;
  if (blind(cast)) {
    PathGraphPosition landed;
    if (WalkSurface(from, to, landed)) {
      reached = landed.point;
      lastPolygon = landed.polygon;
      walked = true;
    }
  }
  for (int32_t slides = 0; !walked && cast.hit && slides < kMaxSlides; ++slides) {
    Vector3 n(cast.normal.x, 0.0f, cast.normal.z);
    n.Normalize();
    const Vector3 move = to - from.point;
    // The wall's normal faces back against the move, whichever way the mesh winds.
    if (n.x * move.x + n.z * move.z > 0.0f) n = -n;
    // The hit is moved 0.001 off the wall, so that the next cast does not start on the edge
    // itself.
    const Vector3 hit = from.point + move * cast.t + n * 0.001f;
    const Vector3 tangent(n.z, 0.0f, -n.x);
    // b is what is left of the move along the wall, with its sign. A move of (3, 4) stopped
    // halfway by a wall running along x has hit at about (1.5, 2) and slides on to about (3, 2).
    const float b = (to - hit).Dot(tangent);
    reached = hit;
    // A slide this short is given up and the agent stays at the hit. The cast's polygons are not
    // lost, as they are appended after the loop.
    if (std::fabs(b) < minSlideLength) break;
    // The polygon the hit lies on starts the next cast and is counted again there.
    AppendVisited(cast.polygons, cast.crossed - 1);
    from = PathGraphPosition{hit, lastPolygon};
    to = hit + tangent * b;
    cast = CastWithObstacles(from, to);
    if (cast.crossed > 0) lastPolygon = cast.polygons[cast.crossed - 1];
    reached = cast.hit ? from.point + (to - from.point) * cast.t + n * 0.001f : to;
    if (blind(cast)) {
      PathGraphPosition landed;
      if (WalkSurface(from, to, landed)) {
        reached = landed.point;
        lastPolygon = landed.polygon;
        walked = true;
      }
    }
  }
  // The loop appends a cast when it goes on to the next one, so the last cast is still due here.
  // WalkSurface has already recorded its own polygons.
  if (!walked) AppendVisited(cast.polygons, cast.crossed);
  if (lengthFactor_ > 1.0f && mesh_.Ready()) {
    // The front of the stretched body must stay off the walls too.
    const Vector3 direction = facing.Normalized();
    // With a length factor of 1.5 and a radius of 0.4 the front is probed 0.2 ahead of the round
    // body.
    const float probeLength = (lengthFactor_ - 1.0f) * radius_;
    const PathGraphPosition here{reached, lastPolygon};
    const CastResult probe = CastWithObstacles(here, reached + direction * probeLength);
    if (probe.hit && probe.t >= 0.0f && probe.t < 1.0f) {
      // The cast back starts on the last visited polygon and reports it again, so it is taken off
      // first to keep it from being listed twice.
      if (visitedCount_ > 0) --visitedCount_;
      Vector3 n(probe.normal.x, 0.0f, probe.normal.z);
      n.Normalize();
      const Vector3 tangent(n.z, 0.0f, -n.x);
      const Vector3 front = reached + direction * probeLength;
      const Vector3 touch = reached + direction * (probeLength * probe.t);
      // The front slides along the wall; the body stands a probe length behind it.
      const Vector3 slid = touch + tangent * (front - touch).Dot(tangent) - direction * probeLength;
      const CastResult back = CastWithObstacles(here, slid);
      // The corrected place is reached by a cast as well, so the shift cannot carry the body
      // through another wall; on a hit it goes just that share of the way.
      reached = back.hit && back.t >= 0.0f && back.t <= 1.0f ? reached + (slid - reached) * back.t : slid;
      AppendVisited(back.polygons, back.crossed);
      if (back.crossed > 0) lastPolygon = back.polygons[back.crossed - 1];
    }
  }
  PathGraphPosition result{reached, lastPolygon};
  // The casts work on the ground plane, so the height of the point reached has to be looked up on
  // its polygon.
  if (lastPolygon != 0 && mesh_.Ready()) {
    float point[3];
    NMToDetour(reached, point);
    float height = reached.y;
    dtNavMeshQuery& query = mesh_.Query().Detour();
    if (dtStatusSucceed(query.getPolyHeight(lastPolygon, point, &height))) {
      result.point.y = height;
    } else {
      // Just outside its polygon (rounding at an edge): the polygon's nearest point.
      float closest[3];
      if (dtStatusSucceed(query.closestPointOnPoly(lastPolygon, point, closest, nullptr))) {
        result.point = NMFromDetour(closest);
      }
    }
  }
  return result;
}

// Turns a wanted displacement into a position on the mesh according to state_, then derives
// heading and velocity and updates the world grid. Input that is not finite leaves the agent
// unchanged.
void NMPathGraphAgent::Move(const Vector3& displacement, const Vector3& facing, float minSlideLength,
                            float deltaT) {
  ProfilerScope scope("paMove", "zrn::NMPathGraphAgent::Move");
  if (!displacement.IsFinite() || !facing.IsFinite()) return;
  // The list covers one move, so it is emptied before MoveAlongSurface fills it.
  visitedCount_ = 0;
  const Vector3 old = position_.point;
  PathGraphPosition moved{old + displacement, position_.polygon};
  if (state_ == kStateTraversingLink) {
    // The game moves the agent across the link.
  } else if (state_ == kStateAtLink) {
    // On a link there is no surface to follow: the agent goes straight for the exit by the length
    // of the displacement, whatever its direction. The polygon stays that of the entry until
    // UpdatePositionOnPath looks it up at the exit.
    const Vector3 direction = (LinkExit() - old).Normalized();
    const float length = std::sqrt(displacement.x * displacement.x + displacement.z * displacement.z);
    moved.point = old + direction * length;
  } else if (displacement.x != 0.0f || displacement.z != 0.0f) {
    moved = MoveAlongSurface(position_, old + displacement, facing, std::max(minSlideLength, 0.01f));
  } else {
    moved.point = old;
  }
  position_ = moved;
  if (facing.x != 0.0f || facing.y != 0.0f || facing.z != 0.0f) heading_ = facing;
  if (deltaT > 0.0f) {
    // Velocity comes from the distance really covered, so an agent held by a wall reads as slow. A
    // deltaT of 0 keeps the old value.
    velocity_ = Vector3((moved.point.x - old.x) / deltaT, 0.0f, (moved.point.z - old.z) / deltaT);
  }
  if (HSHashGridBase* const grid = WorldGrid()) grid->Move(*this, position_.point.x, position_.point.z);
}

// Asks what a straight move to the target would meet, without moving the agent. Unlike
// CastWithObstacles it tests the cylinders at every avoidance quality and counts a contact at time
// 0.
bool NMPathGraphAgent::CastMovement(const Vector3& target, AgentCastHit& hit) {
  hit.hit = 0;
  if (!target.IsFinite()) return false;
  const Vector3 move = target - position_.point;
  if (move.x == 0.0f && move.z == 0.0f) return false;
  float best = FLT_MAX;
  const GridCylinder* obstacle = nullptr;
  for (const GridCylinder* const cylinder : nearbyCylinders_) {
    const SweepHit sweep = SweepCircles(position_.point, radius_, move, cylinder->centre, cylinder->radius);
    if (sweep.hit && sweep.tmin >= 0.0f && sweep.tmin < best) {
      best = sweep.tmin;
      obstacle = cylinder;
    }
  }
  if (position_.polygon != 0 && mesh_.Ready()) {
    const NavmeshQueryFilter filter(filter_, &mesh_);
    float from[3], to[3], normal[3] = {0, 0, 0};
    NMToDetour(position_.point, from);
    NMToDetour(target, to);
    float t = FLT_MAX;
    int count = 0;
    dtPolyRef polygons[32];
    if (dtStatusSucceed(mesh_.Query().Detour().raycast(position_.polygon, from, to, &filter, &t, normal, polygons,
                                                       &count, 32)) &&
        t < best) {
      best = t;
      obstacle = nullptr;
      hit.normal = t != 0.0f ? NMFromDetour(normal) : Vector3(0, 0, 0);
    }
  }
  if (best >= 1.0f) return false;
  hit.hit = 1;
  hit.position = position_.point + move * best;
  hit.distance = (hit.position - position_.point).Size();
  // For a cylinder the normal is the offset from its centre, not scaled to length 1.
  if (obstacle != nullptr) hit.normal = hit.position - obstacle->centre;
  return true;
}

// Splices a newly walked chain onto the visited list at a polygon both share. Visited A B C with
// crossed B D E becomes A B D E, and crossed C B cuts it back to A B, so going back leaves no
// loop. Without a shared polygon, or when the result would not fit, it returns false and the list
// stays as it was.
bool NMPathGraphAgent::JoinVisited(const uint64_t* crossed, int32_t count) {
  if (visitedCount_ == 0 && count <= kMaxVisited) {
    for (int32_t i = 0; i < count; ++i) visited_[static_cast<size_t>(i)] = crossed[i];
    visitedCount_ = count;
    return true;
  }
  for (int32_t v = 0; v < visitedCount_; ++v) {
    for (int32_t c = count - 1; c >= 0; --c) {
      if (crossed[c] != visited_[static_cast<size_t>(v)]) continue;
      const int32_t tail = count - 1 - c;
      if (v + 1 + tail > kMaxVisited) return false;
      for (int32_t i = 0; i < tail; ++i) visited_[static_cast<size_t>(v + 1 + i)] = crossed[c + 1 + i];
      visitedCount_ = v + 1 + tail;
      return true;
    }
  }
  return false;
}

// Places the agent at p and decides whether its path can be kept. The path survives if p lies
// nearest to the polygon the agent already stood on and the walk there joins visited_, or if a
// link is involved; otherwise a new one is requested.
void NMPathGraphAgent::SetPosition(const Vector3& p) {
  ProfilerScope scope("paSetPos", "zrn::NMPathGraphAgent::SetPosition");
  if (!p.IsFinite()) return;
  if (p == position_.point && mesh_.IsPositionValid(position_)) return;
  PathGraphQuery* const query = DefaultQuery();
  bool newPath = false;
  if (state_ == kStateTraversingLink || state_ == kStateAtLink || onLink_) {
    const PathGraphPosition nearest = query != nullptr ? query->NearestPathPoint(p, filter_) : PathGraphPosition{p, 0};
    // The agent keeps exactly the x and z it was given while on a link. If the mesh has no point
    // right there, the polygon is 0, which marks the position as off the mesh.
    position_ = nearest.point.x == p.x && nearest.point.z == p.z ? nearest : PathGraphPosition{p, 0};
  } else if (mesh_.IsPositionValid(position_) && query != nullptr) {
    const uint64_t r = query->NearestPathPoint(p, filter_).polygon;
    const NavmeshQueryFilter filter(filter_, &mesh_);
    float from[3], to[3], result[3];
    NMToDetour(position_.point, from);
    NMToDetour(p, to);
    dtPolyRef crossed[32];
    int count = 0;
    const dtStatus status =
        r != 0 ? mesh_.Query().Detour().moveAlongSurface(r, from, to, &filter, result, crossed, &count, 32)
               : DT_FAILURE;
    // The exact comparison tells whether the surface walk got all the way to p. If a wall stopped
    // it short, the nearest path point is used and the path is searched again.
    if (dtStatusSucceed(status) && result[0] == p.x && result[2] == p.z && count >= 1) {
      const uint64_t previous = position_.polygon;
      position_ = PathGraphPosition{NMFromDetour(result), crossed[count - 1]};
      uint64_t joined[32];
      for (int32_t i = 0; i < count; ++i) joined[i] = crossed[i];
      newPath = !(r == previous && JoinVisited(joined, count));
    } else {
      position_ = query->NearestPathPoint(p, filter_);
      newPath = true;
    }
  } else {
    position_ = query != nullptr ? query->NearestPathPoint(p, filter_) : PathGraphPosition{p, 0};
    newPath = true;
  }
  if (newPath && HasUsablePath()) RequestPath(targetPosition_, true);
  if (HSHashGridBase* const grid = WorldGrid()) grid->Move(*this, position_.point.x, position_.point.z);
}

// The path.

void NMPathGraphAgent::ReplaceCorridor(PathResult& result, std::vector<uint64_t> corridor) const {
  // ChangePath reads the corridor through its data pointer, so it has to run before the vector is
  // moved into the meta.
  mesh_.ChangePath(result, corridor.data(), corridor.size());
  NMCorridorMeta(result)->SetPolygons(std::move(corridor));
}

// Pulls a straight line from the given point through the corridor to the path's present last
// point. An empty corridor or a failed query leaves the old points in place.
void NMPathGraphAgent::RecomputePoints(PathResult& result, const Vector3& from) const {
  const std::vector<uint64_t>& corridor = NMCorridorMeta(result)->Polygons();
  if (corridor.empty() || result.Points().empty() || !mesh_.Ready()) return;
  float start[3], end[3];
  NMToDetour(from, start);
  NMToDetour(result.Points().back().point, end);
  float straight[kMaxStraightPoints * 3];
  unsigned char flags[kMaxStraightPoints];
  dtPolyRef refs[kMaxStraightPoints];
  int count = 0;
  const dtStatus status = mesh_.Query().Detour().findStraightPath(
      start, end, corridor.data(), static_cast<int>(corridor.size()), straight, flags, refs, &count,
      kMaxStraightPoints, DT_STRAIGHTPATH_AREA_CROSSINGS);
  if (dtStatusFailed(status) || count <= 0) return;
  // Detour reports reference 0 for the end point. The corridor's last polygon is put there, which
  // UpdateTarget compares with the target's polygon.
  refs[count - 1] = corridor.back();
  std::vector<PathPoint> points;
  points.reserve(static_cast<size_t>(count) + 1);
  for (int i = 0; i < count; ++i) points.push_back(PathPoint{NMFromDetour(&straight[i * 3]), refs[i]});
  // A start that coincides with the end yields a single point; doubling it gives callers that set
  // pathIndex_ to 1 a valid point.
  if (points.size() == 1) points.push_back(points.front());
  result.SetPoints(std::move(points));
}

// Brings the path up to date with the polygons walked since the last call. It checks the near
// corridor, merges the walk into it, rebuilds the points from the agent's position and looks for
// the next link.
void NMPathGraphAgent::UpdatePath() {
  ProfilerScope scope("paUpdatePath", "zrn::NMPathGraphAgent::UpdatePath");
  const int32_t visited = visitedCount_;
  // The list is used up even when the function returns early, so an old walk is not merged into a
  // later path.
  visitedCount_ = 0;
  if (state_ == kStateAtLink || state_ == kStateTraversingLink || onLink_ || !HasUsablePath()) return;
  Ref<PathResult> path = path_;
  if (path->Meta() == nullptr || NMCorridorMeta(*path)->Polygons().empty()) return;
  const NavmeshQueryFilter filter(filter_, &mesh_);
  const dtNavMeshQuery& query = mesh_.Query().Detour();
  {
    const std::vector<uint64_t>& corridor = NMCorridorMeta(*path)->Polygons();
    // Just the first eight polygons are checked for still being valid and passable; the rest are
    // reached in later calls as the front is cut off.
    const size_t checked = std::min<size_t>(8, corridor.size());
    for (size_t i = 0; i < checked; ++i) {
      if (query.isValidPolyRef(corridor[i], &filter)) continue;
      // The search leaves out the polygon the move began on. With a visited count of 0 or 1 the
      // range is empty and crossed is false.
      const bool crossed =
          std::find(visited_.begin() + 1, visited_.begin() + std::max(visited, 1), corridor[i]) !=
          visited_.begin() + std::max(visited, 1);
      if (crossed) {
        RequestPath(targetPosition_, true);
        return;
      }
      RequestPath(targetPosition_, false);
      if (!HasUsablePath() || path_->Meta() == nullptr || NMCorridorMeta(*path_)->Polygons().empty()) return;
      path = path_;
      // The corridor reference belongs to the path just replaced, so the loop must not go on.
      break;
    }
  }
  if (visited <= 0) return;
  std::vector<uint64_t> corridor = NMCorridorMeta(*path)->Polygons();
  // A count of 1 means the agent stayed on its polygon: the corridor still fits and just the
  // points are rebuilt.
  if (visited > 1) {
    bool found = false;
    // Finds the farthest corridor polygon the agent has touched. Corridor A B C D with visited A B
    // E meets at B and becomes E B C D; visited A B C meets at C and leaves C D.
    for (int32_t c = static_cast<int32_t>(corridor.size()) - 1; c >= 0 && !found; --c) {
      for (int32_t v = visited - 1; v >= 0; --v) {
        if (corridor[static_cast<size_t>(c)] != visited_[static_cast<size_t>(v)]) continue;
        std::vector<uint64_t> merged;
        merged.reserve(static_cast<size_t>(visited - v) + corridor.size() - static_cast<size_t>(c) - 1);
        // From the polygon the agent is on back along its walk to the corridor.
        for (int32_t i = visited - 1; i >= v; --i) merged.push_back(visited_[static_cast<size_t>(i)]);
        merged.insert(merged.end(), corridor.begin() + c + 1, corridor.end());
        corridor = std::move(merged);
        found = true;
        break;
      }
    }
    if (!found) {
      const size_t drop = static_cast<size_t>(visited - 1);
      if (drop < corridor.size()) corridor.erase(corridor.begin(), corridor.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    ReplaceCorridor(*path, std::move(corridor));
  }
  RecomputePoints(*path, position_.point);
  // Point 0 is now the agent's own position, so steering aims at point 1. The rebuilt points have
  // new indices, so the link's index has to be found again afterwards.
  pathIndex_ = 1;
  UpdateOffMeshLink();
}

// Holds the first off-mesh link from pathIndex_ onwards and lets go of any other. A link already
// held for the same polygon is kept and just its index is refreshed.
void NMPathGraphAgent::UpdateOffMeshLink() {
  if (!HasUsablePath()) {
    PathGraphAgent::ReleaseOffMeshLink();
    return;
  }
  const std::vector<PathPoint>& points = path_->Points();
  // The last point is left out because a link's entry needs a point after it for the exit.
  for (int32_t i = std::max(pathIndex_, 0); i + 1 < static_cast<int32_t>(points.size()); ++i) {
    const PathPoint& point = points[static_cast<size_t>(i)];
    if (!IsOffMeshConnection(point.polygon)) continue;
    linkPathIndex_ = i;
    if (offMeshLink_ != nullptr && offMeshLink_->polygon == point.polygon) return;
    PathGraphAgent::ReleaseOffMeshLink();
    offMeshLink_ = mesh_.AcquireOffMeshLink(PathGraphPosition{point.point, point.polygon}, *this);
    // The path enters at whichever end equals its point exactly; matching the second end means the
    // link is crossed backwards.
    linkReversed_ = offMeshLink_ != nullptr && offMeshLink_->ends[1].position.x == point.point.x &&
                    offMeshLink_->ends[1].position.z == point.point.z;
    onLink_ = false;
    return;
  }
  PathGraphAgent::ReleaseOffMeshLink();
}

// True when the agent moves towards the exit, is close to the entry along the link and is no
// farther to the side than the link's radius.
bool NMPathGraphAgent::IsLinkReached(float timeValue) const {
  if (offMeshLink_ == nullptr) return false;
  const Vector3 entry = linkReversed_ ? offMeshLink_->ends[1].position : offMeshLink_->ends[0].position;
  const Vector3 d = LinkExit() - entry;
  if (d.x * velocity_.x + d.z * velocity_.z <= 0.0f) return false;
  const float length = std::sqrt(d.x * d.x + d.z * d.z);
  if (!(length > 0.0f)) return false;
  const float nx = d.x / length, nz = d.z / length;
  const float s = std::sqrt(velocity_.x * velocity_.x + velocity_.z * velocity_.z);
  const float ox = position_.point.x - entry.x, oz = position_.point.z - entry.z;
  const float o = nx * ox + nz * oz;
  // The window opens a little before the entry, depending on speed, and closes a quarter of the
  // way in. With a time value of 0.1, speed 4 and length 2 it runs from -0.3 to 0.5.
  if (o < -0.75f * timeValue * s || o >= 0.25f * length) return false;
  const float sx = ox - nx * o, sz = oz - nz * o;
  return sx * sx + sz * sz <= offMeshLink_->radius * offMeshLink_->radius;
}

void NMPathGraphAgent::UpdatePositionOnPath(SteeringState& steering, float timeValue) {
  ProfilerScope scope("paUpdatePositionOnPath", "zrn::NMPathGraphAgent::UpdatePositionOnPath");
  if (state_ == kStateAtLink) {
    // The crossing ends within the link's radius of the exit, or at once if the link is gone.
    if (offMeshLink_ == nullptr ||
        NMDistanceSqXZ(position_.point, LinkExit()) <= offMeshLink_->radius * offMeshLink_->radius) {
      PathGraphAgent::ReleaseOffMeshLink();
      state_ = kStateFollowing;
      // The crossing kept the entry's polygon: the agent stands at the exit now.
      if (PathGraphQuery* const query = DefaultQuery()) {
        const PathGraphPosition landed = query->NearestPathPoint(position_.point, filter_);
        if (landed.polygon != 0) position_ = landed;
      }
      if (HasUsablePath()) RequestPath(targetPosition_, true);
    }
    return;
  }
  if (state_ != kStateFollowing || onLink_ || !HasUsablePath()) return;
  const std::vector<PathPoint>& points = path_->Points();
  const int32_t last = static_cast<int32_t>(points.size()) - 1;
  int32_t i = std::clamp(pathIndex_, 0, std::max(last, 0));
  const float reachSq = kCornerReach * kCornerReach;
  // The index stops at the last point, so there is a next point to measure every corner by.
  while (i < last) {
    const Vector3& point = points[static_cast<size_t>(i)].point;
    if (NMDistanceSqXZ(position_.point, point) >= reachSq) break;
    const Vector3& next = points[static_cast<size_t>(i + 1)].point;
    // Before the first point the agent itself is where the path came from.
    const Vector3& previous = i > 0 ? points[static_cast<size_t>(i - 1)].point : position_.point;
    float nx = next.z - point.z, nz = -(next.x - point.x);
    const float length = std::sqrt(nx * nx + nz * nz);
    if (length > 0.0f) nx /= length, nz /= length;
    // The normal of the outgoing leg is turned away from the previous point, so a value of 0 or
    // more means the agent has come round the corner. Going (0, 0), (4, 0), (4, 5), the corner
    // counts as passed once x is at least 4. A next point equal to this one gives a zero normal
    // and is passed at once.
    if (nx * (previous.x - point.x) + nz * (previous.z - point.z) > 0.0f) nx = -nx, nz = -nz;
    if (nx * (position_.point.x - point.x) + nz * (position_.point.z - point.z) >= 0.0f) {
      ++i;
    } else {
      break;
    }
  }
  pathIndex_ = i;
  if (offMeshLink_ == nullptr) return;
  const Vector3 entry = linkReversed_ ? offMeshLink_->ends[1].position : offMeshLink_->ends[0].position;
  // The agent is registered as a user once it is within 5 units of the entry, before it steps on
  // the link.
  if (NMDistanceSqXZ(position_.point, entry) < 25.0f) mesh_.AddLinkUser(*offMeshLink_, *this);
  if (!IsLinkReached(timeValue)) return;
  onLink_ = true;
  // In mode 1 Move carries the agent to the exit, and in mode 2 the game does. In any other mode
  // the state stays the same and onLink_ alone marks the crossing.
  if (motion_.linkTraversalMode == 1) state_ = kStateAtLink;
  if (motion_.linkTraversalMode == 2) state_ = kStateTraversingLink;
  steering.linkReached = true;
  pathIndex_ = linkPathIndex_ + 1;
}

// Collects the wall segments around the agent for avoidance. The old ones are cleared first, so an
// agent off the mesh has none.
void NMPathGraphAgent::UpdateBoundaries() {
  obstacleSet_.ClearSegments();
  if (position_.polygon == 0 || !mesh_.Ready()) return;
  const NavmeshQueryFilter filter(filter_, &mesh_);
  dtNavMeshQuery& query = mesh_.Query().Detour();
  float centre[3];
  NMToDetour(position_.point, centre);
  dtPolyRef polygons[32];
  dtPolyRef parents[32];
  int count = 0;
  if (dtStatusFailed(query.findLocalNeighbourhood(position_.polygon, centre, kBoundaryRadius, &filter, polygons,
                                                  parents, &count, 32))) {
    return;
  }
  constexpr int kMaxWalls = 6;
  for (int i = 0; i < count; ++i) {
    // A wall takes six floats, the x, y and z of its two ends.
    float segments[kMaxWalls * 6];
    int walls = 0;
    if (dtStatusFailed(query.getPolyWallSegments(polygons[i], &filter, segments, nullptr, &walls, kMaxWalls))) continue;
    for (int s = 0; s < walls; ++s) {
      const Vector3 p = NMFromDetour(&segments[s * 6]);
      const Vector3 q = NMFromDetour(&segments[s * 6 + 3]);
      const float distanceSq = SegmentDistanceSq(position_.point, p, q);
      // Walls more than 10 units away are left out.
      if (distanceSq > 100.0f) continue;
      if (offMeshLink_ == nullptr) {
        obstacleSet_.AddSegment(p, q, distanceSq);
        continue;
      }
      // The wall is opened where the held link crosses it.
      const Vector3 entry = linkReversed_ ? offMeshLink_->ends[1].position : offMeshLink_->ends[0].position;
      const Vector3 exit = LinkExit();
      const Vector3 u(exit.x - entry.x, 0.0f, exit.z - entry.z);
      float t = 0.0f;
      float along = 0.0f;
      const float segmentLength = std::sqrt(NMDistanceSqXZ(p, q));
      if (segmentLength > 0.0f && IntersectRaySegment(entry, u, p, q, along) &&
          SegmentDistanceSq(entry + u * along, p, q) < 1e-6f) {
        const float ex = q.x - p.x, ez = q.z - p.z;
        const Vector3 crossing = entry + u * along;
        t = ((crossing.x - p.x) * ex + (crossing.z - p.z) * ez) / (segmentLength * segmentLength);
        // The opening reaches one link radius to each side of the crossing. For a wall 4 long, a
        // radius of 0.5 and a crossing in the middle, cut is 0.125 and the pieces kept run from 0
        // to 1.5 and from 2.5 to 4.
        const float cut = offMeshLink_->radius / segmentLength;
        const float t0 = t - cut, t1 = t + cut;
        if (t0 > 0.0f) {
          const Vector3 end = p + (q - p) * t0;
          // The distance is measured again for the piece, as the wall's nearest point may lie in
          // the part cut out and AddSegment sorts by this value.
          obstacleSet_.AddSegment(p, end, SegmentDistanceSq(position_.point, p, end));
        }
        if (t1 < 1.0f) {
          const Vector3 begin = p + (q - p) * t1;
          obstacleSet_.AddSegment(begin, q, SegmentDistanceSq(position_.point, begin, q));
        }
        continue;
      }
      obstacleSet_.AddSegment(p, q, distanceSq);
    }
  }
}

// Follows an entity target: a lost one is cleared and reported, a moved one gets a new path end or
// a new search.
void NMPathGraphAgent::UpdateTarget() {
  ProfilerScope scope("paUpdateTarget", "zrn::NMPathGraphAgent::UpdateTarget");
  PathGraphAgent::UpdateTarget();
  if (targetMode_ != kTargetEntity || entityTarget_ == nullptr) return;
  const bool alive = entityTarget_->entity != nullptr && entityTarget_->entity->Target() != nullptr;
  if (!alive) {
    // The target is cleared before the event fires, so one set by a handler is not wiped
    // afterwards.
    PathGraphAgent::SetTargetEntity(nullptr);
    FireTargetLost();
    return;
  }
  // A path is not touched during a link crossing, nor while the entity is off the mesh.
  if (state_ == kStateAtLink || state_ == kStateTraversingLink || onLink_ || !entityTarget_->onMesh) return;
  // As long as the entity stays on the polygon the path ends in, the corridor still leads there
  // and moving the last point saves a search.
  if (HasUsablePath() && !path_->Points().empty() && path_->Points().back().polygon == entityTarget_->targetPolygon) {
    std::vector<PathPoint> moved = path_->Points();
    moved.back() = PathPoint{entityTarget_->targetPoint, entityTarget_->targetPolygon};
    path_->SetPoints(std::move(moved));
    return;
  }
  // Without a path yet (or after a failed one) the entity is searched for too.
  RequestPath(entityTarget_->targetPoint, false);
}

// Fits a newly found path to an agent that has moved on since the search began. True means next
// can be used from the given position, false that the caller has to search again.
bool NMPathGraphAgent::JoinPath(PathResult* current, const PathGraphPosition& position, PathResult& next) {
  if (current == nullptr || current->Meta() == nullptr || next.Meta() == nullptr) return false;
  const std::vector<uint64_t>& previous = NMCorridorMeta(*current)->Polygons();
  const std::vector<uint64_t>& following = NMCorridorMeta(next)->Polygons();
  if (previous.empty() || following.empty()) return false;
  const uint64_t j = position.polygon;
  if (following.front() == j) return true;
  std::vector<uint64_t> corridor;
  const auto inNext = std::find(following.begin(), following.end(), j);
  if (inNext != following.end()) {
    // The agent is already inside the new corridor, so the part behind it is cut: next C D E with
    // the agent on D becomes D E.
    corridor.assign(inNext, following.end());
  } else {
    const auto inPrevious = std::find(previous.begin(), previous.end(), j);
    // Neither corridor holds the agent's polygon: the caller searches anew.
    if (inPrevious == previous.end()) return false;
    // The agent is still on the old corridor, so the stretch from it leads into the new one.
    // Previous A B C and next C D E with the agent on B give B C D E; leaving out the old last
    // polygon keeps C from appearing twice.
    corridor.assign(inPrevious, previous.end() - 1);
    corridor.insert(corridor.end(), following.begin(), following.end());
  }
  ReplaceCorridor(next, std::move(corridor));
  // The points are rebuilt from the corridor stored in next, so this has to follow
  // ReplaceCorridor.
  RecomputePoints(next, position.point);
  return true;
}

}  // namespace zrn
