#pragma once
// The navigation mesh as the path graph: a Detour mesh of square tiles
// (layer 0) with each tile's extras (off-mesh link costs, doors, obstacle
// cylinders), loaded from and saved to a ".nm" file, rebuilt tile by tile
// on one worker thread at a time, with a registry of the paths over each
// tile so that a rebuilt tile or a toggled door tells exactly those paths,
// and the usage records of the off-mesh links agents cross.

#include <DetourNavMesh.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "navmesh/debug_visualizer.h"
#include "navmesh/detour_adapter.h"
#include "navmesh/navmesh_build_source.h"
#include "navmesh/navmesh_debug_input.h"
#include "navmesh/open_address_map.h"
#include "navmesh/path_graph.h"
#include "navmesh/path_graph_agent.h"
#include "navmesh/path_graph_query.h"
#include "platform/thread.h"

namespace zrn {

class CInputStream;
class COutputStream;
class NavmeshPathGraphQuery;
class WeakPtrTracker;

inline constexpr int32_t kNavMeshFileVersion = 6;
inline constexpr uint32_t kNavMeshFileMagic = 0x4D534554;  // "TESM"
inline constexpr size_t kNavMeshFileHeaderSize = 48;
inline constexpr size_t kNavMeshTileRecordSize = 16;
inline constexpr int32_t kNavMeshMaxPolys = 1 << 20;
// Outside input: larger files and more tile slots are refused.
inline constexpr uint64_t kNavMeshFileMaxBytes = uint64_t{512} << 20;
inline constexpr int32_t kNavMeshMaxTileSlots = 1 << 20;
inline constexpr uint16_t kIsolatedIslandFlag = 0x8000;
inline constexpr int32_t kDefaultQueryNodes = 2048;

// What a tile rebuild works from: the tile and its box, with the geometry
// the world's collection adds (empty until that collection exists).
struct NavMeshTileInGenerator {
  int32_t tileX = 0;
  int32_t tileZ = 0;
  // Which of the generation settings' cell levels the tile is built at.
  int32_t geometryClass = 0;
  Vector3 boxMin;
  Vector3 boxMax;
  std::vector<NavMeshGeometryBucket> areas;
  // The built tile, stored form (version 11); empty when nothing was built.
  std::vector<unsigned char> tileData;
};

// Builds one tile; runs on the regeneration thread and touches only its
// input and parameters.
class NavMeshTileGenerator {
 public:
  virtual ~NavMeshTileGenerator() = default;
  virtual bool Generate(NavMeshTileInGenerator& input, const NavmeshGenParams& params) = 0;
};

// The nearest reachable mesh point to a moving entity, shared by everyone
// following that entity.
class PathGraphEntityTarget {
 public:
  PathGraphEntityTarget() = default;
  PathGraphEntityTarget(const PathGraphEntityTarget&) = delete;
  PathGraphEntityTarget& operator=(const PathGraphEntityTarget&) = delete;
  // Releases the entity's weak reference.
  ~PathGraphEntityTarget();

  Vector3 targetPoint;
  uint64_t targetPolygon = 0;
  Vector3 lastPosition;
  bool onMesh = false;
  // Null once released; its target null once the entity is gone.
  WeakPtrTracker* entity = nullptr;
  int32_t refCount = 0;
};

// The usage record of an off-mesh link that agents cross.
class PathGraphOffMeshLink {
 public:
  struct End {
    Vector3 position;
    uint64_t polygon = 0;
  };

  PathGraphOffMeshLink() = default;
  PathGraphOffMeshLink(const PathGraphOffMeshLink&) = delete;
  PathGraphOffMeshLink& operator=(const PathGraphOffMeshLink&) = delete;
  // Releases the agents' weak references.
  ~PathGraphOffMeshLink();

  Vector3 queryPosition;
  uint64_t polygon = 0;
  End ends[2];
  float arcHeight = 0.0f;
  float radius = 0.0f;
  uint32_t typeNameHash = 0;
  int32_t typeId = 0;
  uint8_t area = 0;
  uint16_t flags = 0;
  int32_t refCount = 0;
  // Weak references to the agents that acquired it, by agent address.
  std::vector<WeakPtrTracker*> agents;
  // The agents on the link now, by address.
  std::vector<PathGraphAgent*> users;
};

class PathGraphNavMesh final : public PathGraph {
 public:
  using TileListener = void (*)(void* user, int32_t tileX, int32_t tileZ);
  using GeneratorFactory = std::function<std::unique_ptr<NavMeshTileGenerator>()>;

  // The terrain (null: none) gives the empty mesh its tiling and places
  // the seed.
  PathGraphNavMesh(PathGraphWorld* world, const NavMeshTerrain* terrain);
  ~PathGraphNavMesh() override;

  void ReleaseData() override;
  // The file, else the empty mesh of the terrain's tiling; always true.
  bool Load(const char* fileName) override;
  bool Save(const char* fileName) override;
  void Configure(const ParamEntry& entry) override { ReadConfiguration(&entry); }
  bool ReadConfiguration(const ParamEntry* entry);
  float GetAgentRadius() const override { return buildSource_.Diameter() * 0.5f; }
  float GetMaxSlope() const override { return buildSource_.MaxSlope(); }
  float GetMaxStepHeight() const override { return buildSource_.MaxStepHeight(); }
  // A finished rebuild swapped in, the next queued tile started.
  void Update(float deltaT) override;
  void DebugDraw() override { DebugDraw(0.0f, false); }
  // The debug keys of this step (the keypad's 1 to 3 only with keys
  // enabled), then the periodic redraw around the camera.
  void DebugDraw(float deltaT, bool keysEnabled);
  bool TerrainHeight(float x, float z, float& height) const override {
    if (terrain_ == nullptr) return false;
    height = terrain_->SurfaceHeight(x, z);
    return true;
  }
  void OnDoorChanged(const void* owner, int32_t doorId, const Vector3& point) override;
  // True when a door link of that owner identity and id was found.
  bool NotifyDoorChanged(uint64_t ownerIdentity, int32_t doorId, const Vector3& point);
  void RebuildArea(const Vector3& boxMin, const Vector3& boxMax) override;
  void DeferRebuildArea(const Vector3& boxMin, const Vector3& boxMax) override;
  void FlushDeferredRegeneration() override;
  // Every queued tile rebuilt now, in queue order, each waited for; the
  // queue is empty after.
  void RegenerateQueuedTiles();
  // A rebuilt tile is island-filtered against the rest of the mesh. A build
  // of the whole mesh turns that off: each new tile would find only unbuilt
  // or already flagged neighbours and flag itself, and so every polygon; the
  // whole-mesh filter from the seed marks the islands after such a build.
  void SetTileIslandFiltering(bool on) { filterTileIslands_ = on; }
  bool IsPositionValid(const PathGraphPosition& position) const override;
  uint32_t GetPointArea(const PathGraphPosition& position) const override;
  uint16_t GetPointFlags(const PathGraphPosition& position) const override;
  // On: the tile under the camera drawn afresh; off: the drawing and the
  // test markers cleared.
  void SetVisualise(bool on) override;
  // The tile at (x, z), if it exists, and the tile under a point in the grid.
  void DrawTile(int32_t tileX, int32_t tileZ, NavMeshVisualizer& visualizer) const;
  void DrawTileAt(const Vector3& point, NavMeshVisualizer& visualizer) const;
  // The 3 x 3 tiles around the camera into the cleared resident visualizer.
  void RedrawAroundCamera();
  // The keys and camera the debug drawing reads; the stand-in's when null.
  void SetDebugInput(const NavMeshDebugInput* input) { debugInput_ = input != nullptr ? input : &noDebugInput_; }
  // The markers of the keypad's tests, kept until the next test.
  const NavMeshVisualizer& DebugMarkers() const { return *debugMarkers_; }
  // Both visualizers and the markers made anew over the maker (the server
  // has none: its shapes are never made).
  void SetDebugShapeMaker(PGDebugShapeMaker& maker);
  const PathResult* DebugPath() const { return debugPath_.Get(); }
  void ReleasePath(PathResult& path) override;
  void RegisterPath(PathResult& path) override;
  bool IsPathValidFrom(const PathResult& path, const PathGraphPosition& from) const override;
  // A navmesh path agent on this mesh.
  std::unique_ptr<PathGraphAgent> CreateAgent() override;
  void DeleteAgent(std::unique_ptr<PathGraphAgent> agent) override {}
  // One record per entity, counted.
  PathGraphEntityTarget* AcquireEntityTarget(Entity& entity) override;
  void ReleaseEntityTarget(PathGraphEntityTarget& target) override;
  // Follows the entity along the surface, or to the nearest mesh point.
  void UpdatePathTarget(PathGraphEntityTarget& target);
  size_t PathTargetCount() const { return pathTargets_.size(); }
  std::unique_ptr<PathGraphQuery> CreateQuery(uint32_t maxSearchNodes) override;
  void DeleteQuery(std::unique_ptr<PathGraphQuery> query) override;
  PathGraphOffMeshLink* AcquireOffMeshLink(const PathGraphPosition& position, PathGraphAgent& agent) override;
  void ReleaseOffMeshLink(PathGraphOffMeshLink& link, PathGraphAgent& agent) override;
  void AddLinkUser(PathGraphOffMeshLink& link, PathGraphAgent& agent) override;
  void RemoveLinkUser(PathGraphOffMeshLink& link, PathGraphAgent& agent) override;
  void GatherStaticObstacles(const Vector3& position, float radius,
                             std::vector<PathGraphObstacleCircle>& out) const override;
  // Moves a registered path to a new corridor (the caller then stores it).
  void ChangePath(PathResult& path, const uint64_t* polygons, size_t count);

  // Reads a ".nm" stream; false, with the mesh left empty, when refused. A
  // tile refused on its own is skipped (and counted, see TilesSkippedOnRead).
  bool ReadNavMeshFile(CInputStream& in);
  // The tiles the last ReadNavMeshFile skipped: a mesh with holes.
  int32_t TilesSkippedOnRead() const { return tilesSkippedOnRead_; }
  bool WriteNavMeshFile(COutputStream& out) const;
  // ReleaseData, the tiling of the parameters, Detour's init and the
  // queries' Init.
  bool InitNavMesh(const NavmeshGenParams& params);
  // Replaces the tile at (x, z) with the stored tile data (none: removed)
  // and tells the paths over the old tile.
  void ReplaceTile(int32_t tileX, int32_t tileZ, const std::vector<unsigned char>& stored, bool filterIslands);
  // Adds a stored tile; its reference when Detour took it, else 0.
  uint64_t AddStoredTile(const unsigned char* stored, size_t size, uint64_t lastRef, std::string& error);
  void RegenerateTile(int32_t tileX, int32_t tileZ);
  // Blocks until the running rebuild (if any) has ended; the next Update
  // swaps it in.
  void WaitForRegenerationJob();
  void RegenerateTileAt(const Vector3& point);
  bool TileOf(const Vector3& point, int32_t& tileX, int32_t& tileZ) const;
  // The tiles of the box, clamped to the grid.
  void ClampedTileRange(const Vector3& boxMin, const Vector3& boxMax, int32_t& minX, int32_t& minZ,
                        int32_t& maxX, int32_t& maxZ) const;
  void SetGeneratorFactory(GeneratorFactory factory) { generatorFactory_ = std::move(factory); }
  // Gathers a tile's geometry into its input on the main thread before the
  // tile's job starts; without one the input has no geometry.
  using TileCollector = std::function<void(NavMeshBuildSource&, NavMeshTileInGenerator&)>;
  void SetTileCollector(TileCollector collector) { tileCollector_ = std::move(collector); }
  // How the job thread is started (tests make it fail).
  using JobThreadStarter = std::function<platform::Thread(std::string, std::function<void()>, size_t)>;
  void SetJobThreadStarter(JobThreadStarter starter) { startJobThread_ = std::move(starter); }
  void AddTileListener(void* user, TileListener listener) { tileListeners_.emplace_back(user, listener); }
  // The whole-mesh island filter from the seed's nearest polygon.
  void FilterIsolatedIslands();

  dtNavMesh* DetourMesh() const { return mesh_.get(); }
  // Initialised with at least one tile slot.
  bool Ready() const { return mesh_ != nullptr && mesh_->getMaxTiles() > 0; }
  NavmeshPathGraphQuery& Query() const;
  int32_t TilesX() const { return tilesX_; }
  int32_t TilesZ() const { return tilesZ_; }
  const TileExtras* ExtrasOfSlot(uint32_t slot) const;
  const TileExtras* ExtrasAt(int32_t tileX, int32_t tileZ) const;
  // The traffic cost factor of the off-mesh connection polygon.
  float OffMeshCostFactor(uint64_t ref, const dtMeshTile* tile, const dtPoly* poly) const;
  NavMeshBuildSource& BuildSource() { return buildSource_; }
  const std::vector<std::pair<int32_t, int32_t>>& PendingTiles() const { return pendingTiles_; }
  const std::vector<std::pair<int32_t, int32_t>>& DeferredTiles() const { return deferredTiles_; }
  bool JobRunning() const { return job_ != nullptr; }
  int32_t RegeneratedTileCount() const { return regeneratedTiles_; }
  size_t RegistryEntries() const { return registry_.Used(); }
  size_t RegisteredOn(uint32_t slot) const;
  size_t LinkRecordCount() const { return links_.Used(); }
  bool FilterIslandsOnLoad() const { return filterIslandsOnLoad_; }
  float VisualiseOffset() const { return visualiseOffset_; }

 private:
  struct DetourMeshFree {
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
  };
  // One rebuild on its own thread; the thread's last act sets finished.
  struct RegenerationJob {
    std::unique_ptr<NavMeshTileInGenerator> input;
    std::unique_ptr<NavmeshGenParams> params;
    std::atomic<bool> finished{false};
    platform::Thread thread;
  };

  bool InitDetour(const dtNavMeshParams& params, int32_t tilesX, int32_t tilesZ);
  void RemoveTileAt(int32_t tileX, int32_t tileZ, uint32_t& removedSlot);
  void ClearTileExtras();
  void QueueTiles(const Vector3& boxMin, const Vector3& boxMax, std::vector<std::pair<int32_t, int32_t>>& list) const;
  std::vector<uint32_t> TileSlotsOf(const std::vector<uint64_t>& polygons) const;
  void AddToRegistry(PathResult& path, const std::vector<uint32_t>& slots);
  void RemoveFromRegistry(PathResult& path, const std::vector<uint32_t>& slots);
  void TellInvalidated(uint32_t slot);
  void TellChanged(const std::vector<uint64_t>& polygons);
  void SetCostFactor(uint64_t connection, float factor);
  NavMeshVisualizer* Resident() const { return static_cast<NavMeshVisualizer*>(ResidentVisualizer()); }
  void RunTestPath();

  const NavMeshTerrain* terrain_;
  float visualiseOffset_ = 0.0f;
  std::unique_ptr<dtNavMesh, DetourMeshFree> mesh_;
  int32_t tilesX_ = 0;
  int32_t tilesZ_ = 0;
  // Per tile slot: its extras (the slot's stored data kept verbatim).
  std::vector<std::unique_ptr<TileExtras>> tileExtras_;
  std::vector<std::vector<unsigned char>> storedTiles_;
  IntHashMap<uint32_t, std::vector<PathResult*>> registry_;
  std::unique_ptr<RegenerationJob> job_;
  NavMeshBuildSource buildSource_;
  GeneratorFactory generatorFactory_;
  TileCollector tileCollector_;
  JobThreadStarter startJobThread_ = [](std::string name, std::function<void()> body, size_t stackBytes) {
    return platform::Thread(std::move(name), std::move(body), stackBytes);
  };
  // The tile whose job thread failed to start once.
  std::optional<std::pair<int32_t, int32_t>> startRetryTile_;
  std::shared_ptr<NavMeshTileGenerator> generator_;
  IntHashMap<uint64_t, std::unique_ptr<PathGraphOffMeshLink>> links_;
  std::vector<std::pair<int32_t, int32_t>> pendingTiles_;
  std::vector<std::pair<int32_t, int32_t>> deferredTiles_;
  std::vector<std::pair<void*, TileListener>> tileListeners_;
  std::vector<std::unique_ptr<PathGraphEntityTarget>> pathTargets_;
  int32_t regeneratedTiles_ = 0;
  bool filterIslandsOnLoad_ = false;
  int32_t tilesSkippedOnRead_ = 0;
  bool filterTileIslands_ = true;
  // Every query made here, re-initialised when the Detour mesh is made anew.
  std::vector<NavmeshPathGraphQuery*> queries_;
  // The debug keys' state: the repeat timer, the test path's ends and
  // result, and the markers.
  NavMeshDebugInput noDebugInput_;
  const NavMeshDebugInput* debugInput_ = &noDebugInput_;
  float debugKeyTimer_ = 0.0f;
  Vector3 testPathStart_;
  Vector3 testPathEnd_;
  Ref<PathResult> debugPath_;
  std::unique_ptr<NavMeshVisualizer> debugMarkers_ = std::make_unique<NavMeshVisualizer>(NoDebugShapeMaker());
};

}  // namespace zrn
