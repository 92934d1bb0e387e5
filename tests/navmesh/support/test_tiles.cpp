/*
 * Builds one flat tile from a layout by running the Recast steps over a square of ground, then has
 * Detour pack the polygons and the layout's links, and converts the result to the stored form.
 * Each step reads what the one before it filled, so their order is fixed. A step that reports
 * failure, or a mesh without polygons, gives an empty vector.
 */
#include "tests/navmesh/support/test_tiles.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <memory>

namespace navmesh_test {

namespace {

constexpr float kTestCellSize = 0.25f;
constexpr float kTestCellHeight = 0.2f;
constexpr float kTestAgentHeight = 1.8f;
constexpr float kTestAgentRadius = 0.3f;
constexpr float kTestAgentClimb = 0.4f;

// The free function is part of the type, so the deleter holds no data, and each early return below
// frees whatever was allocated so far.
template <class T, void (*Free)(T*)>
struct RecastFree {
  void operator()(T* object) const { Free(object); }
};
template <class T, void (*Free)(T*)>
using RecastPtr = std::unique_ptr<T, RecastFree<T, Free>>;

// Area 2 gets the swim flag alone, so a filter that asks for walking leaves it out. Area 15 can be
// both walked and crawled; other areas, the plain ground's 1 among them, are only walked.
uint16_t FlagsOfArea(uint8_t area) {
  if (area == 2) return kTestSwimFlag;
  uint16_t flags = kTestWalkFlag;
  if (area == 15) flags |= kTestCrawlFlag;
  return flags;
}

}  // namespace

std::vector<unsigned char> BuildStoredTile(const TestTileSpec& layout) {
  rcContext context(false);
  // Height and radius round up and climb rounds down, which errs towards less walkable ground: 1.8
  // / 0.2 gives 9 cells, 0.4 / 0.2 gives 2, and 0.3 / 0.25 = 1.2 gives 2.
  const int walkableHeight = static_cast<int>(std::ceil(kTestAgentHeight / kTestCellHeight));
  const int walkableClimb = static_cast<int>(std::floor(kTestAgentClimb / kTestCellHeight));
  const int walkableRadius = static_cast<int>(std::ceil(kTestAgentRadius / kTestCellSize));
  // The ledge filter and the erosion eat into the rim of the ground. This margin of 2 + 3 = 5
  // cells, or 1.25 m, keeps that outside the tile, so its own edges stay walkable and can meet a
  // neighbour's. A 16 m tile has 64 cells, 74 with both margins.
  const int borderSize = walkableRadius + 3;
  const int tileCells = static_cast<int>(layout.tileWidth / kTestCellSize);
  const int cells = tileCells + 2 * borderSize;
  const float border = static_cast<float>(borderSize) * kTestCellSize;
  const float x0 = static_cast<float>(layout.tileX) * layout.tileWidth;
  const float z0 = static_cast<float>(layout.tileZ) * layout.tileWidth;
  const float bmin[3] = {x0 - border, -1.0f, z0 - border};
  const float bmax[3] = {x0 + layout.tileWidth + border, 2.0f, z0 + layout.tileWidth + border};

  RecastPtr<rcHeightfield, rcFreeHeightField> heightfield(rcAllocHeightfield());
  if (!rcCreateHeightfield(&context, *heightfield, cells, cells, bmin, bmax, kTestCellSize, kTestCellHeight)) {
    return {};
  }
  const float plane[12] = {bmin[0], 0, bmin[2], bmin[0], 0, bmax[2], bmax[0], 0, bmax[2], bmax[0], 0, bmin[2]};
  const int triangles[6] = {0, 1, 2, 0, 2, 3};
  // Both triangles get area 1; Recast takes 0 as unwalkable.
  const unsigned char terrain[2] = {1, 1};
  if (!rcRasterizeTriangles(&context, plane, 4, triangles, terrain, 2, *heightfield, walkableClimb)) return {};
  rcFilterLowHangingWalkableObstacles(&context, walkableClimb, *heightfield);
  rcFilterLedgeSpans(&context, walkableHeight, walkableClimb, *heightfield);
  rcFilterWalkableLowHeightSpans(&context, walkableHeight, *heightfield);

  RecastPtr<rcCompactHeightfield, rcFreeCompactHeightfield> compact(rcAllocCompactHeightfield());
  if (!rcBuildCompactHeightfield(&context, walkableHeight, walkableClimb, *heightfield, *compact)) return {};
  if (!rcErodeWalkableArea(&context, walkableRadius, *compact)) return {};
  // Marked after the erosion, so a box keeps its full extent, and one of area 0 cuts a hole
  // without the agent's radius around it. Where boxes overlap, the later one wins.
  for (const TestAreaBox& box : layout.areas) {
    const float low[3] = {box.minX, -1.0f, box.minZ}, high[3] = {box.maxX, 2.0f, box.maxZ};
    rcMarkBoxArea(&context, low, high, box.area, *compact);
  }
  // rcBuildRegions reads this distance field, so it has to come first.
  if (!rcBuildDistanceField(&context, *compact)) return {};
  if (!rcBuildRegions(&context, *compact, borderSize, 2, 20)) return {};

  RecastPtr<rcContourSet, rcFreeContourSet> contours(rcAllocContourSet());
  // The longest edge is given in cells: 12 / 0.25 = 48.
  if (!rcBuildContours(&context, *compact, 1.3f, static_cast<int>(12.0f / kTestCellSize), *contours)) return {};
  RecastPtr<rcPolyMesh, rcFreePolyMesh> polyMesh(rcAllocPolyMesh());
  if (!rcBuildPolyMesh(&context, *contours, DT_VERTS_PER_POLYGON, *polyMesh)) return {};
  RecastPtr<rcPolyMeshDetail, rcFreePolyMeshDetail> detail(rcAllocPolyMeshDetail());
  if (!rcBuildPolyMeshDetail(&context, *polyMesh, *compact, 6.0f * kTestCellSize, kTestCellHeight, *detail)) {
    return {};
  }
  // Happens, for one, when boxes of area 0 cover the whole tile.
  if (polyMesh->npolys == 0) return {};
  // Recast leaves the flags at 0, and Detour's filters pass over a polygon without a matching
  // flag.
  for (int i = 0; i < polyMesh->npolys; ++i) polyMesh->flags[i] = FlagsOfArea(polyMesh->areas[i]);

  std::vector<float> linkVerts, linkRadii;
  std::vector<unsigned short> linkFlags;
  std::vector<unsigned char> linkAreas, linkDirections;
  std::vector<unsigned int> linkIds;
  zrn::TileExtras extras = layout.extras;
  // Refilled in the link loop, so that entry i describes connection i whatever the layout's extras
  // held before.
  extras.offMesh.clear();
  // The plane's surface lies a little above 0 once rasterized: links start
  // and end on it.
  const float surface = detail->nverts > 0 ? detail->verts[1] : 0.0f;
  for (const TestOffMeshLink& link : layout.links) {
    linkVerts.insert(linkVerts.end(), {link.from.x, surface, link.from.z, link.to.x, surface, link.to.z});
    linkRadii.push_back(link.radius);
    linkFlags.push_back(kTestWalkFlag);
    linkAreas.push_back(48);
    // 1 lets the link be used in both directions.
    linkDirections.push_back(1);
    // The size is read before the push, so the ids run 0, 1, 2 and match the link's index.
    linkIds.push_back(static_cast<unsigned int>(linkIds.size()));
    extras.offMesh.push_back(zrn::TileOffMeshExtra{0.5f, link.costFactor, link.linkTypeIndex});
  }

  dtNavMeshCreateParams params{};
  params.verts = polyMesh->verts;
  params.vertCount = polyMesh->nverts;
  params.polys = polyMesh->polys;
  params.polyAreas = polyMesh->areas;
  params.polyFlags = polyMesh->flags;
  params.polyCount = polyMesh->npolys;
  params.nvp = polyMesh->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  // Detour gets bare pointers into these vectors, so they must stay unchanged until
  // dtCreateNavMeshData has run.
  params.offMeshConVerts = linkVerts.data();
  params.offMeshConRad = linkRadii.data();
  params.offMeshConFlags = linkFlags.data();
  params.offMeshConAreas = linkAreas.data();
  params.offMeshConDir = linkDirections.data();
  params.offMeshConUserID = linkIds.data();
  params.offMeshConCount = static_cast<int>(layout.links.size());
  params.tileX = layout.tileX;
  // Detour calls the grid's second axis y; here it runs along z.
  params.tileY = layout.tileZ;
  params.tileLayer = 0;
  // Recast has already taken the margin off these bounds, unlike bmin and bmax above, so
  // neighbouring tiles meet exactly at their edges.
  for (int k = 0; k < 3; ++k) params.bmin[k] = polyMesh->bmin[k], params.bmax[k] = polyMesh->bmax[k];
  params.walkableHeight = kTestAgentHeight;
  params.walkableRadius = kTestAgentRadius;
  params.walkableClimb = kTestAgentClimb;
  params.cs = kTestCellSize;
  params.ch = kTestCellHeight;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) return {};
  std::vector<unsigned char> stored = zrn::DetourTileToStored(data, static_cast<size_t>(size), extras);
  // Detour allocated the data, so its own function frees it, and only after the conversion has
  // read it.
  dtFree(data);
  return stored;
}

}  // namespace navmesh_test
