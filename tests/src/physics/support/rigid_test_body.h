#pragma once
// A rigid body for the car contact resolver's tests: a box-like mass with a
// diagonal inertia in world axes, its own velocities, and a record of every
// impulse hook call and damage notification. Impulses follow the entities'
// rules: an entity that is not local passes an added impulse through its
// hook first (unless marked to take none or the impulse is tiny); a local
// one does when the impulse reaches its state.

#include <vector>

#include "src/physics/contact_body.h"

namespace zrn::test {

class RigidTestBody final : public ContactBody {
 public:
  RigidTestBody(float mass, const Vector3& inertia, const Vector3& centre)
      : mass_(mass), inertia_(inertia), centre_(centre) {}

  struct Notice {
    const ContactBody* source;
    float impulse;
    Vector3 modelPoint;
  };

  Vector3 velocity;
  Vector3 angularVelocity;
  bool entityAI = true;
  bool noImpulses = false;
  bool local = true;
  bool groundVehicle = true;
  std::vector<Vector3> hookImpulses;
  std::vector<Notice> damage;
  std::vector<Notice> impacts;
  Vector3 stateImpulse;

  float GetMass() const override { return mass_; }
  float GetInverseMass() const override { return 1.0f / mass_; }
  Vector3 CenterOfMass() const override { return centre_; }
  Vector3 VelocityAt(const Vector3& point) const override {
    return velocity + angularVelocity.Cross(point - centre_);
  }
  Vector3 VelocityChangePerImpulse(const Vector3& at, const Vector3& direction,
                                   const Vector3& appliedAt) const override {
    const Vector3 spin = InverseInertia((appliedAt - centre_).Cross(direction));
    return direction * (1.0f / mass_) + spin.Cross(at - centre_);
  }
  void AddImpulse(const Vector3& linear, const Vector3& angular) override {
    if (!local && !noImpulses && (linear.SquaredSize() >= 0.1f || angular.SquaredSize() >= 0.1f)) {
      hookImpulses.push_back(linear);
    }
    ApplyImpulse(linear, angular);
  }
  void ApplyImpulse(const Vector3& linear, const Vector3& angular) override {
    if (local) hookImpulses.push_back(linear);
    stateImpulse += linear;
    velocity += linear * (1.0f / mass_);
    angularVelocity += InverseInertia(angular);
  }
  void ApplyImpulseAtContact(const Vector3& impulse, const Vector3& point) override {
    stateImpulse += impulse;
    velocity += impulse * (1.0f / mass_);
    angularVelocity += InverseInertia((point - centre_).Cross(impulse));
  }
  void DamageOnImpulse(ContactBody* source, float impulse, const Vector3& point) override {
    damage.push_back({source, impulse, point});
  }
  void ImpactDamage(ContactBody* source, float impulse, const Vector3& point) override {
    impacts.push_back({source, impulse, point});
  }
  Vector3 WorldToModel(const Vector3& point) const override { return point - centre_; }
  bool IsEntityAI() const override { return entityAI; }
  bool TakesNoImpulses() const override { return noImpulses; }
  bool IsLocal() const override { return local; }
  bool IsGroundVehicle() const override { return groundVehicle; }

 private:
  Vector3 InverseInertia(const Vector3& v) const {
    return {v.x / inertia_.x, v.y / inertia_.y, v.z / inertia_.z};
  }

  float mass_;
  Vector3 inertia_;
  Vector3 centre_;
};

}  // namespace zrn::test
