#pragma once
// The base of controllers without a body of their own that own controllers
// of several bodies for one entity (the bones of a skeleton or a ragdoll).
// The world knows them, so that a world going first leaves them without it
// rather than with a dangling one; the entity's events reach the world's
// listener sets as a single body's would.

#include <cstdint>

#include "src/base_world/physics_controller.h"

namespace zrn {

class BulletWorld;

class BulletMultiBodyController : public PhysicsController {
 public:
  BulletMultiBodyController(BulletWorld& world, Entity& owner);
  ~BulletMultiBodyController() override;
  BulletMultiBodyController(const BulletMultiBodyController&) = delete;
  BulletMultiBodyController& operator=(const BulletMultiBodyController&) = delete;

  Entity* Owner() const override { return owner_; }
  void OnEventMaskChanged(Entity& entity, uint32_t oldMask, uint32_t newMask) override;
  // The owner's world transform.
  Matrix4 GetTransform() const override;
  Matrix4 GetBodyTransform() const override;

  // Null once the world is gone.
  BulletWorld* World() const { return world_; }
  // The world is going: its joints are gone already and the bodies'
  // controllers are detached from it one by one.
  virtual void DetachWorld() { world_ = nullptr; }

 protected:
  BulletWorld* world_;
  Entity* owner_;
};

}  // namespace zrn
