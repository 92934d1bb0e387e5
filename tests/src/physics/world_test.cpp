/*
 * Runs a Bullet-backed physics world through creation, filtering, stepping and removal, and checks
 * both the engine-side answers and the Bullet objects behind them. Entities count the events they
 * receive, and a hook in the simulate event lets a test change the world in the middle of a step.
 * Advance needs an owner and moves the bodies in substeps, after which their transforms go back to
 * the entities. Bodies borrow shapes from the manager, so teardown takes the controllers off their
 * entities before it destroys the shared box and plane. Changes made while Bullet is stepping are
 * expected to wait until the step is over.
 */
#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btActionInterface.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "src/base_world/entity_flags.h"
#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_world.h"
#include "tests/src/base_world/support/test_world.h"

namespace zrn {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Counts the physics events it receives; a hook runs inside the chosen one.
class EventEntity final : public test::PlacedEntity {
 public:
  void EOnSimulate(Entity*, float) override {
    ++simulates;
    // An empty std::function throws when called, so entities without a hook must skip it. The
    // count goes up first and stays right even if the hook removes the body.
    if (onSimulate) onSimulate();
  }
  void EOnPostSimulate(Entity*, float) override { ++postSimulates; }
  void EOnPhysicsMove(Entity*, int32_t) override { ++physicsMoves; }
  void EOnPhysicsSteady(Entity*, int32_t) override { ++steadies; }

  int simulates = 0;
  int postSimulates = 0;
  int physicsMoves = 0;
  int steadies = 0;
  std::function<void()> onSimulate;
};

Matrix4 At(float x, float y, float z) {
  Matrix4 m = kIdentityMatrix4;
  m.position = Vector3(x, y, z);
  return m;
}

// The order of the members matters. The manager is built before the world it creates and destroyed
// after it, and the entities at the end are destroyed first.
class WorldTest : public testing::Test {
 protected:
  WorldTest() : world(manager.CreateWorld("")), bullet(static_cast<BulletWorld&>(*world)) {
    // Without an owner Advance runs no step, so every stepping test depends on this call.
    world->SetOwner(&owner);
    box = manager.CreateBoxShape(Vector3(1.0f, 1.0f, 1.0f));
    plane = manager.CreatePlaneShape(Vector3(0.0f, 1.0f, 0.0f), 0.0f);
  }
  ~WorldTest() override {
    // Clearing each controller removes its body while the shapes still exist. It also has to work
    // for tests that have already destroyed the world.
    for (auto& entity : entities) entity->SetPhysicsController(nullptr);
    manager.DestroyShape(box);
    manager.DestroyShape(plane);
  }

  EventEntity& NewEntity(float x, float y, float z, uint32_t events = 0) {
    // The entities are held by pointer, so references returned earlier stay valid when the vector
    // grows.
    entities.push_back(std::make_unique<EventEntity>());
    EventEntity& entity = *entities.back();
    entity.SetWorldTransform(At(x, y, z));
    // Placing the entity counts as a move. Setting the count back to 0 lets tests count only the
    // moves that physics writes.
    entity.moves = 0;
    if (events != 0) entity.SetEventMask(events);
    return entity;
  }

  // The default mask of -1 has every bit set, so the element belongs to all layers.
  GeometryElement Element(btCollisionShape* shape, int32_t layers = -1) {
    GeometryElement element;
    element.shape = shape;
    element.layerMask = layers;
    return element;
  }

  // Mass 0 gives a kinematic body. The result is null when the entity already has a body or an
  // argument is not finite, so callers that use it at once rely on valid input.
  BulletDynamicController* Dynamic(EventEntity& entity, float mass, Vector3 centre = {}) {
    const GeometryElement element = Element(box);
    return static_cast<BulletDynamicController*>(world->CreateDynamicBody(&entity, &element, 1, centre, mass));
  }

  BulletController* Ground() {
    EventEntity& ground = NewEntity(0, 0, 0);
    const GeometryElement element = Element(plane);
    return static_cast<BulletController*>(world->CreateStaticBody(&ground, &element, 1));
  }

  // Collision detection runs without a step, so nothing moves while Bullet brings its pairs up to
  // date. The count covers the whole world, so a test may only have the bodies it means to count.
  int Pairs() {
    bullet.Dynamics().performDiscreteCollisionDetection();
    return bullet.Dynamics().getBroadphase()->getOverlappingPairCache()->getNumOverlappingPairs();
  }

  BulletManager manager;
  std::unique_ptr<PhysicsWorld> world;
  // This refers to the object held by world and must not be used after world.reset().
  BulletWorld& bullet;
  test::TestWorld owner;
  btCollisionShape* box = nullptr;
  btCollisionShape* plane = nullptr;
  std::vector<std::unique_ptr<EventEntity>> entities;
};

// --- bodies and filters ---------------------------------------------------------

TEST_F(WorldTest, BodyKindsTakeTheirFlagsAndGroups) {
  BulletController* const ground = Ground();
  ASSERT_NE(ground, nullptr);
  // 0x21 is Bullet's static flag 0x1 together with 0x20, its flag for leaving an object out of the
  // debug drawing.
  EXPECT_EQ(ground->Object().getCollisionFlags(), 0x21);
  EXPECT_EQ(ground->Object().getBroadphaseHandle()->m_collisionFilterGroup, 2);

  EventEntity& kinematic = NewEntity(0, 5, 0);
  BulletDynamicController* const still = Dynamic(kinematic, 0.0f);
  ASSERT_NE(still, nullptr);
  EXPECT_TRUE(still->Body().isKinematicObject());
  EXPECT_EQ(still->Object().getBroadphaseHandle()->m_collisionFilterGroup, 2);
  // -3 is every bit except 2, the group that static and kinematic bodies share, so this body forms
  // no pairs with either kind.
  EXPECT_EQ(still->Object().getBroadphaseHandle()->m_collisionFilterMask, -3);
  EXPECT_FLOAT_EQ(still->GetMass(), 0.0f);

  EventEntity& falling = NewEntity(0, 10, 0);
  BulletDynamicController* const moving = Dynamic(falling, 2.0f);
  ASSERT_NE(moving, nullptr);
  EXPECT_EQ(moving->Object().getBroadphaseHandle()->m_collisionFilterGroup, 1);
  EXPECT_FLOAT_EQ(moving->GetMass(), 2.0f);
  EXPECT_FLOAT_EQ(moving->Body().getLinearDamping(), 0.1f);
  EXPECT_FLOAT_EQ(moving->Body().getAngularDamping(), 0.5f);
  EXPECT_FLOAT_EQ(moving->Body().getFriction(), 0.5f);
  EXPECT_EQ(moving->Object().getCollisionShape(), box) << "one plain element is the shape itself";

  EXPECT_EQ(world->GetNumDynamicBodies(), 2) << "the kinematic body counts as non-static";
  EXPECT_EQ(world->GetDynamicController(0), still);
  ASSERT_NE(world->GetDynamicBodies(), nullptr);
  EXPECT_EQ(world->GetDynamicBodies()->size(), world->GetNumDynamicBodies());
  // Two bodies have indices 0 and 1, so 2 is the first past the end. It and -1 must both answer
  // null.
  EXPECT_EQ(world->GetDynamicController(2), nullptr);
  EXPECT_EQ(world->GetDynamicController(-1), nullptr);
  // The static body hands the argument back as it came, where a dynamic one counts down a stored
  // time.
  EXPECT_FLOAT_EQ(ground->ConsumeRestTime(1.0f), 1.0f);

  EXPECT_EQ(Dynamic(falling, 1.0f), nullptr) << "one body per entity";
  // The refused second body leaves the first one in place on the entity.
  EXPECT_EQ(falling.GetPhysicsController(), moving);
}

// Scripts hold shapes by handle and may destroy one a body still uses.
TEST_F(WorldTest, AShapeDestroyedWhileABodyUsesItGoesWithTheBody) {
  Ground();
  btCollisionShape* const crate = manager.CreateBoxShape(Vector3(1.0f, 1.0f, 1.0f));
  EventEntity& falling = NewEntity(0, 0.5f, 0);
  const GeometryElement element = Element(crate);
  ASSERT_NE(world->CreateDynamicBody(&falling, &element, 1, {}, 1.0f), nullptr);
  EXPECT_TRUE(manager.IsLiveShape(crate));
  // The manager refuses the handle from here on, but the shape itself has to stay while the body
  // stands on it.
  manager.DestroyShape(crate);
  EXPECT_FALSE(manager.IsLiveShape(crate)) << "the handle is refused from now on";
  world->Advance(0.5f);
  // The cube has an edge of 1 and rests with its centre half of that above the plane.
  EXPECT_NEAR(falling.GetTransform().position.y, 0.5f, 0.05f) << "the body still rests on its shape";
  // The body lets the shape go; the sanitizer sees a use or a leak.
  world->RemoveBody(&falling);
  // The pointer is stale by now, so the manager has to recognise that without reading through it.
  manager.DestroyShape(crate);
  EXPECT_FALSE(manager.IsLiveShape(crate)) << "a second destroy reaches nothing";
}

TEST_F(WorldTest, AShapeOutlivesItsBodiesUntilItIsDestroyed) {
  btCollisionShape* const crate = manager.CreateBoxShape(Vector3(1.0f, 1.0f, 1.0f));
  const GeometryElement element = Element(crate);
  EventEntity& first = NewEntity(0, 3, 0);
  ASSERT_NE(world->CreateDynamicBody(&first, &element, 1, {}, 1.0f), nullptr);
  // Removing a body ends its use of the shape and no more. The shape stays usable for the second
  // body until it is destroyed.
  world->RemoveBody(&first);
  EXPECT_TRUE(manager.IsLiveShape(crate));
  EventEntity& second = NewEntity(0, 3, 0);
  ASSERT_NE(world->CreateStaticBody(&second, &element, 1), nullptr);
  // A world that goes first leaves its controllers without shapes.
  world.reset();
  EXPECT_FALSE(static_cast<BulletController*>(second.GetPhysicsController())->HasShape());
  manager.DestroyShape(crate);
  EXPECT_FALSE(manager.IsLiveShape(crate));
  // This shape never came from the manager, so a valid Bullet shape alone is not enough to count
  // as a handle.
  btBoxShape foreign(btVector3(1, 1, 1));
  EXPECT_FALSE(manager.IsLiveShape(&foreign)) << "only the manager's own shapes are handles";
}

// Bullet keeps a body's origin at its centre of mass. With the entity at y = 4 and the centre 1
// above it, Bullet holds 5, and GetTransform takes the offset off again to answer 4.
TEST_F(WorldTest, BodyOffsetFromTheCentreOfMass) {
  EventEntity& entity = NewEntity(3, 4, 5);
  BulletDynamicController* const body = Dynamic(entity, 1.0f, Vector3(0.0f, 1.0f, 0.0f));
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->IsKindOf(&BulletDynamicControllerNC::kTypeInfo));
  EXPECT_FLOAT_EQ(body->Body().getWorldTransform().getOrigin().y(), 5.0f);
  EXPECT_FLOAT_EQ(body->GetTransform().position.y, 4.0f);
}

// The arguments are bit masks and not layer numbers. At the start each bit meets itself alone, and
// a change is entered in both directions.
TEST_F(WorldTest, LayerTableStartsDiagonalAndChangesBothWays) {
  CollisionFilter& filter = bullet.Filter();
  EXPECT_TRUE(filter.LayersInteract(1, 1));
  EXPECT_FALSE(filter.LayersInteract(1, 2));
  world->SetLayerInteraction(true, 1, 2);
  EXPECT_TRUE(filter.LayersInteract(1, 2));
  EXPECT_TRUE(filter.LayersInteract(2, 1));
  EXPECT_FALSE(filter.LayersInteract(0, 0xFFFFFFFFu)) << "layer 0 collides with nothing";
  // Mask 3 holds bits 1 and 2, so clearing it against 1 removes both 1 with 1 and 2 with 1.
  world->SetLayerInteraction(false, 3, 1);
  EXPECT_FALSE(filter.LayersInteract(1, 1)) << "shared bits clear a layer's own interaction";
  EXPECT_FALSE(filter.LayersInteract(2, 1));
}

// Two cubes with an edge of 1 and centres 0.5 apart always overlap, so the layers alone decide
// whether there is a pair.
TEST_F(WorldTest, LayersDecideTheBroadphasePair) {
  EventEntity& a = NewEntity(0, 10, 0);
  EventEntity& b = NewEntity(0, 10.5f, 0);
  BulletDynamicController* const first = Dynamic(a, 1.0f);
  BulletDynamicController* const second = Dynamic(b, 1.0f);
  first->SetInteractionLayer(1, -1);
  second->SetInteractionLayer(2, -1);
  EXPECT_EQ(Pairs(), 0);
  world->SetLayerInteraction(true, 1, 2);
  // Bullet asks the filter when a pair is formed, so a change in the table does not reach bodies
  // that already overlap. Refreshing one proxy makes it ask again.
  bullet.RefreshProxy(first->Object());
  EXPECT_EQ(Pairs(), 1);
  first->SetInteractionLayer(0, -1);
  EXPECT_EQ(Pairs(), 0);
  EXPECT_EQ(first->GetInteractionLayer(5), 0) << "a child outside the body";
  // The cube is a single shape, so child 7 does not exist and the mask stays 0.
  first->SetInteractionLayer(1, 7);
  EXPECT_EQ(first->GetInteractionLayer(-1), 0) << "an unknown child changes nothing";
  first->SetInteractionLayer(4, 0);
  EXPECT_EQ(first->GetInteractionLayer(0), 4);
  EXPECT_EQ(first->GetInteractionLayer(-1), 4);
  second->SetInteractionLayer(8, 0);
  // The body held 2 and its child was given 8, so the body's mask becomes 2 | 8 = 10.
  EXPECT_EQ(second->GetInteractionLayer(-1), 10) << "a child change keeps the body's other bits";
}

TEST_F(WorldTest, BlocksSuppressPairsUntilRemoved) {
  EventEntity& a = NewEntity(0, 10, 0);
  EventEntity& b = NewEntity(0, 10.5f, 0);
  GeometryElement two[2] = {Element(box), Element(box)};
  // Row 3 of the transform is the translation, which puts the second cube 1 along z.
  two[1].transform.rows[3] = Vector3(0.0f, 0.0f, 1.0f);
  ASSERT_NE(world->CreateDynamicBody(&a, two, 2, Vector3(), 1.0f), nullptr);
  Dynamic(b, 1.0f);
  ASSERT_EQ(Pairs(), 1);
  PhysicsCollisionBlock* child = world->BlockCollisionChild(&a, 0, &b);
  ASSERT_NE(child, nullptr);
  // The pair has to stay because child 1 may still collide with b. The child's block is applied
  // later than the broadphase.
  EXPECT_EQ(Pairs(), 1) << "a child block keeps the broadphase pair";
  PhysicsCollisionBlock* whole = world->BlockCollision(&a, &b);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(Pairs(), 0);
  // The pointer is taken by reference and set to null, so the caller keeps no dangling block.
  world->UnblockCollision(whole);
  EXPECT_EQ(whole, nullptr);
  EXPECT_EQ(Pairs(), 1);
  EventEntity& plain = NewEntity(0, 0, 0);
  EXPECT_EQ(world->BlockCollision(&a, &plain), nullptr) << "both need a Bullet controller";

  PhysicsCollisionBlock* again = world->BlockCollision(&a, &b);
  // Both blocks name b, the child's as well as the whole body's, and both have to go with it.
  world->RemoveBody(&b);
  EXPECT_FALSE(bullet.Filter().IsLiveBlock(again)) << "removing a body removes its blocks";
  EXPECT_FALSE(bullet.Filter().IsLiveBlock(child));
  // The block is already gone, so this call clears the caller's pointer and does nothing else.
  world->UnblockCollision(again);
  EXPECT_EQ(again, nullptr);
}

// A child block keeps the pair: the other children still hold the body up.
TEST_F(WorldTest, AChildBlockLetsABodyThroughThatChildOnly) {
  EventEntity& shelf = NewEntity(0, 0, 0);
  GeometryElement two[2] = {Element(box), Element(box)};
  // The two cubes stand 3 apart along z with their tops at 0.5. Each falling cube is above just
  // one of them.
  two[1].transform.rows[3] = Vector3(0.0f, 0.0f, 3.0f);
  ASSERT_NE(world->CreateStaticBody(&shelf, two, 2), nullptr);
  EventEntity& through = NewEntity(0, 1.2f, 0);
  EventEntity& held = NewEntity(0, 1.2f, 3);
  Dynamic(through, 1.0f);
  Dynamic(held, 1.0f);
  ASSERT_NE(world->BlockCollisionChild(&shelf, 0, &through), nullptr);
  // One second of free fall is about 4.9 m, so the cube that is let through ends far below 0. The
  // other one stops with its centre at 0.5 + 0.5 = 1.
  for (int frame = 0; frame < 30; ++frame) world->Advance(1.0f / 30.0f);
  EXPECT_LT(through.GetTransform().position.y, 0.0f) << "child 0 no longer stops it";
  EXPECT_NEAR(held.GetTransform().position.y, 1.0f, 0.05f) << "child 1 still holds the other body";
}

// Bullet walks its pairs during the step: blocks made or removed by event
// handlers change the pairs after it.
TEST_F(WorldTest, BlocksFromHandlersTakeEffectAfterTheStep) {
  world->SetGravity(Vector3(0, 0, 0));
  EventEntity& a = NewEntity(0, 10, 0, EntityEvents::kSimulate);
  EventEntity& b = NewEntity(0, 10.5f, 0);
  Dynamic(a, 1.0f);
  Dynamic(b, 1.0f);
  ASSERT_EQ(Pairs(), 1);
  PhysicsCollisionBlock* block = nullptr;
  a.onSimulate = [&] {
    // The hook runs in every substep. The check keeps it to one block, as each further call would
    // make another.
    if (block == nullptr) block = world->BlockCollision(&a, &b);
  };
  // The hook blocks the pair while Bullet is using it, so the pair can only be dropped once the
  // step has ended.
  world->Advance(0.1f);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Pairs(), 0) << "the pair went after the step";
  a.onSimulate = [&] {
    if (block != nullptr) world->UnblockCollision(block);
  };
  world->Advance(0.1f);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(Pairs(), 1) << "the pair came back after the step";
  // A body removed in the same step as its unblocking is not refreshed.
  block = world->BlockCollision(&a, &b);
  a.onSimulate = [&] {
    // Unblocking asks for a refresh of the body after the step, and the next call removes that
    // body. The pending refresh has to be dropped with it.
    if (block != nullptr) world->UnblockCollision(block);
    world->RemoveBody(&a);
  };
  world->Advance(0.1f);
  EXPECT_EQ(a.GetPhysicsController(), nullptr);
}

// --- controllers -----------------------------------------------------------------

TEST_F(WorldTest, ControllerOperationsIgnoreNonFiniteAndEmptyArguments) {
  Ground();
  EventEntity& entity = NewEntity(0, 0.5f, 0);
  BulletDynamicController* const body = Dynamic(entity, 1.0f);
  // The body is put to sleep first, so an ignored call shows as no wake-up as well as no change in
  // value.
  body->SetActive(0);
  body->ApplyImpulse(Vector3(0, 0, 0), true);
  EXPECT_FALSE(body->IsActive()) << "a zero impulse does not wake";
  body->SetVelocity(Vector3(0, 0, 0));
  EXPECT_FALSE(body->IsActive()) << "a zero velocity leaves a sleeper asleep";
  body->ApplyImpulse(Vector3(kNaN, 0, 0), true);
  body->SetVelocity(Vector3(0, kNaN, 0));
  body->SetDamping(kNaN, 0.5f);
  body->SetMass(-1.0f);
  body->SetMass(kNaN);
  EXPECT_FALSE(body->IsActive());
  EXPECT_EQ(body->GetVelocity(), Vector3(0, 0, 0));
  EXPECT_FLOAT_EQ(body->GetMass(), 1.0f);
  EXPECT_FLOAT_EQ(body->Body().getLinearDamping(), 0.1f);
  world->SetGravity(Vector3(0, kNaN, 0));
  EXPECT_EQ(world->GetGravity(), Vector3(0, -9.8f, 0));
  // One NaN coordinate refuses the whole transform, so the finite y of 0 is not taken over either
  // and the body stays at 0.5.
  body->SetTransformDirect(At(kNaN, 0, 0));
  EXPECT_FLOAT_EQ(body->GetTransform().position.y, 0.5f);
  EventEntity& other = NewEntity(0, 3, 0);
  const GeometryElement element = Element(box);
  EXPECT_EQ(world->CreateDynamicBody(&other, &element, 1, Vector3(), kNaN), nullptr);
  EXPECT_EQ(world->CreateDynamicBody(&other, &element, 1, Vector3(kNaN, 0, 0), 1.0f), nullptr);

  // A valid impulse still works: 1 on a mass of 1 gives a speed of 1. That shows the earlier calls
  // failed because of their arguments.
  body->ApplyImpulse(Vector3(1, 0, 0), true);
  EXPECT_TRUE(body->IsActive());
  EXPECT_FLOAT_EQ(body->GetVelocity().x, 1.0f);
}

TEST_F(WorldTest, TransformsCarryTheirScaleAndSkewedAxesAreRebuilt) {
  EventEntity& entity = NewEntity(0, 0, 0);
  const GeometryElement element = Element(box);
  auto* const body = static_cast<BulletController*>(world->CreateStaticBody(&entity, &element, 1));
  struct Case {
    float length;
    float scale;
  };
  // Bullet needs axes of unit length, so the scale is kept in the record and put back on reading.
  // A length of 1.00005 is close enough to 1 to be stored as exactly 1, which keeps rounding noise
  // from counting as scale.
  for (const Case c : {Case{2.0f, 2.0f}, Case{1.00005f, 1.0f}, Case{0.5f, 0.5f}}) {
    Matrix4 scaled = At(1, 2, 3);
    scaled.orientation.SetUniformScale(c.length);
    body->SetTransformDirect(scaled);
    EXPECT_FLOAT_EQ(body->Record().scale, c.scale) << c.length;
    EXPECT_NEAR(body->Object().getWorldTransform().getBasis()[0].length(), 1.0f, 1e-4f) << "unit axes in Bullet";
    const Matrix4 back = body->GetTransform();
    EXPECT_NEAR(back.orientation.Aside().Size(), c.scale, 1e-4f) << c.length;
    EXPECT_EQ(back.position, Vector3(1, 2, 3));
  }
  Matrix4 skewed = At(0, 0, 0);
  // Column 1 leans towards column 0, with a dot product of 0.1. After placement the two have to be
  // perpendicular again, since Bullet expects a pure rotation.
  skewed.orientation.SetColumn(1, Vector3(0.1f, 1.0f, 0.0f));
  body->SetTransformDirect(skewed);
  const btMatrix3x3& basis = body->Object().getWorldTransform().getBasis();
  EXPECT_NEAR(basis.getColumn(0).dot(basis.getColumn(1)), 0.0f, 1e-5f);
}

TEST_F(WorldTest, CcdRadiusAndMoveTo) {
  btCollisionShape* const small = manager.CreateSphereShape(0.05f);
  btCollisionShape* const large = manager.CreateSphereShape(1.0f);
  struct Case {
    btCollisionShape* shape;
    float radius;
  };
  // The radius is 0.95 of the shape's half size but never under 0.1. The large sphere gives 0.95
  // and the cube 0.95 x 0.5 = 0.475, while the small sphere would give 0.0475 and is raised to
  // 0.1.
  for (const Case c : {Case{small, 0.1f}, Case{large, 0.95f}, Case{box, 0.475f}}) {
    EventEntity& entity = NewEntity(0, 10, 0);
    const GeometryElement element = Element(c.shape);
    auto* const body =
        static_cast<BulletController*>(world->CreateDynamicBody(&entity, &element, 1, Vector3(), 1.0f));
    EXPECT_TRUE(body->EnableCCD(true));
    EXPECT_NEAR(body->Object().getCcdSweptSphereRadius(), c.radius, 1e-5f);
    EXPECT_FALSE(body->EnableCCD(false));
    // A motion threshold of 0 is how Bullet switches continuous collision off for an object.
    EXPECT_FLOAT_EQ(body->Object().getCcdMotionThreshold(), 0.0f);
  }
  EventEntity& mover = NewEntity(0, 10, 0);
  BulletDynamicController* const body = Dynamic(mover, 1.0f);
  body->MoveTo(At(1, 10, 0), 0.0f);
  body->MoveTo(At(1, 10, 0), -1.0f);
  EXPECT_EQ(body->GetVelocity(), Vector3(0, 0, 0)) << "dt of 0 or below changes nothing";
  body->MoveTo(At(1, 10, 0), 0.0333f);
  // The expected speed is 1 for a target 1 away, not the distance divided by the time, which would
  // be about 30. The orientation is the same, so no turning is expected.
  EXPECT_NEAR(body->GetVelocity().x, 1.0f, 1e-4f);
  EXPECT_NEAR(body->GetAngularVelocity().Size(), 0.0f, 1e-4f);
  // Bodies made in the loop still use these shapes, which is allowed: a destroyed shape goes with
  // its last body.
  manager.DestroyShape(small);
  manager.DestroyShape(large);
}

TEST_F(WorldTest, PlacingADynamicBodyTellsItsEntity) {
  EventEntity& entity = NewEntity(0, 10, 0, EntityEvents::kPhysicsMove);
  BulletDynamicController* const body = Dynamic(entity, 1.0f);
  // Creating the body already sent a move event, so the check compares with the count taken here
  // and not with 0.
  const int before = entity.physicsMoves;
  body->SetTransformDirect(At(0, 20, 0));
  EXPECT_EQ(entity.physicsMoves, before + 1);
  EXPECT_FLOAT_EQ(body->GetTransform().position.y, 20.0f);
}

TEST_F(WorldTest, ManyPlainChildrenUseATree) {
  struct Case {
    bool dynamic;
    int count;
    bool flagged;
    bool tree;
  };
  // A static body gets a tree from 251 children on, while 250 are too few. A dynamic body needs
  // more: 251 are not enough and 601 are. One flagged child rules the tree out for both kinds.
  const Case cases[] = {
      {false, 251, false, true}, {false, 251, true, false}, {false, 250, false, false},
      {true, 251, false, false}, {true, 601, false, true},  {true, 601, true, false},
  };
  for (const Case& c : cases) {
    std::vector<GeometryElement> elements(static_cast<size_t>(c.count), Element(box));
    if (c.flagged) elements[100].flags = 1;
    EventEntity& entity = NewEntity(0, 10, 0);
    PhysicsController* const made =
        c.dynamic ? world->CreateDynamicBody(&entity, elements.data(), c.count, {}, 1.0f)
                  : world->CreateStaticBody(&entity, elements.data(), c.count);
    const auto* const compound =
        static_cast<const btCompoundShape*>(static_cast<BulletController*>(made)->Object().getCollisionShape());
    EXPECT_EQ(compound->getNumChildShapes(), c.count);
    EXPECT_EQ(compound->getDynamicAabbTree() != nullptr, c.tree)
        << (c.dynamic ? "dynamic " : "static ") << c.count << (c.flagged ? " flagged" : "");
  }
}

// A lone plain element is used as the body's shape directly and has no child list. Adding geometry
// needs a compound, and the old shape must become child 0 in it with its place and layers
// unchanged.
TEST_F(WorldTest, ASecondGeometryWrapsTheSingleShapeAsChildZero) {
  EventEntity& entity = NewEntity(0, 0, 0);
  const GeometryElement first = Element(box, 0x4);
  auto* const body = static_cast<BulletController*>(world->CreateStaticBody(&entity, &first, 1));
  EXPECT_EQ(body->Object().getCollisionShape(), box) << "one plain element is the shape itself";
  EXPECT_EQ(body->GetShapeCount(), 1);
  GeometryElement second = Element(plane, 0x10);
  second.transform.rows[3] = Vector3(0, 5, 0);
  // The return value tells whether every element was complete and not whether anything was added.
  // The missing material gives false, yet the child is there.
  EXPECT_FALSE(body->SetGeometry(&second, 1, -1)) << "no material: built, but not complete";
  const btCollisionShape* const shape = body->Object().getCollisionShape();
  ASSERT_TRUE(shape->isCompound());
  const auto* const compound = static_cast<const btCompoundShape*>(shape);
  ASSERT_EQ(body->GetShapeCount(), 2);
  EXPECT_EQ(compound->getChildShape(0), box);
  EXPECT_EQ(compound->getChildTransform(0).getOrigin(), btVector3(0, 0, 0));
  EXPECT_EQ(compound->getChildShape(1), plane);
  EXPECT_EQ(compound->getChildTransform(1).getOrigin(), btVector3(0, 5, 0));
  // The body's mask joins those of its children: 0x4 | 0x10 = 0x14.
  EXPECT_EQ(body->GetInteractionLayer(-1), 0x14) << "the first shape's layers stay";
  EXPECT_EQ(body->GetInteractionLayer(0), 0x4);
  EXPECT_EQ(body->GetInteractionLayer(1), 0x10);
  EXPECT_EQ(body->GetInteractionLayer(7), 0x14) << "a child outside answers the body's mask";

  // Child indices are checked: outside the compound nothing changes.
  body->SetShapeTransform(2, At(9, 9, 9));
  body->SetShapeTransform(-1, At(9, 9, 9));
  body->SetShapeTransform(1, At(1, 2, 3));
  EXPECT_EQ(compound->getChildTransform(1).getOrigin(), btVector3(1, 2, 3));
  body->SetInteractionLayer(0x1, 5);
  EXPECT_EQ(body->GetInteractionLayer(-1), 0x14);
  PhysicsMaterial* const ice = manager.GetOrCreateMaterial("ice");
  // The material slot is kept in the user index of the Bullet shape itself. Child 2 does not
  // exist, so neither shape's index may change.
  const int before = box->getUserIndex();
  body->SetShapeMaterial(2, ice);
  EXPECT_EQ(box->getUserIndex(), before);
  EXPECT_EQ(plane->getUserIndex(), before);
  body->SetShapeMaterial(1, ice);
  EXPECT_EQ(manager.MaterialOfSlot(plane->getUserIndex()), ice);
  GeometryElement third = Element(box);
  third.material = ice;
  third.transform.rows[3] = Vector3(0, 0, 2);
  EXPECT_TRUE(body->SetGeometry(&third, 1, -1)) << "every element had a shape and a material";
  EXPECT_EQ(body->GetShapeCount(), 3);
  // The third element uses the same cube as child 0. The slot sits on the shape, so the material
  // applies wherever that shape is used.
  EXPECT_EQ(manager.MaterialOfSlot(box->getUserIndex()), ice);
  ice->Release();

  int marker = 0;
  plane->setUserPointer(&marker);
  EXPECT_EQ(body->FindShapeIndex(&marker), 1);
  EXPECT_EQ(body->FindShapeIndex(nullptr), 0);
  // The plane outlives the local marker, so its pointer is cleared before the marker goes out of
  // scope.
  plane->setUserPointer(nullptr);
}

// The point's offset from the body is taken in the body's own axes.
TEST_F(WorldTest, VelocityAtAPointUsesTheLeverArmInBodyAxes) {
  struct Case {
    float turn;  // about the up axis, radians
    Vector3 expected;
  };
  // The point lies 1 along x, and a spin of 1 about y gives (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
  // After a quarter turn the same offset reads (0, 0, -1) in body axes, and the result becomes
  // (-1, 0, 0). Using world axes would repeat the first answer.
  for (const Case c : {Case{0.0f, Vector3(0, 0, -1)}, Case{1.5707964f, Vector3(-1, 0, 0)}}) {
    EventEntity& entity = NewEntity(0, 10, 0);
    Matrix4 placed = At(0, 10, 0);
    placed.orientation.SetRotationY(c.turn);
    // The body takes its orientation from the entity when it is created, so the turn has to be in
    // place first.
    entity.SetWorldTransform(placed);
    BulletDynamicController* const body = Dynamic(entity, 1.0f);
    body->SetAngularVelocity(Vector3(0, 1, 0));
    const Vector3 at = body->GetVelocityAt(Vector3(1, 10, 0));
    EXPECT_NEAR(at.x, c.expected.x, 1e-4f) << c.turn;
    EXPECT_NEAR(at.y, c.expected.y, 1e-4f) << c.turn;
    EXPECT_NEAR(at.z, c.expected.z, 1e-4f) << c.turn;
  }
}

TEST_F(WorldTest, BodySwitchesAndMassAndRestTime) {
  EventEntity& entity = NewEntity(0, 10, 0);
  BulletDynamicController* const body = Dynamic(entity, 2.0f);
  EXPECT_FALSE(body->SetDynamic(false)) << "the body was not static";
  // 0x5 is Bullet's static flag 0x1 plus its no-contact-response flag 0x4, and the two are set and
  // cleared together.
  EXPECT_EQ(body->Object().getCollisionFlags() & 0x5, 0x5);
  EXPECT_FALSE(body->IsDynamic());
  EXPECT_TRUE(body->SetDynamic(true));
  EXPECT_EQ(body->Object().getCollisionFlags() & 0x5, 0);
  EXPECT_TRUE(body->EnableContacts(false));
  EXPECT_NE(body->Object().getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE, 0);
  body->EnableContacts(true);
  EXPECT_EQ(body->Object().getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE, 0);
  EXPECT_TRUE(body->EnableContactMotion(false));
  EXPECT_EQ(body->Record().engineFlags & CollisionRecord::kFixedContacts, CollisionRecord::kFixedContacts);
  EXPECT_EQ(body->Object().getCollisionFlags() & CollisionRecord::kFixedContacts, 0)
      << "engine flags stay out of Bullet's";

  body->AddVelocity(Vector3(1, 0, 0));
  body->AddVelocity(Vector3(1, 0, 0));
  EXPECT_FLOAT_EQ(body->GetVelocity().x, 2.0f);
  // An inverse inertia of zero means that nothing can turn the body. It is spoiled on purpose so
  // that the recalculation has something to repair.
  body->Body().setInvInertiaDiagLocal(btVector3(0, 0, 0));
  body->UpdateMassProperties();
  EXPECT_FLOAT_EQ(body->GetMass(), 2.0f);
  EXPECT_GT(body->Body().getInvInertiaDiagLocal().x(), 0.0f) << "inertia from the shape again";
  EventEntity& still = NewEntity(0, 0, 0);
  BulletDynamicController* const kinematic = Dynamic(still, 0.0f);
  kinematic->UpdateMassProperties();
  EXPECT_FLOAT_EQ(kinematic->GetMass(), 0.0f) << "no mass to take the inverse of";

  // The clock starts at 15 and each call subtracts its argument: 15 - 4 = 11, then 11 - 12 = -1.
  // It is not held at 0, and a reset brings back the 15.
  EXPECT_FLOAT_EQ(body->ConsumeRestTime(4.0f), 11.0f);
  EXPECT_FLOAT_EQ(body->ConsumeRestTime(12.0f), -1.0f);
  body->ResetRestTime();
  EXPECT_FLOAT_EQ(body->ConsumeRestTime(0.0f), 15.0f);
}

// A body that contacts may not move stops what hits it and stays put.
TEST_F(WorldTest, ContactsMoveABodyOnlyWhenItAllowsThem) {
  world->SetGravity(Vector3(0, 0, 0));
  for (const bool movable : {true, false}) {
    EventEntity& wall = NewEntity(0, 10, 0);
    EventEntity& ball = NewEntity(3, 10, 0);
    BulletDynamicController* const struck = Dynamic(wall, 1.0f);
    BulletDynamicController* const moving = Dynamic(ball, 1.0f);
    struck->EnableContactMotion(movable);
    // The cubes' faces are 2 apart, so at 10 m/s they meet after about 0.2 s, well within the 20
    // frames. Without gravity the motion stays along x.
    moving->SetVelocity(Vector3(-10, 0, 0));
    for (int frame = 0; frame < 20; ++frame) world->Advance(1.0f / 30.0f);
    if (movable) {
      EXPECT_LT(struck->GetVelocity().x, -1.0f) << "the hit pushes the body";
    } else {
      EXPECT_EQ(struck->GetVelocity(), Vector3(0, 0, 0)) << "contacts leave the body alone";
      EXPECT_NEAR(struck->GetTransform().position.x, 0.0f, 1e-4f);
      // Touching cubes have their centres 1 apart. The limit of 0.9 allows for slight penetration
      // but not for passing through.
      EXPECT_GT(moving->GetTransform().position.x, 0.9f) << "the other body is stopped";
    }
    // Both bodies leave before the next pass, which places new ones at the same spots.
    world->RemoveBody(&wall);
    world->RemoveBody(&ball);
  }
}

TEST_F(WorldTest, PlacingAStaticBodyMovesItsBroadphaseBoxOnlyWhenItChanges) {
  EventEntity& entity = NewEntity(0, 0, 0);
  const GeometryElement element = Element(box);
  auto* const body = static_cast<BulletController*>(world->CreateStaticBody(&entity, &element, 1));
  body->SetTransform(At(10, 0, 0));
  const btBroadphaseProxy* const proxy = body->Object().getBroadphaseHandle();
  // No step runs here, so SetTransform itself must have moved the broadphase box. The face is at
  // 10 - 0.5 = 9.5, and the tolerance allows for Bullet's margin.
  EXPECT_NEAR(proxy->m_aabbMin.x(), 9.5f, 0.1f);
  EXPECT_EQ(body->GetTransform().position, Vector3(10, 0, 0));
  const Bounds bounds = body->GetBounds();
  EXPECT_NEAR(bounds.mins[0], 9.5f, 0.1f);
  EXPECT_NEAR(bounds.maxs[0], 10.5f, 0.1f);
  Matrix3 turned = kIdentityMatrix3;
  turned.SetRotationY(1.5707964f);
  body->SetOrientation(turned);
  EXPECT_EQ(body->GetTransform().position, Vector3(10, 0, 0)) << "the origin stays";
  EXPECT_NEAR(body->GetTransform().orientation.Aside().z, turned.Aside().z, 1e-5f);
  // This confirms that the quarter turn really swung the side axis onto z. With an unturned matrix
  // the comparison above would prove nothing.
  EXPECT_NEAR(std::fabs(turned.Aside().z), 1.0f, 1e-5f);
}

TEST_F(WorldTest, RaysFindTheBodiesTheirLayersMeet) {
  BulletController* const ground = Ground();
  EventEntity& entity = NewEntity(0, 0.5f, 0);
  const GeometryElement element = Element(box, 0x2);
  auto* const crate = static_cast<BulletController*>(world->CreateStaticBody(&entity, &element, 1));
  PhysicsRayHit hit;
  // The ray goes down from 5 to -5 and meets the crate's top at 1 before the plane at 0, so the
  // crate has to be the answer.
  ASSERT_TRUE(crate->RayCast(Vector3(0, 5, 0), Vector3(0, -5, 0), hit));
  EXPECT_EQ(hit.entity, &entity) << "the closest body";
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
  EXPECT_FALSE(crate->RayCast(Vector3(5, 5, 5), Vector3(5, 6, 5), hit));
  EXPECT_NE(ground, nullptr);

  // Layer class 1 meets layer 1 (bit 0x2) from the start, class 3 does not.
  struct Case {
    uint32_t classes;
    Vector3 from;
    bool hits;
  };
  // The class argument is a bit mask, and one class that meets the body's layer is enough: 0xA
  // holds 0x2 as well as 0x8 and hits. The last case has the right class but passes 5 to the side.
  for (const Case c : {Case{0x2, Vector3(0, 5, 0), true}, Case{0x8, Vector3(0, 5, 0), false},
                       Case{0xA, Vector3(0, 5, 0), true}, Case{0x2, Vector3(5, 5, 0), false}}) {
    EXPECT_EQ(crate->RayTestBody(c.from, c.from - Vector3(0, 10, 0), c.classes), c.hits) << c.classes;
  }
  PhysicsMaterial* const iron = manager.GetOrCreateMaterial("iron");
  iron->type = 4;
  crate->SetShapeMaterial(0, iron);
  PhysicsTrace trace;
  trace.layerClasses = 0x2;
  trace.from = Vector3(0, 5, 0);
  trace.to = Vector3(0, -5, 0);
  // The length is a field of its own and is not worked out from the two end points, so the trace
  // fails until it is set.
  EXPECT_FALSE(crate->TraceBody(trace)) << "a ray of length 0";
  trace.length = 10.0f;
  ASSERT_TRUE(crate->TraceBody(trace));
  // The ray starts at 5 and meets the top at 1, so 4 of its 10 units are used.
  EXPECT_NEAR(trace.fraction, 0.4f, 1e-3f);
  EXPECT_EQ(trace.entity, &entity);
  EXPECT_NEAR(trace.planeDistance, 1.0f, 1e-3f);
  EXPECT_EQ(trace.materialType, 4u);
  EXPECT_EQ(trace.partIndex, -1);
  iron->Release();
}

// --- the step ----------------------------------------------------------------------

TEST_F(WorldTest, DroppedBoxRestsOnThePlane) {
  Ground();
  EventEntity& entity = NewEntity(0, 3, 0, EntityEvents::kPhysicsMove | EntityEvents::kPhysicsSteady);
  Dynamic(entity, 1.0f);
  EXPECT_EQ(entity.physicsMoves, 1) << "placing the new body is a move too";
  // The event from creation has no write-back to go with it, so it is taken out before the two
  // counts are compared.
  entity.physicsMoves = 0;
  // The loop ends as soon as the body reports that it is steady. The 600 frames, 20 s, are a limit
  // so that a body that never rests fails the test instead of hanging it.
  for (int frame = 0; frame < 600 && entity.steadies == 0; ++frame) world->Advance(1.0f / 30.0f);
  EXPECT_EQ(entity.steadies, 1);
  EXPECT_GT(entity.physicsMoves, 10);
  EXPECT_EQ(entity.moves, entity.physicsMoves) << "every move is written back";
  EXPECT_NEAR(entity.GetTransform().position.y, 0.5f, 0.05f);
  const int moves = entity.physicsMoves;
  for (int frame = 0; frame < 30; ++frame) world->Advance(1.0f / 30.0f);
  EXPECT_EQ(entity.steadies, 1) << "steady once";
  EXPECT_EQ(entity.physicsMoves, moves) << "a sleeping body does not move";
}

TEST_F(WorldTest, ABodyRemovedBeforeItRestedIsReportedSteadyOnce) {
  EventEntity& falling = NewEntity(0, 10, 0, EntityEvents::kPhysicsSteady);
  Dynamic(falling, 1.0f);
  world->Advance(0.1f);
  EXPECT_EQ(falling.steadies, 0);
  // Listeners may be waiting for the body to come to rest, so removing it while it still falls has
  // to send that event.
  world->RemoveBody(&falling);
  EXPECT_EQ(falling.steadies, 1);
  world->RemoveBody(&falling);
  EXPECT_EQ(falling.steadies, 1) << "no body, no second report";
}

TEST_F(WorldTest, LongFramesAreClampedAndEmptyFramesMoveNothing) {
  EventEntity& entity = NewEntity(0, 100, 0, EntityEvents::kSimulate | EntityEvents::kPostSimulate);
  Dynamic(entity, 1.0f);
  // The 2 s are cut to 0.5 s, which is 20 substeps of 0.025 s. Bullet then stops at its limit of
  // 10, so this frame simulates 0.25 s.
  world->Advance(2.0f);
  EXPECT_EQ(entity.simulates, 10) << "0.5 s is 20 substeps, of which Bullet runs 10";
  EXPECT_EQ(entity.postSimulates, 10);
  // The transform is written back once per Advance and not once per substep.
  EXPECT_EQ(entity.moves, 1);
  EXPECT_FALSE(bullet.MovedEntities().empty());
  world->Advance(0.0f);
  world->Advance(-1.0f);
  world->Advance(kNaN);
  EXPECT_EQ(entity.moves, 1);
  EXPECT_EQ(entity.simulates, 10);
  // A frame without a step still clears the list, so callers never see an earlier frame's moves
  // again.
  EXPECT_TRUE(bullet.MovedEntities().empty());
}

TEST_F(WorldTest, WithoutOwnerNothingSteps) {
  EventEntity& entity = NewEntity(0, 100, 0, EntityEvents::kSimulate);
  Dynamic(entity, 1.0f);
  world->SetOwner(nullptr);
  world->Advance(0.1f);
  EXPECT_EQ(entity.simulates, 0);
}

TEST_F(WorldTest, SettleSendsOnlySimulateAndWritesNothing) {
  EventEntity& entity = NewEntity(0, 100, 0,
                                  EntityEvents::kSimulate | EntityEvents::kPostSimulate | EntityEvents::kPhysicsMove);
  BulletDynamicController* const body = Dynamic(entity, 1.0f);
  entity.physicsMoves = 0;
  // 0.51 s holds 30 whole substeps of 1/60 s, and the remainder is not run. Advance's limit of 10
  // substeps does not apply here.
  world->Settle(0.51f);
  EXPECT_EQ(entity.simulates, 30) << "substeps of 1/60 s";
  EXPECT_EQ(entity.postSimulates, 0);
  EXPECT_EQ(entity.physicsMoves, 0);
  EXPECT_EQ(entity.moves, 0);
  EXPECT_LT(body->GetTransform().position.y, 100.0f) << "the body itself fell";
}

TEST_F(WorldTest, BodiesMadeAndRemovedDuringTheStepWaitForItsEnd) {
  EventEntity& stepping = NewEntity(0, 100, 0, EntityEvents::kSimulate);
  Dynamic(stepping, 1.0f);
  EventEntity& doomed = NewEntity(10, 100, 0);
  Dynamic(doomed, 1.0f);
  EventEntity& newcomer = NewEntity(20, 100, 0);
  PhysicsController* made = nullptr;
  int countInside = -1;
  stepping.onSimulate = [&] {
    // The 0.1 s hold several substeps and the hook runs in each. Only the first may remove and
    // create.
    if (made != nullptr) return;
    world->RemoveBody(&doomed);
    EXPECT_EQ(doomed.GetPhysicsController(), nullptr) << "taken off its entity at once";
    made = Dynamic(newcomer, 1.0f);
    EXPECT_EQ(newcomer.GetPhysicsController(), made) << "set on its entity at once";
    countInside = world->GetNumDynamicBodies();
  };
  world->Advance(0.1f);
  ASSERT_NE(made, nullptr);
  // The two are the stepping body and the doomed one. The removed body is still counted and the
  // new one not yet, although their entities already show the change.
  EXPECT_EQ(countInside, 2) << "Bullet's lists do not change during the step";
  EXPECT_EQ(world->GetNumDynamicBodies(), 2) << "one out, one in after the step";
  EXPECT_TRUE(static_cast<BulletController*>(made)->InWorld());
  EXPECT_EQ(newcomer.moves, 0) << "the newcomer did not take part in the step";
}

TEST_F(WorldTest, WalkingTheBodiesFromTheLastDownMayRemoveThem) {
  for (int i = 0; i < 6; ++i) Dynamic(NewEntity(static_cast<float>(i) * 3.0f, 10, 0), 1.0f);
  int visited = 0;
  // Removing an entry may move later ones but leaves the lower indices as they were, so counting
  // down neither skips a body nor reads past the end. Indices 4, 2 and 0 go, and three bodies
  // remain.
  for (int32_t i = world->GetNumDynamicBodies() - 1; i >= 0; --i) {
    PhysicsController* const controller = world->GetDynamicController(i);
    ASSERT_NE(controller, nullptr) << i;
    ++visited;
    if (i % 2 == 0) world->RemoveBody(controller->Owner());
  }
  EXPECT_EQ(visited, 6);
  EXPECT_EQ(world->GetNumDynamicBodies(), 3);
}

TEST_F(WorldTest, RagdollsJoinOnceAndStepWithTheWorld) {
  class CountingAction final : public btActionInterface {
   public:
    void updateAction(btCollisionWorld*, btScalar) override { ++updates; }
    void debugDraw(btIDebugDraw*) override {}
    int updates = 0;
  };
  EventEntity& entity = NewEntity(0, 10, 0);
  BulletDynamicController* const body = Dynamic(entity, 1.0f);
  CountingAction action;
  bullet.AddRagdoll(*body, action);
  CountingAction second;
  // The body already has a ragdoll, so this second action is not taken in and the count stays at
  // 1.
  bullet.AddRagdoll(*body, second);
  EXPECT_EQ(bullet.GetNumRagdolls(), 1);
  EXPECT_EQ(bullet.GetRagdoll(0), &entity);
  EXPECT_EQ(bullet.GetRagdoll(1), nullptr);
  world->Advance(0.05f);
  // 0.05 s is two substeps of 0.025 s.
  EXPECT_EQ(action.updates, 2) << "once per substep";
  // The actions are locals and the fixture's world outlives them, so they must be out of it before
  // the test returns. Removing the one that never joined has to be harmless.
  bullet.RemoveRagdoll(*body, action);
  bullet.RemoveRagdoll(*body, second);
  EXPECT_EQ(bullet.GetNumRagdolls(), 0);
  world->Advance(0.05f);
  EXPECT_EQ(action.updates, 2);
}

}  // namespace
}  // namespace zrn
