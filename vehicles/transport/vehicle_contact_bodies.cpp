/*
 * Translates the physics library's contact queries and impulses into calls on an Entity or a plain
 * Object. The entity adapter forwards motion to the entity's own rigid-body state, while the
 * static one supplies only mass, centre, damage and the model-space transform. Both keep
 * references, so the wrapped objects must outlive the adapters. In either adapter ImpactDamage
 * ends in DamageOnImpulse, so one impact rule holds per kind of body.
 */
#include "vehicles/transport/vehicle_contact_bodies.h"

#include "entities/entity.h"
#include "entities/entity_visual_state.h"
#include "models/lod_shape.h"
#include "vehicles/transport/transport.h"

namespace vehicle_contact_bodies {
namespace {

// An object without a shape uses the model-space origin, so its centre of mass falls on its own
// position.
Vector3 CentreOf(const Object& object) {
  const LODShape* const model = object.GetShape();
  return object.GetVisualState().Transform().TransformPoint(model != nullptr ? model->centerOfMass : Vector3{});
}

}  // namespace
}  // namespace vehicle_contact_bodies

float EntityContactBody::GetMass() const { return entity_.GetMass(); }
float EntityContactBody::GetInverseMass() const { return entity_.GetInvMass(); }
Vector3 EntityContactBody::CenterOfMass() const { return vehicle_contact_bodies::CentreOf(entity_); }
Vector3 EntityContactBody::VelocityAt(const Vector3& point) const { return entity_.PointVelocity(point); }

Vector3 EntityContactBody::VelocityChangePerImpulse(const Vector3& at, const Vector3& direction,
                                                    const Vector3& appliedAt) const {
  const Vector3 centre = CenterOfMass();
  // The impulse's lever arm gives a turning rate, and the cross product below turns that into
  // velocity at `at`. When `appliedAt` is the centre the arm is zero and only the linear part
  // remains.
  const Vector3 spin = entity_.InvAngInertia() * (appliedAt - centre).Cross(direction);
  return direction * entity_.GetInvMass() + spin.Cross(at - centre);
}

void EntityContactBody::AddImpulse(const Vector3& linear, const Vector3& angular) {
  entity_.AddImpulse(linear, angular);
}
void EntityContactBody::ApplyImpulse(const Vector3& linear, const Vector3& angular) {
  entity_.ApplyImpulse(linear, angular);
}
void EntityContactBody::ApplyImpulseAtContact(const Vector3& impulse, const Vector3& point) {
  entity_.ApplyImpulseAtPoint(impulse, point);
}

void EntityContactBody::DamageOnImpulse(zrn::ContactBody* source, float impulse, const Vector3& modelPoint) {
  // The downcast relies on IsEntityAI: StaticObjectContactBody answers false, so a source that
  // passes is taken as an EntityContactBody. A null source, the body itself or a static object
  // leaves no other party to name.
  Object* const other = source != nullptr && source != this && source->IsEntityAI()
                            ? static_cast<Object*>(&static_cast<EntityContactBody*>(source)->Body())
                            : nullptr;
  if (entity_.IsKindOf(NetworkObjectKind::Transport)) {
    static_cast<Transport&>(entity_).DamageOnImpulse(other, impulse, modelPoint);
    return;
  }
  entity_.Hit(other, impulse, modelPoint);
}

void EntityContactBody::ImpactDamage(zrn::ContactBody* source, float impulse, const Vector3& modelPoint) {
  DamageOnImpulse(source, impulse, modelPoint);
}

Vector3 EntityContactBody::WorldToModel(const Vector3& point) const {
  return entity_.CurrentState().GetInvTransform().TransformPoint(point);
}
bool EntityContactBody::IsEntityAI() const { return entity_.IsKindOf(NetworkObjectKind::Entity); }
bool EntityContactBody::IsLocal() const { return entity_.IsLocal(); }
bool EntityContactBody::IsGroundVehicle() const { return entity_.IsKindOf(NetworkObjectKind::TankOrCar); }

float StaticObjectContactBody::GetMass() const { return object_.GetMass(); }
Vector3 StaticObjectContactBody::CenterOfMass() const { return vehicle_contact_bodies::CentreOf(object_); }

void StaticObjectContactBody::DamageOnImpulse(zrn::ContactBody*, float impulse, const Vector3& modelPoint) {
  // The source is ignored because the toucher was fixed at construction, so the hit names it even
  // when the resolver passes null.
  object_.Hit(&toucher_, impulse, modelPoint);
}

void StaticObjectContactBody::ImpactDamage(zrn::ContactBody* source, float impulse, const Vector3& modelPoint) {
  DamageOnImpulse(source, impulse, modelPoint);
}

Vector3 StaticObjectContactBody::WorldToModel(const Vector3& point) const {
  return object_.GetVisualState().GetInvTransform().TransformPoint(point);
}
