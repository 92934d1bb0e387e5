#pragma once
// The collision shapes the models ask for, made by the physics layer's
// shape builders for the Bullet manager the engine holds. Installed at
// start-up through InstallModelPhysicsLink; without a Bullet manager no
// shape is made.

#include "models/model_physics_link.h"

class BulletShapeMakers final : public ModelPhysicsLink {
 public:
  CollisionShapePtr CreateComponentShape(const Shape& level, const ConvexComponent& component,
                                         Matrix4& placement) override;
  CollisionShapePtr CreateFallbackBoxShape(const Vector3& halfExtents) override;
  CollisionShapePtr CreateLevelMeshShape(LevelMeshArrays arrays) override;
};
