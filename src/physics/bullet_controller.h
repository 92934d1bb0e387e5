#pragma once
// The physics controllers on Bullet: the controller of one collision object
// (static and ghost bodies) and the controllers of rigid bodies, whose
// motion state reports every move the simulation makes. Every vector,
// matrix or number an operation takes is checked at this boundary: a
// non-finite one makes the operation do nothing, as NaN in one body would
// spread through its whole simulation island.

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btMotionState.h>
#include <LinearMath/btTransform.h>

#include <memory>
#include <vector>

#include "src/base_world/physics_controller.h"
#include "src/physics/collision_record.h"
#include "src/physics/geometry_element.h"
#include "src/physics/object_geometry.h"
#include "src/physics/shared_body_shape.h"

class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btRigidBody;

namespace zrn {

class BulletManager;
class BulletWorld;

btTransform ToBullet(const Matrix4& matrix);
// An entity matrix as a body takes it: unit axes (rebuilt when two are
// further than 0.001 from orthogonal) and the uniform scale they carried
// (1 when within 1e-4 of it).
struct BodyPlacement {
  Matrix4 unit;
  float scale = 1.0f;
};
BodyPlacement PlaceBody(const Matrix4& matrix);
btTransform ToBullet(const PhysicsTransform& transform);
bool IsIdentity(const PhysicsTransform& transform);
Matrix4 FromBullet(const btTransform& transform);
bool IsFinite(const Vector3& v);
bool IsFinite(const Matrix4& m);

class BulletController : public PhysicsController {
 public:
  static const TypeInfo kTypeInfo;

  // Takes the object; the controller deletes it (out of the world first).
  BulletController(BulletWorld& world, Entity* entity, std::unique_ptr<btCollisionObject> object);
  ~BulletController() override;
  BulletController(const BulletController&) = delete;
  BulletController& operator=(const BulletController&) = delete;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || PhysicsController::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "BulletController"; }
  bool IsOfType(PhysicsControllerType type) const override { return type == PhysicsControllerType::kBullet; }
  Entity* Owner() const override { return record_.entity; }

  void SetTransform(const Matrix4& transform) override;
  void OnEventMaskChanged(Entity& entity, uint32_t oldMask, uint32_t newMask) override;
  void SetInteractionLayer(int32_t mask, int32_t child) override;
  int32_t GetInteractionLayer(int32_t child) const override;
  Bounds GetBounds() const override;

  // The body's transform as the entity's.
  Matrix4 GetTransform() const override;
  Matrix4 GetBodyTransform() const override;
  // Places the body without the entity being told.
  void SetTransformDirect(const Matrix4& transform) override;
  void SetOrientation(const Matrix3& orientation) override;
  // Builds the body's shape from the elements (a compound of them, or the
  // one shape itself); layer masks other than -1 are ANDed into each
  // element's. A second call adds to the shape already built.
  bool SetGeometry(const GeometryElement* elements, int32_t count, int32_t layerMask) override;
  // The body of no shape yet takes the shared shape with its children's
  // materials and layers; a later change of the geometry or of a child's
  // place copies the compound first, so other bodies are not changed.
  void UseSharedShape(const Ref<SharedBodyShape>& shape);
  int32_t GetShapeCount() const override;
  // Both act only on a child below the shape count.
  void SetShapeTransform(int32_t child, const Matrix4& transform) override;
  void SetShapeMaterial(int32_t child, PhysicsMaterial* material) override;
  int32_t FindShapeIndex(const void* userPointer) const override;
  bool EnableContacts(bool enable) override;
  // Mode 0 puts the body to sleep, 2 keeps it awake for good (neither
  // changes a body kept awake or out of the simulation); any other value
  // wakes it. Whether it was active before.
  bool SetActive(int32_t mode) override;
  bool IsActive() const override;
  void RefreshProxy() override;
  // Continuous collision detection with a swept sphere inside the shape.
  bool EnableCCD(bool on) override;
  float GetCCDRadius() const override;
  // Velocities that carry the body to the target within dt (the body is not
  // moved); dt of 0 or below changes nothing.
  void MoveTo(const Matrix4& target, float dt) override;
  bool RayCast(const Vector3& from, const Vector3& to, PhysicsRayHit& hit) const override;
  bool RayTestBody(const Vector3& from, const Vector3& to, uint32_t layerClasses) const override;
  bool TraceBody(PhysicsTrace& trace) const override;

  btCollisionObject& Object() { return *object_; }
  const btCollisionObject& Object() const { return *object_; }
  CollisionRecord& Record() { return record_; }
  // Null once the world is gone.
  BulletWorld* World() { return world_; }
  // The world is gone: the controller keeps no shape, as the manager that
  // made the shapes may go next.
  void DetachWorld();
  bool HasShape() const;
  // The geometry whose shapes the body uses lives at least as long.
  void KeepGeometry(ObjectGeometry& geometry);
  bool InWorld() const { return inWorld_; }
  void SetInWorld(bool in) { inWorld_ = in; }

 protected:
  void Hold(const btCollisionShape* shape);
  void LetGoShapes();
  // The shared compound becomes the body's own.
  void Unshare();
  // Larger compounds are built with a bounding-volume tree.
  virtual int32_t TreeThreshold() const { return 250; }
  // The first of the layer classes whose interactions meet the body's
  // layers, or -1.
  int32_t MatchingLayerClass(uint32_t layerClasses) const;
  // Whether the transform and scale are the body's already.
  bool IsPlacedAt(const btTransform& transform, float scale) const;
  void UpdateBounds();

  BulletWorld* world_;
  // The maker of the shapes the body uses; each is held until the body
  // lets it go.
  BulletManager* shapeMaker_;
  std::vector<const btCollisionShape*> heldShapes_;
  CollisionRecord record_;
  // Let go after the shapes below.
  std::vector<Ref<ObjectGeometry>> geometries_;
  std::unique_ptr<btCompoundShape> compound_;
  // The shape shared with other static bodies, while the body uses it.
  Ref<SharedBodyShape> shared_;
  std::unique_ptr<btCollisionObject> object_;
  bool inWorld_ = false;
};

class BulletDynamicController : public BulletController, public btMotionState {
 public:
  static const TypeInfo kTypeInfo;

  BulletDynamicController(BulletWorld& world, Entity* entity, std::unique_ptr<btRigidBody> body);

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || BulletController::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "BulletDynamicController"; }

  // Bullet's motion state: the body's transform, and its moves.
  void getWorldTransform(btTransform& transform) const override;
  void setWorldTransform(const btTransform& transform) override;

  void SetTransform(const Matrix4& transform) override;
  void SetTransformDirect(const Matrix4& transform) override;
  void SetOrientation(const Matrix3& orientation) override;
  Matrix4 GetTransform() const override;

  void AddVelocity(const Vector3& velocity) override;
  float ConsumeRestTime(float seconds) override;
  void ResetRestTime() override { restTime_ = kRestTime; }
  void UpdateMassProperties() override;
  bool SetDynamic(bool dynamic) override;
  bool EnableContactMotion(bool enable) override;
  void SetVelocity(const Vector3& velocity) override;
  Vector3 GetVelocity() const override;
  Vector3 GetVelocityAt(const Vector3& point) const override;
  void SetAngularVelocity(const Vector3& velocity) override;
  Vector3 GetAngularVelocity() const override;
  void SetSleepingThresholds(float linear, float angular) override;
  void SetLinearFactor(const Vector3& factor) override;
  void SetDamping(float linear, float angular) override;
  bool IsDynamic() const override;
  bool IsKinematic() const override;
  bool EnableGravity(bool enable) override;
  void SetMass(float mass) override;
  float GetMass() const override;
  void SetInertiaTensorV(const Vector3& diagonal) override;
  Vector3 GetCenterOfMass() const override;
  void ApplyForce(const Vector3& force) override;
  void ApplyForceAt(const Vector3& point, const Vector3& force) override;
  void ApplyTorque(const Vector3& torque) override;
  void ApplyImpulse(const Vector3& impulse, bool wake) override;
  void ApplyTorqueImpulse(const Vector3& impulse) override;
  void ApplyImpulseAt(const Vector3& point, const Vector3& impulse) override;

  btRigidBody& Body();
  const btRigidBody& Body() const;
  // Whether the body was awake after the last step (the steady notice is
  // sent when it falls asleep).
  bool wasActive = true;

 protected:
  static constexpr float kRestTime = 15.0f;

  // The body's origin in entity space; zero but for the NC controller.
  virtual Vector3 Offset() const { return {}; }
  int32_t TreeThreshold() const override { return 600; }
  // The lever arm of a point: its offset from the body's origin in the
  // body's own axes, as scripts have always given it.
  btVector3 LeverArm(const Vector3& point) const;
  btTransform transform_ = btTransform::getIdentity();
  float restTime_ = kRestTime;
};

// A rigid body whose centre of mass is not the entity's origin.
class BulletDynamicControllerNC : public BulletDynamicController {
 public:
  static const TypeInfo kTypeInfo;

  BulletDynamicControllerNC(BulletWorld& world, Entity* entity, std::unique_ptr<btRigidBody> body,
                            const Vector3& offset)
      : BulletDynamicController(world, entity, std::move(body)), offset_(offset) {}

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || BulletDynamicController::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "BulletDynamicControllerNC"; }
  Vector3 GetCenterOfMass() const override { return offset_; }

 protected:
  Vector3 Offset() const override { return offset_; }

 private:
  Vector3 offset_;
};

}  // namespace zrn
