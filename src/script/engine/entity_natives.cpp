// The methods of "IEntity": hierarchy, animation, frames and transforms,
// bounds, the visual object, the update, flags, the event mask and events.
// The receiver is always an entity: they are bound only on an entity class
// descriptor, whose instances and derived classes' instances are entities.

#include <cmath>
#include <cstring>
#include <numbers>

#include "core/math/matrix3.h"
#include "core/math/matrix4.h"
#include "src/base_world/entity.h"
#include "src/base_world/entity_hierarchy.h"
#include "src/base_world/physics_controller.h"
#include "src/base_world/visual_object.h"
#include "resources/resource_manager.h"
#include "src/script/classes/native_arguments.h"
#include "src/script/engine/world_native_groups.h"
#include "src/script/host/entity_events.h"
#include "src/script/host/quillon_script_context.h"
#include "src/script/host/script_services.h"

namespace zrn {
namespace {

// One radian is about 57.3 degrees; the angle getters multiply by this where the setters use the
// opposite factor.
constexpr float kRadiansToDegrees = 180.0f / std::numbers::pi_v<float>;
constexpr char kWrongParameter[] = "Wrong parameter value";

// The methods below get their receiver here, so the check for a deleted entity is made in one
// place. The pointer is dereferenced without a null test, which relies on the methods being bound
// only to entity classes.
Entity& Self(Instance* self) {
  Entity& entity = *AsEntity(self);
  CheckEntityAlive(&entity);
  return entity;
}

// Stops at the first NaN or infinity. The setters call it before they touch the entity, so a
// refused value leaves no partial change.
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

// The inverse rotation of the entity's frame: the transpose, or for a scaled
// transform the general inverse (axes scaled unequally under a turn have
// rows that are not orthogonal, which the scaled shortcut assumes).
Matrix3 InverseOrientation(const Entity& entity, const Matrix4& transform) {
  Matrix3 inverse;
  // The transpose undoes a pure rotation only. With a uniform scale of 2 the transpose still
  // scales by 2, while the inverse has to scale by 0.5.
  if ((entity.Flags() & EntityFlags::kScaledTransform) != 0) {
    inverse.SetInvertGeneral(transform.orientation);
  } else {
    inverse.SetTransposed(transform.orientation);
  }
  return inverse;
}

// --- hierarchy ----------------------------------------------------------------

void AddChild(Instance* self, void** arguments, Variable* result) {
  Entity& parent = Self(self);
  const NativeArguments args(arguments);
  Entity* const child = EntityArg(args, 0);
  CheckEntityAlive(child);
  // The answer is set to 0 first, so each early return below reports failure; 1 is written only
  // after the child is attached.
  SetResultInt(result, 0);
  if (child == &parent) {
    ScriptError("Entity::AddChild: Child == Parent");
    return;
  }
  // The null test comes first in the condition, since the child is dereferenced in the same
  // expression. The child's body is changed only when the link was made, so a refused child keeps
  // its physics state.
  if (child == nullptr || !Entity::AddChild(parent, *child, static_cast<uint32_t>(args.Int(1))))
    return;
  // A body carried by a parent sleeps and stops responding to contacts.
  if (PhysicsController* const physics = child->GetPhysicsController()) {
    physics->SetActive(0);
    physics->SetDynamic(false);
  }
  SetResultInt(result, 1);
}

void RemoveChild(Instance* self, void** arguments, Variable* result) {
  Entity& parent = Self(self);
  Entity* const child = EntityArg(NativeArguments(arguments), 0);
  CheckEntityAlive(child);
  // A null child answers 0 without reaching the hierarchy.
  SetResultInt(result, child != nullptr && Entity::RemoveChild(parent, *child, false));
}

// The link to follow is a template argument, so parent, first child and next sibling share one
// body. A script walks all children by asking for the first and then for siblings until it gets
// null.
template <Entity* (Entity::*Link)() const>
void HierarchyLink(Instance* self, void**, Variable* result) {
  const Entity& entity = Self(self);
  SetResultInstance(result, (entity.*Link)());
}

// --- animation ----------------------------------------------------------------

// Into [0, 1]; a NaN becomes 0.
float ClampAmount(float amount) {
  // The first test is a negated greater-than because every comparison with a NaN is false: a plain
  // test for less than or equal to 0 would let a NaN through to the end. So -0.2 gives 0, 1.5
  // gives 1 and a NaN gives 0.
  return !(amount > 0.0f) ? 0.0f : (amount > 1.0f ? 1.0f : amount);
}

void Animate(Instance* self, void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  VisualObject* const visual = Self(self).GetVisualObject();
  SetResultInt(result, visual != nullptr
                           ? visual->Animate(ClampAmount(args.Float(0)), args.Int(1), nullptr)
                           : 0);
}

void AnimateEx(Instance* self, void** arguments, Variable* result) {
  const NativeArguments args(arguments);
  VisualObject* const visual = Self(self).GetVisualObject();
  // Zeroed up front because both vectors are written back to the script even when the entity has
  // no visual object; the script then reads zero movement instead of stale values.
  float moves[2][3] = {};
  int32_t answer = 0;
  if (visual != nullptr) answer = visual->Animate(ClampAmount(args.Float(0)), args.Int(1), moves);
  args.SetVector(2, moves[0]);
  args.SetVector(3, moves[1]);
  SetResultInt(result, answer);
}

// --- frames -------------------------------------------------------------------

void VectorToParent(Instance* self, void** arguments, Variable* result) {
  // Only the orientation is applied, so a direction is turned but not moved. For an unrotated
  // entity at 10, 0, 0 the vector 1, 0, 0 stays 1, 0, 0, while CoordToParent makes it the point
  // 11, 0, 0.
  const Matrix4 transform = Self(self).GetTransform();
  float out[3];
  ToFloats(transform.orientation * FromFloats(NativeArguments(arguments).Vector(0)), out);
  SetResultVector(result, out);
}

void VectorToLocal(Instance* self, void** arguments, Variable* result) {
  const Entity& entity = Self(self);
  const Matrix4 transform = entity.GetTransform();
  float out[3];
  // The inverse depends on the entity's scale flag as well as on the matrix, which is why the
  // entity is kept here and not just its transform.
  ToFloats(InverseOrientation(entity, transform) * FromFloats(NativeArguments(arguments).Vector(0)),
           out);
  SetResultVector(result, out);
}

void CoordToParent(Instance* self, void** arguments, Variable* result) {
  const Matrix4 transform = Self(self).GetTransform();
  float out[3];
  ToFloats(transform.TransformPoint(FromFloats(NativeArguments(arguments).Vector(0))), out);
  SetResultVector(result, out);
}

void CoordToLocal(Instance* self, void** arguments, Variable* result) {
  const Entity& entity = Self(self);
  const Matrix4 transform = entity.GetTransform();
  // The position is taken off before the inverse rotation, the reverse order of TransformPoint.
  // With an unrotated entity at 10, 0, 0 the point 11, 0, 0 becomes 1, 0, 0; rotating first would
  // turn the position too.
  const Vector3 offset = FromFloats(NativeArguments(arguments).Vector(0)) - transform.position;
  float out[3];
  ToFloats(InverseOrientation(entity, transform) * offset, out);
  SetResultVector(result, out);
}

// The transform's rows: three axes, then the position.
const float* TransformRow(const Matrix4& transform, int row) {
  // Rows 0, 1 and 2 start at elements 0, 3 and 6 of the orientation, and row 3 is the position.
  // The pointer leads into the transform passed in, so that must outlive its use, and callers must
  // keep the row within 0 to 3.
  return row < 3 ? &transform.orientation.m[3 * row] : &transform.position.x;
}

void GetTransform(Instance* self, void** arguments, Variable*) {
  const Entity& entity = Self(self);
  const NativeArguments args(arguments);
  const NativeArguments::ArrayArgument rows = args.WritableArray(0);
  // The storage test guards the read of declared. An array of another type is reported, since
  // three floats are written for each element.
  if (rows.storage == nullptr || rows.declared->Kind() != kKindVector) {
    ScriptError(kWrongParameter);
    return;
  }
  const Matrix4 transform = entity.GetTransform();
  auto* const out = reinterpret_cast<float*>(rows.storage);
  // Stops at the shorter of the script's array and the four rows: an array of 3 vectors gets the
  // axes without the position, and one of 5 keeps its last vector.
  for (uint32_t row = 0; row < rows.count && row < 4; ++row) {
    std::memcpy(out + 3 * row, TransformRow(transform, static_cast<int>(row)), 3 * sizeof(float));
  }
}

void GetTransformAxis(Instance* self, void** arguments, Variable* result) {
  const Entity& entity = Self(self);
  // The cast makes a negative index a huge one, -1 becoming 4294967295, so the single test against
  // 3 refuses both ends of the range.
  const uint32_t axis = static_cast<uint32_t>(NativeArguments(arguments).Int(0));
  constexpr float kZero[3] = {0, 0, 0};
  if (axis > 3) {
    ScriptError(kWrongParameter);
    SetResultVector(result, kZero);
    return;
  }
  // Held in a local because TransformRow answers a pointer into it, which SetResultVector then
  // reads.
  const Matrix4 transform = entity.GetTransform();
  SetResultVector(result, TransformRow(transform, static_cast<int>(axis)));
}

void SetTransform(Instance* self, void** arguments, Variable* result) {
  Entity& entity = Self(self);
  SetResultInt(result, 0);
  const NativeArguments::ArrayArgument rows = NativeArguments(arguments).Array(0);
  // Unlike GetTransform, which fills what fits, this needs all four rows: the copy below reads 48
  // bytes whatever the count is.
  if (rows.storage == nullptr || rows.declared->Kind() != kKindVector || rows.count < 4) {
    ScriptError(kWrongParameter);
    return;
  }
  Matrix4 transform;
  std::memcpy(&transform, rows.storage, sizeof transform);
  // Both the copy from the script's vectors and the check of 12 floats depend on Matrix4 being
  // twelve floats with no padding. If the type grows, the build stops here.
  static_assert(sizeof(Matrix4) == 12 * sizeof(float));
  // A NaN or an infinity would reach the body, the broadphase and the
  // clients: the entity stays where it is.
  if (!AllFinite(reinterpret_cast<const float*>(&transform), 12)) {
    ScriptError("Entity::SetTransform() contains NAN");
    return;
  }
  SetResultInt(result, entity.SetTransform(transform));
}

void GetOrigin(Instance* self, void**, Variable* result) {
  const Matrix4 transform = Self(self).GetTransform();
  SetResultVector(result, &transform.position.x);
}

// Answers yaw, pitch and roll in degrees, in the order SetAngles takes them.
void GetAngles(Instance* self, void**, Variable* result) {
  float out[3];
  ToFloats(Self(self).GetTransform().orientation.GetYawPitchRoll() * kRadiansToDegrees, out);
  SetResultVector(result, out);
}

void GetLocalAngles(Instance* self, void**, Variable* result) {
  float out[3];
  // The same conversion as in GetAngles, but made from the entity's local transform.
  ToFloats(Self(self).LocalTransform().orientation.GetYawPitchRoll() * kRadiansToDegrees, out);
  SetResultVector(result, out);
}

void SetOrigin(Instance* self, void** arguments, Variable*) {
  Entity& entity = Self(self);
  const float* const origin = NativeArguments(arguments).Vector(0);
  // The check comes before the entity is changed, so a bad origin is reported and the old one
  // stays.
  if (!AllFinite(origin, 3)) {
    ScriptError("Entity.SetOrigin() has NAN origin");
    return;
  }
  entity.SetOrigin(FromFloats(origin));
}

void SetAngles(Instance* self, void** arguments, Variable*) {
  Entity& entity = Self(self);
  const float* const degrees = NativeArguments(arguments).Vector(0);
  // Checked while still in degrees; the conversion to radians follows only for values that passed.
  if (!AllFinite(degrees, 3)) {
    ScriptError("Entity.SetAngles() has NAN angles");
    return;
  }
  entity.SetAngles(Vector3{degrees[0] * kDegreesToRadians, degrees[1] * kDegreesToRadians,
                           degrees[2] * kDegreesToRadians});
}

// --- bounds and the visual object ----------------------------------------------

void WriteBounds(const NativeArguments& args, const Bounds& bounds) {
  // Both bounds natives take the minimum as argument 0 and the maximum as argument 1, so they
  // share this writer.
  args.SetVector(0, bounds.mins);
  args.SetVector(1, bounds.maxs);
}

void GetBounds(Instance* self, void** arguments, Variable*) {
  const VisualObject* const visual = Self(self).GetVisualObject();
  // An entity without a visual object answers default bounds, so the script's two vectors are
  // written in either case.
  WriteBounds(NativeArguments(arguments), visual != nullptr ? visual->LocalBounds() : Bounds{});
}

void GetWorldBounds(Instance* self, void** arguments, Variable*) {
  WriteBounds(NativeArguments(arguments), Self(self).GetWorldBounds());
}

void GetID(Instance* self, void**, Variable* result) {
  // A script integer has 32 bits, so of a wider id only the low 32 bits reach the script; two ids
  // that differ only above those bits look equal there.
  SetResultInt(result, static_cast<int32_t>(Self(self).Id()));
}

// The object must be a live visual resource of the resource manager; any
// other value shows nothing.
void SetObject(Instance* self, void** arguments, Variable* result) {
  Entity& entity = Self(self);
  const NativeArguments args(arguments);
  void* const handle = args.Word(0);
  const IResourceManager* const resources = CurrentResourceManager();
  // The handle is a bare pointer from a script, so the manager is asked whether it knows the value
  // before anything reads through it. The dynamic_cast below reads the object itself and would be
  // undefined on a pointer that leads nowhere.
  const bool managed = resources != nullptr && resources->IsManaged(handle);
  auto* const visual =
      managed ? dynamic_cast<VisualResource*>(static_cast<ResourceObject*>(handle)) : nullptr;
  // Null arrives here for an unmanaged handle, for a managed resource that is not visual and when
  // there is no manager; it is passed on, so the call then clears the object instead of leaving
  // the old one.
  SetResultPointer(result, entity.SetVisualObject(visual, ""));
}

void GetVObject(Instance* self, void**, Variable* result) {
  SetResultPointer(result, Self(self).GetVisualObject());
}

void Update(Instance* self, void**, Variable* result) {
  Entity& entity = Self(self);
  // The body is refreshed before the entity's update runs; an entity without physics goes straight
  // to the update.
  if (PhysicsController* const physics = entity.GetPhysicsController()) physics->RefreshBody();
  SetResultInt(result, static_cast<int32_t>(entity.Update()));
}

// --- flags and events ------------------------------------------------------------

void SetEntityFlags(Instance* self, void** arguments, Variable* result) {
  Entity& entity = Self(self);
  const NativeArguments args(arguments);
  // Read before the change, so the script gets the flags as they were. The mask is applied on
  // reading and on setting: bits outside it are neither shown to scripts nor set by them.
  const uint32_t old = entity.Flags() & EntityFlags::kScriptMask;
  entity.SetFlags(static_cast<uint32_t>(args.Int(0)) & EntityFlags::kScriptMask, args.Int(1) != 0);
  SetResultInt(result, static_cast<int32_t>(old));
}

void ClearEntityFlags(Instance* self, void** arguments, Variable* result) {
  Entity& entity = Self(self);
  const NativeArguments args(arguments);
  // Masked like the setter, so a script that passes all bits still clears only those open to
  // scripts.
  SetResultInt(result, static_cast<int32_t>(entity.ClearFlags(
                           static_cast<uint32_t>(args.Int(0)) & EntityFlags::kScriptMask,
                           args.Int(1) != 0)));
}

void GetFlags(Instance* self, void**, Variable* result) {
  SetResultInt(result, static_cast<int32_t>(Self(self).Flags() & EntityFlags::kScriptMask));
}

void SetEventMask(Instance* self, void** arguments, Variable* result) {
  Entity& entity = Self(self);
  const auto bits = static_cast<uint32_t>(NativeArguments(arguments).Int(0));
  SetResultInt(result, static_cast<int32_t>(entity.SetEventMask(bits)));
}

void GetEventMask(Instance* self, void**, Variable* result) {
  // This is the mask SendEvent tests, so a script can use it to learn which events would go out.
  SetResultInt(result, static_cast<int32_t>(Self(self).EffectiveEventMask()));
}

void ClearEventMask(Instance* self, void** arguments, Variable* result) {
  Entity& entity = Self(self);
  const auto bits = static_cast<uint32_t>(NativeArguments(arguments).Int(0));
  SetResultInt(result, static_cast<int32_t>(entity.ClearEventMask(bits)));
}

void SetCameraMask(Instance* self, void** arguments, Variable* result) {
  VisualObject* const visual = Self(self).GetVisualObject();
  if (visual == nullptr) {
    SetResultInt(result, 0);
    return;
  }
  // The old mask is kept for the answer, and the setter is called only when the value differs.
  const uint32_t old = visual->CameraMask();
  const auto mask = static_cast<uint32_t>(NativeArguments(arguments).Int(0));
  if (mask != old) visual->SetCameraMask(mask);
  SetResultInt(result, static_cast<int32_t>(old));
}

void SendEvent(Instance* self, void** arguments, Variable* result) {
  Entity& entity = Self(self);
  const NativeArguments args(arguments);
  Entity* const other = EntityArg(args, 0);
  CheckEntityAlive(other);
  const auto event = static_cast<uint32_t>(args.Int(1));
  SetResultInt(result, 0);
  // An event outside the entity's effective mask is dropped with the answer 0. With a mask of 6,
  // event 2 is sent because 6 & 2 is not zero, while event 8 is not.
  if ((entity.EffectiveEventMask() & event) == 0) return;
  // A script integer is never an engine record: the events whose handlers
  // take a pointer get null.
  const int64_t argument =
      (event & EntityEvents::kPointerArgument) != 0 ? 0 : static_cast<int64_t>(args.Int(2));
  SetResultInt(result, entity.SendEvent(other, event, argument));
}

using Handler = void (*)(Instance*, void**, Variable*);

// Pairs the name scripts declare with its handler; the two can differ, as with SetFlags and
// SetEntityFlags.
struct MethodRow {
  const char* name;
  Handler handler;
};

// BindEntityMethods binds exactly these rows, so a new handler is out of scripts' reach until it
// has one. The three hierarchy getters are instantiations of one template.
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
    {"GetAngles", &GetAngles},
    {"GetLocalAngles", &GetLocalAngles},
    {"SetOrigin", &SetOrigin},
    {"SetAngles", &SetAngles},
    {"GetBounds", &GetBounds},
    {"GetWorldBounds", &GetWorldBounds},
    {"GetID", &GetID},
    {"GetParent", &HierarchyLink<&Entity::Parent>},
    {"GetChildren", &HierarchyLink<&Entity::FirstChild>},
    {"GetSibling", &HierarchyLink<&Entity::NextSibling>},
    {"SetObject", &SetObject},
    {"GetVObject", &GetVObject},
    {"Update", &Update},
    {"SetFlags", &SetEntityFlags},
    {"GetFlags", &GetFlags},
    {"ClearFlags", &ClearEntityFlags},
    {"SetEventMask", &SetEventMask},
    {"GetEventMask", &GetEventMask},
    {"ClearEventMask", &ClearEventMask},
    {"SetCameraMask", &SetCameraMask},
    {"SendEvent", &SendEvent},
};

}  // namespace

// A null or missing entity argument answers null, and it is left to each native to decide what
// that means.
Entity* EntityArg(const NativeArguments& args, uint32_t n) {
  Instance* const instance = args.EntityAt(n);
  return instance != nullptr ? AsEntity(instance) : nullptr;
}

// Null passes without a report, so natives can call this before their own null test and keep an
// optional entity optional.
void CheckEntityAlive(const Entity* entity) {
  if (entity != nullptr && entity->IsDeleted()) ScriptError("Entity is already deleted");
}

void BindEntityMethods(ScriptContext& context, Class& entityClass) {
  // The methods are bound on this one descriptor and, by the rule above, also serve instances of
  // classes derived from it; Self relies on that.
  for (const MethodRow& row : kEntityMethods)
    context.RegisterInternalMethod(entityClass, row.name, row.handler);
}

}  // namespace zrn
