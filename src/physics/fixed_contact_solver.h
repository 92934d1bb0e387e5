#pragma once
// The contact solver of the physics world: Bullet's sequential impulse
// solver, except that a body whose record says contacts must not move it
// meets its contacts as a fixed body (its contacts still push the other
// body; the body itself moves only by its own velocity, forces and joints),
// and that contacts of a compound child blocked against the other body make
// no constraint: such a block keeps the pair, so the other children still
// collide.

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

#include <memory>
#include <vector>

class btCollisionObject;

namespace zrn {

class CollisionFilter;

class FixedContactSolver final : public btSequentialImpulseConstraintSolver {
 public:
  explicit FixedContactSolver(const CollisionFilter& filter);
  ~FixedContactSolver() override;

 protected:
  void convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info) override;

 private:
  // A fixed object in the body's place with its surface.
  const btCollisionObject* StandIn(const btCollisionObject& body);
  // The manifold without the points of blocked children, or the manifold
  // itself when it has none.
  btPersistentManifold* WithoutBlockedChildren(btPersistentManifold* manifold);

  const CollisionFilter& filter_;
  // The manifolds the solver is given; filtered copies live until the next
  // step, as the solver writes the applied impulses back into their points.
  std::vector<btPersistentManifold*> given_;
  std::vector<std::unique_ptr<btPersistentManifold>> filtered_;
  size_t filteredUsed_ = 0;

  struct Swap {
    btPersistentManifold* manifold;
    const btCollisionObject* first;
    const btCollisionObject* second;
  };
  std::vector<Swap> swaps_;
  std::vector<std::unique_ptr<btCollisionObject>> standIns_;
  size_t used_ = 0;
};

}  // namespace zrn
