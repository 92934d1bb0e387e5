#pragma once
// What the car contact resolver needs of the entities that touch: their
// rigid-body state, which the vehicle entities keep themselves, the impulse
// operations and the damage notifications. The entity layer implements it
// for its vehicles and world objects.

#include "core/math/vector3.h"

namespace zrn {

class ContactBody {
 public:
  virtual ~ContactBody() = default;

  virtual float GetMass() const = 0;
  virtual float GetInverseMass() const = 0;
  // Every entity class answers the same.
  virtual float GetRestitution() const { return 0.1f; }
  virtual Vector3 CenterOfMass() const = 0;
  // The body's velocity at a world point.
  virtual Vector3 VelocityAt(const Vector3& point) const = 0;
  // The velocity change at point `at` caused by a unit impulse along
  // direction applied at point `appliedAt`.
  virtual Vector3 VelocityChangePerImpulse(const Vector3& at, const Vector3& direction,
                                           const Vector3& appliedAt) const = 0;
  // An impulse to the entity; one that is not local passes its impulse hook
  // first.
  virtual void AddImpulse(const Vector3& linear, const Vector3& angular) = 0;
  // An impulse to the entity's own state only.
  virtual void ApplyImpulse(const Vector3& linear, const Vector3& angular) = 0;
  virtual void ApplyImpulseAtContact(const Vector3& impulse, const Vector3& point) = 0;
  // The contact-impulse notification: turns a collision impulse into damage.
  virtual void DamageOnImpulse(ContactBody* source, float impulse, const Vector3& modelPoint) = 0;
  // A world object touched by a vehicle takes the impact: the hit the
  // impulse makes, applied.
  virtual void ImpactDamage(ContactBody* source, float impulse, const Vector3& modelPoint) = 0;
  virtual Vector3 WorldToModel(const Vector3& point) const = 0;

  // An entity with its own rigid-body state (it can be the other vehicle).
  virtual bool IsEntityAI() const = 0;
  // Marked to take no impulses (it then counts as no vehicle).
  virtual bool TakesNoImpulses() const = 0;
  virtual bool IsLocal() const = 0;
  // Of the vehicle kinds whose remote copies take their impulses through
  // the hook.
  virtual bool IsGroundVehicle() const = 0;
};

}  // namespace zrn
