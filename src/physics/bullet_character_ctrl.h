#pragma once
// The sweep character controller: every move sweeps the sweep shape
// through the world, lifted by half the step height, slides along what it
// meets, then steps down onto the ground within the step height. Slopes
// steeper than the walkable one are walls while gravity is on. Falling
// moves by a velocity kept in units per simulation step, which the world's
// gravity grows each step.

#include "src/physics/bullet_character_base.h"

namespace zrn {

class BulletCharacterCtrl final : public BulletCharacterBase {
 public:
  static constexpr float kSweepAllowance = 0.0005f;
  static constexpr float kNormalPush = 0.0005f;
  static constexpr float kProbeOffset = 0.08f;
  static constexpr int kSlideIterations = 6;
  static constexpr float kDefaultMaxSlopeCos = 0.4f;
  static constexpr float kDropDistance = 10.0f;

  BulletCharacterCtrl(BulletWorld& world, Entity* owner) : BulletCharacterBase(world, owner) {}

  // Creation: placed at the transform with the shapes and layers, then in
  // the world as a ghost and an action.
  void Initialise(const Matrix4& transform, const CharacterParameters& parameters);

  void UpdateAction(float dt) override;

  void Translate(const Vector3& displacement) override;
  float Move(Matrix4& transform) override;
  void SetOrientation(const Matrix4& transform) override;
  using BulletCharacterBase::SetOrientation;
  void Jump(const Vector3& target) override;
  void SetPosition(const Vector3& position) override;
  void SetTransform(const Matrix4& transform) override;
  float GetStepHeight() const override { return stepHeight_; }
  void SetMaxSlope(float angle) override;
  void SetStepHeight(float /*height*/) override {}
  void SetShape(const CharacterShapeSet& shapes) override;
  void DropToGround() override;
  float CollisionLine(const Vector3& vector) override;
  bool TestFreeSpace(const CharacterBox& box) override;
  void QueryImpulses(Vector3& impulse) override;
  void SetFalling(bool falling) override;
  void UpdateFalling() override;
  void FallStep(float dt) override;

  bool EnableGravity(bool enable) override;
  void SetInteractionLayer(int32_t mask, int32_t child) override;
  int32_t GetInteractionLayer(int32_t child) const override;
  Matrix4 GetBodyTransform() const override { return GetTransform(); }

  // The sweep from one centre to another with the sweep shape (or the body
  // shape): the object hit, its normal and point in world space and the
  // fraction, or null with the fraction 1.
  const btCollisionObject* TestCollision(const btVector3& from, const btVector3& to, btVector3& normal,
                                         btVector3& point, float& fraction, bool useBodyShape = false);
  // The moves of one step: forward with sliding, then down onto the ground.
  float StepForward(btVector3& position, const btVector3& displacement, const btVector3& lift);
  void StepDown(btVector3& position, const btVector3& lift);
  float StepMove() override;
  // The move of a falling character along its fall velocity.
  void FallMove(Matrix4& transform);
  // The impulse of the contacts with rigid bodies while on the ground.
  Vector3 GetImpulses();

  float MaxSlopeCos() const { return maxSlopeCos_; }
  bool GravityEnabled() const { return gravityEnabled_; }

 protected:
  void StartFalling() override { SetFalling(true); }

 private:
  btConvexShape* sweepShape_ = nullptr;
  btConvexShape* bodyShape_ = nullptr;
  float stepHeight_ = 0.0f;
  float maxSlopeCos_ = kDefaultMaxSlopeCos;
  bool gravityEnabled_ = true;
  // Where the last ground probe found the terrain under the body, on which
  // terrain. The terrain never moves, so a body standing exactly there
  // since, with the same shapes and layers, stands on it still; a standing
  // crowd then probes nothing. Anything else under it is probed each step.
  struct TerrainFooting {
    btTransform at;
    uint64_t terrainGeneration = 0;
    bool valid = false;
  };
  TerrainFooting footing_;
};

}  // namespace zrn
