/*
 * Answers transform requests for entities by casting them to Object and using that object's visual
 * state. The component has no state of its own, so one constant instance serves every object. The
 * inverse and the scale are both derived from GetTransform and share its identity fallback.
 */
#include "objects/dummy_transform_component.h"

#include <cmath>

#include "objects/object.h"

const zrn::TypeInfo DummyTransformComponent::kTypeInfo{"DummyTransformComponent"};

namespace {

// Object::GetOwnComponent hands out this instance's address and GameObjectOf compares against it,
// so a second instance would break that test.
const DummyTransformComponent gInstance;

Object* AsObject(zrn::Entity& entity) { return dynamic_cast<Object*>(&entity); }
const Object* AsObject(const zrn::Entity& entity) { return dynamic_cast<const Object*>(&entity); }

}  // namespace

const DummyTransformComponent& DummyTransformComponent::Instance() { return gInstance; }

Matrix4 DummyTransformComponent::GetTransform(const zrn::Entity& entity) const {
  if (const Object* const object = AsObject(entity)) return object->GetVisualState().Transform();
  Matrix4 identity;
  identity.SetIdentity();
  return identity;
}

void DummyTransformComponent::SetTransform(zrn::Entity& entity, const Matrix4& transform) const {
  if (Object* const object = AsObject(entity)) object->GetVisualState().SetTransform(transform);
}

void DummyTransformComponent::SetOrientation(zrn::Entity& entity, const Matrix3& orientation) const {
  Object* const object = AsObject(entity);
  if (object == nullptr) return;
  object->GetVisualState().SetOrientationKeepScale(orientation);
  // The flag goes on the entity, not the visual state, so writing to the visual state directly
  // does not set it here.
  object->SetFlags(zrn::EntityFlags::kDirty, false);
}

void DummyTransformComponent::SetPosition(zrn::Entity& entity, const Vector3& position) const {
  Object* const object = AsObject(entity);
  if (object == nullptr) return;
  object->GetVisualState().SetPosition(position);
  object->SetFlags(zrn::EntityFlags::kDirty, false);
}

Matrix4 DummyTransformComponent::GetInvTransform(const zrn::Entity& entity) const {
  Matrix4 inverse;
  inverse.SetInvertRotation(GetTransform(entity));
  return inverse;
}

// A uniform scale of 2 gives a mean square of 4 and so 2; an entity that is no object gives 1.
float DummyTransformComponent::GetScale(const zrn::Entity& entity) const {
  return std::sqrt(GetTransform(entity).orientation.MeanSquaredScale());
}

zrn::Bounds DummyTransformComponent::GetWorldBounds(const zrn::Entity& entity) const {
  const Object* const object = AsObject(entity);
  return object != nullptr ? object->GetWorldBounds() : zrn::Bounds{};
}
