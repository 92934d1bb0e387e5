#pragma once
// What both character controllers on Bullet share: the ghost with its own
// pair cache, registered as an action of the Bullet world; the fall state;
// the impulses collected from contacts with rigid bodies; and the
// transform as the entity sees it (the ghost's origin less the centre
// offset, so the entity stands on its feet).

#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletDynamics/Dynamics/btActionInterface.h>

#include <vector>

#include "core/ref_count.h"
#include "src/physics/physics_character_ctrl.h"
#include "src/physics/physics_material.h"

class btCollisionWorld;
class btDiscreteDynamicsWorld;
class btManifoldPoint;
class btPersistentManifold;

namespace zrn {

inline btVector3 ToBulletVector(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 ToEngineVector(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }

class BulletCharacterBase : public btActionInterface, public PhysicsCharacterCtrl {
 public:
  static constexpr float kClearance = 0.04f;

  BulletCharacterBase(BulletWorld& world, Entity* owner);
  ~BulletCharacterBase() override;

  // The orientation, the ghost at the transform's position, the default
  // material; the caller sets the shapes, then calls Enter.
  void Place(const Matrix4& transform);
  // Into the Bullet world as a ghost of group 1 and mask -1 and as an
  // action; the owner hears CONTACT and the given events.
  void Enter(uint32_t ownerEvents);

  // --- btActionInterface ---
  void updateAction(btCollisionWorld* world, btScalar dt) override;
  void debugDraw(btIDebugDraw* /*drawer*/) override {}
  virtual void UpdateAction(float dt) = 0;

  // --- shared character operations ---
  void Destroy() override;
  PhysicsMaterial* GetMaterial() const override { return material_.Get(); }
  void SetSuspended(bool suspended) override;
  float ConsumeImpulse(Entity** lastContact) override;
  bool IsFalling() const override { return fallTime_ != 0.0f; }
  void SetFreeUp(bool /*freeUp*/) override {}
  void SetFallCheck(bool /*check*/) override {}

  // --- controller operations ---
  Vector3 GetVelocity() const override;
  void SetMass(float mass) override;
  float GetMass() const override { return mass_; }
  bool IsActive() const override { return active_; }
  bool SetActive(int32_t mode) override;
  Matrix4 GetTransform() const override;
  Vector3 GetCenterOfMass() const override { return {}; }
  void ApplyImpulse(const Vector3& impulse, bool wake) override;
  void SetOrientation(const Matrix3& orientation) override;
  // The entity's matrix is the feet's: placed as SetTransform places it.
  void SetTransformDirect(const Matrix4& transform) override { SetTransform(transform); }

  btPairCachingGhostObject& Ghost() { return static_cast<btPairCachingGhostObject&>(*object_); }
  const btPairCachingGhostObject& Ghost() const { return static_cast<const btPairCachingGhostObject&>(*object_); }
  float FallTime() const { return fallTime_; }
  const btVector3& CenterOffset() const { return centerOffset_; }
  const btVector3& Displacement() const { return displacement_; }
  const btVector3& FallVelocity() const { return velocity_; }

 protected:
  // Whether the controller is in a live world.
  bool Placed() const { return world_ != nullptr && inWorld_; }
  btDiscreteDynamicsWorld& Dynamics();
  const btVector3& Origin() const { return object_->getWorldTransform().getOrigin(); }
  void SetOrigin(const btVector3& origin);
  // Upright, turned to the yaw of the matrix's first column about up.
  void TurnUpright(const Matrix3& orientation, const Vector3& up);
  // The shape carries the material's slot and, when asked, is held while
  // the ghost may use it.
  void TakeShape(btConvexShape& shape, bool hold = true);
  // The ghost's pairs get fresh contacts at its present place and shape.
  void RefreshContacts();
  // Calls visit for every manifold of the ghost's pairs.
  template <typename Visit>
  void ForEachManifold(Visit&& visit);
  // The ray from the ghost's origin along the vector, past the ghost.
  float Line(const btVector3& vector, uint32_t layers);
  // The impulse from the contacts with rigid bodies, as both controllers
  // collect it: each selected point fills the script context's contact and
  // the rigid body's entity hears CONTACT; the impulse of each point comes
  // from the impulse rule. The last point's impulse, zero without one.
  struct ImpulseRule {
    // The normal speed after the contact: the plain component, or the
    // cosine of the direction.
    bool cosine = false;
    // The other side's mass: 1 / inverse mass, or its controller's mass.
    bool controllerMass = false;
    // Whether impulses are applied while falling.
    bool whileFalling = false;
  };
  btVector3 CollectImpulses(const ImpulseRule& rule);
  // The fall an impulse starts and the velocity it adds, when active and
  // not zero.
  void Push(const btVector3& impulse);
  virtual void StartFalling() = 0;
  // The step of a move on the ground; the fraction of it made.
  virtual float StepMove() = 0;
  // The end of a fall: the feet on the point, the fall over.
  void Land(const btVector3& point);
  // The fall's move by the velocity; the transform written back.
  void FallOn(Matrix4& transform);
  // A move on the ground: nothing without a displacement, the requested
  // place without collision while suspended, else the step with the
  // transform written back.
  float MoveOnGround(Matrix4& transform);
  // Translate's move once the displacement is stored.
  void TranslateOnGround();
  // Everything non-finite changes nothing.
  static bool Finite(const btVector3& v);

  Ref<PhysicsMaterial> material_;
  btVector3 velocity_{0, 0, 0};
  float impulseSum_ = 0.0f;
  Entity* lastContactEntity_ = nullptr;
  float fallTime_ = 0.0f;
  btVector3 centerOffset_{0, 0, 0};
  btVector3 displacement_{0, 0, 0};
  float mass_ = 0.0f;
  bool active_ = true;
  bool actionAdded_ = false;
  std::vector<const btManifoldPoint*> selected_;
  btManifoldArray manifolds_;
};

template <typename Visit>
void BulletCharacterBase::ForEachManifold(Visit&& visit) {
  btBroadphasePairArray& pairs = Ghost().getOverlappingPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    if (pairs[i].m_algorithm == nullptr) continue;
    manifolds_.resize(0);
    pairs[i].m_algorithm->getAllContactManifolds(manifolds_);
    for (int m = 0; m < manifolds_.size(); ++m) visit(*manifolds_[m]);
  }
}

}  // namespace zrn
