#pragma once
// The World's navigation filled by the navigation layer: the path-graph
// world made with its filters at start-up and stepped by the world frame,
// and its navigation mesh, made when the World loads its world's navigation
// settings, configured from its "Navmesh" class and loaded from the world's
// ".nm" file (or left empty with the landscape's tiling).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/agent/ai_path_agent.h"
#include "navmesh/generation/navmesh_tile_collector.h"
#include "navmesh/navmesh_build_source.h"
#include "navmesh/navmesh_debug_link.h"
#include "navmesh/path_graph.h"
#include "navmesh/path_graph_world.h"
#include "src/script/vm/weak_ptr.h"
#include "navmesh/world_link/navmesh_debug_keys.h"
#include "navmesh/world_link/world_navmesh_objects.h"
#include "static_objects/door_navigation.h"
#include "world/world_navigation.h"

class Landscape;
class ObjectLandscape;

// The landscape's terrain grid and surface, as the mesh asks for them: the
// given landscape's, else the current world's.
class LandscapeNavMeshTerrain final : public zrn::NavMeshTerrain {
 public:
  explicit LandscapeNavMeshTerrain(const Landscape* landscape = nullptr) : landscape_(landscape) {}
  bool GridSize(int32_t& cells, float& cellSize) const override;
  float SurfaceHeight(float x, float z) const override;

 private:
  const Landscape* LandscapeOf() const;
  const Landscape* landscape_;
};

class PathGraphWorldNavigation;

namespace zrn {
class PathGraphAgent;
}

// An AI agent's hold on its path agent, which the path-graph world owns:
// a weak reference, since a new path-graph world takes its agents along.
class AIPathAgentHandle final : public zrn::AIPathAgent {
 public:
  AIPathAgentHandle(zrn::PathGraphWorld& world, zrn::PathGraphAgent& agent);
  ~AIPathAgentHandle() override;
  AIPathAgentHandle(const AIPathAgentHandle&) = delete;
  AIPathAgentHandle& operator=(const AIPathAgentHandle&) = delete;

  void SetLevelOfDetail(int32_t level) override;
  int32_t LevelOfDetail() const override;
  // Null once the agent is gone.
  zrn::PathGraphAgent* Agent() const;
  zrn::PathGraphAgent* NavAgent() const override { return Agent(); }
  zrn::PathGraphWorld* World() const { return world_; }

 private:
  zrn::PathGraphWorld* world_;
  zrn::WeakPtrTracker* agent_ = nullptr;
  int32_t levelOfDetail_ = 1;
};

// The objects near the point that a walker there steers around (the
// vehicles that answer a circle), as avoidance circles of the walker at
// the point.
void AddObjectAvoidanceCircles(ObjectLandscape& landscape, const Vector3& point, float range,
                               std::vector<zrn::PathGraphObstacleCircle>& obstacles);

// What the agent AI asks of the navigation: path agents on the mesh with
// the agents' filter, nearest mesh points for its spawners, and walks along
// the mesh for its attacks.
class PathGraphAIWorld final : public zrn::AIPathGraphWorld {
 public:
  explicit PathGraphAIWorld(const PathGraphWorldNavigation& navigation) : navigation_(navigation) {}

  // None without a path-graph world with a graph.
  std::unique_ptr<zrn::AIPathAgent> CreateAgent(const zrn::AIAgentPathParams& params,
                                                const Vector3& position) override;
  // The agent leaves the path-graph world that made it, if that still exists.
  void ReleaseAgent(std::unique_ptr<zrn::AIPathAgent> agent) override;
  std::optional<Vector3> NearestNavMeshPoint(const Vector3& point, float radius, uint16_t includeFlags,
                                             uint16_t excludeFlags) const override;
  // Polygons the flags refuse are walls of the walk.
  std::optional<Vector3> RaycastNavMesh(const Vector3& from, const Vector3& to, uint16_t includeFlags,
                                        uint16_t excludeFlags) const override;
  std::optional<float> CompletePathLength(const Vector3& from, const Vector3& to, uint16_t includeFlags,
                                          uint16_t excludeFlags) const override;
  zrn::AIPathAnswer FindPath(const Vector3& from, const Vector3& to, uint16_t includeFlags,
                             uint16_t excludeFlags) const override;
  // The borders towards polygons of the water area around the mesh point
  // nearest to the centre.
  std::vector<zrn::AIMeshEdge> WaterEdges(const Vector3& centre, float radius, uint16_t includeFlags,
                                          uint16_t excludeFlags, size_t most) const override;
  const zrn::PathGraphFilters* Filters() const override;

 private:
  const PathGraphWorldNavigation& navigation_;
};

// A house door's movement told to the mesh of the navigation, when it has
// tiles: the building is the door's owner, the door's slot its id.
class MeshDoorNavigation final : public DoorNavigation {
 public:
  explicit MeshDoorNavigation(const PathGraphWorldNavigation& navigation) : navigation_(navigation) {}
  void OnDoorChanged(const Vector3& position, int32_t doorIndex, Building& building) override;

 private:
  const PathGraphWorldNavigation& navigation_;
  NullDoorNavigation absent_;
};

// The tile generator on Recast, fed by the terrain and objects (either may
// be null) as each tile is collected.
void InstallNavMeshGeneration(zrn::PathGraphNavMesh& mesh, const zrn::NavMeshTerrain* terrain,
                              zrn::NavMeshObjectSource* objects);
// Every tile of the mesh's tiling built, one after another on the job
// thread; one report line with the count and the time. The tile count.
int32_t BuildEveryNavMeshTile(zrn::PathGraphNavMesh& mesh);

class PathGraphWorldNavigation final : public WorldNavigation {
 public:
  // Lives as long as the process: the AI worlds it links go before it.
  PathGraphWorldNavigation() = default;
  PathGraphWorldNavigation(const PathGraphWorldNavigation&) = delete;
  PathGraphWorldNavigation& operator=(const PathGraphWorldNavigation&) = delete;

  // A new path-graph world replaces any earlier one, and its mesh.
  void CreatePathGraphWorld(const ParamEntry* filters) override;
  bool HasPathGraphWorld() override { return world_ != nullptr; }
  void SimulatePathGraphWorld(float deltaT) override;
  bool HasNavMesh() override { return mesh_ != nullptr; }
  zrn::PathGraphNavMesh* NavMesh() override { return mesh_; }
  // The mesh, owned by the path-graph world (made first when missing); the
  // AI world then gets its path-graph world.
  void InstallNavMesh() override;
  void ConfigureNavMesh(const ParamEntry& navmeshClass) override;
  void LoadNavMesh(const char* fileName) override;
  bool HasNavigationFilter() override { return mesh_ != nullptr; }
  // The whole-mesh island filter, when the generation settings ask for it
  // and loading did not run it already.
  void ApplyIslandFilter(const ParamEntry* navmeshClass) override;
  // The object's box queues the mesh's tiles under it.
  void UpdateObstacle(const Vector3& boxMin, const Vector3& boxMax) override;
  void RegenerateQueuedTiles() override;
  // Types with an "ObstacleGenerator" class carve; their entities' carvers
  // stand in the path-graph world while it has a graph.
  std::shared_ptr<const EntityObstacleDescription> CreateObstacleDescription(const ParamEntry& generator) override;
  std::unique_ptr<EntityObstacle> CreateObstacle(const EntityObstacleDescription& description,
                                                 const Matrix4& transform) override;
  // Counts the path-graph worlds made, so that an obstacle knows its own.
  uint64_t PathGraphWorldSerial() const { return worldSerial_; }
  // Made with the first path-graph world when the settings switch it on.
  bool HasDebugLink() override { return debugLink_ != nullptr; }
  void PollDebugLink() override;
  zrn::NavMeshDebugLink* DebugLink() const { return debugLink_.get(); }
  // The debug link's settings; the server configuration's unless set
  // (tests).
  void SetDebugLinkSettings(std::optional<zrn::NavMeshDebugLinkSettings> settings) {
    debugLinkSettings_ = std::move(settings);
  }

  zrn::PathGraphWorld* PathGraphWorld() const { return world_.get(); }
  zrn::PathGraphNavMesh* Mesh() const { return mesh_; }
  zrn::AIPathGraphWorld& AIPaths() { return aiPaths_; }
  // The terrain the mesh reads; the landscape's unless replaced (tests).
  void SetTerrain(const zrn::NavMeshTerrain* terrain) { terrain_ = terrain; }
  // The objects a rebuilt tile holds; the world's unless replaced (tests).
  void SetObjectSource(zrn::NavMeshObjectSource* objects) { objects_ = objects; }
  // Where the world's mesh is cached, and the world's name and file hash,
  // as the start-up build needs them; the profile folder and the current
  // world's unless set (tests).
  struct CacheContext {
    std::string profileFolder;
    std::string worldClassName;
    uint32_t worldHash = 0;
  };
  void SetCacheContext(std::optional<CacheContext> context) { cacheContext_ = std::move(context); }

 private:
  // A world whose mesh file is not in the banks gets its mesh from the
  // profile folder's cache, else built tile by tile and cached.
  void LoadCachedOrBuild();
  CacheContext CurrentCacheContext() const;
  void BuildAllTiles();
  void StartDebugLink();

  LandscapeNavMeshTerrain landscapeTerrain_;
  const zrn::NavMeshTerrain* terrain_ = &landscapeTerrain_;
  WorldNavMeshObjects worldObjects_;
  DeviceNavMeshDebugInput debugKeys_;
  zrn::NavMeshObjectSource* objects_ = &worldObjects_;
  std::optional<CacheContext> cacheContext_;
  std::unique_ptr<zrn::PathGraphWorld> world_;
  uint64_t worldSerial_ = 0;
  zrn::PathGraphNavMesh* mesh_ = nullptr;
  PathGraphAIWorld aiPaths_{*this};
  std::optional<zrn::NavMeshDebugLinkSettings> debugLinkSettings_;
  std::unique_ptr<zrn::NavMeshDebugLink> debugLink_;
};

// The debug link's keys of the server configuration named on the command
// line; off without one or when it cannot be read.
zrn::NavMeshDebugLinkSettings ServerConfigDebugLinkSettings();
