#pragma once
// What the draw-list insertions take beside the object: where it is drawn,
// a run of like objects drawn as one instanced entry, and the newer
// engine's queue of visual components.
//
// A group's objects stay alive through the array that holds them for the
// whole frame; the entry keeps the array's address, not the objects.

#include <cstdint>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"

class Object;
namespace zrn {
class Entity;
class VisualObject;
}  // namespace zrn

// A transform, world space or relative to the camera.
struct DrawPlacement {
  Matrix4 transform = kIdentityMatrix4;
  bool cameraRelative = false;
};

// Objects [begin, end) of the array, their box, its centre and the group's
// transform (its position the group's place).
struct DrawObjectGroup {
  Object* const* objects = nullptr;
  int32_t begin = 0;
  int32_t end = 0;
  Vector3 boxMin;
  Vector3 boxMax;
  Vector3 centre;
  Matrix4 transform = kIdentityMatrix4;
};

// The newer renderer's queue of visual components. Not present in this
// system yet: the scene hands nothing over while none is installed.
class EngineVisualQueue {
 public:
  virtual ~EngineVisualQueue() = default;
  virtual void Submit(zrn::VisualObject& visual, zrn::Entity& entity, float distance) = 0;
};
