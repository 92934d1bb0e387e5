// The body natives: velocities, state, mass, forces and the bodies of the
// landscape's physics world.

#include <cmath>
#include <cstring>
#include <vector>

#include "src/base_world/entity.h"
#include "src/physics/collision_filter.h"
#include "src/physics/model_geometry.h"
#include "src/physics/physics_manager.h"
#include "src/physics/physics_material.h"
#include "src/physics/physics_world.h"
#include "src/script/classes/instance_layout.h"
#include "src/script/engine/physics_native_args.h"
#include "src/script/engine/physics_natives_groups.h"
#include "src/script/vm/native_binding.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/weak_ptr.h"

namespace zrn {
namespace {

using physics_args::ReadAt;

using physics_args::CheckedEntityAt;
using physics_args::ControllerOf;
using physics_args::EntityAt;
using physics_args::VectorAt;
using physics_args::VectorFrom;
using physics_args::World;

// Resolves a script's entity word to its controller; n is the position of that argument in the
// native's call. A null answer covers every entity without a body, and the natives below turn it
// into a no-op, a zero or a false.
PhysicsController* Body(void* entity, uint32_t n = 0) {
  return ControllerOf(EntityAt(entity, n));
}

// ---- Velocities and state.

void SetVelocity(void* entity, const float* velocity) {
  PhysicsController* const body = Body(entity);
  if (body == nullptr) return;
  Vector3 value = VectorFrom(velocity);
  // One bad component discards the whole vector: (1, NaN, 2) is set as (0, 0, 0), not as (1, 0,
  // 2). This keeps NaN and infinity from reaching the body.
  if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z)) value = {};
  body->SetVelocity(value);
}

// The vector getters share this way out: it copies the value to the address that VectorResult
// carries.
void Write(VectorResult result, const Vector3& value) {
  physics_args::StoreVector(result.xyz, value);
}

void GetVelocity(VectorResult result, void* entity) {
  const PhysicsController* const body = Body(entity);
  // The result is written in either case, so a script asking about an entity without a body reads
  // a zero vector rather than old contents.
  Write(result, body != nullptr ? body->GetVelocity() : Vector3{});
}

void GetVelocityAt(VectorResult result, void* entity, const float* point) {
  const PhysicsController* const body = Body(entity);
  Write(result, body != nullptr ? body->GetVelocityAt(VectorFrom(point)) : Vector3{});
}

void SetSleepingThreshold(void* entity, float linear, float angular) {
  // The setters in this group share this form: the body is looked up on every call, and nothing
  // happens when there is none.
  if (PhysicsController* body = Body(entity)) body->SetSleepingThresholds(linear, angular);
}

void SetLinearFactor(void* entity, const float* factor) {
  if (PhysicsController* body = Body(entity)) body->SetLinearFactor(VectorFrom(factor));
}

void SetDamping(void* entity, float linear, float angular) {
  if (PhysicsController* body = Body(entity)) body->SetDamping(linear, angular);
}

int32_t Active(void* entity, int32_t mode) {
  PhysicsController* const body = Body(entity);
  // The answer is 1 only when a body exists and accepts the mode; the script cannot tell a missing
  // body from a refusal.
  return body != nullptr && body->SetActive(mode) ? 1 : 0;
}

int32_t IsActive(void* entity) {
  const PhysicsController* const body = Body(entity);
  return body != nullptr && body->IsActive() ? 1 : 0;
}

int32_t Dynamic(void* entity, int32_t dynamic) {
  PhysicsController* const body = Body(entity);
  // Scripts pass booleans as integers, so any value other than 0 counts as true.
  return body != nullptr && body->SetDynamic(dynamic != 0) ? 1 : 0;
}

int32_t IsDynamic(void* entity) {
  const PhysicsController* const body = Body(entity);
  return body != nullptr && body->IsDynamic() ? 1 : 0;
}

int32_t EnableGravity(void* entity, int32_t enable) {
  PhysicsController* const body = Body(entity);
  return body != nullptr && body->EnableGravity(enable != 0) ? 1 : 0;
}

int32_t IsSet(void* entity) {
  // This is the one query that tells a script whether a body exists; the other getters answer with
  // a zero that a real body could give as well.
  return Body(entity) != nullptr ? 1 : 0;
}

void SetMass(void* entity, float mass) {
  if (PhysicsController* body = Body(entity)) body->SetMass(mass);
}

float GetMass(void* entity) {
  const PhysicsController* const body = Body(entity);
  return body != nullptr ? body->GetMass() : 0.0f;
}

void SetInertiaTensorV(void* entity, const float* diagonal) {
  if (PhysicsController* body = Body(entity)) body->SetInertiaTensorV(VectorFrom(diagonal));
}

void SetInertiaTensorM(void* entity, const void* matrix) {
  // The 1 is the position of the matrix in the native's argument list, not a row or an element.
  if (PhysicsController* body = Body(entity))
    body->SetInertiaTensorM(physics_args::TransformAt(matrix, 1));
}

void GetCenterOfMass(VectorResult result, void* entity) {
  const PhysicsController* const body = Body(entity);
  Write(result, body != nullptr ? body->GetCenterOfMass() : Vector3{});
}

// Passed by both the setter and the getter of the interaction layer, so that the two always
// address the same part of the body.
constexpr int32_t kWholeBody = -1;

void SetInteractionLayer(void* entity, int32_t mask) {
  if (PhysicsController* body = Body(entity)) body->SetInteractionLayer(mask, kWholeBody);
}

int32_t GetInteractionLayer(void* entity) {
  const PhysicsController* const body = Body(entity);
  return body != nullptr ? body->GetInteractionLayer(kWholeBody) : 0;
}

float GetKineticEnergy(void* /*entity*/) {
  return 0.0f;
}

void ApplyTorque(void* entity, const float* torque) {
  if (PhysicsController* body = Body(entity)) body->ApplyTorque(VectorFrom(torque));
}

// ---- Internal natives: argument addresses and the result record.

PhysicsController* CheckedBody(void** arguments) {
  // The counterpart of Body() for handlers that receive an array of argument addresses instead of
  // converted values. The entity is always argument 0, so the handlers' own arguments start at 1.
  return ControllerOf(CheckedEntityAt(arguments, 0));
}

void ApplyForce(void** arguments, Variable*) {
  if (PhysicsController* body = CheckedBody(arguments)) body->ApplyForce(VectorAt(arguments, 1));
}

void ApplyForceAt(void** arguments, Variable*) {
  if (PhysicsController* body = CheckedBody(arguments))
    body->ApplyForceAt(VectorAt(arguments, 1), VectorAt(arguments, 2));
}

void ApplyImpulse(void** arguments, Variable*) {
  if (PhysicsController* body = CheckedBody(arguments))
    body->ApplyImpulse(VectorAt(arguments, 1), true);
}

// The script passes the impulse first and the point second.
void ApplyImpulseAt(void** arguments, Variable*) {
  // Argument 2 is passed ahead of argument 1, because the controller takes the point first here.
  // ApplyForceAt passes its two vectors on in script order, so the two calls must not be made
  // alike.
  if (PhysicsController* body = CheckedBody(arguments))
    body->ApplyImpulseAt(VectorAt(arguments, 2), VectorAt(arguments, 1));
}

void SetAngularVelocity(void** arguments, Variable*) {
  if (PhysicsController* body = CheckedBody(arguments))
    body->SetAngularVelocity(VectorAt(arguments, 1));
}

void GetAngularVelocity(void** arguments, Variable* result) {
  // Without a body nothing is stored and the result record stays as the caller prepared it,
  // whereas GetVelocity writes a zero vector in that case.
  if (const PhysicsController* body = CheckedBody(arguments))
    physics_args::StoreVector(result, body->GetAngularVelocity());
}

// ---- Bodies in the world.

int32_t CreateFromModel(void* word, bool dynamic, float mass, int32_t layerMask) {
  Entity* const entity = EntityAt(word, 0);
  // An entity that already has a controller is refused, so a second create call answers 0 and
  // leaves the first body in place. A script has to destroy the body before it can make another.
  if (entity == nullptr || ControllerOf(entity) != nullptr) return 0;
  VisualModel* const model = physics_args::ModelOf(*entity);
  PhysicsWorld* const world = World();
  if (model == nullptr || world == nullptr) return 0;
  // The layer mask is used twice: here to obtain the geometry from the model, and again below for
  // the body made from it.
  ObjectGeometry* const geometry = ModelGeometryOf(*model, layerMask);
  if (geometry == nullptr) return 0;
  // The mass reaches the dynamic body only; the static call has no parameter for it, which is why
  // CreateStatic can pass 0.
  const PhysicsController* const made =
      dynamic ? world->CreateDynamicBodyFromGeometry(entity, geometry, mass, layerMask)
              : world->CreateStaticBodyFromGeometry(entity, geometry, layerMask);
  return made != nullptr ? 1 : 0;
}

int32_t CreateStatic(void* entity, int32_t layerMask) {
  return CreateFromModel(entity, false, 0.0f, layerMask);
}

int32_t CreateDynamic(void* entity, float mass, int32_t layerMask) {
  return CreateFromModel(entity, true, mass, layerMask);
}

// A geometry definition as scripts lay it out, by byte offset.
constexpr uint32_t kDefGeometry = 16;
constexpr uint32_t kDefValue = 24;
// The transform fills 12 floats of 4 bytes, 48 bytes in all, so it runs from 40 up to 88, exactly
// where the next field starts. Moving one of these offsets means checking its neighbours and the
// script's class.
constexpr uint32_t kDefTransform = 40;
constexpr uint32_t kDefExtra = 88;
constexpr uint32_t kDefMaterial = 96;
constexpr uint32_t kDefLayerMask = 104;

// Lists the fields other than the transform, which HasTransform checks separately. The table is
// static, so it outlives the call whatever the returned layout keeps of it.
FixedLayout GeometryDefinitionLayout() {
  static constexpr FixedField kFields[] = {
      {kDefGeometry, FixedFieldKind::kClassRef}, {kDefValue, FixedFieldKind::kWord},
      {kDefExtra, FixedFieldKind::kInt},         {kDefMaterial, FixedFieldKind::kString},
      {kDefLayerMask, FixedFieldKind::kInt},
  };
  return kFields;
}

bool HasTransform(const Instance& element) {
  // Twelve floats from the transform's offset: rotation rows, position.
  const Class* const cls = element.GetClass();
  if (cls == nullptr) return false;
  for (uint32_t n = 0; n < 12; ++n) {
    // Each float is checked as a layout of one field: n = 0 looks at offset 40 and n = 11 at
    // offset 84, the last one before the next field. One mismatch rejects the element.
    const FixedField row[] = {{kDefTransform + n * 4, FixedFieldKind::kFloat}};
    if (!ClassHasFixedLayout(*cls, row)) {
      return false;
    }
  }
  return true;
}

// The elements of the definitions array argument n as far as the passed
// array holds them, trailing nulls dropped.
std::vector<Instance*> DefinitionElements(void** arguments, uint32_t n) {
  std::vector<Instance*> elements;
  ScriptContext* const context = ScriptContext::Current();
  // The argument address says nothing about the kind or length of what it points to, so both come
  // from the type the script passed. Without a current context there is no type, and the list
  // stays empty.
  const Variable* passed = context != nullptr ? context->GetNativeArgType(n) : nullptr;
  // Only a static array of class references is accepted. For anything else the empty list makes
  // CreateFromDefinitions answer false.
  if (passed == nullptr || passed->Kind() != kKindClass || !passed->IsStaticArray()) {
    return elements;
  }
  void* storage = nullptr;
  // arguments[n] is the address of the argument, and the argument is itself a pointer to the first
  // cell, so one level is copied out before the cells can be read.
  std::memcpy(&storage, arguments[n], sizeof storage);
  if (storage == nullptr) return elements;
  // The declared type decides what a cell holds: a pointer to a tracker for strong references, the
  // instance pointer itself otherwise. Reading one as the other would give a wrong address.
  const bool counted = VarType::IsStrongClassRef(*passed);
  const uint32_t count = passed->ElementCount();
  auto* const words = static_cast<void**>(storage);
  for (uint32_t index = 0; index < count; ++index) {
    void* const word = words[index];
    Instance* element = nullptr;
    if (word != nullptr && counted) {
      // A tracker can outlive its target, so a set cell may still yield null. The dynamic_cast
      // also gives null when the target is not an Instance.
      WeakPtrBase* const target = static_cast<WeakPtrTracker*>(word)->Target();
      element = target != nullptr ? dynamic_cast<Instance*>(target) : nullptr;
    } else {
      element = static_cast<Instance*>(word);
    }
    // Nulls are kept here so that only those at the end are dropped below: A, null, B, null comes
    // back as A, null, B.
    elements.push_back(element);
  }
  while (!elements.empty() && elements.back() == nullptr) elements.pop_back();
  return elements;
}

// Fills definitions from the script elements; false when one of them is
// not a geometry definition or names no live geometry. Every material taken
// is in the definitions, for the caller to release.
bool BuildDefinitions(const std::vector<Instance*>& elements, PhysicsManager* manager,
                      std::vector<GeometryElement>& definitions) {
  for (const Instance* element : elements) {
    // This has to pass before the first ReadAt, since the reads below go by raw byte offset and
    // rely on the class having these fields in these places.
    if (!InstanceHasFixedLayout(element, GeometryDefinitionLayout()) || !HasTransform(*element)) {
      return false;
    }
    GeometryElement definition;
    definition.shape = ReadAt<btCollisionShape*>(*element, kDefGeometry);
    // A script may still hold the handle of a destroyed shape. The test also comes before a
    // material is taken, so this return leaves no material outside the definitions.
    if (manager == nullptr || !manager->IsLiveShape(definition.shape)) return false;
    definition.userData = ReadAt<uint64_t>(*element, kDefValue);
    for (uint32_t row = 0; row < 4; ++row) {
      // Each row is 12 bytes: rows 0, 1 and 2 start at 40, 52 and 64 and hold the rotation, row 3
      // starts at 76 and holds the position.
      const uint32_t offset = kDefTransform + row * 12;
      definition.transform.rows[row] = {ReadAt<float>(*element, offset),
                                        ReadAt<float>(*element, offset + 4),
                                        ReadAt<float>(*element, offset + 8)};
    }
    definition.flags = ReadAt<uint32_t>(*element, kDefExtra);
    const char* const name = ReadAt<const char*>(*element, kDefMaterial);
    definition.material = manager->FindMaterial(name != nullptr ? name : "");
    // An unknown material name is not an error; the default material takes its place.
    // ReleaseMaterials later releases this pointer once, whichever lookup supplied it.
    if (definition.material == nullptr) definition.material = manager->GetDefaultMaterial();
    definition.layerMask = ReadAt<int32_t>(*element, kDefLayerMask);
    // No return stands between taking the material and this line, which is what lets the caller
    // release everything through the definitions, even after a failure on a later element.
    definitions.push_back(definition);
  }
  return true;
}

void ReleaseMaterials(std::vector<GeometryElement>& definitions) {
  for (GeometryElement& definition : definitions) {
    if (definition.material != nullptr) definition.material->Release();
    // Cleared after the release, so a second pass over the same definitions would not release a
    // material twice.
    definition.material = nullptr;
  }
}

bool CreateFromDefinitions(void** arguments, uint32_t arrayArgument, bool dynamic,
                           const Vector3& centerOfMass, float mass) {
  Entity* const entity = CheckedEntityAt(arguments, 0);
  // As in CreateFromModel, an entity that has a body already is refused.
  if (entity == nullptr || ControllerOf(entity) != nullptr) return false;
  const std::vector<Instance*> elements = DefinitionElements(arguments, arrayArgument);
  if (elements.empty()) return false;
  PhysicsWorld* const world = World();
  // The checks up to here return before a material is taken, so they have nothing to release.
  if (world == nullptr) return false;
  std::vector<GeometryElement> definitions;
  bool made = false;
  // When the third of three elements is bad, the first two are already in definitions with their
  // materials. No body is made then, but the release below still has to run.
  if (BuildDefinitions(elements, world->GetManager(), definitions)) {
    const auto count = static_cast<int32_t>(definitions.size());
    made =
        (dynamic ? world->CreateDynamicBody(entity, definitions.data(), count, centerOfMass, mass)
                 : world->CreateStaticBody(entity, definitions.data(), count)) != nullptr;
  }
  // Runs after the world has made the body, so the materials stay held for the whole creation
  // call, and runs on success and failure alike.
  ReleaseMaterials(definitions);
  return made;
}

void CreateStaticEx(void** arguments, Variable* result) {
  // The array is argument 1 here. The centre of mass and the mass are placeholders that the static
  // branch does not read.
  physics_args::StoreBool(result, CreateFromDefinitions(arguments, 1, false, {}, 0.0f));
}

void CreateDynamicEx(void** arguments, Variable* result) {
  float mass = 0.0f;
  // The script order is entity, centre of mass, mass, array, so the mass is argument 2 and the
  // array argument 3, not 1 as in the static version.
  std::memcpy(&mass, arguments[2], sizeof mass);
  physics_args::StoreBool(result,
                          CreateFromDefinitions(arguments, 3, true, VectorAt(arguments, 1), mass));
}

// Vehicles are made by the vehicle natives' own path; this one creates
// nothing.
void CreateVehicle(void**, Variable* result) {
  if (result != nullptr) result->value.raw = 0;
}

void Destroy(void* word) {
  Entity* const entity = EntityAt(word, 0);
  // An entity without a body is left alone, so destroying the same body twice does nothing the
  // second time.
  if (ControllerOf(entity) == nullptr) return;
  if (PhysicsWorld* world = World()) world->RemoveBody(entity);
}

PhysicsCollisionBlock* CollisionBlock(void* a, void* b) {
  Entity* const first = EntityAt(a, 0);
  Entity* const second = EntityAt(b, 1);
  // Both entities need a body before the pair can be blocked. The block returned is the handle
  // that a script later gives to RemoveBlock.
  if (ControllerOf(first) == nullptr || ControllerOf(second) == nullptr) return nullptr;
  PhysicsWorld* const world = World();
  return world != nullptr ? world->BlockCollision(first, second) : nullptr;
}

// The world checks the handle against its live blocks: one removed
// already, or never made, reaches nothing.
void RemoveBlock(void* /*unread*/, void* block) {
  PhysicsWorld* const world = World();
  auto* handle = static_cast<PhysicsCollisionBlock*>(block);
  if (world == nullptr || handle == nullptr) return;
  world->UnblockCollision(handle);
}

int32_t GetNumDynamicBodies(void* entity) {
  // The count is that of the whole world; the entity only has to have a body for the question to
  // be answered, and its own state plays no part.
  if (Body(entity) == nullptr) return 0;
  const PhysicsWorld* const world = World();
  return world != nullptr ? world->GetNumDynamicBodies() : 0;
}

// Returns an entity into the result record, as a counted reference when
// the script declares the result so.
void StoreEntity(Variable* result, Entity* entity) {
  if (result == nullptr) return;
  // A strong reference is kept through a tracker, so the slot gets a tracker for the entity and
  // not its address. DefinitionElements makes the same distinction when it reads cells.
  if (VarType::IsStrongClassRef(*result)) {
    WeakPtrTracker::Get(reinterpret_cast<WeakPtrTracker*&>(result->value.p), entity);
  } else {
    // The conversion to Instance* matters: the slot is untyped, and the base part may lie at
    // another address than the Entity itself.
    result->value.p = static_cast<Instance*>(entity);
  }
}

void GetDynamicBody(Instance*, void* const* arguments, Variable* result) {
  void* word = nullptr;
  int32_t index = 0;
  // The arguments are addresses of values, so both are copied out with their own sizes before use.
  std::memcpy(&word, arguments[0], sizeof word);
  std::memcpy(&index, arguments[1], sizeof index);
  Entity* found = nullptr;
  PhysicsWorld* const world = World();
  // The null test on the world has to stand before the call that asks for its count. With 3 bodies
  // the indices 0 to 2 are valid; -1 and 3 give null.
  if (Body(word) != nullptr && world != nullptr && index >= 0 &&
      index < world->GetNumDynamicBodies()) {
    if (const PhysicsController* body = world->GetDynamicController(index)) found = body->Owner();
  }
  // Reached on every path, so a bad index or an entity without a body still stores a null result.
  StoreEntity(result, found);
}

void SetGravity(void* entity, const float* gravity) {
  // Gravity belongs to the world, so the change is not limited to this entity. The entity serves
  // only as a condition: without a body the call does nothing.
  if (Body(entity) == nullptr) return;
  if (PhysicsWorld* world = World()) world->SetGravity(VectorFrom(gravity));
}

void SetWorldInteractionLayer(void* /*unread*/, int32_t layerA, int32_t layerB, int32_t enable) {
  // Unlike SetGravity, this asks for no body: the first argument is not read, and the rule for the
  // layer pair is set whenever a world exists.
  if (PhysicsWorld* world = World()) {
    world->SetLayerInteraction(enable != 0, static_cast<uint32_t>(layerA), static_cast<uint32_t>(layerB));
  }
}

// A native whose handler writes its own result: the declaration decides
// how the value is kept.
FunctionRecord* BindEntityResult(ScriptModule& module, const char* name, NativeTrampoline handler,
                                 std::initializer_list<NativeSlot> slots) {
  NativeSignature signature;
  signature.result = NativeSlot::kWord;
  // The count serves as the write index and grows with each slot: {kWord, kInt} fills slots 0 and
  // 1 and leaves a count of 2.
  for (NativeSlot slot : slots) signature.slots[signature.count++] = slot;
  return module.RegisterNative(name, handler, signature);
}

}  // namespace

void RegisterPhysicsBodyNatives(ScriptModule& module) {
  // Two kinds of registration are mixed below. BindNative takes a handler with plain typed
  // parameters as a template argument; RegisterInternal takes one that unpacks argument addresses
  // itself. Changing a handler's parameters means choosing the matching kind.
  BindNative<&SetVelocity>(module, "SetVelocity");
  BindNative<&GetVelocity>(module, "GetVelocity");
  BindNative<&GetVelocityAt>(module, "dBodyGetVelocityAt");
  // The string is the name the native is registered under, so its spelling has to agree with the
  // declaration that scripts use.
  BindNative<&SetSleepingThreshold>(module, "dBodySetSleepingTreshold");
  BindNative<&SetLinearFactor>(module, "dBodySetLinearFactor");
  BindNative<&SetDamping>(module, "dBodySetDamping");
  BindNative<&Active>(module, "dBodyActive");
  BindNative<&IsActive>(module, "dBodyIsActive");
  BindNative<&Dynamic>(module, "dBodyDynamic");
  BindNative<&IsDynamic>(module, "dBodyIsDynamic");
  BindNative<&EnableGravity>(module, "dBodyEnableGravity");
  BindNative<&IsSet>(module, "dBodyIsSet");
  BindNative<&SetMass>(module, "dBodySetMass");
  BindNative<&GetMass>(module, "dBodyGetMass");
  BindNative<&SetInertiaTensorV>(module, "dBodySetInertiaTensorV");
  BindNative<&SetInertiaTensorM>(module, "dBodySetInertiaTensorM");
  BindNative<&GetCenterOfMass>(module, "dBodyGetCenterOfMass");
  BindNative<&SetInteractionLayer>(module, "dBodySetInteractionLayer");
  BindNative<&GetInteractionLayer>(module, "dBodyGetInteractionLayer");
  BindNative<&GetKineticEnergy>(module, "dBodyGetKineticEnergy");
  module.RegisterInternal("dBodyApplyForce", &ApplyForce);
  module.RegisterInternal("dBodyApplyForceAt", &ApplyForceAt);
  BindNative<&ApplyTorque>(module, "dBodyApplyTorque");
  module.RegisterInternal("dBodyApplyImpulse", &ApplyImpulse);
  module.RegisterInternal("dBodyApplyImpulseAt", &ApplyImpulseAt);
  module.RegisterInternal("dBodySetAngularVelocity", &SetAngularVelocity);
  module.RegisterInternal("dBodyGetAngularVelocity", &GetAngularVelocity);
  // Bound a second time, as the engine has always done.
  BindNative<&GetVelocityAt>(module, "dBodyGetVelocityAt");

  BindNative<&CreateStatic>(module, "dBodyCreateStatic");
  BindNative<&CreateDynamic>(module, "dBodyCreateDynamic");
  module.RegisterInternal("dBodyCreateStaticEx", &CreateStaticEx);
  module.RegisterInternal("dBodyCreateDynamicEx", &CreateDynamicEx);
  module.RegisterInternal("dBodyCreateVehicle", &CreateVehicle);
  BindNative<&Destroy>(module, "dBodyDestroy");
  BindNative<&CollisionBlock>(module, "dBodyCollisionBlock");
  BindNative<&RemoveBlock>(module, "dBodyRemoveBlock");
  BindNative<&GetNumDynamicBodies>(module, "dGetNumDynamicBodies");
  // GetDynamicBody needs the declared result type to choose between a tracker and a plain pointer,
  // so it is registered with a hand-made signature: the entity word, then the index.
  BindEntityResult(module, "dGetDynamicBody", &GetDynamicBody,
                   {NativeSlot::kWord, NativeSlot::kInt});
  BindNative<&SetGravity>(module, "dSetGravity");
  BindNative<&SetWorldInteractionLayer>(module, "dSetInteractionLayer");
}

}  // namespace zrn
