/*
 * Turns the raw words and argument addresses of a native call into typed objects, answering null
 * or a default value when a step fails. Class arguments go through InstanceAt, which asks the
 * current script context for the argument's type to tell a tracker from a plain instance pointer.
 * EntityAt narrows that to an entity, from which the controller, vehicle and model lookups start.
 * The argument number passed along must therefore match the argument's real position in the
 * running native.
 */
#include "src/script/engine/physics_native_args.h"

#include <algorithm>
#include <cstring>

#include "src/base_world/base_world.h"
#include "src/physics/vehicle_wheels.h"
#include "src/base_world/entity.h"
#include "src/script/classes/native_arguments.h"
#include "src/base_world/landscape.h"
#include "src/base_world/visual_object.h"
#include "src/script/host/script_services.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/weak_ptr.h"

namespace zrn::physics_args {
namespace {

// For these two names InstanceAt takes the word as a plain instance pointer, even if the type is a
// strong class reference.
bool IsReservedName(const Variable& variable) {
  return variable.name != nullptr &&
         (std::strcmp(variable.name, "this") == 0 || std::strcmp(variable.name, "super") == 0);
}

const Variable* PassedRecord(uint32_t n) {
  ScriptContext* const context = ScriptContext::Current();
  return context != nullptr ? context->GetNativeArgType(n) : nullptr;
}

}  // namespace

Instance* InstanceAt(void* word, uint32_t n) {
  if (word == nullptr) return nullptr;
  const Variable* declared = PassedRecord(n);
  if (declared != nullptr && VarType::IsStrongClassRef(*declared) && !IsReservedName(*declared)) {
    // Here the word points to a tracker, not to the object, so casting it straight to an instance
    // would give a wrong pointer.
    WeakPtrBase* const target = static_cast<WeakPtrTracker*>(word)->Target();
    return target != nullptr ? dynamic_cast<Instance*>(target) : nullptr;
  }
  return static_cast<Instance*>(word);
}

Entity* EntityAt(void* word, uint32_t n) {
  Instance* const instance = InstanceAt(word, n);
  return IsEntityInstance(instance) ? AsEntity(instance) : nullptr;
}

Entity* CheckedEntityAt(void* const* arguments, uint32_t n) {
  void* word = nullptr;
  // The argument array holds the address of each value, so the pointer itself is copied out first.
  std::memcpy(&word, arguments[n], sizeof word);
  Entity* const entity = EntityAt(word, n);
  if (entity != nullptr) CheckEntityNotDeleted(entity);
  return entity;
}

PhysicsController* ControllerOf(const Entity* entity) {
  return entity != nullptr ? entity->GetPhysicsController() : nullptr;
}

VisualModel* ModelOf(const Entity& entity) {
  const VisualObject* const visual = entity.GetVisualObject();
  return visual != nullptr ? visual->Model() : nullptr;
}

VehicleWheels* VehicleOf(const Entity* entity) {
  PhysicsController* const controller = ControllerOf(entity);
  if (controller == nullptr || !controller->IsOfType(PhysicsControllerType::kBulletVehicle)) {
    return nullptr;
  }
  return dynamic_cast<VehicleWheels*>(controller);
}

PhysicsWorld* World() {
  const BaseWorld* const landscape = GetLandscape();
  return landscape != nullptr ? landscape->Physics() : nullptr;
}

Vector3 VectorFrom(const float* xyz) {
  if (xyz == nullptr) return {};
  return {xyz[0], xyz[1], xyz[2]};
}

Vector3 VectorAt(void* const* arguments, uint32_t n) {
  const float* xyz = nullptr;
  std::memcpy(&xyz, arguments[n], sizeof xyz);
  return VectorFrom(xyz);
}

PhysicsTransform TransformAt(const void* storage, uint32_t n) {
  PhysicsTransform transform;
  if (storage == nullptr) return transform;
  // The rows the passed array really holds: a shorter array or a single
  // vector gives fewer rows, never a read past its storage.
  uint32_t rows = 4;
  if (const Variable* passed = PassedRecord(n)) {
    // The count is in floats, three to a row: 9 floats give 3 rows and the fourth keeps its
    // default. A plain vector is no static array and gives 0 rows. Without a type record all 4
    // rows are read.
    rows =
        passed->Kind() == kKindVector && passed->IsStaticArray() ? passed->ElementCount() / 3u : 0u;
  }
  // An array of 15 floats would give 5 rows, one more than is wanted here.
  rows = std::min<uint32_t>(rows, 4);
  const auto* floats = static_cast<const float*>(storage);
  for (uint32_t row = 0; row < rows; ++row) {
    transform.rows[row] = {floats[row * 3], floats[row * 3 + 1], floats[row * 3 + 2]};
  }
  return transform;
}

void StoreVector(float* xyz, const Vector3& value) {
  if (xyz == nullptr) return;
  xyz[0] = value.x;
  xyz[1] = value.y;
  xyz[2] = value.z;
}

void StoreVector(Variable* result, const Vector3& value) {
  // A vector result carries a pointer to its floats, not the floats themselves.
  if (result != nullptr) StoreVector(static_cast<float*>(result->value.p), value);
}

void StoreBool(Variable* result, bool value) {
  if (result != nullptr) result->value.i = value ? 1 : 0;
}

}  // namespace zrn::physics_args
