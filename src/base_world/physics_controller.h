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
class PhysicsMaterial;
struct GeometryElement;

// A transform as the physics layer takes it: three rotation rows, then the
// position.
struct PhysicsTransform {
  Vector3 rows[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
};

// What a ray found: the point and normal in world space and the entity of
// the body it hit.
struct PhysicsRayHit {
  Vector3 point;
  Vector3 normal;
  Entity* entity = nullptr;
};

// A ray against one body: the layer classes it stands for, its ends and
// its length (not 0), then what the body answers when the ray hits it.
struct PhysicsTrace {
  uint32_t layerClasses = 0;
  Vector3 from;
  Vector3 to;
  float length = 0.0f;
  // Filled on a hit.
  float fraction = 1.0f;
  Entity* entity = nullptr;
  Vector3 normal;
  // The normal's dot product with the hit point.
  float planeDistance = 0.0f;
  // The type number of the material hit; 0 without one.
  uint32_t materialType = 0;
  int32_t partIndex = -1;
  bool flag = false;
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
  // A kinematic body is moved by its own animation, not by its entity's moves.
  virtual bool IsKinematic() const { return false; }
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
  // A turning push (torque times seconds) that changes the angular
  // velocity at once; it wakes the body.
  virtual void ApplyTorqueImpulse(const Vector3& /*impulse*/) {}
  virtual void ApplyImpulseAt(const Vector3& /*point*/, const Vector3& /*impulse*/) {}
  virtual void SetAngularVelocity(const Vector3& /*velocity*/) {}
  virtual Vector3 GetAngularVelocity() const { return {}; }
  // A dynamic body moving into this one, by its squared forward (z) speed
  // and its squared speed; a body without that reaction ignores it.
  virtual void OnMovingBodyContact(float /*speedZSquared*/, float /*speedSquared*/) {}

  // ---- What the physics world, the landscape's step and the game call.

  // Velocities that carry the body to the target within dt; the body is
  // not moved.
  virtual void MoveTo(const Matrix4& /*target*/, float /*dt*/) {}
  virtual void AddVelocity(const Vector3& /*velocity*/) {}
  // Takes seconds off the body's rest time; the rest left. A body whose
  // rest time runs out is removed by the landscape's step.
  virtual float ConsumeRestTime(float /*seconds*/) { return 1.0f; }
  virtual void ResetRestTime() {}
  // Mass and inertia again from the body's shape.
  virtual void UpdateMassProperties() {}
  // Whether contacts may move this body (they may unless switched off).
  virtual bool EnableContactMotion(bool /*enable*/) { return true; }
  virtual bool IsTrigger() const { return false; }
  // Whether contacts with this body make contact constraints.
  virtual bool EnableContacts(bool /*enable*/) { return true; }
  // Builds the body's shape from the elements; false when one of them had
  // no shape or material.
  virtual bool SetGeometry(const GeometryElement* /*elements*/, int32_t /*count*/, int32_t /*layerMask*/) {
    return false;
  }
  // A compound body's children; 1 for a body of one shape.
  virtual int32_t GetShapeCount() const { return 0; }
  virtual void SetShapeTransform(int32_t /*child*/, const Matrix4& /*transform*/) {}
  virtual void SetShapeMaterial(int32_t /*child*/, PhysicsMaterial* /*material*/) {}
  // The first child whose shape carries that user pointer, or -1.
  virtual int32_t FindShapeIndex(const void* /*userPointer*/) const { return -1; }
  // Turns the body to the axes without moving its origin.
  virtual void SetOrientation(const Matrix3& /*orientation*/) {}
  // Places the body without the change test of SetTransform.
  virtual void SetTransformDirect(const Matrix4& /*transform*/) {}
  // The body's place as the entity's matrix (scale and centre offset
  // applied), and as the body keeps it (neither).
  virtual Matrix4 GetTransform() const { return kIdentityMatrix4; }
  virtual Matrix4 GetBodyTransform() const { return kIdentityMatrix4; }
  virtual void OnFlagsChanged(Entity& /*entity*/, uint32_t /*oldFlags*/, uint32_t /*newFlags*/) {}
  // Rebuilds the body's broadphase entry.
  virtual void RefreshProxy() {}
  // Continuous collision detection; whether it is on.
  virtual bool EnableCCD(bool /*enable*/) { return false; }
  virtual float GetCCDRadius() const { return 0.0f; }
  // The closest body of the whole world on the segment.
  virtual bool RayCast(const Vector3& /*from*/, const Vector3& /*to*/, PhysicsRayHit& /*hit*/) const {
    return false;
  }
  // Whether the segment meets this body, for the first of the layer
  // classes whose layers meet the body's.
  virtual bool RayTestBody(const Vector3& /*from*/, const Vector3& /*to*/, uint32_t /*layerClasses*/) const {
    return false;
  }
  virtual bool TraceBody(PhysicsTrace& /*trace*/) const { return false; }
};

}  // namespace zrn
