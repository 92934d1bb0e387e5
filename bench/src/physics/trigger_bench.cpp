// One physics frame (1/30 s in substeps of 0.025 s) of a world of 5,000
// trigger bodies (1 m boxes resting on a ground plane, 3 m apart):
//  - BM_TriggersSwitching: 50 of them a second are disturbed (SetDynamic),
//    switched to rigid bodies at their post-simulate (the wake-up pass over
//    the pair cache, the static object put aside) and switched back to
//    static a second later, so that about 50 are dynamic at any time;
//  - BM_TriggersLeftStatic: the same objects, none disturbed;
//  - BM_TriggersSwitchedByHand: the same 50 a second switched by plain
//    Bullet calls instead (the static object out, a rigid body on its shape
//    in, and back a second later), for what the controller's switching
//    costs beside the rigid bodies' own simulation.
// The ratios of the first to the other two are the figures to read.

#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btDefaultMotionState.h>

#include <deque>
#include <memory>
#include <vector>

#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_trigger_controller.h"
#include "src/physics/bullet_world.h"
#include "tests/src/base_world/support/test_world.h"

namespace zrn {
// Named, as the benchmarks of a folder may be compiled as one source.
namespace trigger_bench {

constexpr int kTriggers = 5000;
constexpr int kRow = 100;
constexpr float kSpacing = 3.0f;
constexpr float kFrame = 1.0f / 30.0f;
constexpr float kSwitchesPerSecond = 50.0f;
constexpr int kDynamicFrames = 30;

enum class Switching { kNone, kController, kByHand };

class TriggerScene {
 public:
  TriggerScene() : world_(manager_.CreateWorld("")) {
    world_->SetOwner(&owner_);
    world_->SetLayerInteraction(true, 0xFFFFFFFFu, 0xFFFFFFFFu);
    box_ = manager_.CreateBoxShape(Vector3(1, 1, 1));
    plane_ = manager_.CreatePlaneShape(Vector3(0, 1, 0), 0.0f);
    GeometryElement ground;
    ground.shape = plane_;
    world_->CreateStaticBody(&ground_, &ground, 1);
    GeometryElement element;
    element.shape = box_;
    for (int i = 0; i < kTriggers; ++i) {
      entities_.push_back(std::make_unique<test::PlacedEntity>());
      Matrix4 placed = kIdentityMatrix4;
      placed.position = Vector3(static_cast<float>(i % kRow) * kSpacing, 0.5f, static_cast<float>(i / kRow) * kSpacing);
      entities_.back()->SetWorldTransform(placed);
      triggers_.push_back(static_cast<BulletTriggerController*>(
          world_->CreateTriggerBody(entities_.back().get(), &element, 1, kIdentityMatrix4, 10.0f, 5.0f, -1)));
    }
  }
  ~TriggerScene() {
    while (!awake_.empty()) {
      if (awake_.front().body != nullptr) ByHandToStatic(awake_.front());
      awake_.pop_front();
    }
    for (auto& entity : entities_) entity->SetPhysicsController(nullptr);
    ground_.SetPhysicsController(nullptr);
    manager_.DestroyShape(box_);
    manager_.DestroyShape(plane_);
  }

  // The step, then what the game objects do at their post-simulate.
  void Frame(Switching switching) {
    world_->Advance(kFrame);
    ++frame_;
    if (switching == Switching::kNone) return;
    due_ += kSwitchesPerSecond * kFrame;
    for (; due_ >= 1.0f; due_ -= 1.0f) {
      BulletTriggerController& trigger = *triggers_[next_];
      next_ = (next_ + 1) % triggers_.size();
      if (trigger.IsDynamic()) continue;
      if (switching == Switching::kController) {
        trigger.SetDynamic(true);
        trigger.SwitchToDynamic();
        awake_.push_back({&trigger, frame_ + kDynamicFrames, nullptr, nullptr});
      } else {
        awake_.push_back(ByHandToDynamic(trigger));
      }
    }
    while (!awake_.empty() && awake_.front().until <= frame_) {
      Awake awake = std::move(awake_.front());
      awake_.pop_front();
      if (switching == Switching::kController) {
        awake.trigger->SetDynamic(false);
        awake.trigger->SwitchToStatic();
      } else {
        ByHandToStatic(awake);
      }
    }
  }

 private:
  struct Awake {
    BulletTriggerController* trigger;
    int64_t until;
    std::unique_ptr<btDefaultMotionState> state;
    std::unique_ptr<btRigidBody> body;
  };

  Awake ByHandToDynamic(BulletTriggerController& trigger) {
    btDiscreteDynamicsWorld& dynamics = static_cast<BulletWorld&>(*world_).Dynamics();
    btCollisionObject& object = trigger.Object();
    dynamics.removeCollisionObject(&object);
    btCollisionShape* const shape = object.getCollisionShape();
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(10.0f, inertia);
    Awake awake{&trigger, frame_ + kDynamicFrames, std::make_unique<btDefaultMotionState>(object.getWorldTransform()),
                nullptr};
    btRigidBody::btRigidBodyConstructionInfo info(10.0f, awake.state.get(), shape, inertia);
    info.m_linearDamping = 0.1f;
    info.m_angularDamping = 0.5f;
    info.m_friction = 0.5f;
    info.m_linearSleepingThreshold = 0.8f;
    info.m_angularSleepingThreshold = 1.0f;
    awake.body = std::make_unique<btRigidBody>(info);
    dynamics.addRigidBody(awake.body.get());
    awake.body->activate(true);
    return awake;
  }

  void ByHandToStatic(Awake& awake) {
    btDiscreteDynamicsWorld& dynamics = static_cast<BulletWorld&>(*world_).Dynamics();
    btTransform placed;
    awake.state->getWorldTransform(placed);
    dynamics.removeRigidBody(awake.body.get());
    btCollisionObject& object = awake.trigger->Object();
    object.setWorldTransform(placed);
    dynamics.addCollisionObject(&object, btBroadphaseProxy::StaticFilter, ~btBroadphaseProxy::StaticFilter);
  }

  BulletManager manager_;
  std::unique_ptr<PhysicsWorld> world_;
  test::TestWorld owner_;
  test::PlacedEntity ground_;
  btCollisionShape* box_ = nullptr;
  btCollisionShape* plane_ = nullptr;
  std::vector<std::unique_ptr<test::PlacedEntity>> entities_;
  std::vector<BulletTriggerController*> triggers_;
  std::deque<Awake> awake_;
  size_t next_ = 0;
  float due_ = 0.0f;
  int64_t frame_ = 0;
};

void Run(benchmark::State& state, Switching switching) {
  TriggerScene scene;
  // Two seconds first: the switching scene reaches its steady count of
  // dynamic bodies.
  for (int i = 0; i < 60; ++i) scene.Frame(switching);
  for (auto _ : state) scene.Frame(switching);
}

void BM_TriggersSwitching(benchmark::State& state) { Run(state, Switching::kController); }
void BM_TriggersLeftStatic(benchmark::State& state) { Run(state, Switching::kNone); }
void BM_TriggersSwitchedByHand(benchmark::State& state) { Run(state, Switching::kByHand); }
BENCHMARK(BM_TriggersSwitching)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriggersLeftStatic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TriggersSwitchedByHand)->Unit(benchmark::kMicrosecond);

}  // namespace trigger_bench
}  // namespace zrn
