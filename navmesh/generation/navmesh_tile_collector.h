#pragma once
// Gathers one tile's geometry into the build source's buckets and copies
// the non-empty ones into the tile's input: the terrain from the height
// grid under the tile and a margin around it, then the world's objects
// through the object source (none until the world offers them).

#include <cstdint>

#include "navmesh/navmesh_build_source.h"
#include "navmesh/path_graph_navmesh.h"

namespace zrn {

// The world's objects in a query box, each into its bucket.
class NavMeshObjectSource {
 public:
  virtual ~NavMeshObjectSource() = default;
  virtual void AddObjects(const Vector3& boxMin, const Vector3& boxMax, std::vector<NavMeshGeometryBucket>& buckets) = 0;
  // Gives back what collecting loaded and nothing uses now (the world's
  // cached cells); nothing by default.
  virtual void FlushCaches() {}
};

class NavMeshTileCollector {
 public:
  // Either may be null: no terrain, no objects.
  NavMeshTileCollector(const NavMeshTerrain* terrain, NavMeshObjectSource* objects)
      : terrain_(terrain), objects_(objects) {}

  // Fills the input's areas, geometry class and height range from the box
  // of its tile (x and z of the input's box).
  void CollectTile(NavMeshBuildSource& source, NavMeshTileInGenerator& input) const;
  // The same for a tile a tool asked for, one of a tiling of tilesX by
  // tilesZ: the last tile of each block of the source's flush block size a
  // side (or of the tiling, at its far edges) flushes the object source's
  // caches, so that a tool fetching the whole world tile by tile does not
  // keep every cell it read loaded.
  void CollectRequestedTile(NavMeshBuildSource& source, NavMeshTileInGenerator& input, int32_t tilesX,
                            int32_t tilesZ) const;

 private:
  void CollectTerrain(float minX, float minZ, float maxX, float margin, NavMeshGeometryBucket& bucket) const;

  const NavMeshTerrain* terrain_;
  NavMeshObjectSource* objects_;
};

// Whether tile `tile` of `tiles` along one axis ends a block of blockTiles.
bool NavMeshTileEndsBlock(int32_t tile, int32_t tiles, int32_t blockTiles);

// 0 for terrain, water and sea only; 1 with bushes, trees, objects or walls
// with holes; 2 with buildings, doors or ladders.
int32_t NavMeshGeometryClassOf(const std::vector<NavMeshGeometryBucket>& buckets);

}  // namespace zrn
