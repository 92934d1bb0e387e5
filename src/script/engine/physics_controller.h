#pragma once
// An entity's physics controller as the script natives see it. The physics
// layer implements it; until then no entity has one.

namespace zrn {

class PhysicsController {
 public:
  virtual ~PhysicsController() = default;
};

}  // namespace zrn
