#pragma once
// Builds one navigation-mesh tile from its geometry on Recast and Detour:
// rasterize by area, filter, compact, classify, regions, contours, polygons
// and the tile data in the stored form (version 11) with its door links.

#include <array>
#include <cstdint>
#include <string>

#include "navmesh/navmesh_build_source.h"
#include "navmesh/path_graph_navmesh.h"

namespace zrn {

class NavMeshVisualizer;

// Geometry is mod data: a tile takes at most this many triangles.
inline constexpr size_t kMaxTileInputTriangles = size_t{4} << 20;
// Detour indexes a tile's vertices with 16 bits.
inline constexpr int32_t kMaxTileVertexCount = 65535;
inline constexpr int32_t kNavMeshAreaIds = 64;

// The Recast settings of one run, in cells unless named in metres.
struct NavMeshBuildConfig {
  int32_t width = 0;
  int32_t height = 0;
  int32_t tileSize = 0;
  int32_t borderSize = 0;
  float cs = 0.0f;
  float ch = 0.1f;
  float bmin[3] = {0, 0, 0};
  float bmax[3] = {0, 0, 0};
  float walkableSlopeAngle = 0.0f;
  int32_t walkableHeight = 0;
  int32_t crouchHeight = 0;
  int32_t proneHeight = 0;
  int32_t walkableClimb = 0;
  int32_t walkableRadius = 0;
  int32_t deepWaterDepth = 0;
  int32_t seaMarkHeight = 0;
  int32_t maxEdgeLen = 120;
  float maxSimplificationError = 0.0f;
  int32_t minRegionArea = 0;
  int32_t mergeRegionArea = 400;
  int32_t maxVertsPerPoly = 6;
  std::array<int32_t, kNavMeshAreaIds> minRegionAreaByArea{};
  float walkableHeightM = 0.0f;
  float walkableRadiusM = 0.0f;
  float walkableClimbM = 0.0f;
  bool objectParts = false;
};

// False with the reason when the input's cell level has no cells.
bool MakeNavMeshBuildConfig(const NavMeshTileInGenerator& input, const NavmeshGenParams& params,
                            NavMeshBuildConfig& config, std::string& error);

// The polygon flags a tile's polygon of the area gets.
uint16_t NavMeshPolygonFlagsOfArea(uint8_t area);

// Whether a polygon mesh of that many vertices fits a tile.
inline constexpr bool TileVertexCountFits(int32_t vertices) { return vertices < kMaxTileVertexCount; }

class RecastNavMeshTileGenerator final : public NavMeshTileGenerator {
 public:
  // On success the input's tile data holds the stored tile; on failure it
  // is empty and the reason is kept (and written to the report log).
  bool Generate(NavMeshTileInGenerator& input, const NavmeshGenParams& params) override;
  const std::string& LastError() const { return lastError_; }
  // The visualizer the stages are drawn on, each when its mode names it;
  // null (the server's) draws nothing. Not owned.
  void SetVisualizer(NavMeshVisualizer* visualizer) { visualizer_ = visualizer; }

 private:
  std::string lastError_;
  NavMeshVisualizer* visualizer_ = nullptr;
};

}  // namespace zrn
