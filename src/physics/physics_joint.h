#pragma once
// A joint between two bodies, handed out as an opaque handle; each setter
// acts on the constraint kind it names and does nothing on any other kind.

#include <cstdint>

#include "core/math/vector3.h"

namespace zrn {

// The slider's groups of softness, restitution and damping.
enum class SliderGroup : uint8_t {
  kDirectionLinear,
  kDirectionAngular,
  kLimitLinear,
  kLimitAngular,
  kOrthogonalLinear,
  kOrthogonalAngular,
};

// The slider's two powered motors.
enum class SliderMotor : uint8_t { kLinear, kAngular };

class PhysicsJoint {
 public:
  virtual ~PhysicsJoint() = default;

  virtual void HingeSetLimit(float low, float high, float softness, float biasFactor,
                             float relaxationFactor) = 0;
  virtual void HingeSetAxis(const Vector3& axis) = 0;
  virtual void HingeEnableAngularMotor(bool enable, float maxImpulse) = 0;
  virtual void HingeSetMotorTarget(float targetAngle, float timeStep) = 0;
  // The hinge's present angle from where it was made (0 on any other kind).
  virtual float HingeAngle() const = 0;

  virtual void ConeTwistSetAngularOnly(bool angularOnly) = 0;
  // Index 3: twist span, 4: second swing span, 5: first swing span.
  virtual void ConeTwistSetLimit(int32_t index, float value) = 0;
  virtual void ConeTwistSetLimits(float swingSpan1, float swingSpan2, float twistSpan,
                                  float softness, float biasFactor, float relaxationFactor) = 0;

  virtual void SixDofSetLinearLimits(const Vector3& lower, const Vector3& upper) = 0;
  virtual void SixDofSetAngularLimits(const Vector3& lower, const Vector3& upper) = 0;
  // Axes 0-2 are linear, 3-5 angular.
  virtual void SixDofSetLimit(int32_t axis, float low, float high) = 0;
  virtual void SixDofEnableSpring(int32_t axis, bool enable) = 0;
  virtual void SixDofSetStiffness(int32_t axis, float stiffness) = 0;
  virtual void SixDofSetDamping(int32_t axis, float damping) = 0;

  virtual void SliderSetLinearLimits(float lower, float upper) = 0;
  // The physics layer wraps each limit into [-pi, pi].
  virtual void SliderSetAngularLimits(float lower, float upper) = 0;
  virtual void SliderSetGroup(SliderGroup group, float softness, float restitution,
                              float damping) = 0;
  virtual void SliderEnableMotor(SliderMotor motor, bool enable) = 0;
  virtual void SliderSetMotorVelocity(SliderMotor motor, float targetVelocity) = 0;
  virtual void SliderSetMotorMaxForce(SliderMotor motor, float maxForce) = 0;
  virtual float SliderLinearPosition() const = 0;
  virtual float SliderAngularPosition() const = 0;
};

}  // namespace zrn
