#pragma once
// Ragdolls: an animated character turned into rigid bodies, one capsule per
// bone pair of its definition, joined by hinges, cone twists and fixed
// joints, so that it falls under physics while its skeleton follows the
// bodies. The ragdoll controller replaces the entity's controller and owns
// the bone controllers and the joints; each bone controller's motion state
// hands its bone matrix to the entity, and the root bone moves the entity.

#include <BulletDynamics/Dynamics/btActionInterface.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "src/physics/bullet_controller.h"
#include "src/physics/bullet_multi_body_controller.h"

namespace zrn {

class BulletRagdollController;
class PhysicsJoint;
class PhysicsMaterial;
class PhysicsWorld;
class RagdollPoseSource;

class BulletBoneController final : public BulletDynamicController {
 public:
  static const TypeInfo kTypeInfo;

  // offset maps the body's pose to the bone's matrix; skeletonBone is -1
  // for a bone the skeleton does not have.
  BulletBoneController(BulletWorld& world, BulletRagdollController& ragdoll, std::unique_ptr<btRigidBody> body,
                       const Matrix4& offset, int32_t skeletonBone);

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || BulletDynamicController::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "BulletBoneController"; }

  // The body moved: its bone follows, and the root bone moves the entity.
  void setWorldTransform(const btTransform& transform) override;
  // Where the body starts, with the entity told nothing.
  void Place(const btTransform& transform);

  int32_t SkeletonBone() const { return skeletonBone_; }
  const Matrix4& BoneOffset() const { return offset_; }

 private:
  BulletRagdollController& ragdoll_;
  Matrix4 offset_;
  int32_t skeletonBone_;
};

class BulletRagdollController final : public BulletMultiBodyController, public btActionInterface {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr float kRestTime = 15.0f;

  BulletRagdollController(BulletWorld& world, Entity& owner, RagdollPoseSource& pose, const Matrix4& creation,
                          int32_t layerMask);
  ~BulletRagdollController() override;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || PhysicsController::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "BulletRagdollController"; }

  // Bullet steps it as an action; it has nothing to do.
  void updateAction(btCollisionWorld*, btScalar) override {}
  void debugDraw(btIDebugDraw*) override {}

  float ConsumeRestTime(float seconds) override;
  // The first bone's body, woken.
  void ApplyImpulse(const Vector3& impulse, bool wake) override;
  bool IsActive() const override;
  bool IsDynamic() const override { return true; }
  // The union of the bone bodies' boxes.
  Bounds GetBounds() const override;
  void SetTransform(const Matrix4& transform) override;
  void RefreshProxy() override;
  int32_t GetInteractionLayer(int32_t child) const override;
  bool RayTestBody(const Vector3& from, const Vector3& to, uint32_t layerClasses) const override;
  bool TraceBody(PhysicsTrace& trace) const override;
  Vector3 GetCenterOfMass() const override { return {}; }

  // A bone body for the bone: a capsule of radius and length along its
  // second axis (a sphere for length 0), kinematic for mass 0, at the
  // world transform; null when the entity's controller is not this one.
  BulletBoneController* CreateBoneBody(const Matrix4& world, const Matrix4& offset, int32_t skeletonBone,
                                       float radius, float length, PhysicsMaterial* material, float mass);
  void AddJoint(PhysicsJoint* joint) { joints_.push_back(joint); }

  int32_t BoneCount() const { return static_cast<int32_t>(bones_.size()); }
  BulletBoneController& Bone(int32_t index) const { return *bones_[static_cast<size_t>(index)]; }
  const std::vector<PhysicsJoint*>& Joints() const { return joints_; }
  const Matrix4& CreationTransform() const { return creation_; }
  int32_t LayerMask() const { return layerMask_; }
  RagdollPoseSource& Pose() const { return pose_; }
  void DetachWorld() override;

 private:
  float restTime_ = kRestTime;
  RagdollPoseSource& pose_;
  int32_t layerMask_;
  std::vector<std::unique_ptr<BulletBoneController>> bones_;
  std::vector<PhysicsJoint*> joints_;
  Matrix4 creation_;
};

// The ragdoll of a definition for the entity, of the total mass, its bodies
// on the layers: made the entity's controller, bodies and joints in the
// world. Null, the entity unchanged, when the definition, the entity's pose
// or one of the definition's bones or joint bones is missing, when the
// weights sum to 0, or when a geometry's two bones coincide. The caller
// then registers it (BulletWorld::AddRagdoll).
BulletRagdollController* CreateRagdoll(PhysicsWorld& world, Entity* entity, std::string_view definition, float mass,
                                       int32_t layerMask);

// A rotation whose second axis is the unit direction.
Matrix3 Matrix3FromUpAxis(const Vector3& direction);
// A rotation whose first axis is the unit direction.
Matrix3 Matrix3FromFirstAxis(const Vector3& direction);

}  // namespace zrn
