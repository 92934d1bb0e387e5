// One physics frame (1/30 s in substeps of 0.025 s) of a plain Bullet
// dynamics world over the grid broadphase beside the same world over
// Bullet's btDbvtBroadphase, for two scenes on the default grid of
// 8192 m x 8192 m:
//  - 10,000 static boxes and a ground plane, 1,000 dynamic boxes kept awake
//    in a patch of 40 m among a share of the statics (the world step
//    scene);
//  - 100,000 static boxes over 8 km x 8 km with the same 1,000 dynamics.
// The counter heap_MiB is the heap the scene holds at rest after
// settling (bodies, shapes and the broadphase): the two broadphases differ
// only in their own share. The ratio of each pair is the figure to read.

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

#include <malloc.h>

#include <memory>
#include <random>
#include <vector>

#include "src/physics/grid_broadphase.h"

namespace zrn {
namespace grid_broadphase_bench {

constexpr float kCentre = 4096.0f;
constexpr float kHalfSpan = 4000.0f;
constexpr float kFrame = 1.0f / 30.0f;
constexpr int kDynamics = 1000;

struct Placement {
  std::vector<btVector3> statics;
  std::vector<btVector3> dynamics;
};

// As the world step scene, moved onto the grid's default bounds.
Placement Place(int staticCount) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> wide(kCentre - kHalfSpan, kCentre + kHalfSpan);
  std::uniform_real_distribution<float> near(kCentre - 20.0f, kCentre + 20.0f);
  Placement placement;
  for (int i = 0; i < staticCount; ++i) {
    const bool close = i % 50 == 0 && i < 10000;
    placement.statics.emplace_back(close ? near(random) : wide(random), 0.5f, close ? near(random) : wide(random));
  }
  for (int i = 0; i < kDynamics; ++i) {
    placement.dynamics.emplace_back(near(random), 0.5f + 1.1f * (i % 3), near(random));
  }
  return placement;
}

std::unique_ptr<btBroadphaseInterface> MakeBroadphase(bool grid) {
  if (grid) return std::make_unique<GridBroadphase>();
  return std::make_unique<btDbvtBroadphase>();
}

size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

class Scene {
 public:
  Scene(bool grid, int staticCount)
      : configuration_(Configuration()),
        dispatcher_(&configuration_),
        broadphase_(MakeBroadphase(grid)),
        world_(&dispatcher_, broadphase_.get(), &solver_, &configuration_),
        box_(btVector3(0.5f, 0.5f, 0.5f)),
        plane_(btVector3(0, 1, 0), 0.0f) {
    world_.setGravity(btVector3(0, -9.8f, 0));
    world_.setForceUpdateAllAabbs(false);
    const Placement placement = Place(staticCount);
    AddStatic(btVector3(kCentre, 0, kCentre), &plane_);
    for (const btVector3& at : placement.statics) AddStatic(at, &box_);
    btVector3 inertia(0, 0, 0);
    box_.calculateLocalInertia(1.0f, inertia);
    for (const btVector3& at : placement.dynamics) {
      states_.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), at)));
      btRigidBody::btRigidBodyConstructionInfo info(1.0f, states_.back().get(), &box_, inertia);
      info.m_linearDamping = 0.1f;
      info.m_angularDamping = 0.5f;
      info.m_friction = 0.5f;
      bodies_.push_back(std::make_unique<btRigidBody>(info));
      bodies_.back()->forceActivationState(DISABLE_DEACTIVATION);
      world_.addRigidBody(bodies_.back().get());
    }
  }
  ~Scene() {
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
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  btBoxShape box_;
  btStaticPlaneShape plane_;
  std::vector<std::unique_ptr<btCollisionObject>> statics_;
  std::vector<std::unique_ptr<btDefaultMotionState>> states_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

// A second of settling first, so that both measure resting contacts.
void StepScene(benchmark::State& state, bool grid) {
  const size_t before = HeapInUse();
  Scene scene(grid, static_cast<int>(state.range(0)));
  for (int i = 0; i < 30; ++i) scene.Step();
  state.counters["heap_MiB"] = static_cast<double>(HeapInUse() - before) / (1024.0 * 1024.0);
  for (auto _ : state) scene.Step();
}

void BM_GridBroadphaseStep(benchmark::State& state) { StepScene(state, true); }
void BM_DbvtBroadphaseStep(benchmark::State& state) { StepScene(state, false); }
BENCHMARK(BM_GridBroadphaseStep)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DbvtBroadphaseStep)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace grid_broadphase_bench
}  // namespace zrn
