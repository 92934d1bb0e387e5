/*
 * Checks the ray and sweep callbacks that skip one given object. Hits made by hand go straight to
 * addSingleResult, to show which fraction comes back and which object is kept. Rays through a
 * scene with a character then show the same exclusion inside a real Bullet world. The last test
 * asks needsCollision about a hand-built proxy, which must pass both the layer table and Bullet's
 * own group and mask.
 */
#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include "src/physics/collision_filter.h"
#include "src/physics/collision_record.h"
#include "src/physics/ray_callbacks.h"
#include "tests/src/physics/support/character_scene.h"

namespace zrn {
namespace {

// The shape info is null and the normal fixed, as the tests look only at the object and the
// fraction.
btCollisionWorld::LocalRayResult RayResult(const btCollisionObject* object, float fraction) {
  return btCollisionWorld::LocalRayResult(object, nullptr, btVector3(0, 1, 0), fraction);
}

TEST(RayCallbacksTest, StartClosestWithEveryFilterAndZeroEnds) {
  const RayExceptOne ray(nullptr);
  EXPECT_FLOAT_EQ(ray.m_closestHitFraction, 1.0f);
  EXPECT_EQ(ray.m_collisionObject, nullptr);
  EXPECT_EQ(ray.m_collisionFilterGroup, 1);
  EXPECT_EQ(ray.m_collisionFilterMask, -1);
  EXPECT_EQ(ray.layers.layerMask, 0xFFFFFFFFu);
  EXPECT_EQ(ray.m_flags, 0u);
  EXPECT_TRUE(ray.m_rayFromWorld.isZero() && ray.m_rayToWorld.isZero());
  const ClosestExceptOne sweep(nullptr);
  EXPECT_FLOAT_EQ(sweep.m_closestHitFraction, 1.0f);
  EXPECT_EQ(sweep.m_hitCollisionObject, nullptr);
  EXPECT_TRUE(sweep.m_convexFromWorld.isZero() && sweep.m_convexToWorld.isZero());
}

// Bullet reports hits in broadphase order, not by distance.
TEST(RayCallbacksTest, AFartherHitNeverReplacesANearerOne) {
  btCollisionObject near;
  btCollisionObject far;
  btCollisionObject ignored;
  RayExceptOne ray(&ignored);
  auto nearHit = RayResult(&near, 0.3f);
  auto farHit = RayResult(&far, 0.6f);
  auto ignoredHit = RayResult(&ignored, 0.1f);
  ray.addSingleResult(nearHit, true);
  // A farther hit gives back the 0.3 already held. The excluded object gives 1.0 and leaves the
  // stored hit alone, although its own 0.1 is nearer.
  EXPECT_FLOAT_EQ(ray.addSingleResult(farHit, true), 0.3f);
  EXPECT_FLOAT_EQ(ray.addSingleResult(ignoredHit, true), 1.0f);
  EXPECT_EQ(ray.m_collisionObject, &near);
  EXPECT_FLOAT_EQ(ray.m_closestHitFraction, 0.3f);

  ClosestExceptOne sweep(&ignored);
  btCollisionWorld::LocalConvexResult nearSweep(&near, nullptr, btVector3(0, 1, 0), btVector3(1, 2, 3), 0.4f);
  btCollisionWorld::LocalConvexResult farSweep(&far, nullptr, btVector3(1, 0, 0), btVector3(4, 5, 6), 0.7f);
  btCollisionWorld::LocalConvexResult ignoredSweep(&ignored, nullptr, btVector3(1, 0, 0), btVector3(0, 0, 0), 0.1f);
  // Far comes first so that near has to replace it, then once more so that it must be refused:
  // 0.7, 0.4, still 0.4.
  sweep.addSingleResult(farSweep, true);
  sweep.addSingleResult(nearSweep, true);
  EXPECT_FLOAT_EQ(sweep.addSingleResult(farSweep, true), 0.4f);
  EXPECT_FLOAT_EQ(sweep.addSingleResult(ignoredSweep, true), 1.0f);
  EXPECT_EQ(sweep.m_hitCollisionObject, &near);
  EXPECT_EQ(sweep.m_hitPointWorld, btVector3(1, 2, 3));
}

// A ray from inside the character's own ghost, with nothing else near,
// has no hit; the same ray meets a wall beyond it.
TEST(RayCallbacksTest, TheOwnGhostIsNeverHit) {
  test::CharacterScene scene;
  BulletCharacterCtrl& character = scene.Sweeping(test::Placed(0, 0, 0));
  const btCollisionObject* const ghost = &character.Ghost();
  const btVector3 inside = character.Ghost().getWorldTransform().getOrigin();
  const btVector3 out = inside + btVector3(0, 0, 3);

  RayExceptOne except(ghost);
  scene.bullet.Dynamics().rayTest(inside, out, except);
  EXPECT_FALSE(except.hasHit());
  ClosestFromMeRay fromMe(ghost);
  scene.bullet.Dynamics().rayTest(inside, out, fromMe);
  EXPECT_FALSE(fromMe.hasHit());
  EXPECT_FLOAT_EQ(character.CollisionLine(Vector3(0, 0, 3)), 1.0f);

  // The wall is 0.2 thick around z = 2, so its front face is at 1.9 and a ray of length 3 meets it
  // at 1.9 / 3, about 0.633.
  scene.Box(Vector3(0, 1, 2), Vector3(4, 2, 0.2f));
  RayExceptOne blocked(ghost);
  scene.bullet.Dynamics().rayTest(inside, out, blocked);
  ASSERT_TRUE(blocked.hasHit());
  EXPECT_NEAR(blocked.m_closestHitFraction, 1.9f / 3.0f, 1e-4f);
  EXPECT_NEAR(character.CollisionLine(Vector3(0, 0, 3)), 1.9f / 3.0f, 1e-4f);
}

TEST(RayCallbacksTest, QueriesWithLayersSkipObjectsTheTableKeepsApart) {
  CollisionFilter filter;
  btCollisionObject object;
  CollisionRecord record;
  record.layerMask = 0x4;
  object.setUserPointer(&record);
  btBroadphaseProxy proxy;
  proxy.m_clientObject = &object;
  proxy.m_collisionFilterGroup = 1;
  proxy.m_collisionFilterMask = -1;
  RayExceptOne ray(nullptr);
  EXPECT_TRUE(ray.needsCollision(&proxy));
  // The query is on layer 0x1 and the record on 0x4, a pair the fresh table keeps apart.
  ray.layers = QueryLayers{&filter, 0x1};
  EXPECT_FALSE(ray.needsCollision(&proxy));
  filter.SetLayerInteraction(true, 0x1, 0x4);
  EXPECT_TRUE(ray.needsCollision(&proxy));
  // Group 2 against mask ~2 gives 0, so the object is refused even though the table now allows the
  // layer pair.
  proxy.m_collisionFilterGroup = 2;
  ray.m_collisionFilterMask = ~2;
  EXPECT_FALSE(ray.needsCollision(&proxy));
}

}  // namespace
}  // namespace zrn
