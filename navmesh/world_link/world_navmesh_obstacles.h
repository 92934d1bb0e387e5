#pragma once
// Entities of a carving type as the World's navigation keeps them: the
// type's carve parameters, and each entity's carver in the path-graph
// world, gone with the entity (or with the path-graph world, whichever
// goes first).

#include <cstdint>

#include "core/math/matrix4.h"
#include "entities/entity_obstacle.h"
#include "navmesh/path_graph_carve_params.h"
#include "navmesh/transform_math.h"

class PathGraphWorldNavigation;

namespace zrn {
class PathGraphCarver;
}

class CarverObstacleDescription final : public EntityObstacleDescription {
 public:
  explicit CarverObstacleDescription(zrn::PathGraphCarveParams params) : params_(std::move(params)) {}
  const zrn::PathGraphCarveParams& Params() const { return params_; }

 private:
  zrn::PathGraphCarveParams params_;
};

class CarverObstacle final : public EntityObstacle {
 public:
  CarverObstacle(PathGraphWorldNavigation& navigation, zrn::PathGraphCarver& carver);
  // The carver leaves the world that made it, if that world is still there.
  ~CarverObstacle() override;
  CarverObstacle(const CarverObstacle&) = delete;
  CarverObstacle& operator=(const CarverObstacle&) = delete;

  void Update(const Matrix4& transform, float deltaT) override;
  bool IsCarved() const override;
  void Collected(const Vector3& position) override;
  // Null once the path-graph world that made it is gone.
  zrn::PathGraphCarver* Carver() const;

 private:
  PathGraphWorldNavigation& navigation_;
  uint64_t worldSerial_;
  zrn::PathGraphCarver* carver_;
};

// The entity's transform as the path graph reads it.
zrn::Transform3x4 PathGraphTransformOf(const Matrix4& transform);
