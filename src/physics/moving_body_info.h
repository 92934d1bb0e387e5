#pragma once
// The construction of a body that moves (a dynamic entity's, a bone's, a
// trigger's while it is dynamic): its dampings and sleeping thresholds, no
// bounce, and the contact-material callback on every contact point.

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

namespace zrn {

struct MovingBodyDamping {
  float linear = 0.1f;
  float angular = 0.5f;
  float linearSleeping = 0.8f;
  float angularSleeping = 1.0f;
};

// Bones settle faster and fall asleep sooner than whole entities.
inline constexpr MovingBodyDamping kBoneBodyDamping{0.3f, 0.6f, 0.9f, 1.1f};

inline btRigidBody::btRigidBodyConstructionInfo MovingBodyInfo(btMotionState* motionState, btCollisionShape* shape,
                                                               const MovingBodyDamping& damping = {}) {
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, motionState, shape, btVector3(0, 0, 0));
  info.m_linearDamping = damping.linear;
  info.m_angularDamping = damping.angular;
  info.m_friction = 0.5f;
  info.m_restitution = 0.0f;
  info.m_linearSleepingThreshold = damping.linearSleeping;
  info.m_angularSleepingThreshold = damping.angularSleeping;
  info.m_additionalDamping = false;
  return info;
}

// A body of no mass is moved by its owner, not by the simulation.
inline int MovingBodyFlags(bool kinematic) {
  return (kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : 0) | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
}

}  // namespace zrn
