#pragma once
// The contact solver of the physics world: Bullet's sequential impulse
// solver, except that a body whose record says contacts must not move it
// meets its contacts as a fixed body. Its contacts still push the other
// body; the body itself moves only by its own velocity, forces and joints.

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

#include <memory>
#include <vector>

class btCollisionObject;

namespace zrn {

class FixedContactSolver final : public btSequentialImpulseConstraintSolver {
 public:
  FixedContactSolver();
  ~FixedContactSolver() override;

 protected:
  void convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info) override;

 private:
  // A fixed object in the body's place with its surface.
  const btCollisionObject* StandIn(const btCollisionObject& body);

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
