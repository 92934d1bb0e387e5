#pragma once
// An entity's physics controller as the script natives see it. The physics
// layer implements it; until then no entity has one.

namespace zrn {

class PhysicsController {
 public:
  virtual ~PhysicsController() = default;

  // --- the entity's hierarchy and frame steps ---
  // The entity was linked below a parent.
  virtual void OnBecameChild() {}
  // Runs before the entity's own update.
  virtual void Update() {}
};

}  // namespace zrn
