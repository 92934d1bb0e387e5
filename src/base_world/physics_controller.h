#pragma once
// An entity's physics controller: the component that keeps the entity's
// body in the physics world. The entity moves the body with its transform,
// puts it to sleep when a parent carries it, and tells it which events the
// entity wants; the script natives reach the rest. The physics layer
// derives its controllers from it; until then no entity has one.

#include <cstdint>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/zrn/base_item.h"
#include "src/base_world/bounds.h"

namespace zrn {

class Entity;

// A transform as the physics layer takes it: three rotation rows, then the
// position.
struct PhysicsTransform {
  Vector3 rows[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
};

// The controller classes the physics natives tell apart.
enum class PhysicsControllerType : uint8_t { kBullet, kBulletVehicle };

class PhysicsController : public EntityComponent {
 public:
  static const TypeInfo kTypeInfo;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || EntityComponent::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "PhysicsController"; }

  // --- what the entity calls ---
  // Moves the body to the entity's world transform.
  virtual void SetTransform(const Matrix4& /*transform*/) {}
  // The body's world box.
  virtual Bounds GetBounds() const { return {}; }
  // The entity's effective event mask changed (the physics world keeps the
  // entities that want SIMULATE).
  virtual void OnEventMaskChanged(Entity& /*entity*/, uint32_t /*oldMask*/, uint32_t /*newMask*/) {}
  // Brings the body up to date before a scripted update. Rebuilding the
  // broadphase entry here would drop the body's contact pairs.
  virtual void RefreshBody() {}

  // ---- What the physics natives call. Every operation answers as a body
  // without simulation would until the physics layer overrides it.

  // Whether this controller is of that class (or derives from it).
  virtual bool IsOfType(PhysicsControllerType /*type*/) const { return false; }
  // The entity the body belongs to; null for a body without one.
  virtual Entity* Owner() const { return nullptr; }

  virtual void SetVelocity(const Vector3& /*velocity*/) {}
  virtual Vector3 GetVelocity() const { return {}; }
  // Linear plus angular velocity at a point given in world space.
  virtual Vector3 GetVelocityAt(const Vector3& /*point*/) const { return {}; }
  virtual void SetSleepingThresholds(float /*linear*/, float /*angular*/) {}
  virtual void SetLinearFactor(const Vector3& /*factor*/) {}
  virtual void SetDamping(float /*linear*/, float /*angular*/) {}
  // Mode 0 puts the body to sleep, 2 keeps it awake for good, any other
  // value wakes it; whether it was active before.
  virtual bool SetActive(int32_t /*mode*/) { return false; }
  virtual bool IsActive() const { return false; }
  // The previous static state.
  virtual bool SetDynamic(bool /*dynamic*/) { return false; }
  virtual bool IsDynamic() const { return false; }
  // Whether gravity was switched off before.
  virtual bool EnableGravity(bool /*enable*/) { return false; }
  virtual void SetMass(float /*mass*/) {}
  virtual float GetMass() const { return 0.0f; }
  virtual void SetInertiaTensorV(const Vector3& /*diagonal*/) {}
  virtual void SetInertiaTensorM(const PhysicsTransform& /*tensor*/) {}
  virtual Vector3 GetCenterOfMass() const { return {}; }
  // child -1 is the whole body, else one child shape of a compound body.
  virtual void SetInteractionLayer(int32_t /*mask*/, int32_t /*child*/) {}
  virtual int32_t GetInteractionLayer(int32_t /*child*/) const { return 0; }
  virtual void ApplyForce(const Vector3& /*force*/) {}
  virtual void ApplyForceAt(const Vector3& /*point*/, const Vector3& /*force*/) {}
  virtual void ApplyTorque(const Vector3& /*torque*/) {}
  virtual void ApplyImpulse(const Vector3& /*impulse*/, bool /*wake*/) {}
  virtual void ApplyImpulseAt(const Vector3& /*point*/, const Vector3& /*impulse*/) {}
  virtual void SetAngularVelocity(const Vector3& /*velocity*/) {}
  virtual Vector3 GetAngularVelocity() const { return {}; }
};

}  // namespace zrn
