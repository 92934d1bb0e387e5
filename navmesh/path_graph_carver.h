#pragma once
// An entity that stands in the agents' way: its cylinders stand in the
// neighbour grid as obstacles the agents steer round, and, when its type
// carves, the entity is cut out of the navigation mesh once it has stood
// still long enough away from where it was last cut, and healed back when
// it drives off again. The world rebuilds the box it reports changed.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/vector3.h"
#include "navmesh/agents/path_graph_agent.h"
#include "navmesh/path_graph_carve_params.h"
#include "navmesh/transform_math.h"

namespace zrn {

class HSHashGridBase;

// One of a carver's cylinders in the neighbour grid; it never moves by
// itself, so its velocity stays zero.
class CylindricObstacle final : public GridCylinder {
 public:
  CylindricObstacle(const Vector3& worldCentre, float obstacleRadius, float obstacleHeight) {
    centre = worldCentre, radius = obstacleRadius, height = obstacleHeight;
  }
  Vector3 velocity;
};

class PathGraphCarver {
 public:
  // Without parameters the carver has no cylinders and never carves.
  PathGraphCarver(HSHashGridBase& grid, const PathGraphCarveParams* params, const Transform3x4& transform);
  PathGraphCarver(const PathGraphCarver&) = delete;
  PathGraphCarver& operator=(const PathGraphCarver&) = delete;
  // Its obstacles leave the grid.
  ~PathGraphCarver();

  // The entity's transform of this step.
  void Update(const Transform3x4& transform, float deltaT);
  // Whether the box must be rebuilt, clearing the mark; the box is written
  // either way. A heal's box also covers where the entity was cut out, since
  // it reports only once the entity is beyond the threshold from there, by
  // then perhaps over another tile.
  bool TakeChanged(Vector3& boxMin, Vector3& boxMax);
  // The box the mesh must rebuild when the carver goes while carved: where
  // it was cut out and where it is.
  void CarvedExtent(Vector3& boxMin, Vector3& boxMax) const;
  // While carved, the entity's geometry goes into the tiles rebuilt.
  bool IsCarved() const { return carved_; }
  // Obstacles and box from the stored transform.
  void Recompute();
  // The tile input took the entity's geometry at this position.
  void SetLastCarvedPosition(const Vector3& position) { lastCarvedPosition_ = position; }

  const Vector3& BoxMin() const { return boxMin_; }
  const Vector3& BoxMax() const { return boxMax_; }
  const Vector3& LastCarvedPosition() const { return lastCarvedPosition_; }
  float StationaryTime() const { return stationaryTime_; }
  const Transform3x4& Transform() const { return transform_; }
  size_t ObstacleCount() const { return obstacles_.size(); }
  const CylindricObstacle& Obstacle(size_t i) const { return *obstacles_[i]; }

 private:
  float timeToStationary_ = 5.0f;
  float stationaryTime_ = 0.0f;
  float moveThreshold_ = 1.0f;
  Vector3 lastCarvedPosition_;
  bool carveEnabled_ = false;
  bool changed_ = true;
  bool carved_ = false;
  // The heal waiting in the changed mark covers the carved box too.
  bool healing_ = false;
  HSHashGridBase& grid_;
  Transform3x4 transform_;
  Vector3 boxMin_;
  Vector3 boxMax_;
  // The box when the entity was last cut out.
  Vector3 carvedMin_;
  Vector3 carvedMax_;
  std::vector<Vector3> localCentres_;
  std::vector<std::unique_ptr<CylindricObstacle>> obstacles_;
};

}  // namespace zrn
