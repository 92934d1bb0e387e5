#pragma once
// A joint on Bullet: one constraint between the rigid bodies of one or two
// dynamic controllers, owned here and registered with the world's dynamics
// world while the joint lives. The world destroys a joint with either of
// its bodies, so a joint never outlives them.

#include <memory>

#include "src/physics/physics_joint.h"

class btDynamicsWorld;
class btTypedConstraint;

namespace zrn {

class BulletController;
class BulletDynamicController;

// The angle's remainder of a full turn (its sign kept), moved into [-pi, pi].
float NormalizeJointAngle(float angle);

class BulletJoint final : public PhysicsJoint {
 public:
  static constexpr float kDebugDrawSize = 0.1f;

  // Adds the constraint to the dynamics world (its bodies not colliding
  // with each other when noCollision is set); second is null for the
  // one-body forms.
  BulletJoint(btDynamicsWorld& dynamics, std::unique_ptr<btTypedConstraint> constraint,
              const BulletDynamicController& first, const BulletDynamicController* second,
              bool noCollision);
  ~BulletJoint() override;
  BulletJoint(const BulletJoint&) = delete;
  BulletJoint& operator=(const BulletJoint&) = delete;

  btTypedConstraint& Constraint() { return *constraint_; }
  const btTypedConstraint& Constraint() const { return *constraint_; }
  bool Joins(const BulletController& controller) const {
    return first_ == &controller || second_ == &controller;
  }
  const BulletController* First() const { return first_; }
  // Null for the one-body forms.
  const BulletController* Second() const { return second_; }

  void HingeSetLimit(float low, float high, float softness, float biasFactor,
                     float relaxationFactor) override;
  void HingeSetAxis(const Vector3& axis) override;
  void HingeEnableAngularMotor(bool enable, float maxImpulse) override;
  // A time step of 0 or less gives no motor velocity and is ignored.
  void HingeSetMotorTarget(float targetAngle, float timeStep) override;
  float HingeAngle() const override;

  void ConeTwistSetAngularOnly(bool angularOnly) override;
  void ConeTwistSetLimit(int32_t index, float value) override;
  void ConeTwistSetLimits(float swingSpan1, float swingSpan2, float twistSpan, float softness,
                          float biasFactor, float relaxationFactor) override;

  void SixDofSetLinearLimits(const Vector3& lower, const Vector3& upper) override;
  void SixDofSetAngularLimits(const Vector3& lower, const Vector3& upper) override;
  void SixDofSetLimit(int32_t axis, float low, float high) override;
  void SixDofEnableSpring(int32_t axis, bool enable) override;
  void SixDofSetStiffness(int32_t axis, float stiffness) override;
  void SixDofSetDamping(int32_t axis, float damping) override;

  void SliderSetLinearLimits(float lower, float upper) override;
  void SliderSetAngularLimits(float lower, float upper) override;
  void SliderSetGroup(SliderGroup group, float softness, float restitution,
                      float damping) override;
  void SliderEnableMotor(SliderMotor motor, bool enable) override;
  void SliderSetMotorVelocity(SliderMotor motor, float targetVelocity) override;
  void SliderSetMotorMaxForce(SliderMotor motor, float maxForce) override;
  float SliderLinearPosition() const override;
  float SliderAngularPosition() const override;

 private:
  btDynamicsWorld& dynamics_;
  std::unique_ptr<btTypedConstraint> constraint_;
  const BulletController* first_;
  const BulletController* second_;
};

}  // namespace zrn
