#pragma once
// What the physics natives share: turning their script arguments into
// entities, controllers, vectors and transforms, and finding the physics
// objects a call needs.

#include <cstdint>
#include <cstring>

#include "core/math/vector3.h"
#include "src/base_world/physics_controller.h"

namespace zrn {

class VehicleWheels;
class Entity;
class Instance;
class PhysicsWorld;
class VisualModel;
struct Variable;

namespace physics_args {

// The entity a class argument names: argument n's value word, which for a
// counted reference to a managed class is its tracker. Null for null, for
// a gone target and for an instance that is no entity.
Entity* EntityAt(void* word, uint32_t n);
// The instance a class argument names, by the same rule.
Instance* InstanceAt(void* word, uint32_t n);
// The same through an argument address (internal natives); the entity also
// passes the deleted-entity check, which reports and goes on.
Entity* CheckedEntityAt(void* const* arguments, uint32_t n);

// The controller of an entity, null for a null entity or one without physics.
PhysicsController* ControllerOf(const Entity* entity);
// The model of the entity's visual object; null without either.
VisualModel* ModelOf(const Entity& entity);
// The entity's controller when it is a vehicle controller.
VehicleWheels* VehicleOf(const Entity* entity);
// The landscape's physics world, or null.
PhysicsWorld* World();

// A vector argument's components; the zero vector for a missing one.
Vector3 VectorFrom(const float* xyz);
// The vector behind an argument address (internal natives).
Vector3 VectorAt(void* const* arguments, uint32_t n);
// A transform argument (an array of vectors): its rows as far as the array
// passed as argument n holds them, the rest of the identity kept.
PhysicsTransform TransformAt(const void* storage, uint32_t n);

// Writes a vector into three floats (nothing for null), or into a native's
// vector result.
void StoreVector(float* xyz, const Vector3& value);
void StoreVector(Variable* result, const Vector3& value);
void StoreBool(Variable* result, bool value);

// A value of a record at a fixed byte offset; the caller has checked the
// record's layout.
template <typename T>
T ReadAt(const Instance& instance, uint32_t offset) {
  T value;
  std::memcpy(&value, reinterpret_cast<const char*>(&instance) + offset, sizeof value);
  return value;
}

}  // namespace physics_args
}  // namespace zrn
