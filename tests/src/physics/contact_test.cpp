/*
 * Drives contacts through a Bullet-backed physics world and checks what the entities on either
 * side are told about them. A test places recording entities, gives them moving bodies, advances
 * the world and then reads the shared log of events, or looks into Bullet's own manifolds when
 * nobody listens. The fixture installs one contact record for the whole process, and the events
 * are expected to carry it unless a test uninstalls it or the contact is with a ghost. The last
 * two tests need no world: they check the rule for skipping pairs and the lifetime of the
 * installed record.
 */
#include "src/script/classes/contact.h"

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "src/base_world/entity_flags.h"
#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_world.h"
#include "src/physics/contact_materials.h"
#include "src/physics/heightfield_terrain_shape.h"
#include "src/physics/step_pair_dispatcher.h"
#include "tests/src/base_world/support/test_world.h"
#include "tests/src/physics/support/physics_materials.h"
#include "tests/src/physics/support/test_height_grid.h"

namespace zrn {
namespace {

// What one CONTACT event carried.
struct Heard {
  // These defaults stand for an event that came without a record, so the fields below hasRecord
  // mean something only when it is true.
  Entity* receiver = nullptr;
  Entity* other = nullptr;
  bool hasRecord = false;
  const void* body1 = nullptr;
  const void* body2 = nullptr;
  int32_t index1 = 0;
  int32_t index2 = 0;
  float impulse = 0.0f;
  float normalBefore = 0.0f;
  Vector3 normal;
  Vector3 before;
  Vector3 after;
};

// Logs events into a vector it holds by reference. The vector belongs to the fixture and has to
// outlive the entity.
class ContactEntity final : public test::PlacedEntity {
 public:
  explicit ContactEntity(std::vector<Heard>& log) : log_(log) {}
  void EOnContact(Entity* other, const void* contact) override {
    Heard heard;
    heard.receiver = this;
    heard.other = other;
    // A null contact is a legal event and leaves hasRecord false. The values are copied out of the
    // record, so a later event that reuses it cannot alter what was logged.
    if (const auto* const record = static_cast<const Contact*>(contact)) {
      heard.hasRecord = true;
      heard.body1 = record->body1;
      heard.body2 = record->body2;
      heard.index1 = record->material1Index;
      heard.index2 = record->material2Index;
      heard.impulse = record->normalImpulse;
      heard.normalBefore = record->normalVelocityBefore;
      heard.normal = Vector3(record->normal[0], record->normal[1], record->normal[2]);
      heard.before = Vector3(record->relativeVelocityBefore[0], record->relativeVelocityBefore[1],
                             record->relativeVelocityBefore[2]);
      heard.after = Vector3(record->relativeVelocityAfter[0], record->relativeVelocityAfter[1],
                            record->relativeVelocityAfter[2]);
    }
    // The event is logged before the callback runs, so it is kept even when the callback removes
    // the bodies involved.
    log_.push_back(heard);
    if (onContact) onContact(other);
  }
  // Optional hook that runs inside the contact event, while the world is still stepping. Empty
  // means log only.
  std::function<void(Entity*)> onContact;

 private:
  std::vector<Heard>& log_;
};

class ContactTest : public testing::Test {
 protected:
  // Frames until something is heard, at most ten.
  void AdvanceUntilHeard() {
    // The loop stops after the first frame that produced an event, so the log holds that whole
    // frame and nothing later. Bodies closing at 4 m/s cover about 1.33 units in ten frames, more
    // than the 1.04 between their centres in the tests that use this.
    for (int frame = 0; frame < 10 && heard.empty(); ++frame) world->Advance(1.0f / 30.0f);
  }

  // The initialisers depend on the declaration order of the members: manager makes world, and
  // bullet is then bound to the object world points to.
  ContactTest() : world(manager.CreateWorld("")), bullet(static_cast<BulletWorld&>(*world)), record(nullptr) {
    // Materials have to be loaded before the FindMaterial calls below can find them by name.
    test::LoadTestMaterials(manager);
    world->SetOwner(&owner);
    // Without gravity the bodies keep the velocities they are given until they touch, which lets
    // the tests predict the closing speed.
    world->SetGravity(Vector3(0, 0, 0));
    box = manager.CreateBoxShape(Vector3(1, 1, 1));
    wood = manager.FindMaterial("material/WOOD");
    ice = manager.FindMaterial("material/ICE");
    InstallContactRecord(&record, true);
  }
  ~ContactTest() override {
    // The installed pointer refers to a member of this fixture, so it is withdrawn before the
    // member dies.
    InstallContactRecord(nullptr, false);
    // Controllers are detached while the world still exists and before the shape their bodies use
    // is destroyed.
    for (auto& entity : entities) entity->SetPhysicsController(nullptr);
    manager.DestroyShape(box);
    wood->Release();
    ice->Release();
  }

  // A zero mask leaves the entity's event mask untouched, which the tests use for a side that does
  // not listen. The returned reference survives later calls, because the vector holds pointers and
  // growing it does not move the entities.
  ContactEntity& NewEntity(float x, float y, float z, uint32_t events) {
    entities.push_back(std::make_unique<ContactEntity>(heard));
    Matrix4 at = kIdentityMatrix4;
    at.position = Vector3(x, y, z);
    entities.back()->SetWorldTransform(at);
    if (events != 0) entities.back()->SetEventMask(events);
    return *entities.back();
  }

  // Makes a dynamic body from the shared box, so bodies made here differ only in entity, material
  // and velocity.
  BulletDynamicController* Moving(ContactEntity& entity, PhysicsMaterial* material, const Vector3& velocity) {
    GeometryElement element;
    element.shape = box;
    element.material = material;
    auto* const body =
        static_cast<BulletDynamicController*>(world->CreateDynamicBody(&entity, &element, 1, Vector3(), 1.0f));
    body->SetVelocity(velocity);
    return body;
  }

  // Declared ahead of the manager, so the types are built before it and destroyed after it.
  test::TestMaterialTypes types;
  BulletManager manager;
  std::unique_ptr<PhysicsWorld> world;
  BulletWorld& bullet;
  test::TestWorld owner;
  Contact record;
  btCollisionShape* box = nullptr;
  PhysicsMaterial* wood = nullptr;
  PhysicsMaterial* ice = nullptr;
  // Declared before the entities that refer to it, so it is destroyed after them.
  std::vector<Heard> heard;
  std::vector<std::unique_ptr<ContactEntity>> entities;
};

// With both sides listening, one contact point yields two neighbouring events, and the pair must
// describe the same point with the roles swapped.
TEST_F(ContactTest, BothListeningSidesHearEachPointFromTheirOwnSide) {
  ContactEntity& left = NewEntity(-0.52f, 0, 0, EntityEvents::kContact);
  ContactEntity& right = NewEntity(0.52f, 0, 0, EntityEvents::kContact);
  Moving(left, wood, Vector3(2, 0, 0));
  Moving(right, ice, Vector3(-2, 0, 0));
  AdvanceUntilHeard();
  ASSERT_FALSE(heard.empty());
  // This has to stop the test on failure, because the loop below reads entry i + 1.
  ASSERT_EQ(heard.size() % 2, 0u) << "each point twice";
  for (size_t i = 0; i < heard.size(); i += 2) {
    const Heard& first = heard[i];
    const Heard& second = heard[i + 1];
    ASSERT_TRUE(first.hasRecord);
    EXPECT_EQ(first.other, second.receiver);
    EXPECT_EQ(second.other, first.receiver);
    // Each side's own material comes first.
    const PhysicsMaterial* const own = first.receiver == &left ? wood : ice;
    EXPECT_EQ(first.body1, own);
    EXPECT_EQ(first.body2, second.body1);
    EXPECT_EQ(second.body2, first.body1);
    // The index is the top byte of the material's type: a type of 0x03000000 would give index 3.
    EXPECT_EQ(first.index1, static_cast<int32_t>(static_cast<const PhysicsMaterial*>(first.body1)->type >> 24));
    EXPECT_EQ(first.index1, second.index2);
    EXPECT_NE(first.index1, first.index2);
    // Only the normal changes sign between the two sides; the relative velocities are reported
    // identically to both.
    EXPECT_FLOAT_EQ(first.normal.x, -second.normal.x);
    EXPECT_FLOAT_EQ(first.before.x, second.before.x) << "the same velocities";
    EXPECT_FLOAT_EQ(first.after.x, second.after.x);
    // The sign depends on which side is heard first, so only the size is compared: 2 - (-2) = 4.
    EXPECT_NEAR(std::fabs(first.before.x), 4.0f, 0.05f) << "closing at 4 m/s";
    // Motion and normal both lie along x, so the dot product reduces to this one term. With a
    // velocity of 4, a normal of 1 gives 4 and a normal of -1 gives -4.
    EXPECT_NEAR(first.normalBefore, first.before.x * first.normal.x, 1e-4f);
  }
}

// Neither entity listens here; the combined values are read straight from Bullet's manifold. The
// centres start 0.99 apart and close slowly, so a single short step is enough to create the
// contact.
TEST_F(ContactTest, APointTakesTheCombinationOfItsTwoMaterials) {
  ContactEntity& left = NewEntity(-0.495f, 0, 0, 0);
  ContactEntity& right = NewEntity(0.495f, 0, 0, 0);
  Moving(left, wood, Vector3(0.1f, 0, 0));
  Moving(right, ice, Vector3(-0.1f, 0, 0));
  world->Advance(0.025f);
  btDispatcher& dispatcher = *bullet.Dynamics().getDispatcher();
  ASSERT_GT(dispatcher.getNumManifolds(), 0);
  const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(0);
  ASSERT_GT(manifold.getNumContacts(), 0);
  const btManifoldPoint& point = manifold.getContactPoint(0);
  EXPECT_FLOAT_EQ(point.m_combinedFriction, 0.05f) << "ice replaces the friction";
  // Restitutions multiply, 0.3 * 0.05 = 0.015, while friction is taken from ice alone.
  EXPECT_FLOAT_EQ(point.m_combinedRestitution, 0.3f * 0.05f);
  PhysicsMaterial* first = nullptr;
  PhysicsMaterial* second = nullptr;
  PointMaterials(point, first, second);
  // Which body comes first in a manifold is not fixed, so either order is accepted.
  EXPECT_TRUE((first == wood && second == ice) || (first == ice && second == wood));
}

TEST_F(ContactTest, TerrainPointsTakeTheirCellsMaterial) {
  test::TestHeightGrid grid(9, 9, 1.0f, [](int32_t, int32_t) { return 0.0f; });
  // The same material for any cell, so it does not matter which cell the box lands on.
  grid.cellMaterial = [this](int32_t, int32_t) { return ice; };
  ASSERT_TRUE(world->AddLandscape(grid, nullptr));
  ContactEntity& falling = NewEntity(4.3f, 0.49f, 4.3f, 0);
  Moving(falling, wood, Vector3(0, -0.1f, 0));
  world->Advance(0.025f);
  btDispatcher& dispatcher = *bullet.Dynamics().getDispatcher();
  bool found = false;
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
    for (int p = 0; p < manifold.getNumContacts(); ++p) {
      PhysicsMaterial* first = nullptr;
      PhysicsMaterial* second = nullptr;
      PointMaterials(manifold.getContactPoint(p), first, second);
      EXPECT_TRUE((first == ice && second == wood) || (first == wood && second == ice));
      found = true;
    }
  }
  // Without this the test would pass when the loops above met no contact at all.
  EXPECT_TRUE(found);
}

TEST_F(ContactTest, AGhostContactReachesOnlyAListeningGhostWithoutARecord) {
  ContactEntity& ghost = NewEntity(0, 0, 0, EntityEvents::kContact);
  GeometryElement element;
  element.shape = box;
  ASSERT_NE(world->CreateGhostBody(&ghost, &element, 1, -1), nullptr);
  // The visitor listens as well, so its absence from the log shows that the ghost's side alone is
  // told, not that the visitor was deaf.
  ContactEntity& visitor = NewEntity(0.5f, 0, 0, EntityEvents::kContact);
  Moving(visitor, wood, Vector3(0.5f, 0, 0));
  world->Advance(0.025f);
  ASSERT_FALSE(heard.empty());
  for (const Heard& event : heard) {
    EXPECT_EQ(event.receiver, &ghost);
    EXPECT_EQ(event.other, &visitor);
    EXPECT_FALSE(event.hasRecord);
  }
  EXPECT_LE(heard.size(), 1u) << "one substep, one manifold";

  heard.clear();
  // The bodies still overlap, having moved only about 0.0125 per step, so silence now can come
  // only from the cleared mask.
  ghost.ClearEventMask(EntityEvents::kContact);
  world->Advance(0.025f);
  EXPECT_TRUE(heard.empty()) << "the visitor hears nothing of a ghost";
}

TEST_F(ContactTest, WithoutARecordContactsStillArriveAndSettlingSendsNone) {
  InstallContactRecord(nullptr, false);
  ContactEntity& left = NewEntity(-0.52f, 0, 0, EntityEvents::kContact);
  ContactEntity& right = NewEntity(0.52f, 0, 0, 0);
  Moving(left, wood, Vector3(2, 0, 0));
  Moving(right, ice, Vector3(-2, 0, 0));
  // At 4 m/s the pair closes 0.2 in this time, enough to touch, so the empty log shows that
  // settling holds contacts back.
  world->Settle(0.05f);
  EXPECT_TRUE(heard.empty());
  // The collision during settling changed the velocities, so they are set again to make the bodies
  // meet once more.
  left.GetPhysicsController()->SetVelocity(Vector3(2, 0, 0));
  right.GetPhysicsController()->SetVelocity(Vector3(-2, 0, 0));
  AdvanceUntilHeard();
  ASSERT_FALSE(heard.empty());
  for (const Heard& event : heard) {
    EXPECT_EQ(event.receiver, &left) << "only the listening side";
    EXPECT_FALSE(event.hasRecord);
  }
}

// Both bodies are removed from within the event that reports them. The removals have to wait until
// the step is over, since Bullet is still working with the bodies at that moment.
TEST_F(ContactTest, ABodyRemovedInsideItsContactGoesAfterTheStep) {
  ContactEntity& left = NewEntity(-0.52f, 0, 0, EntityEvents::kContact);
  ContactEntity& right = NewEntity(0.52f, 0, 0, 0);
  Moving(left, wood, Vector3(2, 0, 0));
  Moving(right, ice, Vector3(-2, 0, 0));
  int removals = 0;
  left.onContact = [&](Entity* other) {
    world->RemoveBody(other);
    world->RemoveBody(&left);
    // Counted rather than flagged, because several points in one step can call this again for
    // bodies that are already due for removal.
    ++removals;
  };
  AdvanceUntilHeard();
  EXPECT_GT(removals, 0);
  EXPECT_EQ(left.GetPhysicsController(), nullptr);
  EXPECT_EQ(right.GetPhysicsController(), nullptr);
  EXPECT_EQ(bullet.Dynamics().getNumCollisionObjects(), 0);
  // One more frame shows that the world can still step once the bodies are gone.
  world->Advance(1.0f / 30.0f);
}

// The manifolds with contacts of the world's step whose bodies are the two.
int StepManifoldsBetween(btDispatcher& dispatcher, const btCollisionObject* a,
                         const btCollisionObject* b) {
  // The bodies are matched in either order, and manifolds without points are skipped, since Bullet
  // can keep one for a pair that is near but not touching.
  int found = 0;
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
    const bool same = (manifold.getBody0() == a && manifold.getBody1() == b) ||
                      (manifold.getBody0() == b && manifold.getBody1() == a);
    if (same && manifold.getNumContacts() > 0) ++found;
  }
  return found;
}

// A silent ghost over terrain without an entity has no listener in the world's step, so no
// contacts are made there. Its owner can still ask for them through the ghost's own pair cache,
// and both routes use the same dispatcher.
TEST_F(ContactTest, AGhostOnGroundWithoutAnEntityGetsItsOwnContactsButNoneInTheStep) {
  test::TestHeightGrid grid(9, 9, 1.0f, [](int32_t, int32_t) { return 0.0f; });
  ASSERT_TRUE(world->AddLandscape(grid, nullptr));
  const btCollisionObject* const ground = &bullet.Terrain()->Object();
  // A character's kind of ghost, sunk into the ground, with its own pairs.
  btPairCachingGhostObject ghost;
  ghost.setCollisionShape(box);
  // This flag is half of what lets the step skip the pair; the other half is that the ground was
  // added without an entity.
  ghost.setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
  btTransform at = btTransform::getIdentity();
  at.setOrigin(btVector3(4.0f, 0.4f, 4.0f));
  ghost.setWorldTransform(at);
  bullet.Dynamics().addCollisionObject(&ghost, btBroadphaseProxy::DefaultFilter,
                                       btBroadphaseProxy::AllFilter);
  // And a listening ghost that a moving body enters: still heard.
  ContactEntity& listener = NewEntity(2, 3, 2, EntityEvents::kContact);
  GeometryElement element;
  element.shape = box;
  ASSERT_NE(world->CreateGhostBody(&listener, &element, 1, -1), nullptr);
  ContactEntity& visitor = NewEntity(2.5f, 3, 2, 0);
  Moving(visitor, wood, Vector3(0.5f, 0, 0));

  world->Advance(0.025f);
  btDispatcher& dispatcher = *bullet.Dynamics().getDispatcher();
  EXPECT_EQ(StepManifoldsBetween(dispatcher, &ghost, ground), 0) << "nobody reads that manifold";
  // Exactly one event shows that skipping the silent pair did not also drop the pair somebody
  // listens to.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].receiver, &listener);
  EXPECT_EQ(heard[0].other, &visitor);

  // The ghost's own pairs go through the same dispatcher, narrow-phased.
  dispatcher.dispatchAllCollisionPairs(ghost.getOverlappingPairCache(),
                                       bullet.Dynamics().getDispatchInfo(), &dispatcher);
  btBroadphasePairArray& pairs = ghost.getOverlappingPairCache()->getOverlappingPairArray();
  int touching = 0;
  for (int i = 0; i < pairs.size(); ++i) {
    // A pair without an algorithm has had no narrow phase and therefore has no manifolds to ask
    // for.
    if (pairs[i].m_algorithm == nullptr) continue;
    btManifoldArray manifolds;
    pairs[i].m_algorithm->getAllContactManifolds(manifolds);
    for (int m = 0; m < manifolds.size(); ++m)
      touching += manifolds[m]->getNumContacts() > 0 ? 1 : 0;
  }
  EXPECT_EQ(touching, 1) << "the ghost's own contact with the ground";
  // The ghost is a local, so it has to leave the world before it goes out of scope.
  bullet.Dynamics().removeCollisionObject(&ghost);
}

// Checks the skipping rule alone, on bare collision objects. A pair may go unread only if one side
// is a ghost object without contact response and the other has no entity; missing either condition
// keeps the pair.
TEST(StepPairDispatcherTest, OnlyASilentGhostBesideABodyWithoutAnEntityIsUnread) {
  btCollisionObject withEntity;
  btCollisionObject bare;
  CollisionRecord record;
  record.entity = reinterpret_cast<Entity*>(&record);  // any non-null entity: never called
  withEntity.setUserPointer(&record);
  btGhostObject silentGhost;
  silentGhost.setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
  silentGhost.setUserPointer(&record);
  btGhostObject respondingGhost;
  respondingGhost.setUserPointer(&record);
  // It has the flag but is not a ghost object, so the flag alone must not be enough.
  btCollisionObject silentBody;
  silentBody.setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
  struct Case {
    const btCollisionObject* a;
    const btCollisionObject* b;
    bool unread;
  };
  const Case cases[] = {
      {&silentGhost, &bare, true},        {&bare, &silentGhost, true},
      {&silentGhost, &withEntity, false}, {&respondingGhost, &bare, false},
      {&silentBody, &bare, false},        {&withEntity, &bare, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(StepPairDispatcher::Unread(*cases[i].a, *cases[i].b), cases[i].unread)
        << "case " << i;
  }
}

// The contact is held by pointer so that it can be destroyed while still installed; its destructor
// has to withdraw it, or the global pointer would dangle.
TEST(ContactRecordTest, AContactThatGoesIsNoLongerTheRecord) {
  auto contact = std::make_unique<Contact>(nullptr);
  InstallContactRecord(contact.get(), true);
  EXPECT_EQ(GetContactRecord(), contact.get());
  contact.reset();
  EXPECT_EQ(GetContactRecord(), nullptr);
}

}  // namespace
}  // namespace zrn
