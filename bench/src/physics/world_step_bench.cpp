// One physics frame (1/30 s in substeps of 0.025 s, at most 10) of a scene
// of 10,000 static boxes spread over 8 km x 8 km and a ground plane, with
// 300 or 1,000 dynamic boxes kept awake on the plane among the statics:
//  - BM_OurWorldStep: the engine's world (entity records in the user
//    pointers, the layer and block filter, listener sets, the write-back of
//    every moved entity);
//  - BM_OurWorldStepListening: the same with every dynamic box listening to
//    CONTACT (the contact record filled and sent for every selected point),
//    beside BM_OurWorldStep for the contact overhead;
//  - BM_PlainBulletStep: the same scene in a plain btDiscreteDynamicsWorld
//    with the same broadphase, solver, collision configuration and substeps.
// The ratio of each pair is the figure to read.

#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btStaticPlaneShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btDefaultMotionState.h>

#include <memory>
#include <random>
#include <vector>

#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_world.h"
#include "src/base_world/entity_flags.h"
#include "src/script/classes/contact.h"
#include "tests/src/base_world/support/test_world.h"

namespace zrn {
namespace {

constexpr int kStaticBoxes = 10000;
constexpr float kHalfSpan = 4000.0f;
constexpr float kFrame = 1.0f / 30.0f;

struct Placement {
  std::vector<btVector3> statics;
  std::vector<btVector3> dynamics;
};

// Dynamic boxes in a patch of 40 m around the origin, where a share of the
// statics lies too, so that contacts and pairs exist.
Placement Place(int dynamicCount) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> wide(-kHalfSpan, kHalfSpan);
  std::uniform_real_distribution<float> near(-20.0f, 20.0f);
  Placement placement;
  for (int i = 0; i < kStaticBoxes; ++i) {
    const bool close = i % 50 == 0;
    placement.statics.emplace_back(close ? near(random) : wide(random), 0.5f, close ? near(random) : wide(random));
  }
  for (int i = 0; i < dynamicCount; ++i) placement.dynamics.emplace_back(near(random), 0.5f + 1.1f * (i % 3), near(random));
  return placement;
}

class OurScene {
 public:
  explicit OurScene(int dynamicCount, bool listening = false) : world_(manager_.CreateWorld("")) {
    if (listening) InstallContactRecord(&record_, true);
    world_->SetOwner(&owner_);
    box_ = manager_.CreateBoxShape(Vector3(1, 1, 1));
    plane_ = manager_.CreatePlaneShape(Vector3(0, 1, 0), 0.0f);
    const Placement placement = Place(dynamicCount);
    Add(Vector3(0, 0, 0), plane_, -1.0f);
    for (const btVector3& at : placement.statics) Add(Vector3(at.x(), at.y(), at.z()), box_, -1.0f);
    for (const btVector3& at : placement.dynamics) {
      auto* const body = static_cast<BulletDynamicController*>(Add(Vector3(at.x(), at.y(), at.z()), box_, 1.0f));
      body->SetActive(2);
      if (listening) entities_.back()->SetEventMask(EntityEvents::kContact);
    }
  }
  ~OurScene() {
    if (GetContactRecord() == &record_) InstallContactRecord(nullptr, false);
    for (auto& entity : entities_) entity->SetPhysicsController(nullptr);
    manager_.DestroyShape(box_);
    manager_.DestroyShape(plane_);
  }
  void Step() { world_->Advance(kFrame); }

 private:
  PhysicsController* Add(const Vector3& at, btCollisionShape* shape, float mass) {
    entities_.push_back(std::make_unique<test::PlacedEntity>());
    Matrix4 placed = kIdentityMatrix4;
    placed.position = at;
    entities_.back()->SetWorldTransform(placed);
    GeometryElement element;
    element.shape = shape;
    if (mass < 0.0f) return world_->CreateStaticBody(entities_.back().get(), &element, 1);
    return world_->CreateDynamicBody(entities_.back().get(), &element, 1, Vector3(), mass);
  }

  BulletManager manager_;
  Contact record_{nullptr};
  std::unique_ptr<PhysicsWorld> world_;
  test::TestWorld owner_;
  btCollisionShape* box_ = nullptr;
  btCollisionShape* plane_ = nullptr;
  std::vector<std::unique_ptr<test::PlacedEntity>> entities_;
};

class PlainScene {
 public:
  explicit PlainScene(int dynamicCount)
      : configuration_(Configuration()),
        dispatcher_(&configuration_),
        world_(&dispatcher_, &broadphase_, &solver_, &configuration_),
        box_(btVector3(0.5f, 0.5f, 0.5f)),
        plane_(btVector3(0, 1, 0), 0.0f) {
    world_.setGravity(btVector3(0, -9.8f, 0));
    world_.setForceUpdateAllAabbs(false);
    const Placement placement = Place(dynamicCount);
    AddStatic(btVector3(0, 0, 0), &plane_);
    for (const btVector3& at : placement.statics) AddStatic(at, &box_);
    btVector3 inertia(0, 0, 0);
    box_.calculateLocalInertia(1.0f, inertia);
    for (const btVector3& at : placement.dynamics) {
      states_.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), at)));
      btRigidBody::btRigidBodyConstructionInfo info(1.0f, states_.back().get(), &box_, inertia);
      info.m_linearDamping = 0.1f;
      info.m_angularDamping = 0.5f;
      info.m_friction = 0.5f;
      info.m_linearSleepingThreshold = 0.8f;
      info.m_angularSleepingThreshold = 1.0f;
      bodies_.push_back(std::make_unique<btRigidBody>(info));
      bodies_.back()->forceActivationState(DISABLE_DEACTIVATION);
      world_.addRigidBody(bodies_.back().get());
    }
  }
  ~PlainScene() {
    for (auto& body : bodies_) world_.removeRigidBody(body.get());
    for (auto& object : statics_) world_.removeCollisionObject(object.get());
  }
  void Step() { world_.stepSimulation(kFrame, 10, 0.025f); }

 private:
  static btDefaultCollisionConstructionInfo Configuration() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 2048;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 2048;
    return info;
  }
  void AddStatic(const btVector3& at, btCollisionShape* shape) {
    statics_.push_back(std::make_unique<btCollisionObject>());
    statics_.back()->setCollisionShape(shape);
    statics_.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    statics_.back()->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    statics_.back()->setActivationState(ISLAND_SLEEPING);
    world_.addCollisionObject(statics_.back().get(), btBroadphaseProxy::StaticFilter,
                              ~btBroadphaseProxy::StaticFilter);
  }

  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  btBoxShape box_;
  btStaticPlaneShape plane_;
  std::vector<std::unique_ptr<btCollisionObject>> statics_;
  std::vector<std::unique_ptr<btDefaultMotionState>> states_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

// A second of settling first, so that both measure resting contacts.
template <typename Scene>
void StepScene(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  for (int i = 0; i < 30; ++i) scene.Step();
  for (auto _ : state) scene.Step();
}

void BM_OurWorldStep(benchmark::State& state) { StepScene<OurScene>(state); }
void BM_PlainBulletStep(benchmark::State& state) { StepScene<PlainScene>(state); }
void BM_OurWorldStepListening(benchmark::State& state) {
  OurScene scene(static_cast<int>(state.range(0)), true);
  for (int i = 0; i < 30; ++i) scene.Step();
  for (auto _ : state) scene.Step();
}
BENCHMARK(BM_OurWorldStep)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurWorldStepListening)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBulletStep)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zrn
