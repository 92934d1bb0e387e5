/*
 * Tests a skeleton controller, which gives one entity a child controller per bone plus one for
 * geometry bound to no bone. The fixture builds a small building through the manager and world,
 * with static objects for floor and wall and a rigid body for the wing. The tests then drive the
 * skeleton and read the effect from its children: activity, placing, impulses, bone moves and
 * joints. Two tests cover teardown, once with the skeleton going first and once with the world
 * going first.
 */
#include <gtest/gtest.h>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <memory>

#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_skeleton_controller.h"
#include "src/physics/bullet_world.h"
#include "tests/src/base_world/support/test_world.h"

namespace zrn {
namespace {

// A building of three bones at (10, 0, 0): bone 0 a static wall, bone 1 a
// door wing that moves physically, bone 2 without geometry, and a floor
// bound to no bone.
class SkeletonTest : public testing::Test {
 protected:
  // The initialisers rely on the declaration order of manager, world and bullet: each is made from
  // the one before it.
  SkeletonTest() : world(manager.CreateWorld("")), bullet(static_cast<BulletWorld&>(*world)) {
    world->SetOwner(&owner);
    // Letting the layers interact with one another keeps layer filtering from deciding the outcome
    // of a test.
    world->SetLayerInteraction(true, 0xFFFFFFFFu, 0xFFFFFFFFu);
    wall = manager.CreateBoxShape(Vector3(4.0f, 3.0f, 0.2f));
    wing = manager.CreateBoxShape(Vector3(1.0f, 2.0f, 0.1f));
    floor = manager.CreateBoxShape(Vector3(4.0f, 0.2f, 4.0f));
    Matrix4 placement = kIdentityMatrix4;
    placement.position = Vector3(10.0f, 0.0f, 0.0f);
    building.SetWorldTransform(placement);
  }
  // The skeleton goes before the shapes because its children are built from them; the world and
  // the manager follow as members.
  ~SkeletonTest() override {
    building.SetPhysicsController(nullptr);
    manager.DestroyShape(wall);
    manager.DestroyShape(wing);
    manager.DestroyShape(floor);
  }

  // The offset goes into the element's transform and so into the child's shape. The wing's box is
  // centred at y 2, yet its child controller reports y 0.
  static GeometryElement Element(btCollisionShape* shape, float x, float y, float z, int32_t layers = 0x3) {
    GeometryElement element;
    element.shape = shape;
    element.transform.rows[3] = Vector3(x, y, z);
    element.layerMask = layers;
    return element;
  }

  // The usual order: the bone-less geometry, static bones, moving bones,
  // then into the world.
  BulletSkeletonController& Building() {
    BulletSkeletonController* const skeleton = bullet.CreateSkeletonController(&building, 3);
    EXPECT_NE(skeleton, nullptr);
    const GeometryElement floorElement = Element(floor, 0, -0.2f, 0);
    const GeometryElement wallElement = Element(wall, 0, 3, -4);
    const GeometryElement wingElement = Element(wing, 0, 2, 4);
    EXPECT_TRUE(skeleton->CreateBoneObject(&floorElement, 1, 3));
    EXPECT_TRUE(skeleton->CreateBoneObject(&wallElement, 1, 0));
    EXPECT_TRUE(skeleton->CreateBoneBody(&wingElement, 1, 1));
    skeleton->UpdateTransforms(*world);
    return *skeleton;
  }

  // The cast is unchecked and fits only children made by CreateBoneBody; the static objects are
  // not rigid bodies.
  static btRigidBody& BodyOf(BulletController* child) { return static_cast<btRigidBody&>(child->Object()); }

  BulletManager manager;
  std::unique_ptr<PhysicsWorld> world;
  // The same world under its Bullet type. It must not be used once a test has reset the world
  // pointer.
  BulletWorld& bullet;
  test::TestWorld owner;
  test::PlacedEntity building;
  btCollisionShape* wall = nullptr;
  btCollisionShape* wing = nullptr;
  btCollisionShape* floor = nullptr;
};

TEST_F(SkeletonTest, ASkeletonWithoutBonesHasOneSlotAndIsNotActive) {
  BulletSkeletonController* const skeleton = bullet.CreateSkeletonController(&building, 0);
  ASSERT_NE(skeleton, nullptr);
  EXPECT_EQ(building.GetPhysicsController(), skeleton);
  // The slot count is the bone count plus one, so zero bones still leave slot 0 for bone-less
  // geometry.
  EXPECT_EQ(skeleton->SlotCount(), 1);
  EXPECT_FALSE(skeleton->IsActive());
  EXPECT_FALSE(skeleton->SetActive(1));
  EXPECT_STREQ(skeleton->GetClassName(), "BulletSkeletonController");
  EXPECT_TRUE(skeleton->IsKindOf(&PhysicsController::kTypeInfo));
  EXPECT_FALSE(skeleton->IsKindOf(&BulletController::kTypeInfo)) << "it has no body of its own";
  EXPECT_EQ(skeleton->Owner(), &building);
  EXPECT_EQ(skeleton->GetTransform().position.x, 10.0f);
  const GeometryElement floorElement = Element(floor, 0, 0, 0);
  EXPECT_TRUE(skeleton->CreateBoneObject(&floorElement, 1, 0)) << "the one slot is the bone-less geometry's";
  // Index 1 is past the single slot and -1 is before it; both are refused without making a child.
  EXPECT_FALSE(skeleton->CreateBoneObject(&floorElement, 1, 1));
  EXPECT_FALSE(skeleton->CreateBoneBody(&floorElement, 1, -1));
  EXPECT_EQ(bullet.CreateSkeletonController(nullptr, 2), nullptr);
  EXPECT_EQ(bullet.CreateSkeletonController(&building, -1), nullptr);
}

TEST_F(SkeletonTest, BonesEnterTheWorldAsStaticObjectsAndSleepingBodies) {
  BulletSkeletonController& skeleton = Building();
  EXPECT_EQ(bullet.Dynamics().getNumCollisionObjects(), 3) << "bone 2 has no geometry and no child";
  EXPECT_EQ(skeleton.Child(2), nullptr);

  BulletController* const floorChild = skeleton.Child(3);
  ASSERT_NE(floorChild, nullptr);
  EXPECT_EQ(floorChild->Object().getCollisionFlags() & btCollisionObject::CF_STATIC_OBJECT,
            btCollisionObject::CF_STATIC_OBJECT);
  EXPECT_EQ(floorChild->Object().getBroadphaseHandle()->m_collisionFilterGroup, 2);
  EXPECT_EQ(floorChild->Record().entity, &building);
  EXPECT_EQ(floorChild->GetInteractionLayer(-1), 0x3) << "the first element's layers";

  BulletController* const wingChild = skeleton.Child(1);
  ASSERT_NE(wingChild, nullptr);
  // This has to hold before BodyOf casts the object to a rigid body, so it ends the test on
  // failure.
  ASSERT_TRUE(wingChild->IsDynamic());
  EXPECT_FLOAT_EQ(BodyOf(wingChild).getInvMass(), 1.0f / 80.0f);
  EXPECT_FALSE(wingChild->IsActive()) << "bone bodies rest asleep until something wakes them";
  EXPECT_EQ(skeleton.BoneMatrix(1).position.x, 10.0f) << "the place it entered at is its bone matrix";

  EXPECT_FALSE(skeleton.IsActive()) << "bone 0's static object answers: asleep";
  // Half a second would show a clear drop if the wing were awake.
  world->Advance(0.5f);
  EXPECT_FLOAT_EQ(wingChild->GetTransform().position.y, 0.0f) << "a sleeping wing does not fall";
  EXPECT_FLOAT_EQ(building.GetTransform().position.x, 10.0f) << "and never moves its building";
}

TEST_F(SkeletonTest, ASecondGeometryForASlotExtendsItsChild) {
  BulletSkeletonController& skeleton = Building();
  BulletController* const wallChild = skeleton.Child(0);
  const GeometryElement more = Element(wall, 0, 3, 4);
  // Slot 0 is already taken, so the geometry joins the existing child, whose shape count goes from
  // one to two. Pointers to the child stay good. Bone bodies follow the same rule.
  EXPECT_TRUE(skeleton.CreateBoneObject(&more, 1, 0));
  EXPECT_EQ(skeleton.Child(0), wallChild) << "no second child";
  EXPECT_EQ(wallChild->GetShapeCount(), 2);
  EXPECT_TRUE(skeleton.CreateBoneBody(&more, 1, 1));
  EXPECT_EQ(skeleton.Child(1)->GetShapeCount(), 2);
}

TEST_F(SkeletonTest, ActivityReachesTheBoneBodiesOnly) {
  BulletSkeletonController& skeleton = Building();
  BulletController* const floorChild = skeleton.Child(3);
  // The floor is put to sleep first so that the later check can tell a child left alone from one
  // that was woken.
  floorChild->SetActive(0);
  // The return value is the activity from before the call, so waking a sleeping wing answers
  // false.
  EXPECT_FALSE(skeleton.SetActive(2)) << "the last bone body answered: it was asleep";
  EXPECT_TRUE(skeleton.Child(1)->IsActive());
  EXPECT_TRUE(skeleton.Child(0)->IsActive());
  EXPECT_FALSE(floorChild->IsActive()) << "the bone-less child is left alone";
  EXPECT_TRUE(skeleton.IsActive());
}

TEST_F(SkeletonTest, DirectPlacingLeavesTheBoneBodiesWherePhysicsPutThem) {
  BulletSkeletonController& skeleton = Building();
  Matrix4 moved = kIdentityMatrix4;
  moved.position = Vector3(20.0f, 1.0f, 0.0f);
  // Direct placing moves the static children to x 20 and leaves the wing at 10, so a door that
  // physics has swung is not pulled back when the building is placed.
  skeleton.SetTransformDirect(moved);
  EXPECT_FLOAT_EQ(skeleton.Child(0)->GetTransform().position.x, 20.0f);
  EXPECT_FLOAT_EQ(skeleton.Child(3)->GetTransform().position.x, 20.0f);
  EXPECT_FLOAT_EQ(skeleton.Child(1)->GetTransform().position.x, 10.0f);
  moved.position = Vector3(30.0f, 1.0f, 0.0f);
  // The full placing includes the bone bodies: the wing goes from 10 straight to 30, although it
  // missed the step to 20.
  skeleton.SetTransform(moved);
  EXPECT_FLOAT_EQ(skeleton.Child(0)->GetTransform().position.x, 30.0f);
  EXPECT_FLOAT_EQ(skeleton.Child(1)->GetTransform().position.x, 30.0f) << "SetTransform moves every child";
}

TEST_F(SkeletonTest, AnImpulsePushesTheBoneBodiesItsUnitSegmentMeets) {
  BulletSkeletonController& skeleton = Building();
  btRigidBody& wingBody = BodyOf(skeleton.Child(1));
  // The wing spans x 9..11, y 0..4, z 3.9..4.1 in the world.
  skeleton.ApplyImpulseAt(Vector3(10.0f, 2.0f, 5.5f), Vector3(0.0f, 0.0f, -300.0f));
  EXPECT_TRUE(wingBody.getTotalForce().isZero()) << "1.5 m off: its unit segment ends before the wing";
  // From z 4.8 the segment reaches 3.8 and crosses the wing. The force has length 1 although the
  // impulse has length 300.
  skeleton.ApplyImpulseAt(Vector3(10.0f, 2.0f, 4.8f), Vector3(0.0f, 0.0f, -300.0f));
  EXPECT_NEAR(wingBody.getTotalForce().length(), 1.0f, 1e-5f) << "a unit force, whatever the impulse's size";
  EXPECT_LT(wingBody.getTotalForce().z(), 0.0f);
  EXPECT_TRUE(wingBody.isActive());
  // Forces add up on the body until cleared, so the unit force from the hit would otherwise hide
  // the result of the next two calls.
  wingBody.clearForces();
  skeleton.ApplyImpulseAt(Vector3(10.0f, 2.0f, 4.0f), Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_TRUE(wingBody.getTotalForce().isZero()) << "a zero impulse gives no force";
  // NaN gives no usable direction and is dropped; were it let through, it would stay in the body's
  // force total.
  skeleton.ApplyImpulseAt(Vector3(10.0f, 2.0f, 4.0f), Vector3(0.0f, 0.0f, NAN));
  EXPECT_TRUE(wingBody.getTotalForce().isZero());
}

TEST_F(SkeletonTest, MovingABoneMovesItsBodyByTheBonesChange) {
  BulletSkeletonController& skeleton = Building();
  BulletController* const wingChild = skeleton.Child(1);
  // Copied rather than referenced, because MoveBone replaces the stored matrix and the way back
  // needs the old one.
  const Matrix4 recorded = skeleton.BoneMatrix(1);
  skeleton.MoveBone(recorded, 1);
  EXPECT_EQ(wingChild->GetTransform().position.x, 10.0f) << "the recorded matrix is no change";

  Matrix4 turned = kIdentityMatrix4;
  turned.orientation.SetRotationY(0.5f);
  turned.position = Vector3(10.0f, 1.0f, 0.0f);
  // The body is moved by the difference between the recorded matrix and the new one: y goes from 0
  // to 1 and the turn is 0.5 radians. The new matrix is then recorded, so a later move starts from
  // it.
  skeleton.MoveBone(turned, 1);
  EXPECT_NEAR(wingChild->GetTransform().position.y, 1.0f, 1e-5f);
  EXPECT_NEAR(wingChild->GetTransform().orientation(0, 2), turned.orientation(0, 2), 1e-5f);
  EXPECT_FALSE(wingChild->IsActive()) << "moving a bone does not wake its body";
  EXPECT_EQ(skeleton.BoneMatrix(1), turned);
  skeleton.MoveBone(recorded, 1);
  EXPECT_NEAR(wingChild->GetTransform().position.y, 0.0f, 1e-5f) << "and back";

  // Bone 2 exists but has no child, 9 is past the slots and -1 is before them. None of these calls
  // may record a matrix.
  skeleton.MoveBone(turned, 2);
  skeleton.MoveBone(turned, 9);
  skeleton.MoveBone(turned, -1);
  EXPECT_EQ(skeleton.BoneMatrix(2), kIdentityMatrix4) << "an empty slot is ignored";
}

TEST_F(SkeletonTest, TheSkeletonKeepsItsBonesJointsAndDestroysThemWithItself) {
  BulletSkeletonController& skeleton = Building();
  BulletController* const wingChild = skeleton.Child(1);
  PhysicsJoint* const hinge =
      world->JointCreateHinge(*wingChild, *skeleton.Child(0), Vector3(1, 0, 4), Vector3(0, 1, 0), {}, {}, true);
  ASSERT_NE(hinge, nullptr);
  // The joint is filed under bone 1 alone. Bone 0 finds nothing, although its wall is the hinge's
  // other body.
  skeleton.AddJoint(hinge, 1);
  ASSERT_NE(skeleton.FindJoint(1), nullptr);
  EXPECT_EQ(skeleton.FindJoint(1)->joint, hinge);
  EXPECT_EQ(skeleton.FindJoint(0), nullptr);

  // Dropping the controller destroys the skeleton, which takes its joint and its three children
  // out of the world. The hinge pointer afterwards serves only as a key for the lookup.
  building.SetPhysicsController(nullptr);
  EXPECT_FALSE(world->IsLiveJoint(hinge));
  EXPECT_EQ(bullet.Dynamics().getNumCollisionObjects(), 0);
  EXPECT_EQ(bullet.Dynamics().getNumConstraints(), 0);
}

TEST_F(SkeletonTest, AWorldGoingFirstLeavesTheSkeletonWithoutIt) {
  BulletSkeletonController& skeleton = Building();
  PhysicsJoint* const hinge =
      world->JointCreateHinge(*skeleton.Child(1), *skeleton.Child(0), Vector3(1, 0, 4), Vector3(0, 1, 0), {}, {},
                              true);
  skeleton.AddJoint(hinge, 1);
  // The building owns the skeleton, so the reference outlives the world. The skeleton still has a
  // joint on file at this point, which makes the later teardown cover that case too.
  world.reset();
  EXPECT_EQ(skeleton.World(), nullptr);
  // Without a world, placing and bone moves must still return normally, and new geometry is
  // refused even for the free slot 2.
  skeleton.SetTransform(kIdentityMatrix4);
  skeleton.MoveBone(kIdentityMatrix4, 1);
  EXPECT_FALSE(skeleton.IsActive());
  const GeometryElement element = Element(wing, 0, 0, 0);
  EXPECT_FALSE(skeleton.CreateBoneObject(&element, 1, 2));
  // The controller goes with the building afterwards, touching nothing of
  // the world.
}

}  // namespace
}  // namespace zrn
