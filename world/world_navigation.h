#pragma once
// The navigation the World sets up for its world: the path-graph world with
// its filters, made at start-up, and the one navigation mesh of the loaded
// world. The stand-in has neither: a mesh "installed" there loads nothing.

#include <cstdint>
#include <memory>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "entities/entity_obstacle.h"

class ParamEntry;

namespace zrn {
// The navigation mesh of the path-graph world; the navigation layer owns it.
class PathGraphNavMesh;
}  // namespace zrn

class WorldNavigation {
 public:
  virtual ~WorldNavigation() = default;
  // The path-graph world, its filters read from the class (null: none).
  virtual void CreatePathGraphWorld(const ParamEntry* filters);
  // Whether a path-graph world exists, and its step of a world frame.
  virtual bool HasPathGraphWorld() { return false; }
  virtual void SimulatePathGraphWorld(float deltaT) {}
  virtual bool HasNavMesh() { return false; }
  // The path-graph world's mesh; null when there is none.
  virtual zrn::PathGraphNavMesh* NavMesh() { return nullptr; }
  // The mesh's obstacle update for the horizontal box an object covers.
  virtual void UpdateObstacle(const Vector3& boxMin, const Vector3& boxMax) {}
  // A new mesh made and installed in the path-graph world.
  virtual void InstallNavMesh() {}
  // "filterIsolatedIslandsOnLoad" and "visualiseOffset" of the class.
  virtual void ConfigureNavMesh(const ParamEntry& navmeshClass) {}
  // An empty name gives an empty mesh; a file that cannot be read too.
  virtual void LoadNavMesh(const char* fileName);
  virtual bool HasNavigationFilter() { return false; }
  virtual void ApplyIslandFilter(const ParamEntry* navmeshClass) {}
  // Every tile queued for rebuilding rebuilt in queue order, the queue
  // emptied.
  virtual void RegenerateQueuedTiles() {}
  // The link of a local navigation-mesh tool, when the server switched it
  // on, and its poll of a world step.
  virtual bool HasDebugLink() { return false; }
  virtual void PollDebugLink() {}
  // An entity type's obstacle from its "ObstacleGenerator" class, and an
  // entity's obstacle in the path-graph world; null without them.
  virtual std::shared_ptr<const EntityObstacleDescription> CreateObstacleDescription(const ParamEntry& generator) {
    return nullptr;
  }
  virtual std::unique_ptr<EntityObstacle> CreateObstacle(const EntityObstacleDescription& description,
                                                         const Matrix4& transform) {
    return nullptr;
  }
};

WorldNavigation& TheWorldNavigation();
WorldNavigation* InstallWorldNavigation(WorldNavigation* navigation);
