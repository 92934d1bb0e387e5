// The vehicle natives and the methods of the script class "Contact". Both
// read or write script instances at fixed byte offsets, so each instance's
// class must lay out members of the expected kinds there first.

#include <cstring>

#include "src/physics/vehicle_wheels.h"
#include "src/base_world/entity.h"
#include "src/script/classes/contact.h"
#include "src/script/engine/entity_queries.h"
#include "src/script/classes/instance_layout.h"
#include "src/physics/physics_manager.h"
#include "src/physics/physics_material.h"
#include "src/script/engine/physics_native_args.h"
#include "src/script/engine/physics_natives_groups.h"
#include "src/physics/physics_world.h"
#include "src/script/vm/native_binding.h"
#include "src/script/vm/script_context.h"
#include "src/script/vm/weak_ptr.h"

namespace zrn {
namespace {

using physics_args::ReadAt;

using physics_args::EntityAt;
using physics_args::VectorFrom;
using physics_args::VehicleOf;

char* At(Instance& instance, uint32_t offset) {
  return reinterpret_cast<char*>(&instance) + offset;
}

// The offset counts bytes from the start of the instance, and exactly the size of T is written.
// Nothing is checked here: the caller must have matched the instance against a layout first.
template <typename T>
void WriteAt(Instance& instance, uint32_t offset, const T& value) {
  std::memcpy(At(instance, offset), &value, sizeof value);
}

// Writes three floats in a row; for offset 64 they go to 64, 68 and 72.
void WriteVectorAt(Instance& instance, uint32_t offset, const Vector3& value) {
  WriteAt(instance, offset, value.x);
  WriteAt(instance, offset + 4, value.y);
  WriteAt(instance, offset + 8, value.z);
}

// ---- The wheel tuning object: six floats from its member data.

constexpr uint32_t kTuningData = 16;

// Six floats at 16, 20, 24, 28, 32 and 36. TuningOf reads these same offsets, so the two must
// change together. The table is static and so outlives the call.
FixedLayout TuningLayout() {
  static constexpr FixedField kFields[] = {
      {kTuningData, FixedFieldKind::kFloat},      {kTuningData + 4, FixedFieldKind::kFloat},
      {kTuningData + 8, FixedFieldKind::kFloat},  {kTuningData + 12, FixedFieldKind::kFloat},
      {kTuningData + 16, FixedFieldKind::kFloat}, {kTuningData + 20, FixedFieldKind::kFloat},
  };
  return kFields;
}

// The object must already have passed the check against TuningLayout, because the reads go by
// offset alone.
VehicleTuning TuningOf(const Instance& object) {
  VehicleTuning tuning;
  tuning.suspensionStiffness = ReadAt<float>(object, kTuningData);
  tuning.suspensionCompression = ReadAt<float>(object, kTuningData + 4);
  tuning.suspensionRelaxation = ReadAt<float>(object, kTuningData + 8);
  tuning.maxSuspensionTravel = ReadAt<float>(object, kTuningData + 12);
  tuning.rollInfluence = ReadAt<float>(object, kTuningData + 16);
  tuning.maxSuspensionForce = ReadAt<float>(object, kTuningData + 20);
  return tuning;
}

// Gives 1 when the vehicle took the wheel and 0 for every failure. The material is looked up after
// the other checks, so no early return has a reference to give back.
int32_t AddWheel(void* entity, const float* connection, const float* direction, const float* axle,
                 float radius, void* tuningWord, const char* materialName) {
  VehicleWheels* const vehicle = VehicleOf(EntityAt(entity, 0));
  if (vehicle == nullptr) return 0;
  PhysicsWorld* const world = physics_args::World();
  PhysicsManager* const manager = world != nullptr ? world->GetManager() : nullptr;
  if (manager == nullptr) return 0;
  // The 5 is the position of the tuning argument counted from 0: entity, connection, direction,
  // axle and radius come before it. Adding or moving a parameter means changing this number too.
  const Instance* const tuningObject = physics_args::InstanceAt(tuningWord, 5);
  // A null tuning is allowed and means that the script gives none; any other object must have the
  // six floats or the wheel is refused.
  if (tuningWord != nullptr && !InstanceHasFixedLayout(tuningObject, TuningLayout())) return 0;
  PhysicsMaterial* const material =
      manager->FindMaterial(materialName != nullptr ? materialName : "");
  if (material == nullptr) return 0;
  // Without a tuning object the vehicle gets a null pointer, not these default values, so it can
  // tell the two cases apart. Otherwise it gets the address of this local, which is valid only
  // during the call.
  const VehicleTuning tuning = tuningObject != nullptr ? TuningOf(*tuningObject) : VehicleTuning{};
  const bool added = vehicle->AddWheel(VectorFrom(connection), VectorFrom(direction),
                                       VectorFrom(axle), radius,
                                       tuningObject != nullptr ? &tuning : nullptr, *material);
  // The vehicle takes its own reference when it keeps the material.
  material->Release();
  return added ? 1 : 0;
}

// Does nothing when the entity is null or its controller is no vehicle; the brake and steering
// setters follow the same rule.
void ApplyEngineForce(void* entity, int32_t wheel, float force) {
  if (VehicleWheels* vehicle = VehicleOf(EntityAt(entity, 0)))
    vehicle->ApplyEngineForce(wheel, force);
}

void SetBrake(void* entity, int32_t wheel, float brake) {
  if (VehicleWheels* vehicle = VehicleOf(EntityAt(entity, 0)))
    vehicle->SetBrake(wheel, brake);
}

void SetSteering(void* entity, int32_t wheel, float angle) {
  if (VehicleWheels* vehicle = VehicleOf(EntityAt(entity, 0)))
    vehicle->SetSteering(wheel, angle);
}

using WheelReader = float (VehicleWheels::*)(int32_t) const;

// The getter is a template argument, so each one yields a separate function that BindNative can
// take by address. An entity without a vehicle reads as 0.
template <WheelReader Read>
float ReadWheel(void* entity, int32_t wheel) {
  const VehicleWheels* const vehicle = VehicleOf(EntityAt(entity, 0));
  return vehicle != nullptr ? (vehicle->*Read)(wheel) : 0.0f;
}

void GetWheelEndPosition(VectorResult result, void* entity, int32_t wheel) {
  const VehicleWheels* const vehicle = VehicleOf(EntityAt(entity, 0));
  // The result is written without a vehicle too, so the script then gets the zero vector and not
  // whatever its storage held.
  physics_args::StoreVector(result.xyz,
                            vehicle != nullptr ? vehicle->GetWheelEndPosition(wheel) : Vector3{});
}

int32_t HasWheelContact(void* entity, int32_t wheel) {
  const VehicleWheels* const vehicle = VehicleOf(EntityAt(entity, 0));
  // The vehicle answers with a pointer, of which the script learns only whether it is null.
  return vehicle != nullptr && vehicle->HasWheelContact(wheel) != nullptr ? 1 : 0;
}

// ---- The wheel contact record the script passes in.

constexpr uint32_t kContactState = 16;
constexpr uint32_t kContactLength = 32;
constexpr uint32_t kContactRayValue = 36;
constexpr uint32_t kContactMaterial = 48;
constexpr uint32_t kContactOwner = 56;
constexpr uint32_t kContactPoint = 64;
// Follows the point without a gap: three floats from 64 end at 76.
constexpr uint32_t kContactNormal = 76;

// The owner only has to be a class reference here; WriteOwner looks at the member itself to learn
// whether it holds a tracker or a plain pointer.
FixedLayout WheelContactLayout() {
  static constexpr FixedField kFields[] = {
      {kContactState, FixedFieldKind::kInt},        {kContactLength, FixedFieldKind::kFloat},
      {kContactRayValue, FixedFieldKind::kFloat},   {kContactMaterial, FixedFieldKind::kString},
      {kContactOwner, FixedFieldKind::kClassRef},   {kContactPoint, FixedFieldKind::kFloat},
      {kContactPoint + 4, FixedFieldKind::kFloat},  {kContactPoint + 8, FixedFieldKind::kFloat},
      {kContactNormal, FixedFieldKind::kFloat},     {kContactNormal + 4, FixedFieldKind::kFloat},
      {kContactNormal + 8, FixedFieldKind::kFloat},
  };
  return kFields;
}

// Stores the ground's owner in the record's class member the way the
// member keeps it; an owner that is no instance of the member's class is
// stored as null.
void WriteOwner(Instance& record, Entity* owner) {
  // The record's class is the script's own, so the type of this member is known only at run time.
  const MemberVariable* const member = MemberAtOffset(*record.GetClass(), kContactOwner);
  const auto* const memberClass =
      member != nullptr ? dynamic_cast<const Class*>(VarType::GetTypeInfo(*member)) : nullptr;
  // Storing an owner of another class would let the script use it as something it is not. If the
  // member's class can't be found, no owner passes.
  if (owner != nullptr && (memberClass == nullptr || !owner->IsInstanceOf(memberClass))) {
    owner = nullptr;
  }
  if (member != nullptr && VarType::IsStrongClassRef(*member)) {
    // A strong reference keeps a tracker pointer in its cell, so the cell is passed to the tracker
    // code together with the owner, null included. Writing the instance pointer here would make a
    // later read take an object for a tracker.
    auto*& cell = *reinterpret_cast<WeakPtrTracker**>(At(record, kContactOwner));
    WeakPtrTracker::Get(cell, owner);
  } else {
    // The cast comes before the write so that the stored address is that of the Instance base,
    // which is what InstanceAt expects to find in a plain class word.
    WriteAt(record, kContactOwner, static_cast<Instance*>(owner));
  }
}

// Fills the script's record and gives 1, or gives 0 with the record untouched: the vehicle, the
// record, its layout and the contact are all checked before the first write.
int32_t GetWheelContact(void* entity, int32_t wheel, void* recordWord) {
  const VehicleWheels* const vehicle = VehicleOf(EntityAt(entity, 0));
  // The record is argument 2, after the entity and the wheel.
  Instance* const record = physics_args::InstanceAt(recordWord, 2);
  if (vehicle == nullptr || record == nullptr) return 0;
  if (!InstanceHasFixedLayout(record, WheelContactLayout())) return 0;
  WheelContact contact;
  if (!vehicle->GetWheelContact(wheel, contact)) return 0;
  // The script sees only the states 0, 1 and 2; a 3, for example, is stored as 0.
  WriteAt(*record, kContactState, contact.state == 1 || contact.state == 2 ? contact.state : 0);
  WriteAt(*record, kContactLength, contact.suspensionLength);
  WriteAt(*record, kContactRayValue, contact.rayValue);
  // The script's own copy of the name, never the material's text.
  const char* const name = contact.material != nullptr ? contact.material->Name().c_str() : nullptr;
  ScriptStringSet(reinterpret_cast<const char**>(At(*record, kContactMaterial)), name);
  WriteOwner(*record, contact.groundOwner);
  WriteVectorAt(*record, kContactPoint, contact.point);
  WriteVectorAt(*record, kContactNormal, contact.normal);
  return 1;
}

// ---- "Contact": the engine's own contact or a script instance of its
// layout.

constexpr uint32_t kNormalImpulse = 40;
constexpr uint32_t kNormalVelocityAfter = 44;
constexpr uint32_t kNormalVelocityBefore = 48;
constexpr uint32_t kNormal = 64;
constexpr uint32_t kVelocityBefore = 112;
constexpr uint32_t kVelocityAfter = 136;

// Lists just the fields the methods below read. InstallEngineContact asks for more, such as the
// materials and the position, so a class can fail there and its instances still work here.
FixedLayout ContactLayout() {
  static constexpr FixedField kFields[] = {
      {kNormalImpulse, FixedFieldKind::kFloat},
      {kNormalVelocityAfter, FixedFieldKind::kFloat},
      {kNormalVelocityBefore, FixedFieldKind::kFloat},
      {kNormal, FixedFieldKind::kFloat},
      {kNormal + 4, FixedFieldKind::kFloat},
      {kNormal + 8, FixedFieldKind::kFloat},
      {kVelocityBefore, FixedFieldKind::kFloat},
      {kVelocityBefore + 4, FixedFieldKind::kFloat},
      {kVelocityBefore + 8, FixedFieldKind::kFloat},
      {kVelocityAfter, FixedFieldKind::kFloat},
      {kVelocityAfter + 4, FixedFieldKind::kFloat},
      {kVelocityAfter + 8, FixedFieldKind::kFloat},
  };
  return kFields;
}

// Common form for both kinds of receiver, so the methods need not know which one they were called
// on.
struct ContactValues {
  float impulse = 0.0f;
  float normalAfter = 0.0f;
  float normalBefore = 0.0f;
  Vector3 normal;
  Vector3 before;
  Vector3 after;
};

Vector3 VectorAtOffset(const Instance& instance, uint32_t offset) {
  return {ReadAt<float>(instance, offset), ReadAt<float>(instance, offset + 4),
          ReadAt<float>(instance, offset + 8)};
}

// False for a receiver that is neither.
bool ReadContact(const Instance* receiver, ContactValues& values) {
  // The engine's own contact is tried first and read through its C++ members. Only other receivers
  // are read by offset, and for them the layout check must come before the first read.
  if (const auto* contact = dynamic_cast<const Contact*>(receiver)) {
    values.impulse = contact->normalImpulse;
    values.normalAfter = contact->normalVelocityAfter;
    values.normalBefore = contact->normalVelocityBefore;
    values.normal = VectorFrom(contact->normal);
    values.before = VectorFrom(contact->relativeVelocityBefore);
    values.after = VectorFrom(contact->relativeVelocityAfter);
    return true;
  }
  if (!InstanceHasFixedLayout(receiver, ContactLayout())) return false;
  values.impulse = ReadAt<float>(*receiver, kNormalImpulse);
  values.normalAfter = ReadAt<float>(*receiver, kNormalVelocityAfter);
  values.normalBefore = ReadAt<float>(*receiver, kNormalVelocityBefore);
  values.normal = VectorAtOffset(*receiver, kNormal);
  values.before = VectorAtOffset(*receiver, kVelocityBefore);
  values.after = VectorAtOffset(*receiver, kVelocityAfter);
  return true;
}

// Scales the contact normal by the impulse: a normal of (0, 1, 0) with an impulse of 5 gives (0,
// 5, 0). A receiver that can't be read gives the zero vector.
void GetNormalImpulse(Instance* receiver, void* const*, Variable* result) {
  ContactValues values;
  const Vector3 impulse =
      ReadContact(receiver, values) ? values.normal * values.impulse : Vector3{};
  physics_args::StoreVector(result, impulse);
}

// Delivers two values: the relative velocity goes into the vector the script passes, and the speed
// along the normal is the return value. The flag picks the pair from before or after the contact.
// For an unreadable receiver the vector stays as it was and the return value is 0.
template <bool Before>
void GetRelativeVelocity(Instance* receiver, void* const* arguments, Variable* result) {
  ContactValues values;
  const bool read = ReadContact(receiver, values);
  float* out = nullptr;
  // The first argument's slot holds a pointer to the script's three floats, so it is the pointer
  // that is copied here.
  std::memcpy(&out, arguments[0], sizeof out);
  if (read) physics_args::StoreVector(out, Before ? values.before : values.after);
  if (result != nullptr) {
    result->value.f = read ? (Before ? values.normalBefore : values.normalAfter) : 0.0f;
  }
}

// Describes a method to the binder. The receiver is marked by the method flag and takes no slot: a
// list with one vector gives a count of 1, and an empty list leaves the count at its initial
// value. The list must fit into the signature's slots.
NativeSignature MethodSignature(NativeSlot result, bool vectorResult,
                                std::initializer_list<NativeSlot> slots) {
  NativeSignature signature;
  signature.method = true;
  signature.result = result;
  signature.vectorResult = vectorResult;
  for (NativeSlot slot : slots) signature.slots[signature.count++] = slot;
  return signature;
}

}  // namespace

// The natives are bound by their C++ signatures, while some bodies name argument positions as
// numbers. A changed parameter list therefore has to be followed in the function body and in the
// scripts' declaration.
void RegisterPhysicsVehicleNatives(ScriptModule& module) {
  BindNative<&AddWheel>(module, "dVehicleAddWheel");
  BindNative<&ApplyEngineForce>(module, "dVehicleApplyEngineForce");
  BindNative<&SetBrake>(module, "dVehicleSetBrake");
  BindNative<&SetSteering>(module, "dVehicleSetSteering");
  BindNative<&ReadWheel<&VehicleWheels::GetSteering>>(module, "dVehicleGetSteering");
  BindNative<&ReadWheel<&VehicleWheels::GetWheelAngle>>(module, "dVehicleGetWheelAngle");
  BindNative<&ReadWheel<&VehicleWheels::GetWheelAngularVelocity>>(
      module, "dVehicleGetWheelAngularVelocity");
  BindNative<&ReadWheel<&VehicleWheels::GetWheelSuspensionLength>>(
      module, "dVehicleGetWheelSuspensionLength");
  BindNative<&GetWheelEndPosition>(module, "dVehicleGetWheelEndPosition");
  BindNative<&HasWheelContact>(module, "dVehicleHasWheelContact");
  BindNative<&GetWheelContact>(module, "dVehicleGetWheelContact");
}

Class* RegisterContactMethods(ScriptModule& module) {
  const auto [type, flags] = module.LookupName("Contact", false, true);
  // The name could belong to something other than a class, so the kind is tested before the
  // unchecked cast below.
  if (type == nullptr || type->Kind() != kKindClass) return nullptr;
  auto& cls = static_cast<Class&>(*type);
  // The result slot is void because the vector is written through the pointer in the result
  // variable; the separate flag announces it.
  module.RegisterNativeMethod(cls, "GetNormalImpulse", &GetNormalImpulse,
                              MethodSignature(NativeSlot::kVoid, true, {}));
  // Its one vector slot is the output argument that GetRelativeVelocity finds at position 0, and
  // the float is its return value.
  module.RegisterNativeMethod(cls, "GetRelativeVelocityBefore", &GetRelativeVelocity<true>,
                              MethodSignature(NativeSlot::kFloat, false, {NativeSlot::kVector}));
  module.RegisterNativeMethod(cls, "GetRelativeVelocityAfter", &GetRelativeVelocity<false>,
                              MethodSignature(NativeSlot::kFloat, false, {NativeSlot::kVector}));
  return &cls;
}

}  // namespace zrn
