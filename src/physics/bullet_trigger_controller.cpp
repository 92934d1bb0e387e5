/*
 * Drives an object that swaps between two Bullet objects sharing one shape and one collision
 * record: a static collision object and a rigid body. ApplyImpulse, ConsumeRestTime and a waking
 * neighbour call SetDynamic, which subscribes the entity to the post-simulate event; the swap
 * itself happens later, in SwitchToDynamic or SwitchToStatic. object_ holds the object in use and
 * spare_ the static one while the body is out, so spare_ also tells which state holds. Both
 * switches take the physics lock, carry the collision blocks across and cancel the event request.
 */
#include "src/physics/bullet_trigger_controller.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>

#include "src/base_world/entity.h"
#include "src/base_world/entity_flags.h"
#include "src/physics/moving_body_info.h"
#include "src/physics/bullet_world.h"
#include "src/physics/physics_lock_hold.h"

namespace zrn {
namespace {

btVector3 ImpulseVector(const Vector3& v) { return btVector3(v.x, v.y, v.z); }

// Asks every static trigger whose box meets the waking body's, and which
// the pair filter would let touch it, to wake as well.
class WakeUpCallback final : public btBroadphaseAabbCallback {
 public:
  WakeUpCallback(btCollisionObject& waking, const btOverlapFilterCallback& filter)
      : waking_(waking), filter_(filter) {}

  // Returning true keeps the broadphase query going, so one unsuitable neighbour does not hide the
  // rest. SetDynamic changes the neighbour's event mask and not its broadphase entry, so the walk
  // is not disturbed.
  bool process(const btBroadphaseProxy* proxy) override {
    const auto* const other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (other == &waking_ || waking_.getBroadphaseHandle() == nullptr) return true;
    if (!filter_.needBroadphaseCollision(waking_.getBroadphaseHandle(), const_cast<btBroadphaseProxy*>(proxy)))
      return true;
    const CollisionRecord* const record = RecordOf(other);
    if (record == nullptr || record->entity == nullptr) return true;
    PhysicsController* const controller = record->entity->GetPhysicsController();
    if (controller != nullptr && controller->IsTrigger() && !controller->IsDynamic()) controller->SetDynamic(true);
    return true;
  }

 private:
  btCollisionObject& waking_;
  const btOverlapFilterCallback& filter_;
};

}  // namespace

// ticks_ is declared ahead of lastRefill_ in the class, so it already holds the callable when
// lastRefill_ reads the first tick.
BulletTriggerController::BulletTriggerController(BulletWorld& world, Entity* entity,
                                                 std::unique_ptr<btCollisionObject> object, float mass,
                                                 float capacity, TickSource ticks)
    : BulletController(world, entity, std::move(object)),
      capacity_(capacity),
      remaining_(capacity),
      ticks_(std::move(ticks)),
      lastRefill_(ticks_()),
      mass_(mass) {
  record_.engineFlags |= CollisionRecord::kTrigger;
}

BulletTriggerController::~BulletTriggerController() = default;

btRigidBody& BulletTriggerController::Body() { return static_cast<btRigidBody&>(*object_); }

// Gives the pose of the entity rather than that of the object, so a body made in SwitchToDynamic
// starts where the entity stands. SwitchToStatic reads it too, to place the static object again.
void BulletTriggerController::getWorldTransform(btTransform& transform) const {
  const Entity* const entity = record_.entity;
  transform = entity != nullptr ? ToBullet(PlaceBody(entity->GetTransform()).unit) : object_->getWorldTransform();
}

void BulletTriggerController::setWorldTransform(const btTransform&) {
  // The body's transform is the object's own; the world writes it back to
  // the entity.
  if (world_ != nullptr) world_->AddMovedEntity(record_.entity);
}

// A static controller answers 1, a positive time, and loses none. From 15 seconds, a call with 10
// leaves 5 and one with 6 leaves -1, which asks for the static state; exactly 0 does not yet.
float BulletTriggerController::ConsumeRestTime(float seconds) {
  if (!IsDynamic()) return 1.0f;
  if (std::isfinite(seconds)) restTime_ -= seconds;
  if (restTime_ < 0.0f) SetDynamic(false);
  return restTime_;
}

void BulletTriggerController::ApplyImpulse(const Vector3& impulse, bool wake) {
  if (!IsFinite(impulse)) return;
  const btVector3 push = ImpulseVector(impulse);
  if (push.isZero()) return;
  if (IsDynamic()) {
    Body().applyCentralImpulse(push);
    if (wake) Body().activate();
    return;
  }
  const int64_t now = ticks_();
  // The unsigned cast turns a tick count that went backwards into a huge elapsed time, and the min
  // then caps the refill at full capacity. With capacity 100, an impulse of 60 leaves 40; 25 ticks
  // later the refill gives 65, and an impulse of 70 leaves -5, which asks for the rigid body.
  const auto elapsed = static_cast<float>(static_cast<uint64_t>(now - lastRefill_));
  remaining_ += std::min(elapsed, capacity_ - remaining_);
  lastRefill_ = now;
  const float squared = push.length2();
  remaining_ -= squared > FLT_MIN ? std::sqrt(squared) : 0.0f;
  if (remaining_ < 0.0f) SetDynamic(true);
}

bool BulletTriggerController::SetDynamic(bool dynamic) {
  const bool wasStatic = !IsDynamic();
  // dynamic equal to wasStatic means the wanted state differs from the current one: a static
  // controller asked for true, or a dynamic one asked for false.
  if (dynamic == wasStatic && record_.entity != nullptr) record_.entity->SetEventMask(EntityEvents::kPostSimulate);
  return wasStatic;
}

void BulletTriggerController::SetTransform(const Matrix4& transform) {
  if (!IsDynamic()) {
    BulletController::SetTransform(transform);
    return;
  }
  if (!IsFinite(transform)) return;
  Body().setCenterOfMassTransform(ToBullet(transform));
  // The world refreshes the boxes of active objects alone, so a sleeping body moved by hand needs
  // its broadphase box updated here.
  if (!IsActive()) UpdateBounds();
}

void BulletTriggerController::SetOrientation(const Matrix3& orientation) {
  if (!IsDynamic()) {
    BulletController::SetOrientation(orientation);
    return;
  }
  Matrix4 turned;
  turned.orientation = orientation;
  if (!IsFinite(turned)) return;
  btTransform placed = Body().getCenterOfMassTransform();
  placed.setBasis(ToBullet(turned).getBasis());
  if (IsPlacedAt(placed, record_.scale)) return;
  Body().setCenterOfMassTransform(placed);
  if (!IsActive()) UpdateBounds();
}

void BulletTriggerController::SetTransformDirect(const Matrix4& transform) {
  if (!IsFinite(transform)) return;
  BulletController::SetTransformDirect(transform);
  SendPhysicsMove();
}

void BulletTriggerController::SendPhysicsMove() {
  Entity* const entity = record_.entity;
  if (entity != nullptr && (entity->EffectiveEventMask() & EntityEvents::kPhysicsMove) != 0) {
    entity->SendEvent(entity, EntityEvents::kPhysicsMove, 0);
  }
}

void BulletTriggerController::SwitchToDynamic() {
  if (IsDynamic() || world_ == nullptr) return;
  const PhysicsLockHold hold(world_->PhysicsLock());
  if (record_.entity != nullptr) record_.entity->ClearEventMask(EntityEvents::kPostSimulate);
  btDiscreteDynamicsWorld& dynamics = world_->Dynamics();
  if (inWorld_) dynamics.removeCollisionObject(object_.get());
  inWorld_ = false;

  auto body = std::make_unique<btRigidBody>(MovingBodyInfo(this, object_->getCollisionShape()));
  body->setCollisionFlags(MovingBodyFlags(false));
  body->setUserPointer(&record_);
  body->setInterpolationWorldTransform(body->getWorldTransform());
  if (body->getCollisionShape() != nullptr && mass_ > 0.0f) {
    btVector3 inertia(0, 0, 0);
    body->getCollisionShape()->calculateLocalInertia(mass_, inertia);
    body->setMassProps(mass_, inertia);
  }
  body->updateInertiaTensor();
  // Blocks made on the static object hold for the body while it moves.
  world_->Filter().MoveBlocks(object_.get(), body.get());
  // From here spare_ is set, so IsDynamic() is true and Body() may cast object_; the code above
  // has to work through the local body pointer.
  spare_ = std::move(object_);
  object_ = std::move(body);
  staticLayers_ = record_.layerMask;
  record_.layerMask = 0xFFFFFFFFu;
  if (!HasShape()) return;
  dynamics.addRigidBody(&Body(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  inWorld_ = true;
  // The static triggers beside it are those its box meets: a query of the
  // broadphase, not a pass over every pair of the world.
  dynamics.updateSingleAabb(object_.get());
  const btBroadphaseProxy& proxy = *object_->getBroadphaseHandle();
  WakeUpCallback wake(*object_, world_->Filter());
  dynamics.getBroadphase()->aabbTest(proxy.m_aabbMin, proxy.m_aabbMax, wake);
  SetActive(1);
}

void BulletTriggerController::SwitchToStatic() {
  if (!IsDynamic() || world_ == nullptr) return;
  const PhysicsLockHold hold(world_->PhysicsLock());
  if (Entity* const entity = record_.entity) {
    entity->ClearEventMask(EntityEvents::kPostSimulate);
    entity->SetEventMask(EntityEvents::kContact);
  }
  btDiscreteDynamicsWorld& dynamics = world_->Dynamics();
  if (inWorld_) dynamics.removeRigidBody(&Body());
  inWorld_ = false;
  // The rigid body stays alive in this local until the blocks have been moved off it, and is
  // destroyed before the lock is released.
  std::unique_ptr<btCollisionObject> body = std::move(object_);
  object_ = std::move(spare_);
  object_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT);
  btTransform placed;
  getWorldTransform(placed);
  object_->setWorldTransform(placed);
  object_->setInterpolationWorldTransform(placed);
  record_.layerMask = staticLayers_;
  world_->Filter().MoveBlocks(body.get(), object_.get());
  // This goes through BulletWorld::Enter, so a switch made from a post-simulate handler joins the
  // world once the step has ended.
  world_->AddStaticObject(*this);
  remaining_ = capacity_;
  restTime_ = kRestTime;
}

}  // namespace zrn
