#include "navmesh/world_link/world_navigation_impl.h"

#include "ai/ai_world.h"
#include "landscape/landscape.h"
#include "navmesh/navmesh_path_query.h"
#include "navmesh/path_graph_navmesh.h"
#include "src/system/engine_log.h"
#include "world/world.h"

bool LandscapeNavMeshTerrain::GridSize(int32_t& cells, float& cellSize) const {
  World* const world = GetWorld();
  const Landscape* const landscape = world != nullptr ? world->ObjectLandscape() : nullptr;
  if (landscape == nullptr) return false;
  const Scenery& scenery = landscape->GetScenery();
  if (scenery._terrainRange <= 0 || !(scenery._terrainGrid > 0.0f)) return false;
  cells = scenery._terrainRange;
  cellSize = scenery._terrainGrid;
  return true;
}

float LandscapeNavMeshTerrain::SurfaceHeight(float x, float z) const {
  World* const world = GetWorld();
  const Landscape* const landscape = world != nullptr ? world->ObjectLandscape() : nullptr;
  return landscape != nullptr ? landscape->SurfaceY(x, z) : 0.0f;
}

std::optional<Vector3> PathGraphAIWorld::NearestNavMeshPoint(const Vector3& point, float radius,
                                                             uint16_t includeFlags, uint16_t excludeFlags) const {
  zrn::PathGraphNavMesh* const mesh = navigation_.Mesh();
  if (mesh == nullptr) return std::nullopt;
  zrn::PathGraphFilter filter;
  filter.includeFlags = includeFlags;
  filter.excludeFlags = excludeFlags;
  zrn::NavmeshFreePoint free;
  if (!mesh->Query().FindNearestFreePoint(point, radius, filter, free)) return std::nullopt;
  return free.position;
}

void PathGraphWorldNavigation::CreatePathGraphWorld(const ParamEntry* filters) {
  mesh_ = nullptr;
  world_ = std::make_unique<zrn::PathGraphWorld>();
  world_->Init();
  world_->LoadFilters(filters);
  zrn::EngineLog(zrn::kLogInformation, zrn::kLogChannelEngine, "Path graph world: %u path filters",
                 world_->Filters().Count());
}

void PathGraphWorldNavigation::SimulatePathGraphWorld(float deltaT) {
  if (world_ != nullptr) world_->Simulate(deltaT);
}

void PathGraphWorldNavigation::InstallNavMesh() {
  if (world_ == nullptr) CreatePathGraphWorld(nullptr);
  auto mesh = std::make_unique<zrn::PathGraphNavMesh>(world_.get(), terrain_);
  mesh_ = mesh.get();
  world_->SetPathGraph(std::move(mesh));
  TheAiWorld().SetPathGraphWorld(&aiPaths_);
}

void PathGraphWorldNavigation::ConfigureNavMesh(const ParamEntry& navmeshClass) {
  if (mesh_ != nullptr) mesh_->Configure(navmeshClass);
}

void PathGraphWorldNavigation::LoadNavMesh(const char* fileName) {
  if (mesh_ == nullptr) InstallNavMesh();
  mesh_->Load(fileName);
  // The AI world may have been made after the mesh.
  TheAiWorld().SetPathGraphWorld(&aiPaths_);
  const dtNavMesh& detour = *mesh_->DetourMesh();
  int32_t tiles = 0;
  for (int32_t slot = 0; mesh_->Ready() && slot < detour.getMaxTiles(); ++slot) {
    const dtMeshTile* const tile = detour.getTile(slot);
    if (tile != nullptr && tile->header != nullptr) ++tiles;
  }
  zrn::EngineLog(zrn::kLogInformation, zrn::kLogChannelEngine, "Navigation mesh: %d x %d tiles, %d with data",
                 mesh_->TilesX(), mesh_->TilesZ(), tiles);
}

void PathGraphWorldNavigation::ApplyIslandFilter(const ParamEntry*) {
  if (mesh_ == nullptr || mesh_->FilterIslandsOnLoad() || !mesh_->BuildSource().FilterIsolatedIslands()) return;
  mesh_->FilterIsolatedIslands();
}

void PathGraphWorldNavigation::UpdateObstacle(const Vector3& boxMin, const Vector3& boxMax) {
  if (mesh_ != nullptr) mesh_->RebuildArea(boxMin, boxMax);
}

void PathGraphWorldNavigation::RegenerateQueuedTiles() {
  if (mesh_ != nullptr) mesh_->RegenerateQueuedTiles();
}

void MeshDoorNavigation::OnDoorChanged(const Vector3& position, int32_t doorIndex, Building& building) {
  zrn::PathGraphNavMesh* const mesh = navigation_.Mesh();
  bool anyTile = false;
  if (mesh != nullptr && mesh->Ready()) {
    const dtNavMesh& detour = *mesh->DetourMesh();
    for (int32_t slot = 0; !anyTile && slot < detour.getMaxTiles(); ++slot) {
      const dtMeshTile* const tile = detour.getTile(slot);
      anyTile = tile != nullptr && tile->header != nullptr;
    }
  }
  // A mesh without tiles has no doors to open: the null object says so.
  if (!anyTile) {
    absent_.OnDoorChanged(position, doorIndex, building);
    return;
  }
  mesh->OnDoorChanged(&building, doorIndex, position);
}
