#pragma once
// What the contact resolvers see of the bodies a wreck touches: an entity
// (the wreck itself, another vehicle, any movable entity) with its own
// rigid-body state, and a world object that never moves and takes an
// impact through its own damage operation.

#include "src/physics/contact_body.h"

class Entity;
class Object;

class EntityContactBody final : public zrn::ContactBody {
 public:
  explicit EntityContactBody(Entity& entity) : entity_(entity) {}
  float GetMass() const override;
  float GetInverseMass() const override;
  Vector3 CenterOfMass() const override;
  Vector3 VelocityAt(const Vector3& point) const override;
  Vector3 VelocityChangePerImpulse(const Vector3& at, const Vector3& direction,
                                   const Vector3& appliedAt) const override;
  void AddImpulse(const Vector3& linear, const Vector3& angular) override;
  void ApplyImpulse(const Vector3& linear, const Vector3& angular) override;
  void ApplyImpulseAtContact(const Vector3& impulse, const Vector3& point) override;
  // A vehicle's impact damage; any other entity takes the impulse's hit.
  void DamageOnImpulse(zrn::ContactBody* source, float impulse, const Vector3& modelPoint) override;
  void ImpactDamage(zrn::ContactBody* source, float impulse, const Vector3& modelPoint) override;
  Vector3 WorldToModel(const Vector3& point) const override;
  bool IsEntityAI() const override;
  bool TakesNoImpulses() const override { return false; }
  bool IsLocal() const override;
  bool IsGroundVehicle() const override;
  Entity& Body() const { return entity_; }

 private:
  Entity& entity_;
};

// Inverse mass 0 and no speed: the resolver pushes only the toucher. The
// impact is the object's hit by the toucher.
class StaticObjectContactBody final : public zrn::ContactBody {
 public:
  StaticObjectContactBody(Object& object, Object& toucher) : object_(object), toucher_(toucher) {}
  float GetMass() const override;
  float GetInverseMass() const override { return 0.0f; }
  Vector3 CenterOfMass() const override;
  Vector3 VelocityAt(const Vector3&) const override { return Vector3(0.0f, 0.0f, 0.0f); }
  Vector3 VelocityChangePerImpulse(const Vector3&, const Vector3&, const Vector3&) const override {
    return Vector3(0.0f, 0.0f, 0.0f);
  }
  void AddImpulse(const Vector3&, const Vector3&) override {}
  void ApplyImpulse(const Vector3&, const Vector3&) override {}
  void ApplyImpulseAtContact(const Vector3&, const Vector3&) override {}
  void DamageOnImpulse(zrn::ContactBody* source, float impulse, const Vector3& modelPoint) override;
  void ImpactDamage(zrn::ContactBody* source, float impulse, const Vector3& modelPoint) override;
  Vector3 WorldToModel(const Vector3& point) const override;
  bool IsEntityAI() const override { return false; }
  bool TakesNoImpulses() const override { return true; }
  bool IsLocal() const override { return true; }
  bool IsGroundVehicle() const override { return false; }

 private:
  Object& object_;
  Object& toucher_;
};
