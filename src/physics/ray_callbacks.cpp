/*
 * Finds the nearest hit of a ray or convex sweep while leaving out one given object. Bullet first
 * calls needsCollision, where its own group and mask test and then QueryLayers can reject an
 * object before the exact test. Hits that follow reach addSingleResult, which drops the ignored
 * object and hands the others to Bullet's closest-hit base class.
 */
#include "src/physics/ray_callbacks.h"

#include "src/physics/collision_filter.h"
#include "src/physics/collision_record.h"

namespace zrn {

namespace {

const btVector3 kZero(0, 0, 0);

template <typename Callback>
void StartClosest(Callback& callback) {
  callback.m_closestHitFraction = 1.0f;
  callback.m_collisionFilterGroup = btBroadphaseProxy::DefaultFilter;
  callback.m_collisionFilterMask = btBroadphaseProxy::AllFilter;
}

}  // namespace

bool QueryLayers::Admits(const btBroadphaseProxy* proxy) const {
  if (filter == nullptr || layerMask == 0xFFFFFFFFu) return true;
  const CollisionRecord* const record = RecordOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  // An object without a collision record has no layers to compare and is let through.
  return record == nullptr || filter->LayersInteract(layerMask, record->layerMask);
}

ClosestFromMeRay::ClosestFromMeRay(const btCollisionObject* me) : ClosestRayResultCallback(kZero, kZero), me_(me) {
  StartClosest(*this);
  m_flags = 0;
}

bool ClosestFromMeRay::needsCollision(btBroadphaseProxy* proxy) const {
  return ClosestRayResultCallback::needsCollision(proxy) && layers.Admits(proxy);
}

btScalar ClosestFromMeRay::addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) {
  // Returning without calling the base leaves the stored hit and m_closestHitFraction as they
  // were, so the object cannot hide what lies behind it.
  if (result.m_collisionObject == me_) return 1.0f;
  return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
}

RayExceptOne::RayExceptOne(const btCollisionObject* ignored)
    : ClosestRayResultCallback(kZero, kZero), ignored_(ignored) {
  StartClosest(*this);
  m_flags = 0;
}

bool RayExceptOne::needsCollision(btBroadphaseProxy* proxy) const {
  return ClosestRayResultCallback::needsCollision(proxy) && layers.Admits(proxy);
}

btScalar RayExceptOne::addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) {
  if (result.m_collisionObject == ignored_) return 1.0f;
  // The base class overwrites its stored hit without comparing. With 0.3 stored, a later hit at
  // 0.6 stops here and 0.3 stays; an equal fraction goes on and replaces it.
  if (m_closestHitFraction < result.m_hitFraction) return m_closestHitFraction;
  return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
}

ClosestExceptOne::ClosestExceptOne(const btCollisionObject* ignored)
    : ClosestConvexResultCallback(kZero, kZero), ignored_(ignored) {
  StartClosest(*this);
}

bool ClosestExceptOne::needsCollision(btBroadphaseProxy* proxy) const {
  return ClosestConvexResultCallback::needsCollision(proxy) && layers.Admits(proxy);
}

btScalar ClosestExceptOne::addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) {
  if (result.m_hitCollisionObject == ignored_) return 1.0f;
  // The same guard as in RayExceptOne, for sweeps.
  if (m_closestHitFraction < result.m_hitFraction) return m_closestHitFraction;
  return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
}

}  // namespace zrn
