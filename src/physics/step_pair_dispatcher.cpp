/*
 * Leaves out the narrow phase for those pairs of the step's own cache that Unread picks. For that
 * cache dispatchAllCollisionPairs puts StepNearCallback in place for the length of one base-class
 * dispatch; other caches go straight to the base class.
 */
#include "src/physics/step_pair_dispatcher.h"

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include "src/physics/collision_record.h"

namespace zrn {

namespace {

bool SilentGhost(const btCollisionObject& object) {
  return object.getInternalType() == btCollisionObject::CO_GHOST_OBJECT &&
         !object.hasContactResponse();
}

bool WithoutEntity(const btCollisionObject& object) {
  const CollisionRecord* const record = RecordOf(&object);
  return record == nullptr || record->entity == nullptr;
}

}  // namespace

bool StepPairDispatcher::Unread(const btCollisionObject& a, const btCollisionObject& b) {
  // One object may meet both conditions, or each object one of them. A silent ghost with an entity
  // against an object without one qualifies; two silent ghosts that both have entities do not.
  return (SilentGhost(a) || SilentGhost(b)) && (WithoutEntity(a) || WithoutEntity(b));
}

void StepPairDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairs,
                                                   const btDispatcherInfo& info,
                                                   btDispatcher* dispatcher) {
  if (pairs != stepPairs_ || pairs == nullptr) {
    btCollisionDispatcher::dispatchAllCollisionPairs(pairs, info, dispatcher);
    return;
  }
  setNearCallback(&StepPairDispatcher::StepNearCallback);
  btCollisionDispatcher::dispatchAllCollisionPairs(pairs, info, dispatcher);
  // The callback belongs to the whole dispatcher, so it has to go back before another cache is
  // dispatched, or that cache would be thinned as well.
  setNearCallback(&btCollisionDispatcher::defaultNearCallback);
}

void StepPairDispatcher::StepNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                          const btDispatcherInfo& info) {
  const auto* const a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* const b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!Unread(*a, *b)) {
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    return;
  }
  // A manifold made before the pair became unread would keep stale points.
  if (pair.m_algorithm != nullptr) {
    // The algorithm lies in memory owned by the dispatcher, so it is destroyed in place first and
    // its memory returned second. With the pointer null, the default callback creates a new
    // algorithm once the pair is read again.
    pair.m_algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
    pair.m_algorithm = nullptr;
  }
}

}  // namespace zrn
