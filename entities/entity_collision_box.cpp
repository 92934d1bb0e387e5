// The collision box an entity keeps of its own, and the model queries that
// go beside it.

#include "entities/entity.h"
#include "models/lod_shape.h"

bool Entity::GetCollisionBox(ObjectBox& box) const {
  const Vector3 zero(0.0f, 0.0f, 0.0f);
  // A zero corner means the box was never set: the model's answers.
  if (AnimatedMinimum() == zero || AnimatedMaximum() == zero) return Object::GetCollisionBox(box);
  box = ObjectBox{AnimatedMinimum(), AnimatedMaximum()};
  return true;
}
