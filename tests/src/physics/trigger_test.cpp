/*
 * Checks trigger bodies, which stand as static objects until impulses use up their capacity, then
 * turn into dynamic rigid bodies and return to static once their rest time is spent. A switch has
 * two stages: an impulse, a waking neighbour or spent rest time only sets the post-simulate bit in
 * the owner's event mask, and SwitchToDynamic or SwitchToStatic does the change and clears the
 * bit. The tests call these two directly instead of waiting for the event. Capacity refills with a
 * tick counter that the fixture controls. The Bullet object is asked for anew after a switch
 * instead of being kept.
 */
#include <gtest/gtest.h>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <memory>
#include <vector>

#include "src/base_world/entity_flags.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_trigger_controller.h"
#include "src/physics/bullet_world.h"
#include "tests/src/base_world/support/test_world.h"

namespace zrn {
namespace {

class TriggerTest : public testing::Test {
 protected:
  TriggerTest() : world(manager.CreateWorld("")), bullet(static_cast<BulletWorld&>(*world)) {
    world->SetOwner(&owner);
    // Replaces the clock with the fixture's counter, so capacity refills only when a test moves it
    // and results do not depend on the speed of the machine.
    bullet.SetTriggerTickSource([this] { return now; });
    world->SetLayerInteraction(true, 0xFFFFFFFFu, 0xFFFFFFFFu);
    box = manager.CreateBoxShape(Vector3(1.0f, 1.0f, 1.0f));
  }
  ~TriggerTest() override {
    for (auto& entity : entities) entity->SetPhysicsController(nullptr);
    // The bodies share this one shape, so it is destroyed after their controllers have been
    // cleared.
    manager.DestroyShape(box);
  }

  test::PlacedEntity& NewEntity(float x, float y, float z) {
    entities.push_back(std::make_unique<test::PlacedEntity>());
    Matrix4 placement = kIdentityMatrix4;
    placement.position = Vector3(x, y, z);
    entities.back()->SetWorldTransform(placement);
    return *entities.back();
  }

  // Boxes 1 m across; mass 2 and strength 5 give a capacity of 100.
  BulletTriggerController& Trigger(float x, float y, float z, float mass = 2.0f, float strength = 5.0f) {
    GeometryElement element;
    element.shape = box;
    PhysicsController* const made =
        world->CreateTriggerBody(&NewEntity(x, y, z), &element, 1, kIdentityMatrix4, mass, strength, -1);
    EXPECT_NE(made, nullptr);
    return *static_cast<BulletTriggerController*>(made);
  }

  static bool SwitchRequested(const BulletTriggerController& trigger) {
    // A pending switch shows up as the owner listening for the post-simulate event; the trigger
    // itself has not changed yet.
    return (trigger.Owner()->EventMask() & EntityEvents::kPostSimulate) != 0;
  }

  BulletManager manager;
  std::unique_ptr<PhysicsWorld> world;
  BulletWorld& bullet;
  test::TestWorld owner;
  btCollisionShape* box = nullptr;
  int64_t now = 1000;
  std::vector<std::unique_ptr<test::PlacedEntity>> entities;
};

TEST_F(TriggerTest, ATriggerRestsAsAStaticObjectWithItsCapacity) {
  BulletTriggerController& trigger = Trigger(0, 5, 0);
  EXPECT_TRUE(trigger.IsTrigger());
  EXPECT_FALSE(trigger.IsDynamic());
  EXPECT_STREQ(trigger.GetClassName(), "BulletController");
  EXPECT_FLOAT_EQ(trigger.Capacity(), 100.0f);
  EXPECT_FLOAT_EQ(trigger.RemainingCapacity(), 100.0f);
  EXPECT_FLOAT_EQ(trigger.GetMass(), 2.0f);
  // Static (1) and skipped by Bullet's debug drawing (32), as for the landscape body. Group 2
  // below is Bullet's static filter.
  EXPECT_EQ(trigger.Object().getCollisionFlags(), 0x21);
  EXPECT_NE(trigger.Record().engineFlags & CollisionRecord::kTrigger, 0u);
  EXPECT_TRUE(trigger.InWorld());
  EXPECT_EQ(trigger.Object().getBroadphaseHandle()->m_collisionFilterGroup, 2);
  EXPECT_FLOAT_EQ(trigger.ConsumeRestTime(4.0f), 1.0f) << "a static trigger has no rest time to spend";
  EXPECT_FLOAT_EQ(trigger.RestTime(), 15.0f);
  world->Advance(0.5f);
  EXPECT_FLOAT_EQ(trigger.Owner()->GetTransform().position.y, 5.0f) << "it does not fall while static";
  EXPECT_EQ(world->CreateTriggerBody(nullptr, nullptr, 0, kIdentityMatrix4, 1.0f, 1.0f, -1), nullptr);
}

TEST_F(TriggerTest, ImpulsesBeyondTheCapacityRequestTheSwitch) {
  BulletTriggerController& trigger = Trigger(0, 5, 0);
  // The length is sqrt(3600 + 6400) = 100. The counter stands still in this test, so nothing
  // refills between the impulses and even 0.01 more goes over.
  trigger.ApplyImpulse(Vector3(60.0f, 80.0f, 0.0f), true);  // length 100: all of it
  EXPECT_FLOAT_EQ(trigger.RemainingCapacity(), 0.0f);
  EXPECT_FALSE(SwitchRequested(trigger)) << "exactly the capacity holds";
  trigger.ApplyImpulse(Vector3(), true);
  EXPECT_FALSE(SwitchRequested(trigger)) << "a zero impulse does nothing";
  trigger.ApplyImpulse(Vector3(0.0f, 0.01f, 0.0f), true);
  EXPECT_TRUE(SwitchRequested(trigger));
  EXPECT_FALSE(trigger.IsDynamic()) << "the switch waits for the post-simulate";
}

TEST_F(TriggerTest, TheCapacityRefillsOneUnitPerTick) {
  // Both capacities fit mass * strength * 10: 2 * 5 * 10 = 100 and 1000 * 10 * 10 = 100,000.
  BulletTriggerController& trigger = Trigger(0, 5, 0, 1000.0f, 10.0f);  // capacity 100,000
  trigger.ApplyImpulse(Vector3(30000.0f, 0.0f, 0.0f), false);
  trigger.ApplyImpulse(Vector3(0.0f, 20000.0f, 0.0f), false);
  EXPECT_FLOAT_EQ(trigger.RemainingCapacity(), 50000.0f) << "two impulses in one tick both draw";
  now += 10000;  // 1 ms of 100 ns ticks
  trigger.ApplyImpulse(Vector3(0.0f, 0.0f, 1.0f), false);
  // 50,000 plus 10,000 refilled ticks, less the impulse of 1, is 59,999.
  EXPECT_FLOAT_EQ(trigger.RemainingCapacity(), 59999.0f);
  now += 10'000'000;
  trigger.ApplyImpulse(Vector3(0.0f, 0.0f, 1.0f), false);
  // The refill is capped first and the impulse drawn afterwards: 100,000 - 1 = 99,999. In the
  // other order the full 100,000 would remain.
  EXPECT_FLOAT_EQ(trigger.RemainingCapacity(), 99999.0f) << "never past the capacity";
  EXPECT_FALSE(SwitchRequested(trigger));
}

TEST_F(TriggerTest, ATriggerTurnsDynamicFallsAndComesBackToRest) {
  BulletTriggerController& trigger = Trigger(0, 5, 0);
  // Only files the request and returns true; the trigger becomes dynamic with the direct call
  // below.
  EXPECT_TRUE(trigger.SetDynamic(true));
  EXPECT_TRUE(SwitchRequested(trigger));
  trigger.SwitchToDynamic();
  EXPECT_FALSE(SwitchRequested(trigger));
  ASSERT_TRUE(trigger.IsDynamic());
  EXPECT_EQ(trigger.Object().getInternalType(), btCollisionObject::CO_RIGID_BODY);
  // Bullet stores the inverse mass, and 1 / 2 = 0.5 shows that the trigger's mass carried over to
  // the rigid body.
  EXPECT_FLOAT_EQ(static_cast<btRigidBody&>(trigger.Object()).getInvMass(), 0.5f);
  EXPECT_FALSE(trigger.SetDynamic(true)) << "already dynamic";
  EXPECT_FALSE(SwitchRequested(trigger));

  for (int frame = 0; frame < 10; ++frame) world->Advance(1.0f / 30.0f);
  EXPECT_LT(trigger.Owner()->GetTransform().position.y, 4.8f) << "the entity follows the falling body";

  trigger.ApplyImpulse(Vector3(0.0f, 10.0f, 0.0f), true);
  EXPECT_FLOAT_EQ(trigger.RemainingCapacity(), 100.0f) << "a dynamic trigger takes impulses as velocity";

  // 15 - 10 = 5 shows that the ten frames above spent no rest time by themselves. The next call
  // takes it to -1, and falling below zero is what requests the return to static.
  EXPECT_FLOAT_EQ(trigger.ConsumeRestTime(10.0f), 5.0f);
  EXPECT_FALSE(SwitchRequested(trigger));
  EXPECT_LT(trigger.ConsumeRestTime(6.0f), 0.0f);
  EXPECT_TRUE(SwitchRequested(trigger));

  const float restedAt = trigger.Owner()->GetTransform().position.y;
  // Gives the body sideways speed just before the switch. The static object must stand where the
  // entity was left, and capacity and rest time start afresh.
  trigger.ApplyImpulse(Vector3(50.0f, 0.0f, 0.0f), false);
  trigger.SwitchToStatic();
  EXPECT_FALSE(trigger.IsDynamic());
  EXPECT_FALSE(SwitchRequested(trigger));
  EXPECT_NE(trigger.Owner()->EventMask() & EntityEvents::kContact, 0u) << "hits become impulses again";
  EXPECT_FLOAT_EQ(trigger.RemainingCapacity(), 100.0f);
  EXPECT_FLOAT_EQ(trigger.RestTime(), 15.0f);
  EXPECT_EQ(trigger.Object().getCollisionFlags(), 0x21);
  EXPECT_TRUE(trigger.InWorld());
  EXPECT_NEAR(trigger.Object().getWorldTransform().getOrigin().y(), restedAt, 1e-4f);
  trigger.ResetRestTime();
  // A reset leaves just 0.5, much less than the 15 that a switch to static gives.
  EXPECT_FLOAT_EQ(trigger.RestTime(), 0.5f);
  world->Advance(0.5f);
  EXPECT_NEAR(trigger.Owner()->GetTransform().position.y, restedAt, 1e-4f);
}

TEST_F(TriggerTest, AWakingTriggerWakesTheStaticTriggersItTouches) {
  BulletTriggerController& waking = Trigger(0, 5, 0);
  // The boxes are 1 m across and 0.9 apart, so they overlap the waking one by 0.1; the far one is
  // 20 m away.
  BulletTriggerController* const touching[] = {&Trigger(0.9f, 5, 0), &Trigger(-0.9f, 5, 0), &Trigger(0, 5, 0.9f)};
  BulletTriggerController& far = Trigger(20, 5, 0);
  BulletTriggerController& moving = Trigger(0, 5, -0.9f);
  moving.SwitchToDynamic();
  // Its own waking asked its neighbours; start again from no requests.
  for (auto& entity : entities) entity->ClearEventMask(EntityEvents::kPostSimulate);

  waking.SwitchToDynamic();
  for (BulletTriggerController* neighbour : touching) {
    EXPECT_TRUE(SwitchRequested(*neighbour));
    // Neighbours are only asked to switch, so waking spreads one switch at a time and not all at
    // once within this call.
    EXPECT_FALSE(neighbour->IsDynamic());
  }
  EXPECT_FALSE(SwitchRequested(far));
  EXPECT_FALSE(SwitchRequested(moving)) << "a dynamic neighbour is left alone";
  EXPECT_FALSE(SwitchRequested(waking));
}

TEST_F(TriggerTest, ATriggerRemovedWhileDynamicGoesCleanly) {
  BulletTriggerController& trigger = Trigger(0, 5, 0);
  trigger.SwitchToDynamic();
  world->Advance(1.0f / 30.0f);
  // The trigger's owner is the first entity made in this test. Its body is dynamic by now, so
  // removal has to find the rigid body and not the static object it began with.
  world->RemoveBody(entities[0].get());
  EXPECT_EQ(bullet.Dynamics().getNumCollisionObjects(), 0);
  // Another step after the removal would run into anything that still refers to the removed body.
  world->Advance(1.0f / 30.0f);
}

TEST_F(TriggerTest, CollisionBlocksFollowTheTriggerThroughBothSwitches) {
  BulletTriggerController& trigger = Trigger(0, 0, 0);
  GeometryElement element;
  element.shape = box;
  // Stands 3 m above the trigger, so the two do not touch and the test is about the recorded block
  // alone.
  Entity& crate = NewEntity(0, 3, 0);
  auto& other = *static_cast<BulletController*>(world->CreateDynamicBody(&crate, &element, 1, {}, 1.0f));
  PhysicsCollisionBlock* block = world->BlockCollision(trigger.Owner(), &crate);
  ASSERT_NE(block, nullptr);

  trigger.SwitchToDynamic();
  // Blocks are looked up by Bullet object, so a switch has to carry the block over to the object
  // now in use.
  EXPECT_TRUE(bullet.Filter().Blocked(&trigger.Object(), &other.Object())) << "the rigid body keeps the block";
  EXPECT_TRUE(bullet.Filter().IsLiveBlock(block));
  trigger.SwitchToStatic();
  EXPECT_TRUE(bullet.Filter().Blocked(&trigger.Object(), &other.Object())) << "and hands it back";

  trigger.SwitchToDynamic();
  world->RemoveBody(trigger.Owner());
  // The block may be gone by now, so its pointer is only handed over for a lookup and not read
  // here.
  EXPECT_FALSE(bullet.Filter().IsLiveBlock(block)) << "no block outlives the body it named";
  EXPECT_FALSE(bullet.Filter().HasBlocks());
}

}  // namespace
}  // namespace zrn
