/*
 * Turns the generator's input geometry into a flat triangle list and runs it through Recast and
 * Detour up to finished tile data, which is then thrown away. The list is made once by the caller
 * and can be built from repeatedly, since the build only reads it. Intermediate results live in
 * Recast's own allocations, each released once the next stage has taken what it needs.
 */
#pragma once
// Recast's solo-mesh pipeline as its sample runs it, for one tile's
// triangles: rasterize with the slope test, the three filters, compact,
// erode, distance field, regions, contours, polygons and Detour's tile,
// with the cells, heights and slope of the tile generator's settings and
// none of its own passes. The peer the tile generator is measured beside.

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <vector>

#include "navmesh/generation/navmesh_tile_generator.h"

namespace tile_bench {

// Every area mesh's triangles in one list, wound as the generator winds
// them for Recast.
struct PlainTriangles {
  // Three floats a vertex and nine a triangle; corners are not shared between triangles.
  std::vector<float> verts;
  std::vector<int> indices;
  int Count() const { return static_cast<int>(indices.size() / 3); }
};

inline PlainTriangles PlainTrianglesOf(const zrn::NavMeshTileInGenerator& input) {
  PlainTriangles triangles;
  for (const zrn::NavMeshGeometryBucket& bucket : input.areas) {
    if (zrn::NavMeshCategoryAreaId(bucket.category) == 14) continue;  // ladder ends, no triangles
    // Vertices left over after the last whole triangle are dropped, 8 becoming 6, so that one
    // bucket's remainder cannot shift the corners of the next.
    const size_t whole = bucket.vertices.size() - bucket.vertices.size() % 3;
    for (size_t v = 0; v < whole; ++v) {
      triangles.verts.insert(triangles.verts.end(), {bucket.vertices[v].x, bucket.vertices[v].y, bucket.vertices[v].z});
    }
  }
  const int count = static_cast<int>(triangles.verts.size() / 9);
  // The last two corners are swapped, so triangle 1 becomes 3, 5, 4. Recast takes the normal from
  // the winding, and a floor wound the other way would face down and fail the slope test.
  for (int t = 0; t < count; ++t) triangles.indices.insert(triangles.indices.end(), {3 * t, 3 * t + 2, 3 * t + 1});
  return triangles;
}

// False when a step fails.
inline bool BuildPlainRecastTile(rcContext& context, const PlainTriangles& triangles,
                                 const zrn::NavMeshBuildConfig& config) {
  const int vertexCount = static_cast<int>(triangles.verts.size() / 3);
  const int triangleCount = triangles.Count();
  rcHeightfield* solid = rcAllocHeightfield();
  // From here on, built carries the outcome: a step joined to it by && is skipped once an earlier
  // one has failed, while the frees still run.
  bool built = rcCreateHeightfield(&context, *solid, config.width, config.height, config.bmin, config.bmax, config.cs,
                                   config.ch);
  // Triangles start as area 0, Recast's unwalkable area, and the marking below changes only those
  // flat enough.
  std::vector<unsigned char> areas(static_cast<size_t>(triangleCount), 0);
  rcMarkWalkableTriangles(&context, config.walkableSlopeAngle, triangles.verts.data(), vertexCount,
                          triangles.indices.data(), triangleCount, areas.data());
  built = built && rcRasterizeTriangles(&context, triangles.verts.data(), vertexCount, triangles.indices.data(),
                                        areas.data(), triangleCount, *solid, 1);
  // This filter comes before the ledge filter because it can make spans walkable again, which
  // would undo the ledge filter's work.
  rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
  rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);
  rcCompactHeightfield* compact = rcAllocCompactHeightfield();
  built = built && rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid, *compact);
  rcFreeHeightField(solid);
  built = built && rcErodeWalkableArea(&context, config.walkableRadius, *compact);
  // The regions are grown from this distance field, so it must follow the erosion, which changes
  // what is walkable.
  built = built && rcBuildDistanceField(&context, *compact);
  built = built && rcBuildRegions(&context, *compact, config.borderSize, config.minRegionArea, config.mergeRegionArea);
  rcContourSet* contours = rcAllocContourSet();
  built = built && rcBuildContours(&context, *compact, config.maxSimplificationError, config.maxEdgeLen, *contours,
                                   RC_CONTOUR_TESS_WALL_EDGES);
  rcFreeCompactHeightfield(compact);
  rcPolyMesh* mesh = rcAllocPolyMesh();
  // A tile without contours is a valid empty result: polygon building is skipped and the function
  // still returns true.
  const bool anyContour = built && contours->nconts > 0;
  built = built && (!anyContour || rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *mesh));
  rcFreeContourSet(contours);
  // Detour refuses to build a tile without polygons, so an empty mesh must not reach it, or it
  // would count as a failure.
  if (built && anyContour && mesh->npolys > 0) {
    for (int p = 0; p < mesh->npolys; ++p) mesh->flags[p] = 1;
    dtNavMeshCreateParams params{};
    params.verts = mesh->verts;
    params.vertCount = mesh->nverts;
    params.polys = mesh->polys;
    params.polyAreas = mesh->areas;
    params.polyFlags = mesh->flags;
    params.polyCount = mesh->npolys;
    params.nvp = mesh->nvp;
    std::copy(mesh->bmin, mesh->bmin + 3, params.bmin);
    std::copy(mesh->bmax, mesh->bmax + 3, params.bmax);
    // Detour takes these three in world units, whereas the Recast steps above used the
    // counterparts measured in cells.
    params.walkableHeight = config.walkableHeightM;
    params.walkableRadius = config.walkableRadiusM;
    params.walkableClimb = config.walkableClimbM;
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    built = dtCreateNavMeshData(&params, &data, &size);
    // Only the building is wanted, so the data is released at once, with Detour's own allocator,
    // which made it. After a failed build the pointer is still null, which dtFree accepts.
    dtFree(data);
  }
  rcFreePolyMesh(mesh);
  return built;
}

}  // namespace tile_bench
