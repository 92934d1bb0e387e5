#pragma once
// The peer of the vehicle step benchmarks: one plain btRigidBody box per
// vehicle, all of one shape and mass, in a btDiscreteDynamicsWorld with
// gravity, lying on a static plane when the fleet has a ground.

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btStaticPlaneShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <LinearMath/btDefaultMotionState.h>

#include <memory>
#include <optional>
#include <vector>

namespace vehicle_bench {

class PlainBulletFleet {
 public:
  // Boxes of `halfExtents` and `mass`; a ground plane at `groundHeight`
  // when one is given.
  PlainBulletFleet(const btVector3& halfExtents, float mass, std::optional<float> groundHeight)
      : hull_(halfExtents), mass_(mass) {
    dynamics_.setGravity(btVector3(0.0f, -9.8066f, 0.0f));
    hull_.calculateLocalInertia(mass_, inertia_);
    if (groundHeight) {
      plane_ = std::make_unique<btStaticPlaneShape>(btVector3(0.0f, 1.0f, 0.0f), *groundHeight);
      ground_ = std::make_unique<btRigidBody>(0.0f, nullptr, plane_.get());
      dynamics_.addRigidBody(ground_.get());
    }
  }
  ~PlainBulletFleet() {
    for (const std::unique_ptr<btRigidBody>& body : bodies_) dynamics_.removeRigidBody(body.get());
    if (ground_) dynamics_.removeRigidBody(ground_.get());
  }
  PlainBulletFleet(const PlainBulletFleet&) = delete;
  PlainBulletFleet& operator=(const PlainBulletFleet&) = delete;

  // A body centred at `at`, never put to sleep; Bullet's own friction
  // unless one is given.
  btRigidBody& Add(const btVector3& at, std::optional<float> friction = std::nullopt) {
    btTransform placed = btTransform::getIdentity();
    placed.setOrigin(at);
    motions_.push_back(std::make_unique<btDefaultMotionState>(placed));
    btRigidBody::btRigidBodyConstructionInfo info(mass_, motions_.back().get(), &hull_, inertia_);
    if (friction) info.m_friction = *friction;
    bodies_.push_back(std::make_unique<btRigidBody>(info));
    btRigidBody& body = *bodies_.back();
    body.setActivationState(DISABLE_DEACTIVATION);
    dynamics_.addRigidBody(&body);
    return body;
  }

  const std::vector<std::unique_ptr<btRigidBody>>& Bodies() const { return bodies_; }
  void Step(float seconds, int maxSubSteps, float fixedStep) { dynamics_.stepSimulation(seconds, maxSubSteps, fixedStep); }

 private:
  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_{&configuration_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld dynamics_{&dispatcher_, &broadphase_, &solver_, &configuration_};
  btBoxShape hull_;
  float mass_;
  btVector3 inertia_{0.0f, 0.0f, 0.0f};
  std::unique_ptr<btStaticPlaneShape> plane_;
  std::unique_ptr<btRigidBody> ground_;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

}  // namespace vehicle_bench
