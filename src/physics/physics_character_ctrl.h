#pragma once
// A character's physics controller: a ghost with a convex shape that the
// character's simulation moves every frame. The controller clips each move
// against the world (sliding, stepping, falling) and collects the impulses
// of what hits it. The physics world makes one for an entity; the entity
// owns it.

#include <cstdint>

#include "src/physics/bullet_controller.h"

class btConvexShape;

namespace zrn {

class PhysicsMaterial;

// The shapes a character moves with: the sweep shape moves through the
// world, the body shape's height places the shape above the feet. Both
// stay the caller's; the shorter sweep shape leaves the step height free
// under it.
struct CharacterShapeSet {
  btConvexShape* sweepShape = nullptr;
  btConvexShape* bodyShape = nullptr;
  float stepHeight = 0.0f;
};

// What a character controller is made with.
struct CharacterParameters {
  CharacterShapeSet shapes;
  int32_t layerMask = -1;
  float mass = 0.0f;
  // The ray controller's horizontal ray starts ahead of the body.
  bool leadProbe = false;
};

// A horizontal box relative to the character's feet.
struct CharacterBox {
  Vector3 minimum;
  Vector3 maximum;
};

class PhysicsCharacterCtrl : public BulletController {
 public:
  using BulletController::BulletController;
  using BulletController::SetOrientation;

  // Out of the world; the controller does nothing afterwards.
  virtual void Destroy() = 0;
  // Moves by the displacement with collision.
  virtual void Translate(const Vector3& displacement) = 0;
  // Moves towards the requested transform; the transform is written back
  // where the move ended, except where a landing or a no-op says
  // otherwise. The fraction of the displacement achieved.
  virtual float Move(Matrix4& transform) = 0;
  // Upright, turned to the transform's yaw.
  virtual void SetOrientation(const Matrix4& transform) = 0;
  virtual void Jump(const Vector3& target) = 0;
  // The feet to the position, without collision.
  virtual void SetPosition(const Vector3& position) = 0;
  virtual PhysicsMaterial* GetMaterial() const = 0;
  virtual float GetStepHeight() const = 0;
  virtual void SetMaxSlope(float angle) = 0;
  virtual void SetFreeUp(bool freeUp) = 0;
  virtual void SetStepHeight(float height) = 0;
  virtual void SetShape(const CharacterShapeSet& shapes) = 0;
  // A suspended controller is not stepped by the world.
  virtual void SetSuspended(bool suspended) = 0;
  // The impulse magnitudes received since the last call, then 0; the
  // entity of the last one when asked.
  virtual float ConsumeImpulse(Entity** lastContact) = 0;
  virtual void DropToGround() = 0;
  // The fraction of the vector a ray from the shape's centre travels; 1
  // without a hit.
  virtual float CollisionLine(const Vector3& vector) = 0;
  virtual bool TestFreeSpace(const CharacterBox& box) = 0;
  virtual void QueryImpulses(Vector3& impulse) = 0;
  virtual void SetFalling(bool falling) = 0;
  virtual void SetFallCheck(bool check) = 0;
  virtual void UpdateFalling() = 0;
  virtual bool IsFalling() const = 0;
  virtual void FallStep(float dt) = 0;
  // --- what the character tells its controller; nothing by default ---
  // A contact event of the character's entity, forwarded.
  virtual void OnContact(Entity* /*other*/, const void* /*contact*/) {}
  // Walking (false) or swimming (true).
  virtual void SetSwimming(bool /*swimming*/) {}
  // The path activities' flag changes.
  virtual void SetControlFlags(uint32_t /*flags*/, bool /*value*/) {}
  // The body's way of moving: 0 upright, 1 crawling (an infected that
  // went down). The controllers here keep one shape for both.
  virtual void SetMode(int32_t /*mode*/) {}
};

}  // namespace zrn
