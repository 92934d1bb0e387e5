// The methods of "IEntity": hierarchy, animation, frames and transforms,
// bounds, the visual object, the update, flags, the event mask and events.
// The receiver is always an entity: they are bound only on an entity class
// descriptor, whose instances and derived classes' instances are entities.

#include <cmath>
#include <cstring>
#include <numbers>

#include "core/math/matrix3.h"
#include "core/math/matrix4.h"
#include "src/script/engine/entity.h"
#include "src/script/engine/entity_operations.h"
#include "src/script/engine/native_arguments.h"
#include "src/script/engine/physics_controller.h"
#include "src/script/engine/resource_manager.h"
#include "src/script/engine/visual_object.h"
#include "src/script/engine/world_native_groups.h"
#include "src/script/host/entity_events.h"
#include "src/script/host/quillon_script_context.h"
#include "src/script/host/script_services.h"

namespace zrn {
namespace {

constexpr float kRadiansToDegrees = 180.0f / std::numbers::pi_v<float>;
constexpr char kWrongParameter[] = "Wrong parameter value";

Entity& Self(Instance* self) {
  auto& entity = static_cast<Entity&>(*self);
  CheckEntityAlive(&entity);
  return entity;
}

EntityOperations* Operations() {
  return GetEntityOperations();
}

VisualObject* VisualOf(const Entity& entity) {
  EntityOperations* const operations = Operations();
  return operations != nullptr ? operations->GetVisualObject(entity) : nullptr;
}

bool AllFinite(const float* values, int count) {
  for (int n = 0; n < count; ++n) {
    if (!std::isfinite(values[n])) return false;
  }
  return true;
}

void ToFloats(const Vector3& v, float out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

Vector3 FromFloats(const float* xyz) {
  return {xyz[0], xyz[1], xyz[2]};
}

Matrix4 TransformOf(const Entity& entity) {
  if (EntityOperations* const operations = Operations()) return operations->Transform(entity);
  Matrix4 identity;
  identity.SetIdentity();
  return identity;
}

// The inverse rotation of the entity's frame: the transpose, or for a scaled
// transform the inverted matrix.
Matrix3 InverseOrientation(const Entity& entity, const Matrix4& transform) {
  Matrix3 inverse;
  EntityOperations* const operations = Operations();
  if (operations != nullptr && operations->HasScaledTransform(entity)) {
    inverse.SetInvertScaled(transform.orientation);
  } else {
    inverse.SetTransposed(transform.orientation);
  }
  return inverse;
}

// --- hierarchy ----------------------------------------------------------------

void AddChild(Instance* self, void** arguments, Variable* result) {
  Entity& parent = Self(self);
  const NativeArguments args(arguments);
  Entity* const child = args.EntityAt(0);
  CheckEntityAlive(child);
  SetResultInt(result, 0);
  if (child == &parent) {
    ScriptError("Entity::AddChild: Child == Parent");
    return;
  }
  EntityOperations* const operations = Operations();
  if (child == nullptr || operations == nullptr) return;
  if (!operations->AddChild(parent, *child, args.Int(1))) return;
  if (PhysicsController* const physics = operations->Physics(*child)) physics->OnBecameChild();
  SetResultInt(result, 1);
}

void RemoveChild(Instance* self, void** arguments, Variable* result) {
  Entity& parent = Self(self);
  Entity* const child = NativeArguments(arguments).EntityAt(0);
  CheckEntityAlive(child);
  EntityOperations* const operations = Operations();
  SetResultInt(
      result, child != nullptr && operations != nullptr && operations->RemoveChild(parent, *child));
}

template <Entity* (EntityOperations::*Link)(const Entity&) const>
void HierarchyLink(Instance* self, void**, Variable* result) {
  const Entity& entity = Self(self);
  EntityOperations* const operations = Operations();
  SetResultInstance(result, operations != nullptr ? (operations->*Link)(entity) : nullptr);
}

// --- animation ----------------------------------------------------------------

float ClampAmount(float amount) {
  return amount < 0.0f ? 0.0f : (amount > 1.0f ? 1.0f : amount);
}

void Animate(Instance* self, void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  VisualObject* const visual = VisualOf(Self(self));
  SetResultInt(result, visual != nullptr
                           ? visual->Animate(ClampAmount(args.Float(0)), args.Int(1), nullptr)
                           : 0);
}

void AnimateEx(Instance* self, void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  VisualObject* const visual = VisualOf(Self(self));
  float moves[2][3] = {};
  int32_t answer = 0;
  if (visual != nullptr) answer = visual->Animate(ClampAmount(args.Float(0)), args.Int(1), moves);
  args.SetVector(2, moves[0]);
  args.SetVector(3, moves[1]);
  SetResultInt(result, answer);
}

// --- frames -------------------------------------------------------------------

void VectorToParent(Instance* self, void** arguments, Variable* result) {
  const Matrix4 transform = TransformOf(Self(self));
  float out[3];
  ToFloats(transform.orientation * FromFloats(NativeArguments(arguments).Vector(0)), out);
  SetResultVector(result, out);
}

void VectorToLocal(Instance* self, void** arguments, Variable* result) {
  const Entity& entity = Self(self);
  const Matrix4 transform = TransformOf(entity);
  float out[3];
  ToFloats(InverseOrientation(entity, transform) * FromFloats(NativeArguments(arguments).Vector(0)),
           out);
  SetResultVector(result, out);
}

void CoordToParent(Instance* self, void** arguments, Variable* result) {
  const Matrix4 transform = TransformOf(Self(self));
  float out[3];
  ToFloats(transform.TransformPoint(FromFloats(NativeArguments(arguments).Vector(0))), out);
  SetResultVector(result, out);
}

void CoordToLocal(Instance* self, void** arguments, Variable* result) {
  const Entity& entity = Self(self);
  const Matrix4 transform = TransformOf(entity);
  const Vector3 offset = FromFloats(NativeArguments(arguments).Vector(0)) - transform.position;
  float out[3];
  ToFloats(InverseOrientation(entity, transform) * offset, out);
  SetResultVector(result, out);
}

// The transform's rows: three axes, then the position.
const float* TransformRow(const Matrix4& transform, int row) {
  return row < 3 ? &transform.orientation.m[3 * row] : &transform.position.x;
}

void GetTransform(Instance* self, void** arguments, Variable*) {
  const Entity& entity = Self(self);
  const NativeArguments args(arguments);
  const NativeArguments::ArrayArgument rows = args.WritableArray(0);
  if (rows.storage == nullptr || rows.declared->Kind() != kKindVector) {
    ScriptError(kWrongParameter);
    return;
  }
  const Matrix4 transform = TransformOf(entity);
  auto* const out = reinterpret_cast<float*>(rows.storage);
  for (uint32_t row = 0; row < rows.count && row < 4; ++row) {
    std::memcpy(out + 3 * row, TransformRow(transform, static_cast<int>(row)), 3 * sizeof(float));
  }
}

void GetTransformAxis(Instance* self, void** arguments, Variable* result) {
  const Entity& entity = Self(self);
  const uint32_t axis = static_cast<uint32_t>(NativeArguments(arguments).Int(0));
  constexpr float kZero[3] = {0, 0, 0};
  if (axis > 3) {
    ScriptError(kWrongParameter);
    SetResultVector(result, kZero);
    return;
  }
  const Matrix4 transform = TransformOf(entity);
  SetResultVector(result, TransformRow(transform, static_cast<int>(axis)));
}

void SetTransform(Instance* self, void** arguments, Variable* result) {
  Entity& entity = Self(self);
  SetResultInt(result, 0);
  const NativeArguments::ArrayArgument rows = NativeArguments(arguments).Array(0);
  if (rows.storage == nullptr || rows.declared->Kind() != kKindVector || rows.count < 4) {
    ScriptError(kWrongParameter);
    return;
  }
  Matrix4 transform;
  std::memcpy(&transform, rows.storage, sizeof transform);
  static_assert(sizeof(Matrix4) == 12 * sizeof(float));
  if (!AllFinite(reinterpret_cast<const float*>(&transform), 12)) {
    ScriptError("Entity::SetTransform() contains NAN");
    return;
  }
  EntityOperations* const operations = Operations();
  SetResultInt(result, operations != nullptr && operations->SetTransform(entity, transform));
}

void GetOrigin(Instance* self, void**, Variable* result) {
  const Entity& entity = Self(self);
  EntityOperations* const operations = Operations();
  if (operations == nullptr) {
    constexpr float kZero[3] = {0, 0, 0};
    SetResultVector(result, kZero);
    return;
  }
  const Matrix4 transform = operations->Transform(entity);
  SetResultVector(result, &transform.position.x);
}

template <Matrix3 (EntityOperations::*Orientation)(const Entity&) const>
void Angles(Instance* self, void**, Variable* result) {
  const Entity& entity = Self(self);
  float out[3] = {0, 0, 0};
  if (EntityOperations* const operations = Operations()) {
    ToFloats((operations->*Orientation)(entity).GetYawPitchRoll() * kRadiansToDegrees, out);
  }
  SetResultVector(result, out);
}

void SetOrigin(Instance* self, void** arguments, Variable*) {
  Entity& entity = Self(self);
  const float* const origin = NativeArguments(arguments).Vector(0);
  if (!AllFinite(origin, 3)) {
    ScriptError("Entity.SetOrigin() has NAN origin");
    return;
  }
  if (EntityOperations* const operations = Operations()) operations->SetOrigin(entity, origin);
}

void SetAngles(Instance* self, void** arguments, Variable*) {
  Entity& entity = Self(self);
  const float* const degrees = NativeArguments(arguments).Vector(0);
  if (!AllFinite(degrees, 3)) {
    ScriptError("Entity.SetAngles() has NAN angles");
    return;
  }
  const float radians[3] = {degrees[0] * kDegreesToRadians, degrees[1] * kDegreesToRadians,
                            degrees[2] * kDegreesToRadians};
  if (EntityOperations* const operations = Operations()) operations->SetAngles(entity, radians);
}

// --- bounds and the visual object ----------------------------------------------

void WriteBounds(const NativeArguments& args, const Bounds& bounds) {
  args.SetVector(0, bounds.mins);
  args.SetVector(1, bounds.maxs);
}

void GetBounds(Instance* self, void** arguments, Variable*) {
  const VisualObject* const visual = VisualOf(Self(self));
  WriteBounds(NativeArguments(arguments), visual != nullptr ? visual->LocalBounds() : Bounds{});
}

void GetWorldBounds(Instance* self, void** arguments, Variable*) {
  const Entity& entity = Self(self);
  EntityOperations* const operations = Operations();
  WriteBounds(NativeArguments(arguments),
              operations != nullptr ? operations->WorldBounds(entity) : Bounds{});
}

void GetID(Instance* self, void**, Variable* result) {
  SetResultInt(result, static_cast<int32_t>(Self(self).Id()));
}

// The object must be a live resource of the resource manager; any other
// value shows nothing.
void SetObject(Instance* self, void** arguments, Variable* result) {
  Entity& entity = Self(self);
  const NativeArguments args(arguments);
  auto* object = static_cast<ResourceObject*>(args.Word(0));
  const ResourceManager* const resources = GetResourceManager();
  if (resources == nullptr || !resources->IsLive(object)) object = nullptr;
  EntityOperations* const operations = Operations();
  SetResultPointer(result, operations != nullptr
                               ? operations->SetVisualObject(entity, object, args.Int(1))
                               : nullptr);
}

void GetVObject(Instance* self, void**, Variable* result) {
  SetResultPointer(result, VisualOf(Self(self)));
}

void Update(Instance* self, void**, Variable*) {
  Entity& entity = Self(self);
  EntityOperations* const operations = Operations();
  if (operations == nullptr) return;
  if (PhysicsController* const physics = operations->Physics(entity)) physics->Update();
  operations->Update(entity);
}

// --- flags and events ------------------------------------------------------------

template <void (Entity::*Change)(uint32_t)>
void ChangeFlags(Entity& entity, uint32_t flags, bool recursive) {
  (entity.*Change)(flags);
  EntityOperations* const operations = Operations();
  if (!recursive || operations == nullptr) return;
  for (Entity* child = operations->FirstChild(entity); child != nullptr;
       child = operations->NextSibling(*child)) {
    ChangeFlags<Change>(*child, flags, true);
  }
}

template <void (Entity::*Change)(uint32_t)>
void FlagsNative(Instance* self, void** arguments, Variable* result) {
  Entity& entity = Self(self);
  const NativeArguments args(arguments);
  const uint32_t old = entity.Flags();
  ChangeFlags<Change>(entity, static_cast<uint32_t>(args.Int(0)), args.Int(1) != 0);
  SetResultInt(result, static_cast<int32_t>(old));
}

void GetFlags(Instance* self, void**, Variable* result) {
  SetResultInt(result, static_cast<int32_t>(Self(self).Flags()));
}

void SetEventMask(Instance* self, void** arguments, Variable* result) {
  Entity& entity = Self(self);
  const auto bits = static_cast<uint32_t>(NativeArguments(arguments).Int(0));
  SetResultInt(result, static_cast<int32_t>(entity.AddEventMask(bits)));
}

void GetEventMask(Instance* self, void**, Variable* result) {
  SetResultInt(result, static_cast<int32_t>(Self(self).EventMask()));
}

void ClearEventMask(Instance* self, void** arguments, Variable* result) {
  Entity& entity = Self(self);
  const auto bits = static_cast<uint32_t>(NativeArguments(arguments).Int(0));
  SetResultInt(result, static_cast<int32_t>(entity.ClearEventMask(bits)));
}

void SetCameraMask(Instance* self, void** arguments, Variable* result) {
  VisualObject* const visual = VisualOf(Self(self));
  if (visual == nullptr) {
    SetResultInt(result, 0);
    return;
  }
  const uint32_t old = visual->CameraMask();
  visual->SetCameraMask(static_cast<uint32_t>(NativeArguments(arguments).Int(0)));
  SetResultInt(result, static_cast<int32_t>(old));
}

QuillonScriptContext* EventContext(const Entity& entity) {
  const Class* const cls = entity.GetClass();
  ScriptModule* const module = cls != nullptr ? cls->Module() : nullptr;
  auto* const own =
      module != nullptr ? dynamic_cast<QuillonScriptContext*>(module->Context()) : nullptr;
  return own != nullptr ? own : QuillonScriptContext::Global();
}

void SendEvent(Instance* self, void** arguments, Variable* result) {
  Entity& entity = Self(self);
  const NativeArguments args(arguments);
  Entity* const other = args.EntityAt(0);
  CheckEntityAlive(other);
  const auto event = static_cast<uint32_t>(args.Int(1));
  SetResultInt(result, 0);
  if ((entity.EventMask() & event) == 0) return;
  QuillonScriptContext* const context = EventContext(entity);
  if (context == nullptr) return;
  const EntityEventRecord record{&entity, other, event, args.Int(2)};
  SetResultInt(result, context->EntityEventHandler().HandleEvent(record));
}

using Handler = void (*)(Instance*, void**, Variable*);

struct MethodRow {
  const char* name;
  Handler handler;
};

constexpr MethodRow kEntityMethods[] = {
    {"AddChild", &AddChild},
    {"RemoveChild", &RemoveChild},
    {"Animate", &Animate},
    {"AnimateEx", &AnimateEx},
    {"VectorToParent", &VectorToParent},
    {"VectorToLocal", &VectorToLocal},
    {"CoordToParent", &CoordToParent},
    {"CoordToLocal", &CoordToLocal},
    {"GetTransform", &GetTransform},
    {"GetTransformAxis", &GetTransformAxis},
    {"SetTransform", &SetTransform},
    {"GetOrigin", &GetOrigin},
    {"GetAngles", &Angles<&EntityOperations::WorldOrientation>},
    {"GetLocalAngles", &Angles<&EntityOperations::LocalOrientation>},
    {"SetOrigin", &SetOrigin},
    {"SetAngles", &SetAngles},
    {"GetBounds", &GetBounds},
    {"GetWorldBounds", &GetWorldBounds},
    {"GetID", &GetID},
    {"GetParent", &HierarchyLink<&EntityOperations::Parent>},
    {"GetChildren", &HierarchyLink<&EntityOperations::FirstChild>},
    {"GetSibling", &HierarchyLink<&EntityOperations::NextSibling>},
    {"SetObject", &SetObject},
    {"GetVObject", &GetVObject},
    {"Update", &Update},
    {"SetFlags", &FlagsNative<&Entity::SetFlags>},
    {"GetFlags", &GetFlags},
    {"ClearFlags", &FlagsNative<&Entity::ClearFlags>},
    {"SetEventMask", &SetEventMask},
    {"GetEventMask", &GetEventMask},
    {"ClearEventMask", &ClearEventMask},
    {"SetCameraMask", &SetCameraMask},
    {"SendEvent", &SendEvent},
};

}  // namespace

void CheckEntityAlive(const Entity* entity) {
  if (entity != nullptr && entity->IsDeleted()) ScriptError("Entity is already deleted");
}

void BindEntityMethods(ScriptContext& context, Class& entityClass) {
  for (const MethodRow& row : kEntityMethods)
    context.RegisterInternalMethod(entityClass, row.name, row.handler);
}

}  // namespace zrn
