#pragma once
// The collision shapes the models ask for, made by the physics layer's
// shape builders for the Bullet manager the engine holds. Installed at
// start-up through InstallModelPhysicsLink; without a Bullet manager no
// shape is made.

#include <cstdint>

#include "models/model_physics_link.h"
#include "src/physics/model_geometry.h"

class BulletShapeMakers final : public ModelPhysicsLink {
 public:
  CollisionShapePtr CreateComponentShape(const Shape& level, const ConvexComponent& component,
                                         Matrix4& placement) override;
  CollisionShapePtr CreateFallbackBoxShape(const Vector3& halfExtents) override;
  CollisionShapePtr CreateLevelMeshShape(LevelMeshArrays arrays) override;
};

// The collision geometry of a model, loaded by the physics layer from the
// model's geometry level (fire geometry when that has no components) about
// its centre of mass, kept in the model and made once, in the first
// request's layers; null for anything but a model or without a Bullet
// manager. Installed at start-up through zrn::InstallModelGeometrySource.
zrn::ObjectGeometry* BulletModelGeometry(zrn::VisualModel& model, int32_t layerMask);
