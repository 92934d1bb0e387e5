#pragma once
// The world's objects of a tile's query box as navigation-mesh geometry:
// each object's geometry level (its convex components' faces) into the
// bucket its class and model choose, its proxies into its own bucket, its
// roadway level into a roadway bucket (the water bucket when its surface is
// water) and a building's ladder ends into
// the ladder bucket.

#include <cstdint>
#include <vector>

#include "core/math/matrix4.h"
#include "navmesh/generation/navmesh_door_source_set.h"
#include "navmesh/generation/navmesh_tile_collector.h"

class Building;
class ConvexComponent;
class ConvexComponents;
class Entity;
class Landscape;
class Object;
class Shape;

// The buckets of the build source, by index.
namespace navmesh_bucket {
inline constexpr int32_t kObject = 1;
inline constexpr int32_t kNoOffMeshLinks = 2;
inline constexpr int32_t kBushesAndTrees = 3;
inline constexpr int32_t kWaterRoadway = 4;
inline constexpr int32_t kRoadway = 5;
inline constexpr int32_t kBuilding = 6;
inline constexpr int32_t kBuildingRoadway = 7;
inline constexpr int32_t kDoorOpened = 8;
inline constexpr int32_t kDoorClosed = 9;
inline constexpr int32_t kLadder = 10;
inline constexpr int32_t kWallWithHole = 11;
}  // namespace navmesh_bucket

// The bucket a top-level object's geometry goes to before its model has a
// say: buildings to the building bucket, walls with holes and bushes and
// trees to theirs, the rest to the given bucket. Proxies keep the bucket
// their parent hands them.
int32_t NavMeshObjectBucket(int32_t bucket, bool proxy, bool building, bool wallWithHole, const char* modelClass);
// The model's choice: no off-mesh links puts the geometry in their bucket.
inline int32_t NavMeshGeometryBucketOf(int32_t bucket, bool generateOffMeshConnections) {
  return generateOffMeshConnections ? bucket : navmesh_bucket::kNoOffMeshLinks;
}
inline int32_t NavMeshRoadwayBucketOf(int32_t geometryBucket) {
  return geometryBucket == navmesh_bucket::kBuilding ? navmesh_bucket::kBuildingRoadway : navmesh_bucket::kRoadway;
}

// Whether the component belongs to a door: its first face whose first
// vertex is bound to a skeleton bone names the bone, and every animation
// source of the level that moves that bone with a phase slot of the entity
// is a door when a door user action drives it (a building's configured
// door) or, failing that, when its name contains "door". A new door takes
// the component as its only member; a known one adds it (sorted, once).
bool DetectDoorComponent(const ConvexComponent& component, int32_t componentIndex, const Shape& level,
                         const Entity& entity, int32_t levelIndex, zrn::NavMeshDoorSourceSet& doors);
// Each door's components twice: first in the state the door is not in
// (its part id the door's key), then in its own state (the key with the
// current-state bit), each time animated into a context over a geometry
// scratch set. Geometry a closed door covers is the doorway walked when it
// is open, so it goes to the door-opened bucket and the open door's to the
// door-closed one. The entity's phases are put back.
void AddDoorGeometry(Entity& entity, const Shape& geometry, int32_t levelIndex, const ConvexComponents& components,
                     const zrn::NavMeshDoorSourceSet& doors, const Matrix4& toWorld,
                     std::vector<zrn::NavMeshGeometryBucket>& buckets);

// Whether carving lets the object into a rebuilt tile: an entity standing
// in the agents' way only while it is cut out of the mesh (where it stands
// is then recorded as where it was cut); moving, it is an obstacle only.
bool CarvingAllowsTiles(const Object& object, const Vector3& position);

class WorldNavMeshObjects final : public zrn::NavMeshObjectSource {
 public:
  // The landscape of the current world when none is given.
  explicit WorldNavMeshObjects(Landscape* landscape = nullptr) : landscape_(landscape) {}
  void AddObjects(const Vector3& boxMin, const Vector3& boxMax,
                  std::vector<zrn::NavMeshGeometryBucket>& buckets) override;
  // The landscape's unused cached cells and derived caches.
  void FlushCaches() override;
  // One object with its proxies, at its world transform (a proxy's is its
  // parent's composed with its own).
  void AddWorldObject(const Object& object, const Matrix4& toWorld, bool proxy, int32_t bucket,
                      std::vector<zrn::NavMeshGeometryBucket>& buckets, int32_t depth = 0) const;

 private:
  Landscape* LandscapeInUse() const;

  Landscape* landscape_;
};
