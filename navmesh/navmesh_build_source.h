#pragma once
// The navigation mesh's generation settings ("GenParams" of the world's
// navmesh class: the agent, tile width, island filtering, seed, cell sizes
// and off-mesh link types) and the geometry buckets a tile is built from,
// with the per-job parameter block filled from them.

#include <array>
#include <cstdint>
#include <vector>

#include "core/math/vector3.h"

class ParamEntry;

namespace zrn {

// What the settings need of the terrain: its grid and surface heights.
class NavMeshTerrain {
 public:
  virtual ~NavMeshTerrain() = default;
  // False without a landscape or terrain grid.
  virtual bool GridSize(int32_t& cells, float& cellSize) const = 0;
  virtual float SurfaceHeight(float x, float z) const = 0;
};

// One configured kind of off-mesh link (a class of "Links").
struct NavMeshLinkType {
  int32_t index = 0;
  uint32_t nameHash = 0;
  int32_t typeId = -1;
  float jumpHeight = 1.2f;
  float jumpLength = 1.5f;
  float jumpDropdownMin = 0.0f;
  float jumpDropdownMax = 0.0f;
  float minCenterHeight = 0.0f;
  float agentHeight = 0.0f;
  float maxStepHeight = 0.0f;
  float agentRadius = 0.0f;
  uint16_t flags = 0;
  uint8_t areaType = 0;
  int32_t color = 0;
};

inline constexpr int32_t kNavMeshCategoryCount = 12;
inline constexpr int32_t kNavMeshCellLevels = 3;
// More link types than any world needs; the rest are ignored.
inline constexpr size_t kMaxNavMeshLinkTypes = 256;
// The area id each geometry category is built with; 0 outside the categories.
inline constexpr uint32_t NavMeshCategoryAreaId(int32_t category) {
  constexpr uint32_t kAreas[kNavMeshCategoryCount] = {1, 7, 6, 10, 2, 9, 8, 11, 12, 13, 14, 17};
  return category >= 0 && category < kNavMeshCategoryCount ? kAreas[category] : 0;
}

// The geometry of one category: triangles (three vertices each) in parts,
// each part with its start vertex, owner identity and part id.
struct NavMeshGeometryBucket {
  int32_t category = 0;
  std::vector<Vector3> vertices;
  std::vector<uint32_t> partStarts;
  std::vector<uint64_t> partOwners;
  std::vector<uint32_t> partIds;
};

struct NavmeshCellLevel {
  int32_t cellsX = 0;
  int32_t cellsZ = 0;
  float tileWidthX = 0.0f;
  float tileWidthZ = 0.0f;
};

// The parameters of one tile generation job.
struct NavmeshGenParams {
  float worldWidthX = 0.0f;
  float worldWidthZ = 0.0f;
  float tileWidthX = 0.0f;
  float tileWidthZ = 0.0f;
  int32_t tilesX = 0;
  int32_t tilesZ = 0;
  float seaMarkHeight = 1.5f;
  float deepWaterDepth = 1.3f;
  float maxSimplificationError = 0.3f;
  bool objectParts = true;
  bool filterIsolatedIslands = false;
  Vector3 seedPosition;
  float standHeight = 0.0f;
  float crouchHeight = 0.0f;
  float proneHeight = 0.0f;
  float diameter = 0.0f;
  float maxStepHeight = 0.0f;
  float maxSlope = 0.0f;
  std::array<NavmeshCellLevel, kNavMeshCellLevels> cellLevels{};
  std::vector<NavMeshLinkType> linkTypes;
};

class NavMeshBuildSource {
 public:
  NavMeshBuildSource();

  // The "GenParams" class of the navmesh class; false, changing nothing,
  // when it is missing. The terrain (null: none) places the seed.
  bool ReadGenParams(const ParamEntry& navmeshClass, const NavMeshTerrain* terrain);

  void PrepareTileParams(NavmeshGenParams& params, float tileWidthX, float tileWidthZ, int32_t tilesX,
                         int32_t tilesZ) const;
  // Tiles per side: trunc(world size x scale / tile width).
  void PrepareTileParamsSquare(NavmeshGenParams& params, float worldSize, float scale) const;
  uint32_t CategoryArea(size_t bucket) const;

  float TileWidth() const { return tileWidth_; }
  bool FilterIsolatedIslands() const { return filterIsolatedIslands_; }
  const Vector3& SeedPosition() const { return seedPosition_; }
  float StandHeight() const { return standHeight_; }
  float CrouchHeight() const { return crouchHeight_; }
  float ProneHeight() const { return proneHeight_; }
  float Diameter() const { return diameter_; }
  float MaxStepHeight() const { return maxStepHeight_; }
  float MaxSlope() const { return maxSlope_; }
  const std::array<float, kNavMeshCellLevels>& CellSizes() const { return cellSize_; }
  const std::vector<NavMeshLinkType>& LinkTypes() const { return linkTypes_; }
  std::vector<NavMeshGeometryBucket>& Buckets() { return buckets_; }
  // A tool collecting tile after tile has the world's caches flushed after
  // each block of this many tiles a side.
  int32_t CacheFlushBlockTiles() const { return cacheFlushBlockTiles_; }

 private:
  void ReadAgent(const ParamEntry& agent);
  void ReadSeed(const ParamEntry& genParams, const NavMeshTerrain* terrain);
  void ReadLinks(const ParamEntry& links);

  std::array<uint32_t, kNavMeshCategoryCount> categoryArea_{};
  std::vector<NavMeshGeometryBucket> buckets_;
  float tileWidth_ = 50.0f;
  bool filterIsolatedIslands_ = false;
  Vector3 seedPosition_;
  float standHeight_ = 1.5f;
  float crouchHeight_ = 1.0f;
  float proneHeight_ = 0.5f;
  float diameter_ = 0.6f;
  float maxStepHeight_ = 0.4f;
  float maxSlope_ = 70.0f;
  std::vector<NavMeshLinkType> linkTypes_;
  std::array<float, kNavMeshCellLevels> cellSize_{0.25f, 0.1f, 0.1f};
  int32_t cacheFlushBlockTiles_ = 20;
};

}  // namespace zrn
