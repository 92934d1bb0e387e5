#pragma once
// One collision shape of a body: where it sits in the body, its shape (not
// owned), its material and the interaction layers it belongs to.

#include <cstdint>

#include "src/base_world/physics_controller.h"

class btCollisionShape;

namespace zrn {

class PhysicsMaterial;

struct GeometryElement {
  PhysicsTransform transform;
  btCollisionShape* shape = nullptr;
  PhysicsMaterial* material = nullptr;
  int32_t layerMask = -1;
  // Non-zero flags keep a compound of many children from using a tree.
  uint32_t flags = 0;
  // The maker's own value, handed over unchanged.
  uint64_t userData = 0;
};

}  // namespace zrn
