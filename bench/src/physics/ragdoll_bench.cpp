// 136 humanoid ragdolls made in a fresh world over a ground plane and
// falling for one second (30 frames of 1/30 s in substeps of 0.025 s):
//  - BM_OurRagdollsFall: CreateRagdoll for each person (definition walk,
//    pose, bone controllers, joints through the world), the world's step
//    with the bone motion states handing every bone matrix to its person
//    and the root bones moving them;
//  - BM_PlainRagdollsFall: the same capsules, masses, damping and
//    constraints (frames and limits copied from a ragdoll of ours) made
//    directly in a plain btDiscreteDynamicsWorld with default motion
//    states, stepped alike.
// BM_OurRagdollsBuild and BM_PlainRagdollsBuild time the making alone. The
// ratio of each pair is the figure to read.

#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btStaticPlaneShape.h>
#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btDefaultMotionState.h>

#include <cstring>
#include <memory>
#include <vector>

#include "src/physics/bullet_joint.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_ragdoll_controller.h"
#include "src/physics/bullet_world.h"
#include "src/physics/ragdoll_def.h"
#include "src/physics/ragdoll_pose_source.h"
#include "tests/src/base_world/support/test_world.h"

namespace zrn {
// Named, as the benchmarks of a folder may be compiled as one source.
namespace ragdoll_bench {

// Both scenes offer the same three steps, default construction, Build and Step, and the templates
// Fall and Build drive either one through them. OurScene makes its ragdolls through the manager
// and the world. Record builds one such scene, reads the bodies and constraints of its first
// ragdoll back out of Bullet, and PlainScene replays that record at each place. PlaceOf lays out
// both scenes, so ragdoll i stands at the same spot in each. The record is a function static, so
// both templates ask for it before their timed loop.
constexpr int kRagdolls = 136;
constexpr float kFrame = 1.0f / 30.0f;
constexpr int kFrames = 30;

// A person standing in the humanoid's rest pose, keeping its bone matrices
// by skeleton index.
class Person final : public test::PlacedEntity, public RagdollPoseSource {
 public:
  // Names, rest matrices and bone matrices are filled in table order, so one index means the same
  // bone in all three; FindSkeletonBone and SetRagdollBoneMatrix depend on that.
  Person() {
    for (const RagdollBoneRow& row : HumanoidRagdollTables().bones) {
      names_.push_back(row.name);
      Matrix4 frame;
      frame.orientation.SetFromYawPitchRoll(row.angles[0], row.angles[1], row.angles[2]);
      frame.position = row.position;
      rest_.push_back(frame);
    }
    // Sized once here, because SetRagdollBoneMatrix writes by index and never grows the vector.
    bones_.resize(rest_.size(), kIdentityMatrix4);
  }
  // Current and rest pose are the same matrices, so a ragdoll starts exactly in its rest pose.
  bool GetRagdollPose(std::vector<Matrix4>& current, std::vector<Matrix4>& rest, const RagdollDef&) override {
    current = rest_;
    rest = rest_;
    return true;
  }
  // Compares text, not pointers, and the first match wins. An unknown name gives -1, which is not
  // an index SetRagdollBoneMatrix can take.
  int32_t FindSkeletonBone(const char* name) const override {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (std::strcmp(names_[i], name) == 0) return static_cast<int32_t>(i);
    }
    return -1;
  }
  void SetRagdollBoneMatrix(const Matrix4& matrix, int32_t bone) override {
    bones_[static_cast<size_t>(bone)] = matrix;
  }
  void Move(const Matrix4& transform) override { SetWorldTransform(transform); }

 private:
  // Only the pointers are kept, so the names in the humanoid tables have to outlive the person.
  std::vector<const char*> names_;
  std::vector<Matrix4> rest_;
  std::vector<Matrix4> bones_;
};

// Rows of 17 along x, 2 apart, and 8 rows along z for the 136 ragdolls. Index 20 gives column 3
// and row 1, hence (6, 1.5, 2); the division is done in integers before the cast.
Vector3 PlaceOf(int index) {
  return Vector3(static_cast<float>(index % 17) * 2.0f, 1.5f, static_cast<float>(index / 17) * 2.0f);
}

// Has to run before Build, which asks for its ragdoll by definition name alone.
void LoadDefinitions(BulletManager& manager) {
  manager.LoadMaterialsFromText("materials.xml",
                                "<meq>\n"
                                "<rbmaterial name=\"material/default\" friction=\"0.8\" restitution=\"0.1\" />\n"
                                "<rbmaterial name=\"material/ragdollflesh\" friction=\"0.9\" restitution=\"0\" />\n"
                                "</meq>\n");
  manager.LoadRagdolls("physics/ragdolls.h");
}

class OurScene {
 public:
  // The world is made from manager_ in the initialiser list, so manager_ must stay declared above
  // world_. That order also destroys the world before its manager.
  OurScene() : world_(manager_.CreateWorld("")) {
    LoadDefinitions(manager_);
    world_->SetOwner(&owner_);
    world_->SetLayerInteraction(true, 0xFFFFFFFFu, 0xFFFFFFFFu);
    plane_ = manager_.CreatePlaneShape(Vector3(0, 1, 0), 0.0f);
    GeometryElement element;
    element.shape = plane_;
    world_->CreateStaticBody(&ground_, &element, 1);
    for (int i = 0; i < kRagdolls; ++i) people_.push_back(std::make_unique<Person>());
  }
  // The people and the ground let go of their controllers while the world still exists, and the
  // plane shape goes last because the ground's body was made from it.
  ~OurScene() {
    for (auto& person : people_) person->SetPhysicsController(nullptr);
    ground_.SetPhysicsController(nullptr);
    manager_.DestroyShape(plane_);
  }
  void Build() {
    // AddRagdoll is called on the Bullet world, not the interface, and the cast is unchecked: the
    // manager has to have made a BulletWorld.
    auto& bullet = static_cast<BulletWorld&>(*world_);
    for (int i = 0; i < kRagdolls; ++i) {
      Person& person = *people_[static_cast<size_t>(i)];
      Matrix4 placed = kIdentityMatrix4;
      placed.position = PlaceOf(i);
      // The person is placed before its ragdoll is made, as the bodies are set up around where the
      // person stands.
      person.SetWorldTransform(placed);
      BulletRagdollController* const ragdoll = CreateRagdoll(*world_, &person, "humanoidtest", 110.0f, 4096);
      bullet.AddRagdoll(*ragdoll, *ragdoll);
    }
  }
  void Step() { world_->Advance(kFrame); }
  // For use after Build, which makes the controller that is cast here.
  BulletRagdollController& First() { return *static_cast<BulletRagdollController*>(people_[0]->GetPhysicsController()); }

 private:
  BulletManager manager_;
  std::unique_ptr<PhysicsWorld> world_;
  test::TestWorld owner_;
  test::PlacedEntity ground_;
  btCollisionShape* plane_ = nullptr;
  std::vector<std::unique_ptr<Person>> people_;
};

// One humanoid of ours as plain data: its bodies relative to the person,
// and its constraints' frames and limits.
struct HumanoidRecord {
  struct Body {
    btTransform placed;
    float radius = 0.0f;
    // Length between the centres of the two end spheres, without the caps, as btCapsuleShape's
    // constructor takes it.
    float height = 0.0f;
    float mass = 0.0f;
  };
  struct Joint {
    bool hinge = false;
    // Indices into bodies, relative to one humanoid; PlainScene adds the ragdoll's own starting
    // index.
    int first = 0;
    int second = 0;
    btTransform frameA;
    btTransform frameB;
    // Meaning depends on hinge: lower and upper angle with the third left at 0, or the two swing
    // spans and the twist span.
    float limits[3] = {};
  };
  std::vector<Body> bodies;
  std::vector<Joint> joints;
};

// The scene is built but never stepped, so the transforms read are those the ragdoll was made
// with.
HumanoidRecord Record() {
  OurScene scene;
  scene.Build();
  BulletRagdollController& ragdoll = scene.First();
  HumanoidRecord record;
  // Taking the person's place out makes the record movable. PlaceOf(0) is (0, 1.5, 0), so a bone
  // at height 2.4 is recorded at 0.9. A translation is enough because Build places people without
  // rotation.
  const btTransform origin(btQuaternion::getIdentity(), btVector3(PlaceOf(0).x, PlaceOf(0).y, PlaceOf(0).z));
  for (int32_t i = 0; i < ragdoll.BoneCount(); ++i) {
    const auto& body = static_cast<const btRigidBody&>(ragdoll.Bone(i).Object());
    const auto* const capsule = static_cast<const btCapsuleShape*>(body.getCollisionShape());
    // Bullet stores the inverse mass: 0.25 is recorded as 4. An inverse of 0 marks an immovable
    // body and is kept as mass 0, which avoids the division.
    record.bodies.push_back(
        {origin.inverse() * body.getWorldTransform(), capsule->getRadius(), 2.0f * capsule->getHalfHeight(),
         body.getInvMass() > 0.0f ? 1.0f / body.getInvMass() : 0.0f});
  }
  // Matches bodies by address, and the index fits record.bodies because both follow bone order. A
  // body outside the ragdoll would give -1, which PlainScene::Build cannot index with, so a joint
  // must link two bones of the ragdoll.
  const auto indexOf = [&ragdoll](const btRigidBody& body) {
    for (int32_t i = 0; i < ragdoll.BoneCount(); ++i) {
      if (&ragdoll.Bone(i).Object() == &body) return static_cast<int>(i);
    }
    return -1;
  };
  for (PhysicsJoint* handle : ragdoll.Joints()) {
    btTypedConstraint& constraint = static_cast<BulletJoint*>(handle)->Constraint();
    HumanoidRecord::Joint joint;
    joint.first = indexOf(constraint.getRigidBodyA());
    joint.second = indexOf(constraint.getRigidBodyB());
    if (constraint.getConstraintType() == HINGE_CONSTRAINT_TYPE) {
      auto& hinge = static_cast<btHingeConstraint&>(constraint);
      joint.hinge = true;
      joint.frameA = hinge.getFrameOffsetA();
      joint.frameB = hinge.getFrameOffsetB();
      joint.limits[0] = hinge.getLowerLimit();
      joint.limits[1] = hinge.getUpperLimit();
    } else {
      // Whatever is not a hinge is taken to be a cone twist without a check; a definition with
      // another kind of joint needs its own branch here and in PlainScene::Build.
      auto& cone = static_cast<btConeTwistConstraint&>(constraint);
      joint.frameA = cone.getFrameOffsetA();
      joint.frameB = cone.getFrameOffsetB();
      joint.limits[0] = cone.getSwingSpan1();
      joint.limits[1] = cone.getSwingSpan2();
      joint.limits[2] = cone.getTwistSpan();
    }
    record.joints.push_back(joint);
  }
  return record;
}

const HumanoidRecord& Humanoid() {
  static const HumanoidRecord record = Record();
  return record;
}

class PlainScene {
 public:
  // The world takes pointers to the dispatcher, broadphase, solver and configuration, so all four
  // must stay declared above world_.
  PlainScene()
      : dispatcher_(&configuration_),
        world_(&dispatcher_, &broadphase_, &solver_, &configuration_),
        plane_(btVector3(0, 1, 0), 0.0f) {
    world_.setGravity(btVector3(0, -9.8f, 0));
    // Bullet then refreshes the bounding boxes of active objects only, so the resting ground costs
    // nothing here.
    world_.setForceUpdateAllAabbs(false);
    ground_.setCollisionShape(&plane_);
    ground_.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world_.addCollisionObject(&ground_, btBroadphaseProxy::StaticFilter, ~btBroadphaseProxy::StaticFilter);
  }
  // The world holds raw pointers, and the bodies and constraints are declared after it and so
  // freed first. Everything is therefore taken out here, constraints before the bodies they refer
  // to.
  ~PlainScene() {
    for (auto& constraint : constraints_) world_.removeConstraint(constraint.get());
    for (auto& body : bodies_) world_.removeRigidBody(body.get());
    world_.removeCollisionObject(&ground_);
  }
  void Build() {
    const HumanoidRecord& humanoid = Humanoid();
    for (int i = 0; i < kRagdolls; ++i) {
      const Vector3 at = PlaceOf(i);
      const btTransform origin(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z));
      // Start of this ragdoll's bodies in the shared vector. With 15 bones each, the third ragdoll
      // would start at 30 and its joint index 3 would mean body 33.
      const size_t first = bodies_.size();
      for (const HumanoidRecord::Body& body : humanoid.bodies) {
        shapes_.push_back(std::make_unique<btCapsuleShape>(body.radius, body.height));
        states_.push_back(std::make_unique<btDefaultMotionState>(origin * body.placed));
        btVector3 inertia(0, 0, 0);
        // A body of mass 0 keeps zero inertia, which is how Bullet expects a static one.
        if (body.mass > 0.0f) shapes_.back()->calculateLocalInertia(body.mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(body.mass, states_.back().get(), shapes_.back().get(), inertia);
        info.m_linearDamping = 0.3f;
        info.m_angularDamping = 0.6f;
        info.m_friction = 0.5f;
        info.m_linearSleepingThreshold = 0.9f;
        info.m_angularSleepingThreshold = 1.1f;
        bodies_.push_back(std::make_unique<btRigidBody>(info));
        world_.addRigidBody(bodies_.back().get());
      }
      for (const HumanoidRecord::Joint& joint : humanoid.joints) {
        btRigidBody& a = *bodies_[first + static_cast<size_t>(joint.first)];
        btRigidBody& b = *bodies_[first + static_cast<size_t>(joint.second)];
        if (joint.hinge) {
          auto hinge = std::make_unique<btHingeConstraint>(a, b, joint.frameA, joint.frameB);
          // The last three values are softness, bias factor and relaxation, the same for both
          // kinds of joint.
          hinge->setLimit(joint.limits[0], joint.limits[1], 0.2f, 0.3f, 1.0f);
          constraints_.push_back(std::move(hinge));
        } else {
          auto cone = std::make_unique<btConeTwistConstraint>(a, b, joint.frameA, joint.frameB);
          cone->setLimit(joint.limits[0], joint.limits[1], joint.limits[2], 0.2f, 0.3f, 1.0f);
          constraints_.push_back(std::move(cone));
        }
        constraints_.back()->setDbgDrawSize(0.1f);
        // The flag turns off collision between the two linked bodies; where their capsules overlap
        // at the joint, contacts would otherwise push against the constraint.
        world_.addConstraint(constraints_.back().get(), true);
      }
    }
  }
  // Bullet carries unused time over: the first frame runs one substep of 0.025 and keeps about
  // 0.0083, the second runs one and keeps about 0.0167, and the third has about enough for two.
  void Step() { world_.stepSimulation(kFrame, 10, 0.025f); }

 private:
  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  btStaticPlaneShape plane_;
  btCollisionObject ground_;
  std::vector<std::unique_ptr<btCapsuleShape>> shapes_;
  std::vector<std::unique_ptr<btDefaultMotionState>> states_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<std::unique_ptr<btTypedConstraint>> constraints_;
};

template <typename Scene>
void Fall(benchmark::State& state) {
  // Makes the record outside the timing. Otherwise the first PlainScene iteration would also pay
  // for building a whole OurScene.
  Humanoid();
  for (auto _ : state) {
    // A fresh scene per iteration makes each fall start from the same state; its construction and
    // destruction are timed along with the steps.
    Scene scene;
    scene.Build();
    for (int frame = 0; frame < kFrames; ++frame) scene.Step();
  }
}

template <typename Scene>
void Build(benchmark::State& state) {
  Humanoid();
  for (auto _ : state) {
    // The time covers the scene's construction and destruction as well as Build, alike for both
    // kinds of scene.
    Scene scene;
    scene.Build();
  }
}

void BM_OurRagdollsFall(benchmark::State& state) { Fall<OurScene>(state); }
void BM_PlainRagdollsFall(benchmark::State& state) { Fall<PlainScene>(state); }
void BM_OurRagdollsBuild(benchmark::State& state) { Build<OurScene>(state); }
void BM_PlainRagdollsBuild(benchmark::State& state) { Build<PlainScene>(state); }
BENCHMARK(BM_OurRagdollsFall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRagdollsFall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OurRagdollsBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRagdollsBuild)->Unit(benchmark::kMillisecond);

}  // namespace ragdoll_bench
}  // namespace zrn
