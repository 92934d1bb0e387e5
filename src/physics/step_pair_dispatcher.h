#pragma once
// The Bullet dispatcher of a physics world: in the world's own step, a pair
// whose contacts nothing reads gets no narrow phase.
//
// The step's manifolds are read by the solver (pairs that need a response)
// and by the contact report (pairs with an entity on both sides). A
// character's ghost against the terrain is neither, yet every character
// overlaps the terrain in every substep; the character's own contacts come
// from its ghost's pair cache, which is dispatched apart and unchanged.

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>

class btOverlappingPairCache;

namespace zrn {

class StepPairDispatcher final : public btCollisionDispatcher {
 public:
  explicit StepPairDispatcher(btCollisionConfiguration* configuration)
      : btCollisionDispatcher(configuration) {}

  // The world's broadphase cache: only its pairs are thinned.
  void SetStepPairs(const btOverlappingPairCache* pairs) { stepPairs_ = pairs; }

  void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                 btDispatcher* dispatcher) override;

  // Whether the step's manifold of the two would be read by nobody: one is
  // a ghost without contact response (never solved) and one has no entity
  // (never reported).
  static bool Unread(const btCollisionObject& a, const btCollisionObject& b);

 private:
  static void StepNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                               const btDispatcherInfo& info);

  const btOverlappingPairCache* stepPairs_ = nullptr;
};

}  // namespace zrn
