#pragma once
// The ray character controller: one horizontal ray at knee height clips
// each move (no sliding), two vertical rays from the feet put them on the
// ground within the step height, and a ray carries the fall. Contact
// impulses are collected on every simulation step, falling or not.

#include "src/physics/bullet_character_base.h"

namespace zrn {

class BulletCharacterCtrlSimple final : public BulletCharacterBase {
 public:
  static constexpr float kDefaultSlopeAngle = 0.8727f;
  static constexpr float kDefaultStepHeight = 0.4f;
  static constexpr uint32_t kGhostLayer = 0x8000;
  static constexpr float kFallGravity = 9.81f * 0.125f * 0.5f;

  BulletCharacterCtrlSimple(BulletWorld& world, Entity* owner) : BulletCharacterBase(world, owner) {}

  void Initialise(const Matrix4& transform, const CharacterParameters& parameters);

  void UpdateAction(float dt) override;

  void Translate(const Vector3& displacement) override;
  float Move(Matrix4& transform) override;
  void SetOrientation(const Matrix4& transform) override;
  using BulletCharacterBase::SetOrientation;
  void Jump(const Vector3& /*target*/) override {}
  void SetPosition(const Vector3& position) override;
  void SetTransform(const Matrix4& transform) override;
  float GetStepHeight() const override { return stepHeight_; }
  void SetStepHeight(float height) override;
  void SetMaxSlope(float degrees) override;
  void SetFreeUp(bool freeUp) override;
  void SetFallCheck(bool check) override { fallCheck_ = check; }
  void SetShape(const CharacterShapeSet& shapes) override;
  void DropToGround() override {}
  float CollisionLine(const Vector3& vector) override;
  bool TestFreeSpace(const CharacterBox& /*box*/) override { return true; }
  void QueryImpulses(Vector3& impulse) override;
  void SetFalling(bool falling) override;
  void UpdateFalling() override;
  void FallStep(float dt) override;

  void SetInteractionLayer(int32_t mask, int32_t /*child*/) override { layerMask_ = static_cast<uint32_t>(mask); }
  int32_t GetInteractionLayer(int32_t /*child*/) const override { return static_cast<int32_t>(layerMask_); }
  bool EnableGravity(bool /*enable*/) override { return true; }
  Matrix4 GetBodyTransform() const override;

  // A ray past the ghost with the controller's layers: whether it hit,
  // with the fraction and the point.
  bool TestCollision(const btVector3& from, const btVector3& to, float& fraction, btVector3& point,
                     btVector3* normal = nullptr);
  // The move of the feet across the ground: whether it moved.
  bool HorizontalMove(btVector3& out);
  // The feet onto the ground under or just over the moved place: whether
  // there was ground.
  bool GroundSnap(btVector3& out);
  // 1 when the character moved, else 0.
  float StepMove() override;
  Vector3 ProcessImpulses();

  float LeadLimit() const { return leadLimit_; }
  float Radius() const { return radius_; }

 protected:
  void StartFalling() override { SetFalling(true); }

 private:
  void RecomputeLeadLimit();

  btConvexShape* shape_ = nullptr;
  float radius_ = 0.0f;
  bool freeUp_ = false;
  Vector3 up_{0.0f, 1.0f, 0.0f};
  float leadLimit_ = 0.0f;
  float slopeAngle_ = kDefaultSlopeAngle;
  bool leadProbe_ = false;
  bool fallCheck_ = true;
  float clearance_ = kClearance;
  float stepHeight_ = kDefaultStepHeight;
  uint32_t layerMask_ = 0x40000;
};

}  // namespace zrn
