#pragma once
// The controller of an object with a skeleton: one body per bone that
// carries geometry and one for the geometry bound to no bone. A bone that
// stays where the animation puts it gets a static object following the
// object; a bone that moves physically (a door wing) gets a rigid body of
// its own, held to the object by a joint the caller makes. The controller
// has no body itself and hands the operations on to its children.

#include <cstdint>
#include <memory>
#include <vector>

#include "src/physics/bullet_multi_body_controller.h"
#include "src/physics/geometry_element.h"

namespace zrn {

class BulletController;
class PhysicsJoint;
class PhysicsWorld;

class BulletSkeletonController final : public BulletMultiBodyController {
 public:
  static const TypeInfo kTypeInfo;
  static constexpr float kBoneMass = 80.0f;

  struct JointEntry {
    PhysicsJoint* joint = nullptr;
    int32_t bone = -1;
  };

  // Slots for bone count bones and the bone-less geometry; becomes the
  // owner's controller through BulletWorld::CreateSkeletonController.
  BulletSkeletonController(BulletWorld& world, Entity& owner, int32_t boneCount);
  ~BulletSkeletonController() override;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || PhysicsController::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "BulletSkeletonController"; }

  // A force of length 1 along the impulse on every dynamic bone whose box
  // the unit segment from the point along the impulse meets.
  void ApplyImpulseAt(const Vector3& point, const Vector3& impulse) override;
  // The first bone body's answer; false without bones or bodies.
  bool IsActive() const override;
  // Every bone body's; the bone-less body is left alone. The last answer.
  bool SetActive(int32_t mode) override;
  void SetTransform(const Matrix4& transform) override;
  // Static children only: bone bodies keep to their own motion.
  void SetTransformDirect(const Matrix4& transform) override;
  void RefreshProxy() override;

  // The static object of a bone, or of the bone-less geometry for the
  // last slot (the bone count); a slot that has a child already gets the
  // elements added to its shape. False for a slot outside the controller.
  bool CreateBoneObject(const GeometryElement* elements, int32_t count, int32_t slot);
  // The rigid body of a bone, mass 80 when it has a shape.
  bool CreateBoneBody(const GeometryElement* elements, int32_t count, int32_t slot);
  void AddJoint(PhysicsJoint* joint, int32_t bone);
  // The first joint of the bone, or null.
  const JointEntry* FindJoint(int32_t bone) const;
  // Every child enters the world: bone bodies asleep, with their place
  // recorded as the bone matrix, and never colliding with the object's
  // other children; static children when they have a shape.
  void UpdateTransforms(PhysicsWorld& world);
  // Moves a bone's body by the change from the bone's recorded matrix to
  // this one, without waking it; ignored for a slot without a child.
  void MoveBone(const Matrix4& matrix, int32_t bone);

  int32_t SlotCount() const { return static_cast<int32_t>(children_.size()); }
  // Null for an empty slot or one outside the controller.
  BulletController* Child(int32_t slot) const;
  const Matrix4& BoneMatrix(int32_t bone) const { return boneMatrices_[static_cast<size_t>(bone)]; }
  void DetachWorld() override;

 private:
  bool IsSlot(int32_t slot) const { return slot >= 0 && slot < SlotCount(); }
  // Adds the elements to an existing child; whether there was one.
  bool ExtendChild(const GeometryElement* elements, int32_t count, int32_t slot);

  std::vector<Matrix4> boneMatrices_;
  std::vector<std::unique_ptr<BulletController>> children_;
  std::vector<JointEntry> joints_;
};

}  // namespace zrn
