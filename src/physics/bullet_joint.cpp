/*
 * Drives one Bullet constraint for a physics joint: it enters the dynamics world on construction,
 * leaves it on destruction and is tuned by setters in between. Each setter and getter first checks
 * the constraint's type through the cast helpers; on a joint of another kind a setter does nothing
 * and a getter answers 0. Hinge, slider and six-degree angle limits are wrapped into [-pi, pi] on
 * the way, while cone-twist spans and the hinge motor's target go through as given. Only setting
 * that target wakes the bodies.
 */
#include "src/physics/bullet_joint.h"

#include "src/physics/bullet_controller.h"

#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpringConstraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>
#include <BulletDynamics/ConstraintSolver/btSliderConstraint.h>
#include <BulletDynamics/Dynamics/btDynamicsWorld.h>

#include <cmath>

namespace zrn {

float NormalizeJointAngle(float angle) {
  constexpr float kPi = 3.14159265358979f;
  constexpr float kTurn = 2.0f * kPi;
  // The remainder is less than one turn either way, so a single correction is enough: 4.0 becomes
  // 4.0 - 6.2832 = -2.2832, while -7.0 becomes -0.7168 and needs none.
  float wrapped = std::fmod(angle, kTurn);
  if (wrapped < -kPi) wrapped += kTurn;
  if (wrapped > kPi) wrapped -= kTurn;
  return wrapped;
}

namespace {

btVector3 JointVector(const Vector3& v) { return btVector3(v.x, v.y, v.z); }

btVector3 NormalizedAngles(const Vector3& v) {
  return btVector3(NormalizeJointAngle(v.x), NormalizeJointAngle(v.y), NormalizeJointAngle(v.z));
}

// The constraint as the kind a setter names, or null for any other kind.
template <typename Kind>
Kind* As(btTypedConstraint& constraint, btTypedConstraintType type) {
  // The type tag stands in for a dynamic_cast and must match exactly: a derived kind with its own
  // tag gives null here, so SixDof tests two tags itself.
  return constraint.getConstraintType() == type ? static_cast<Kind*>(&constraint) : nullptr;
}

btHingeConstraint* Hinge(btTypedConstraint& c) { return As<btHingeConstraint>(c, HINGE_CONSTRAINT_TYPE); }

btConeTwistConstraint* ConeTwist(btTypedConstraint& c) {
  return As<btConeTwistConstraint>(c, CONETWIST_CONSTRAINT_TYPE);
}

// Both six-degree kinds; the spring kind derives from the plain one.
btGeneric6DofConstraint* SixDof(btTypedConstraint& c) {
  const int type = c.getConstraintType();
  return type == D6_CONSTRAINT_TYPE || type == D6_SPRING_CONSTRAINT_TYPE ? static_cast<btGeneric6DofConstraint*>(&c)
                                                                          : nullptr;
}

btGeneric6DofSpringConstraint* Spring(btTypedConstraint& c) {
  return As<btGeneric6DofSpringConstraint>(c, D6_SPRING_CONSTRAINT_TYPE);
}

btSliderConstraint* Slider(btTypedConstraint& c) { return As<btSliderConstraint>(c, SLIDER_CONSTRAINT_TYPE); }

constexpr int32_t kSixDofAxes = 6;
// Axes 0 to 2 are linear and 3 to 5 angular. Bullet uses the number as an array index, checked by
// an assertion at most, so the methods that take an axis test it here first.
bool IsAxis(int32_t axis) { return axis >= 0 && axis < kSixDofAxes; }

}  // namespace

BulletJoint::BulletJoint(btDynamicsWorld& dynamics, std::unique_ptr<btTypedConstraint> constraint,
                         const BulletDynamicController& first, const BulletDynamicController* second,
                         bool noCollision)
    : dynamics_(dynamics), constraint_(std::move(constraint)), first_(&first), second_(second) {
  // The dynamics world keeps only the raw pointer, so the constraint must stay alive until the
  // destructor has removed it.
  dynamics_.addConstraint(constraint_.get(), noCollision);
  constraint_->setDbgDrawSize(kDebugDrawSize);
}

// Runs before the members are destroyed, so the constraint still exists while it is removed. The
// dynamics world must outlive the joint.
BulletJoint::~BulletJoint() { dynamics_.removeConstraint(constraint_.get()); }

void BulletJoint::HingeSetLimit(float low, float high, float softness, float biasFactor, float relaxationFactor) {
  if (btHingeConstraint* const hinge = Hinge(*constraint_))
    hinge->setLimit(NormalizeJointAngle(low), NormalizeJointAngle(high), softness, biasFactor, relaxationFactor);
}

void BulletJoint::HingeSetAxis(const Vector3& axis) {
  if (btHingeConstraint* const hinge = Hinge(*constraint_)) {
    btVector3 aim = JointVector(axis);
    hinge->setAxis(aim);
  }
}

void BulletJoint::HingeEnableAngularMotor(bool enable, float maxImpulse) {
  if (btHingeConstraint* const hinge = Hinge(*constraint_)) {
    hinge->enableMotor(enable);
    hinge->setMaxMotorImpulse(maxImpulse);
  }
}

void BulletJoint::HingeSetMotorTarget(float targetAngle, float timeStep) {
  // The negated form refuses a NaN step along with 0 and negative ones.
  if (!(timeStep > 0.0f)) return;
  btHingeConstraint* const hinge = Hinge(*constraint_);
  if (hinge == nullptr) return;
  // The hinge divides the angle still to go by the step: from 0.5 to 1.0 rad with a step of 0.25
  // gives a motor velocity of 2 rad/s. This is worked out once, so following the angle as the
  // bodies move takes repeated calls.
  hinge->setMotorTarget(targetAngle, timeStep);
  // A resting body would never feel its motor.
  hinge->getRigidBodyA().activate();
  hinge->getRigidBodyB().activate();
}

float BulletJoint::HingeAngle() const {
  btHingeConstraint* const hinge = Hinge(*constraint_);
  return hinge != nullptr ? hinge->getHingeAngle() : 0.0f;
}

void BulletJoint::ConeTwistSetAngularOnly(bool angularOnly) {
  if (btConeTwistConstraint* const cone = ConeTwist(*constraint_)) cone->setAngularOnly(angularOnly);
}

void BulletJoint::ConeTwistSetLimit(int32_t index, float value) {
  // Bullet numbers the spans 3 for twist, 4 for swingSpan2 and 5 for swingSpan1, the reverse of
  // the argument order in ConeTwistSetLimits. Other indices are dropped.
  if (index < 3 || index > 5) return;
  if (btConeTwistConstraint* const cone = ConeTwist(*constraint_)) cone->setLimit(index, value);
}

void BulletJoint::ConeTwistSetLimits(float swingSpan1, float swingSpan2, float twistSpan, float softness,
                                     float biasFactor, float relaxationFactor) {
  if (btConeTwistConstraint* const cone = ConeTwist(*constraint_))
    cone->setLimit(swingSpan1, swingSpan2, twistSpan, softness, biasFactor, relaxationFactor);
}

void BulletJoint::SixDofSetLinearLimits(const Vector3& lower, const Vector3& upper) {
  if (btGeneric6DofConstraint* const six = SixDof(*constraint_)) {
    six->setLinearLowerLimit(JointVector(lower));
    six->setLinearUpperLimit(JointVector(upper));
  }
}

void BulletJoint::SixDofSetAngularLimits(const Vector3& lower, const Vector3& upper) {
  if (btGeneric6DofConstraint* const six = SixDof(*constraint_)) {
    six->setAngularLowerLimit(NormalizedAngles(lower));
    six->setAngularUpperLimit(NormalizedAngles(upper));
  }
}

void BulletJoint::SixDofSetLimit(int32_t axis, float low, float high) {
  if (!IsAxis(axis)) return;
  btGeneric6DofConstraint* const six = SixDof(*constraint_);
  if (six == nullptr) return;
  // Only the angular axes wrap: a high of 7.0 becomes 0.7168 rad on axis 4 but stays a distance of
  // 7.0 on axis 1.
  if (axis >= 3) {
    low = NormalizeJointAngle(low);
    high = NormalizeJointAngle(high);
  }
  six->setLimit(axis, low, high);
}

void BulletJoint::SixDofEnableSpring(int32_t axis, bool enable) {
  if (!IsAxis(axis)) return;
  // A plain six-degree joint accepts the limits above but ignores this and the two spring setters
  // below.
  if (btGeneric6DofSpringConstraint* const spring = Spring(*constraint_)) spring->enableSpring(axis, enable);
}

void BulletJoint::SixDofSetStiffness(int32_t axis, float stiffness) {
  if (!IsAxis(axis)) return;
  if (btGeneric6DofSpringConstraint* const spring = Spring(*constraint_)) spring->setStiffness(axis, stiffness);
}

void BulletJoint::SixDofSetDamping(int32_t axis, float damping) {
  if (!IsAxis(axis)) return;
  if (btGeneric6DofSpringConstraint* const spring = Spring(*constraint_)) spring->setDamping(axis, damping);
}

void BulletJoint::SliderSetLinearLimits(float lower, float upper) {
  if (btSliderConstraint* const slider = Slider(*constraint_)) {
    slider->setLowerLinLimit(lower);
    slider->setUpperLinLimit(upper);
  }
}

void BulletJoint::SliderSetAngularLimits(float lower, float upper) {
  if (btSliderConstraint* const slider = Slider(*constraint_)) {
    slider->setLowerAngLimit(NormalizeJointAngle(lower));
    slider->setUpperAngLimit(NormalizeJointAngle(upper));
  }
}

void BulletJoint::SliderSetGroup(SliderGroup group, float softness, float restitution, float damping) {
  btSliderConstraint* const s = Slider(*constraint_);
  if (s == nullptr) return;
  // The direction groups act along and about the slider's axis within its limits, the limit groups
  // once a limit is reached, and the orthogonal groups on the remaining axes. A call changes one
  // group and leaves the others as they were.
  switch (group) {
    case SliderGroup::kDirectionLinear:
      s->setSoftnessDirLin(softness), s->setRestitutionDirLin(restitution), s->setDampingDirLin(damping);
      break;
    case SliderGroup::kDirectionAngular:
      s->setSoftnessDirAng(softness), s->setRestitutionDirAng(restitution), s->setDampingDirAng(damping);
      break;
    case SliderGroup::kLimitLinear:
      s->setSoftnessLimLin(softness), s->setRestitutionLimLin(restitution), s->setDampingLimLin(damping);
      break;
    case SliderGroup::kLimitAngular:
      s->setSoftnessLimAng(softness), s->setRestitutionLimAng(restitution), s->setDampingLimAng(damping);
      break;
    case SliderGroup::kOrthogonalLinear:
      s->setSoftnessOrthoLin(softness), s->setRestitutionOrthoLin(restitution), s->setDampingOrthoLin(damping);
      break;
    case SliderGroup::kOrthogonalAngular:
      s->setSoftnessOrthoAng(softness), s->setRestitutionOrthoAng(restitution), s->setDampingOrthoAng(damping);
      break;
  }
}

void BulletJoint::SliderEnableMotor(SliderMotor motor, bool enable) {
  btSliderConstraint* const slider = Slider(*constraint_);
  if (slider == nullptr) return;
  // Whatever is not kLinear means the angular motor, here and in the two setters below. A motor
  // switched on still needs a target velocity and a maximum force above 0 to move the slider; the
  // three may be set in any order.
  if (motor == SliderMotor::kLinear) {
    slider->setPoweredLinMotor(enable);
  } else {
    slider->setPoweredAngMotor(enable);
  }
}

void BulletJoint::SliderSetMotorVelocity(SliderMotor motor, float targetVelocity) {
  btSliderConstraint* const slider = Slider(*constraint_);
  if (slider == nullptr) return;
  if (motor == SliderMotor::kLinear) {
    slider->setTargetLinMotorVelocity(targetVelocity);
  } else {
    slider->setTargetAngMotorVelocity(targetVelocity);
  }
}

void BulletJoint::SliderSetMotorMaxForce(SliderMotor motor, float maxForce) {
  btSliderConstraint* const slider = Slider(*constraint_);
  if (slider == nullptr) return;
  if (motor == SliderMotor::kLinear) {
    slider->setMaxLinMotorForce(maxForce);
  } else {
    slider->setMaxAngMotorForce(maxForce);
  }
}

// Reads the position the slider last computed for itself, whereas HingeAngle works its angle out
// from the bodies' current transforms at the call.
float BulletJoint::SliderLinearPosition() const {
  const btTypedConstraint& c = *constraint_;
  return c.getConstraintType() == SLIDER_CONSTRAINT_TYPE ? static_cast<const btSliderConstraint&>(c).getLinearPos()
                                                         : 0.0f;
}

float BulletJoint::SliderAngularPosition() const {
  const btTypedConstraint& c = *constraint_;
  return c.getConstraintType() == SLIDER_CONSTRAINT_TYPE ? static_cast<const btSliderConstraint&>(c).getAngularPos()
                                                         : 0.0f;
}

}  // namespace zrn
