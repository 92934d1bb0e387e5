#include "src/physics/fixed_contact_solver.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include "src/physics/collision_filter.h"
#include "src/physics/collision_record.h"

namespace zrn {
namespace {

bool ContactsMayNotMove(const btCollisionObject* object) {
  const CollisionRecord* const record = RecordOf(object);
  return record != nullptr && (record->engineFlags & CollisionRecord::kFixedContacts) != 0;
}

}  // namespace

FixedContactSolver::FixedContactSolver(const CollisionFilter& filter) : filter_(filter) {}
FixedContactSolver::~FixedContactSolver() = default;

const btCollisionObject* FixedContactSolver::StandIn(const btCollisionObject& body) {
  if (used_ == standIns_.size()) standIns_.push_back(std::make_unique<btCollisionObject>());
  btCollisionObject& standIn = *standIns_[used_++];
  standIn.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  standIn.setWorldTransform(body.getWorldTransform());
  standIn.setFriction(body.getFriction());
  standIn.setRestitution(body.getRestitution());
  standIn.setRollingFriction(body.getRollingFriction());
  standIn.setSpinningFriction(body.getSpinningFriction());
  standIn.setAnisotropicFriction(body.getAnisotropicFriction());
  standIn.setCompanionId(-1);
  standIn.setUserPointer(body.getUserPointer());
  return &standIn;
}

btPersistentManifold* FixedContactSolver::WithoutBlockedChildren(btPersistentManifold* manifold) {
  const btCollisionObject* const first = manifold->getBody0();
  const btCollisionObject* const second = manifold->getBody1();
  const CollisionRecord* const a = RecordOf(first);
  const CollisionRecord* const b = RecordOf(second);
  // A block needs a record with blocks on both sides, so most manifolds leave here before the
  // costlier filter lookups.
  if (a == nullptr || b == nullptr || a->blockCount == 0 || b->blockCount == 0) return manifold;
  if (!filter_.HasChildBlocks(first, second)) return manifold;
  const auto blocked = [&](const btManifoldPoint& point) {
    return filter_.ChildBlocked(first, point.m_index0, second) || filter_.ChildBlocked(second, point.m_index1, first);
  };
  bool any = false;
  for (int i = 0; i < manifold->getNumContacts() && !any; ++i) any = blocked(manifold->getContactPoint(i));
  if (!any) return manifold;
  if (filteredUsed_ == filtered_.size()) filtered_.push_back(std::make_unique<btPersistentManifold>());
  btPersistentManifold& copy = *filtered_[filteredUsed_++];
  copy = *manifold;
  // Bullet fills a removed slot with the last point. Going down, that point has already been
  // checked: with points 0 to 3 and 1 blocked, point 3 moves into slot 1 after its own test.
  for (int i = copy.getNumContacts() - 1; i >= 0; --i) {
    if (blocked(copy.getContactPoint(i))) copy.removeContactPoint(i);
  }
  return &copy;
}

// The manifolds keep their bodies once the contacts are made: the
// constraints hold only solver bodies and contact points.
void FixedContactSolver::convertContacts(btPersistentManifold** manifolds, int count,
                                         const btContactSolverInfo& info) {
  swaps_.clear();
  used_ = 0;
  filteredUsed_ = 0;
  // Most steps have no block at all: the manifolds go as they are.
  if (filter_.HasBlocks()) {
    // The replacements go into a list of our own, so the caller's array keeps its manifolds.
    given_.assign(manifolds, manifolds + count);
    for (btPersistentManifold*& manifold : given_) manifold = WithoutBlockedChildren(manifold);
    manifolds = given_.data();
  }
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* const manifold = manifolds[i];
    const btCollisionObject* const first = manifold->getBody0();
    const btCollisionObject* const second = manifold->getBody1();
    const bool fixFirst = ContactsMayNotMove(first);
    const bool fixSecond = ContactsMayNotMove(second);
    if (!fixFirst && !fixSecond) continue;
    // Records the manifold really handed to the solver, which may be a filtered copy, with its
    // true bodies for the restore below.
    swaps_.push_back(Swap{manifold, first, second});
    manifold->setBodies(fixFirst ? StandIn(*first) : first, fixSecond ? StandIn(*second) : second);
  }
  btSequentialImpulseConstraintSolver::convertContacts(manifolds, count, info);
  for (const Swap& swap : swaps_) swap.manifold->setBodies(swap.first, swap.second);
}

}  // namespace zrn
