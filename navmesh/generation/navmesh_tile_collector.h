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
};

class NavMeshTileCollector {
 public:
  // Either may be null: no terrain, no objects.
  NavMeshTileCollector(const NavMeshTerrain* terrain, NavMeshObjectSource* objects)
      : terrain_(terrain), objects_(objects) {}

  // Fills the input's areas, geometry class and height range from the box
  // of its tile (x and z of the input's box).
  void CollectTile(NavMeshBuildSource& source, NavMeshTileInGenerator& input) const;

 private:
  void CollectTerrain(float minX, float minZ, float maxX, float margin, NavMeshGeometryBucket& bucket) const;

  const NavMeshTerrain* terrain_;
  NavMeshObjectSource* objects_;
};

// 0 for terrain, water and sea only; 1 with bushes, trees, objects or walls
// with holes; 2 with buildings, doors or ladders.
int32_t NavMeshGeometryClassOf(const std::vector<NavMeshGeometryBucket>& buckets);

}  // namespace zrn
