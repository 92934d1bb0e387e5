/*
 * Carries the parts of a Bullet character that do not depend on how it walks: entering and leaving
 * the world, suspension, placing the ghost, and the velocity it gains from impulses. A derived
 * controller calls Place, sets its shapes and then calls Enter; from there Bullet calls
 * updateAction, which leads to the derived UpdateAction. Ground moves go through the derived
 * StepMove, and pushes through the derived StartFalling. The ghost's origin lies centerOffset_
 * above the feet, so GetTransform takes the offset off and Land adds it.
 */
#include "src/physics/bullet_character_base.h"

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

#include "src/base_world/entity.h"
#include "src/base_world/entity_flags.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_world.h"
#include "src/physics/contact_report.h"
#include "src/physics/ray_callbacks.h"
#include "src/script/classes/contact.h"

namespace zrn {

namespace {

const Vector3 kWorldUp(0.0f, 1.0f, 0.0f);

}  // namespace

// The ghost has to be the pair-caching kind: Ghost() casts to it without a check, and
// RefreshContacts and ForEachManifold work on its own pair cache.
BulletCharacterBase::BulletCharacterBase(BulletWorld& world, Entity* owner)
    : PhysicsCharacterCtrl(world, owner, std::make_unique<btPairCachingGhostObject>()) {}

BulletCharacterBase::~BulletCharacterBase() { Destroy(); }

bool BulletCharacterBase::Finite(const btVector3& v) {
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

btDiscreteDynamicsWorld& BulletCharacterBase::Dynamics() { return world_->Dynamics(); }

void BulletCharacterBase::Place(const Matrix4& transform) {
  btTransform start = btTransform::getIdentity();
  // The origin gets the position without centerOffset_, which is still zero before the first shape
  // is set. Setting the shape then raises the origin and keeps the feet here.
  start.setOrigin(ToBulletVector(transform.position));
  object_->setWorldTransform(start);
  TurnUpright(transform.orientation, kWorldUp);
  // The manager hands the default material with a reference taken.
  material_ = AdoptRef(world_->Manager().GetDefaultMaterial());
}

void BulletCharacterBase::Enter(uint32_t ownerEvents) {
  // Bullet's solver leaves the ghost's contacts unanswered with this flag, since the character
  // works out its own moves. The record carries the same fact for the engine.
  object_->setCollisionFlags(object_->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  record_.engineFlags |= CollisionRecord::kNoContactResponse;
  if (Entity* const owner = Owner()) owner->SetEventMask(ownerEvents);
  Dynamics().addCollisionObject(object_.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  // Placed() turns true here, so rays, sweeps and contact refreshes give plain "nothing met"
  // answers until Enter has run.
  inWorld_ = true;
  Dynamics().addAction(this);
  actionAdded_ = true;
}

void BulletCharacterBase::Destroy() {
  if (world_ == nullptr) return;
  // Bullet keeps a raw pointer to the action, so it must be off the list before this object goes.
  // actionAdded_ stops a suspended character, already off the list, from being removed again.
  if (actionAdded_) Dynamics().removeAction(this);
  actionAdded_ = false;
  active_ = false;
  world_->Forget(*this);
}

void BulletCharacterBase::updateAction(btCollisionWorld* /*world*/, btScalar dt) {
  if (world_ != nullptr) UpdateAction(dt);
}

// Suspension takes away the action alone; the ghost stays in the Bullet world and can still be met
// by others. Resuming needs inWorld_, and a repeated call with the same value changes nothing.
void BulletCharacterBase::SetSuspended(bool suspended) {
  if (world_ == nullptr) return;
  if (suspended && active_) {
    if (actionAdded_) Dynamics().removeAction(this);
    actionAdded_ = false;
    active_ = false;
  } else if (!suspended && !active_ && inWorld_) {
    Dynamics().addAction(this);
    actionAdded_ = true;
    active_ = true;
  }
}

// Returns the state reached, not the one asked for. Zero suspends and any other mode tries to
// resume.
bool BulletCharacterBase::SetActive(int32_t mode) {
  SetSuspended(mode == 0);
  return active_;
}

float BulletCharacterBase::ConsumeImpulse(Entity** lastContact) {
  const float sum = impulseSum_;
  impulseSum_ = 0.0f;
  // The sum is cleared by the read but the entity is not, so a sum of zero can come with the
  // entity of an earlier contact.
  if (lastContact != nullptr) *lastContact = lastContactEntity_;
  return sum;
}

Vector3 BulletCharacterBase::GetVelocity() const { return Vector3(velocity_.x(), velocity_.y(), velocity_.z()); }

void BulletCharacterBase::SetMass(float mass) {
  // Zero and negative masses are stored too; Push then adds no velocity.
  if (std::isfinite(mass)) mass_ = mass;
}

Matrix4 BulletCharacterBase::GetTransform() const {
  btTransform feet = object_->getWorldTransform();
  feet.setOrigin(feet.getOrigin() - centerOffset_);
  return FromBullet(feet);
}

void BulletCharacterBase::SetOrigin(const btVector3& origin) {
  object_->getWorldTransform().setOrigin(origin);
  // Both transforms are set so that Bullet does not see a placed ghost as travelling from its old
  // place. The broadphase box is not refreshed here; code that needs pairs at the new place calls
  // updateSingleAabb first.
  object_->setInterpolationWorldTransform(object_->getWorldTransform());
}

void BulletCharacterBase::TurnUpright(const Matrix3& orientation, const Vector3& up) {
  const Vector3 aside = orientation.Aside().Normalized();
  Matrix4 upright = kIdentityMatrix4;
  // Crossing with up drops pitch and roll: aside (1,0,0) and up (0,1,0) give the direction
  // (0,0,1). If the result is not finite, the ghost keeps its old basis.
  upright.orientation.SetDirectionAndUp(aside.Cross(up), up);
  if (!IsFinite(upright)) return;
  object_->getWorldTransform().setBasis(ToBullet(upright).getBasis());
}

void BulletCharacterBase::SetOrientation(const Matrix3& orientation) {
  Matrix4 transform = GetTransform();
  transform.orientation = orientation;
  // The Matrix3 overload in this class hides the Matrix4 one by name, so the call goes through the
  // base type to reach it.
  static_cast<PhysicsCharacterCtrl*>(this)->SetOrientation(transform);
}

void BulletCharacterBase::TakeShape(btConvexShape& shape, bool hold) {
  if (PhysicsMaterial* const material = material_.Get()) shape.setUserIndex(world_->Manager().MaterialSlot(*material));
  // The search keeps a shape from being held twice, as when the sweep and body shapes are the same
  // object or are set again. A shape on the stack must be passed with hold false.
  if (hold && std::find(heldShapes_.begin(), heldShapes_.end(), &shape) == heldShapes_.end()) Hold(&shape);
}

void BulletCharacterBase::RefreshContacts() {
  btDiscreteDynamicsWorld& dynamics = Dynamics();
  btDispatcher* const dispatcher = dynamics.getDispatcher();
  btHashedOverlappingPairCache* const pairs = Ghost().getOverlappingPairCache();
  // Cleaning first throws away the cached contacts, which may belong to an earlier place or shape;
  // the dispatch then computes new ones. Manifold pointers taken before this call are no longer
  // valid.
  pairs->cleanProxyFromPairs(object_->getBroadphaseHandle(), dispatcher);
  dispatcher->dispatchAllCollisionPairs(pairs, dynamics.getDispatchInfo(), dispatcher);
}

float BulletCharacterBase::Line(const btVector3& vector, uint32_t layers) {
  if (!Placed() || !Finite(vector)) return 1.0f;
  ClosestFromMeRay ray(object_.get());
  ray.layers = QueryLayers{&world_->Filter(), layers};
  Dynamics().rayTest(Origin(), Origin() + vector, ray);
  // A share of the vector: 10 long and blocked after 4 gives 0.4. 1.0 means nothing was met, and
  // is also the answer for an unplaced character or a non-finite vector.
  return ray.m_closestHitFraction;
}

// An impulse gives a speed per second; the fall velocity is held per
// simulation step, so the speed is taken over one step's length. Taken
// whole, a blast's 15 m/s push would carry a character 600 m a second.
void BulletCharacterBase::ApplyImpulse(const Vector3& impulse, bool /*wake*/) {
  Push(ToBulletVector(impulse) * BulletWorld::kSubstep);
}

void BulletCharacterBase::Push(const btVector3& impulse) {
  // These cases must leave before StartFalling, or a zero impulse would start a fall.
  if (!active_ || !Finite(impulse) || impulse.isZero()) return;
  // A grounded character starts its fall first, so the fall's start
  // velocity does not replace what the impulse gives.
  StartFalling();
  // A character without mass cannot take a velocity from an impulse.
  if (mass_ > 0.0f) velocity_ += impulse / mass_;
}

void BulletCharacterBase::Land(const btVector3& point) {
  SetOrigin(point + centerOffset_);
  SetFalling(false);
}

void BulletCharacterBase::FallOn(Matrix4& transform) {
  // velocity_ is a distance per step, so it is added whole, without a time factor.
  SetOrigin(Origin() + velocity_);
  transform = GetTransform();
}

float BulletCharacterBase::MoveOnGround(Matrix4& transform) {
  if (displacement_.isZero()) return 0.0f;
  if (!active_) {
    // While suspended the body takes the requested place unswept, yet the returned fraction is 0.
    SetOrigin(ToBulletVector(transform.position) + centerOffset_);
    return 0.0f;
  }
  const float moved = StepMove();
  transform = GetTransform();
  return moved;
}

void BulletCharacterBase::TranslateOnGround() {
  if (displacement_.isZero() || IsFalling()) return;
  if (!active_) {
    SetOrigin(Origin() + displacement_);
    return;
  }
  StepMove();
}

btVector3 BulletCharacterBase::CollectImpulses(const ImpulseRule& rule) {
  btVector3 impulse(0, 0, 0);
  if (!Placed()) return impulse;
  RefreshContacts();
  const btCollisionObject* const ghost = object_.get();
  ForEachManifold([&](btPersistentManifold& manifold) {
    if (manifold.getNumContacts() == 0) return;
    const btCollisionObject* const a = manifold.getBody0();
    const btCollisionObject* const b = manifold.getBody1();
    if (IsResting(*a) && IsResting(*b)) return;
    const bool ghostFirst = a == ghost;
    if (!ghostFirst && b != ghost) return;
    const btCollisionObject* const other = ghostFirst ? b : a;
    const btRigidBody* const body = btRigidBody::upcast(other);
    const CollisionRecord* const otherRecord = RecordOf(other);
    Entity* const owner = Owner();
    if (body == nullptr || otherRecord == nullptr || otherRecord->entity == nullptr || owner == nullptr) return;
    Entity* const otherEntity = otherRecord->entity;
    // With neither side listening the manifold is dropped whole, so it gives no push either.
    if (!ListensToContact(owner) && !ListensToContact(otherEntity)) return;
    float otherMass = 0.0f;
    if (rule.controllerMass) {
      const PhysicsController* const controller = otherEntity->GetPhysicsController();
      otherMass = controller != nullptr ? controller->GetMass() : 0.0f;
    } else if (body->getInvMass() > 0.0f) {
      // A static body has inverse mass 0 and keeps otherMass at 0: its contacts are reported below
      // but do not push.
      otherMass = 1.0f / body->getInvMass();
    }
    SelectContactPoints(manifold, selected_);
    for (const btManifoldPoint* const point : selected_) {
      const btVector3 otherBefore =
          PointVelocity(other, ghostFirst ? point->m_localPointB : point->m_localPointA, true);
      const btVector3 otherNow = PointVelocity(other, ghostFirst ? point->m_localPointB : point->m_localPointA, false);
      // Body 1's side less body 0's.
      const btVector3 before = ghostFirst ? otherBefore - velocity_ : velocity_ - otherBefore;
      // The threshold is compared with a squared speed.
      if (before.length2() < kSlowestReportedContact) continue;
      btVector3 after = ghostFirst ? otherNow - velocity_ : velocity_ - otherNow;
      // Under this rule only the direction counts: afterNormal falls between -1 and 1, whatever
      // the speed.
      if (rule.cosine) after = after.fuzzyZero() ? btVector3(0, 0, 0) : after.normalized();
      const btVector3& normalOnB = point->m_normalWorldOnB;
      const float afterNormal = after.dot(normalOnB);
      Contact* const record = GetContactRecord();
      if (record != nullptr) {
        // The velocity is worked out again because after may have been normalised above; the
        // record takes the real one.
        FillContact(*record, *point, before, ghostFirst ? otherNow - velocity_ : velocity_ - otherNow);
        record->normalVelocityAfter = afterNormal;
      }
      // The rigid body's entity hears the contact from its own side.
      btVector3 normal = normalOnB;
      if (ghostFirst) {
        if (record != nullptr) TurnContact(*record);
        normal = -normal;
      }
      // Sent ahead of the two checks below, so the entity hears the contact even when no impulse
      // follows.
      if (ListensToContact(otherEntity)) otherEntity->SendEvent(owner, EntityEvents::kContact, ContactArgument(record));
      if (!rule.whileFalling && IsFalling()) continue;
      if (otherMass <= 0.0f) continue;
      // The rule gives the rigid body's push along its own normal: the
      // character takes the reaction.
      impulse = normal * (-afterNormal * otherMass);
      // With the ghost first, a body of mass 5 closing at 2 gives afterNormal 2 and an impulse of
      // 10 away from the body. Push changes velocity_, so the next point is measured against the
      // new value, and once it has started a fall, later points are reported without a push unless
      // whileFalling is set.
      Push(impulse);
      impulseSum_ += impulse.length();
      lastContactEntity_ = otherEntity;
    }
  });
  return impulse;
}

}  // namespace zrn
