#pragma once
// An entity that stands in the path agents' way, as the entities see it:
// the type's description, made from its "ObstacleGenerator" class by the
// navigation, and the entity's obstacle following it step by step. While
// the obstacle is carved, the entity's geometry is built into the
// navigation mesh's tiles; otherwise it is left out of them.

#include "core/math/matrix4.h"
#include "core/math/vector3.h"

class EntityObstacleDescription {
 public:
  virtual ~EntityObstacleDescription() = default;
};

class EntityObstacle {
 public:
  virtual ~EntityObstacle() = default;
  // The entity's transform of this step.
  virtual void Update(const Matrix4& transform, float deltaT) = 0;
  virtual bool IsCarved() const = 0;
  // A rebuilt tile took the entity's geometry at this position.
  virtual void Collected(const Vector3& position) = 0;
};
