// The frame operations an AI entity overrides: a static physics body is
// moved with the entity, a dynamic one keeps its own simulation.

#include "entities/entity_ai.h"
#include "src/base_world/physics_controller.h"

namespace entity_ai_transform {

void SyncStaticBody(EntityAI& entity) {
  zrn::PhysicsController* const body = entity.GetPhysicsController();
  if (body != nullptr && !body->IsDynamic()) body->SetTransform(entity.GetTransform());
}

}  // namespace entity_ai_transform

void EntityAI::SetTransform(const Matrix4& transform) {
  Entity::SetTransform(transform);
  entity_ai_transform::SyncStaticBody(*this);
}

void EntityAI::SetFramePosition(const Vector3& position) {
  Entity::SetFramePosition(position);
  entity_ai_transform::SyncStaticBody(*this);
}

void EntityAI::SetFrameDirectionAndUp(const Vector3& direction, const Vector3& up) {
  Entity::SetFrameDirectionAndUp(direction, up);
  entity_ai_transform::SyncStaticBody(*this);
}
