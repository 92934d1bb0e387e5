#pragma once
// The path graph a path graph world navigates: an abstract interface whose
// only implementation is the navigation mesh. The operations keep the order
// of the graph's interface; those the world itself does not call are given
// by role and defined by the mesh.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "navmesh/debug_visualizer.h"
#include "navmesh/path_graph_position.h"

class ParamEntry;

namespace zrn {

class Entity;
class PathGraphAgent;
class PathGraphQuery;
class PathGraphWorld;
class PathResult;

// A shared record following an entity on the graph; the mesh defines it.
class PathGraphEntityTarget;
// An off-mesh link record; the mesh defines it.
class PathGraphOffMeshLink;

// A static obstacle circle for avoidance, with its squared x-z distance
// from the position it was gathered for.
struct PathGraphObstacleCircle {
  Vector3 centre;
  Vector3 velocity;
  float radius = 0.0f;
  float height = 2.0f;
  float distanceSq = 0.0f;
};

class PathGraph {
 public:
  // Out of line, where the query type is whole: the default query member
  // is destroyed if construction fails.
  explicit PathGraph(PathGraphWorld* world);
  PathGraph(const PathGraph&) = delete;
  PathGraph& operator=(const PathGraph&) = delete;
  virtual ~PathGraph();

  virtual void ReleaseData() = 0;
  // Generates the graph when the file cannot be loaded.
  virtual bool Load(const char* fileName) = 0;
  virtual bool Save(const char* fileName) = 0;
  virtual void Configure(const ParamEntry& entry) = 0;
  virtual float GetAgentRadius() const = 0;
  virtual float GetMaxSlope() const = 0;
  virtual float GetMaxStepHeight() const = 0;
  // Per-frame work, such as swapping in finished tile rebuilds.
  virtual void Update(float deltaT) = 0;
  virtual void DebugDraw() = 0;
  virtual void OnDoorChanged(const void* owner, int32_t doorId, const Vector3& point) = 0;
  // Marks the tiles touching the box for regeneration.
  virtual void RebuildArea(const Vector3& boxMin, const Vector3& boxMax) = 0;
  virtual void DeferRebuildArea(const Vector3& boxMin, const Vector3& boxMax) = 0;
  virtual void FlushDeferredRegeneration() = 0;
  // Whether the position's polygon still exists.
  virtual bool IsPositionValid(const PathGraphPosition& position) const = 0;
  virtual uint32_t GetPointArea(const PathGraphPosition& position) const = 0;
  virtual uint16_t GetPointFlags(const PathGraphPosition& position) const = 0;
  virtual void SetVisualise(bool on) = 0;
  // A result leaves (or joins) the graph's registry of paths.
  virtual void ReleasePath(PathResult& path) = 0;
  virtual void RegisterPath(PathResult& path) = 0;
  // Whether every polygon of the path still exists and the position's
  // polygon lies on it (a position without a polygon passes).
  virtual bool IsPathValidFrom(const PathResult& path, const PathGraphPosition& from) const = 0;
  virtual std::unique_ptr<PathGraphAgent> CreateAgent() = 0;
  virtual void DeleteAgent(std::unique_ptr<PathGraphAgent> agent) = 0;
  virtual PathGraphEntityTarget* AcquireEntityTarget(Entity& entity) = 0;
  virtual void ReleaseEntityTarget(PathGraphEntityTarget& target) = 0;
  virtual std::unique_ptr<PathGraphQuery> CreateQuery(uint32_t maxSearchNodes) = 0;
  virtual void DeleteQuery(std::unique_ptr<PathGraphQuery> query) = 0;
  virtual PathGraphOffMeshLink* AcquireOffMeshLink(const PathGraphPosition& position,
                                                   PathGraphAgent& agent) = 0;
  virtual void ReleaseOffMeshLink(PathGraphOffMeshLink& link, PathGraphAgent& agent) = 0;
  virtual void AddLinkUser(PathGraphOffMeshLink& link, PathGraphAgent& agent) = 0;
  virtual void RemoveLinkUser(PathGraphOffMeshLink& link, PathGraphAgent& agent) = 0;
  // Appends the stored static obstacles whose centre lies within radius on
  // x and z of the position.
  virtual void GatherStaticObstacles(const Vector3& position, float radius,
                                     std::vector<PathGraphObstacleCircle>& out) const = 0;

  // The terrain's height at (x, z) for drawing; none without a terrain.
  virtual bool TerrainHeight(float x, float z, float& height) const { return false; }

  PathGraphWorld* World() const { return world_; }
  // The query agents use for synchronous projections; the mesh makes it.
  PathGraphQuery* DefaultQuery() const { return defaultQuery_.get(); }
  bool IsVisualising() const { return visualising_; }
  // The visualizer of the resident mesh (also the tile generator's) and
  // that of the tile being rebuilt; null until the graph makes them.
  PGDebugVisualizer* ResidentVisualizer() const { return residentVisualizer_.get(); }
  PGDebugVisualizer* RebuildVisualizer() const { return rebuildVisualizer_.get(); }

 protected:
  void SetDefaultQuery(std::unique_ptr<PathGraphQuery> query);
  void SetVisualizers(std::unique_ptr<PGDebugVisualizer> resident, std::unique_ptr<PGDebugVisualizer> rebuild) {
    residentVisualizer_ = std::move(resident), rebuildVisualizer_ = std::move(rebuild);
  }
  void SetVisualising(bool on) { visualising_ = on; }

 private:
  PathGraphWorld* world_;
  std::unique_ptr<PathGraphQuery> defaultQuery_;
  std::unique_ptr<PGDebugVisualizer> residentVisualizer_;
  std::unique_ptr<PGDebugVisualizer> rebuildVisualizer_;
  bool visualising_ = false;
};

}  // namespace zrn
