#pragma once
// A collision shape made from a model level and kept with it. The shapes
// are the physics library's own; the physics layer makes them (see
// model_physics_link.h) and the level owns them once made.

#include <cstdint>
#include <memory>

#include "core/math/matrix4.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

class btCollisionShape;

// Deletes a shape and, for a compound, every child shape it holds.
struct CollisionShapeDelete {
  void operator()(btCollisionShape* shape) const;
};
using CollisionShapePtr = std::unique_ptr<btCollisionShape, CollisionShapeDelete>;

// A physics material known by name.
class PhysicsMaterialRecord : public RefCount {
 public:
  explicit PhysicsMaterialRecord(RString name) : name_(std::move(name)) {}
  const RString& GetName() const { return name_; }

 private:
  RString name_;
};

inline constexpr Matrix4 kIdentityPlacement = {Matrix3{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, Vector3()};

// One collision shape of a level: a box, a convex hull or a triangle mesh,
// placed in model space.
struct PhysicsGeometryPart {
  // The component's name, or the model's for a box or mesh of the whole
  // model; not owned (the component or the model keeps the text).
  const char* name = nullptr;
  CollisionShapePtr shape;
  Matrix4 transform = kIdentityPlacement;
  float value = 0.0f;
  Ref<PhysicsMaterialRecord> material;
  int32_t collisionLayer = -1;
};
