/*
 * Carries out the natives of a script's world object: position and direction, collision and
 * clipping boxes, damage, model levels and config values. The handlers share one pattern: ObjectOf
 * turns the receiver into an Object, the arguments are read from their cells, and the answer goes
 * into the result cell. A receiver that is no Object gets a neutral answer, and setters then do
 * nothing. The config getters all go through ValueEntry and ObjectConfigEntry, which look a name
 * up in the config class of the object's type.
 */
#include "bindings/scripting/object_class_natives.h"

#include <algorithm>
#include <vector>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "entities/entity_type.h"
#include "bindings/scripting/config_arrays.h"
#include "bindings/scripting/native_arguments.h"
#include "bindings/scripting/native_objects.h"
#include "bindings/scripting/shared_natives.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object.h"
#include "objects/object_script_natives.h"
#include "objects/object_visual_state.h"
#include "src/script/classes/native_args.h"
#include "src/script/containers/container_instances.h"

namespace game {

using zrn::native_args::Floats;
using zrn::native_args::Int;
using zrn::native_args::ResultFloat;
using zrn::native_args::ResultInt;
using zrn::native_args::ResultText;
using zrn::native_args::ResultVector;
using zrn::native_args::Text;

namespace object_class_natives {

::Object* ObjectOf(zrn::Instance* self) {
  // Null for a null receiver as well as for an instance of another class, so callers have to test
  // the answer before using it.
  return dynamic_cast<::Object*>(self);
}

Vector3 VectorArgument(void** arguments, int n) {
  const float* const xyz = Floats(arguments, n);
  return xyz != nullptr ? Vector3{xyz[0], xyz[1], xyz[2]} : Vector3{};
}

void StoreVector(zrn::Variable* result, const Vector3& value) {
  const float xyz[3] = {value.x, value.y, value.z};
  ResultVector(result, xyz);
}

// The entry the receiver's type names by argument 0; a value, not a class.
ParamEntryPtr ValueEntry(zrn::Instance* self, void** arguments) {
  // An empty pointer stands for several cases alike: no object, no config class, no such entry, or
  // an entry that is a class. The getters need just one test for all of them.
  const ::Object* const object = ObjectOf(self);
  if (object == nullptr) return {};
  ParamEntryPtr entry = ObjectConfigEntry(*object, Text(arguments, 0));
  if (entry && entry->IsClass()) return {};
  return entry;
}

// Arrays fail here, so the float, int and text getters answer their defaults for an array entry
// instead of reading it as a single value. Numbers and texts both pass, whichever of the three
// getters asks, and the entry does the conversion.
bool IsScalar(const ParamEntry& entry) {
  return entry.IsIntValue() || entry.IsFloatValue() || entry.IsInt64Value() ||
         entry.IsTextValue() || entry.IsExpression();
}

// Argument 0 names the entry and argument 1 is the array to fill. The element kind is used twice,
// to pick out the script array and to read the entry's items, so both sides agree on the cell
// type.
void FillArray(zrn::Instance* self, void** arguments, ArrayElements elements) {
  zrn::BaseScriptedArray* const array = ArrayArgument(arguments, 1, elements);
  if (array == nullptr) return;
  // An empty entry is still passed on, as a null pointer; what becomes of the array then is up to
  // FillArrayFromEntry.
  const ParamEntryPtr entry = ValueEntry(self, arguments);
  FillArrayFromEntry(*array, entry.GetPointer(), elements);
}

}  // namespace object_class_natives

ParamEntryPtr ObjectConfigEntry(const Object& object, const char* name) {
  // The config class belongs to EntityType, so an object with any other type, or with none, has no
  // entries at all.
  const auto* const type = dynamic_cast<const EntityType*>(object.GetType());
  if (type == nullptr) return {};
  const ParamEntryPtr& cls = type->GetConfigClass();
  if (!cls || name == nullptr) return {};
  return cls->FindEntry(name);
}

// The text "Error" answers for a missing model; with a model, even a null level is left to
// GetLevelName.
const char* ModelLevelName(const LODShape* model, const Shape* level) {
  return model != nullptr ? model->GetLevelName(level) : "Error";
}

void ObjectGetPosition(zrn::Instance* self, void**, zrn::Variable* result) {
  const ::Object* const object = object_class_natives::ObjectOf(self);
  // Taken from the visual state, whereas ObjectGetOrientation reads the local transform.
  object_class_natives::StoreVector(
      result, object != nullptr ? object->GetVisualState().Position() : Vector3{});
}

void ObjectSetPosition(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (::Object* const object = object_class_natives::ObjectOf(self))
    object->ScriptSetPosition(object_class_natives::VectorArgument(arguments, 0));
}

void ObjectSetOrientation(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (::Object* const object = object_class_natives::ObjectOf(self))
    object->ScriptSetOrientation(object_class_natives::VectorArgument(arguments, 0));
}

void ObjectGetDirection(zrn::Instance* self, void**, zrn::Variable* result) {
  const ::Object* const object = object_class_natives::ObjectOf(self);
  object_class_natives::StoreVector(result,
                                    object != nullptr ? object->ScriptGetDirection() : Vector3{});
}

void ObjectSetDirection(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (::Object* const object = object_class_natives::ObjectOf(self))
    object->ScriptSetDirection(object_class_natives::VectorArgument(arguments, 0));
}

void ObjectGetSpeed(zrn::Instance* self, void**, zrn::Variable* result) {
  const ::Object* const object = object_class_natives::ObjectOf(self);
  object_class_natives::StoreVector(result,
                                    object != nullptr ? object->ScriptGetSpeed() : Vector3{});
}

void ObjectGetModelSpeed(zrn::Instance* self, void**, zrn::Variable* result) {
  const ::Object* const object = object_class_natives::ObjectOf(self);
  object_class_natives::StoreVector(result,
                                    object != nullptr ? object->ScriptGetModelSpeed() : Vector3{});
}

void ObjectGetCollisionBox(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const ::Object* const object = object_class_natives::ObjectOf(self);
  ObjectBox box{};
  const bool has = object != nullptr && object->GetCollisionBox(box);
  // The out argument is the caller's two vectors, minimum then maximum.
  if (has) {
    // Written only when there is a box: on a false answer the caller's two vectors keep their old
    // values. The cell must have room for six floats in a row.
    if (float* const corners = Floats(arguments, 0)) {
      const float values[6] = {box[0].x, box[0].y, box[0].z, box[1].x, box[1].y, box[1].z};
      std::copy(values, values + 6, corners);
    }
  }
  ResultBool(result, has);
}

void ObjectCanAffectPathgraph(zrn::Instance* self, void**, zrn::Variable* result) {
  const ::Object* const object = object_class_natives::ObjectOf(self);
  ResultBool(result, object != nullptr && object->CanAffectPathgraph());
}

void ObjectSetAffectPathgraph(zrn::Instance* self, void** arguments, zrn::Variable*) {
  // Both arguments are script integers used as flags; nonzero counts as true.
  if (::Object* const object = object_class_natives::ObjectOf(self))
    object->SetAffectPathgraph(Int(arguments, 0) != 0, Int(arguments, 1) != 0);
}

void ObjectGetDamageLevel(zrn::Instance* self, void**, zrn::Variable* result) {
  const ::Object* const object = object_class_natives::ObjectOf(self);
  ResultInt(result, object != nullptr ? object->DamageLevel() : 0);
}

void ObjectGetLODName(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const ::Object* const object = object_class_natives::ObjectOf(self);
  // An argument that is not a Shape becomes a null level and is still looked up.
  const auto* const level = dynamic_cast<const Shape*>(zrn::native_args::Object(arguments, 0));
  ResultText(result, ModelLevelName(object != nullptr ? object->GetShape() : nullptr, level));
}

void ObjectGetOrientation(zrn::Instance* self, void**, zrn::Variable* result) {
  const ::Object* const object = object_class_natives::ObjectOf(self);
  Vector3 degrees{};
  if (object != nullptr) {
    // The factor is 180 divided by pi, about 57.29578: a yaw of 1.5708 radians comes out as 90
    // degrees.
    constexpr float kDegreesPerRadian = 180.0f * 0.31830987f;
    degrees = object->LocalTransform().orientation.GetYawPitchRoll() * kDegreesPerRadian;
  }
  object_class_natives::StoreVector(result, degrees);
}

void ObjectClippingInfo(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const ::Object* const object = object_class_natives::ObjectOf(self);
  ObjectBox box{};
  const float radius = object != nullptr ? object->ClippingInfo(object->GetVisualState(), box, 3) : 0.0f;
  // Unlike ObjectGetCollisionBox, this writes the corners whether or not there is an object;
  // without one they are the value-initialised box, and the radius is 0.
  if (float* const corners = Floats(arguments, 0)) {
    const float values[6] = {box[0].x, box[0].y, box[0].z, box[1].x, box[1].y, box[1].z};
    std::copy(values, values + 6, corners);
  }
  ResultFloat(result, radius);
}

void ObjectGetDamage(zrn::Instance* self, void**, zrn::Variable* result) {
  const ::Object* const object = object_class_natives::ObjectOf(self);
  ResultFloat(result, object != nullptr ? object->GetDamageClamped() : 0.0f);
}

void ObjectGetLODSNative(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  zrn::BaseScriptedArray* const array = ArgContainer(arguments, 0);
  // Levels are plain references: an array of any other elements (counted
  // ones would read a level as a tracker) is left alone.
  if (array == nullptr || array->InstantiationId() != zrn::ScriptArrayOfClass::kId) {
    ResultBool(result, false);
    return;
  }
  // Cleared before the receiver is looked at, so a receiver that is no Object gives an empty array
  // and still answers true. False means only that the array was refused.
  array->Clear();
  std::vector<const Shape*> levels;
  const ::Object* const object = object_class_natives::ObjectOf(self);
  if (object != nullptr) ::ObjectGetLODS(*object, &levels);
  for (const Shape* const level : levels) {
    // Insert takes the address of a cell, so each level needs a variable of the element type; the
    // cast drops the const that script references do not carry.
    zrn::Instance* const cell = const_cast<Shape*>(level);
    array->Insert(&cell);
  }
  ResultBool(result, true);
}

void ObjectGetGlobalPosNative(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const ::Object* const object = object_class_natives::ObjectOf(self);
  const Vector3 local = object_class_natives::VectorArgument(arguments, 0);
  // Without an object the answer is a default vector, not the argument handed back.
  object_class_natives::StoreVector(result, object != nullptr ? ::ObjectGetGlobalPos(*object, local) : Vector3{});
}

void ObjectGetLocalPosNative(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const ::Object* const object = object_class_natives::ObjectOf(self);
  const Vector3 global = object_class_natives::VectorArgument(arguments, 0);
  object_class_natives::StoreVector(result, object != nullptr ? ::ObjectGetLocalPos(*object, global) : Vector3{});
}

void ObjectGetMemoryPointIndexNative(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const ::Object* const object = object_class_natives::ObjectOf(self);
  // Without an object the answer is -1, as 0 could be taken for a real index.
  ResultInt(result, object != nullptr ? ::ObjectGetMemoryPointIndex(*object, Text(arguments, 0)) : -1);
}

void ObjectGetSelectionListNative(zrn::Instance* self, void** arguments, zrn::Variable*) {
  zrn::BaseScriptedArray* const array = ArrayArgument(arguments, 0, ArrayElements::kText);
  if (array == nullptr) return;
  // Emptied ahead of the receiver test, so names from an earlier call never survive in the array.
  array->Clear();
  const ::Object* const object = object_class_natives::ObjectOf(self);
  if (object == nullptr) return;
  std::vector<RString> names;
  ::ObjectGetSelectionList(*object, names);
  for (const RString& name : names) {
    // The cell is a bare pointer into the string held by names, which therefore has to outlive the
    // loop.
    const char* const cell = name.CStr();
    array->Insert(&cell);
  }
}

void ObjectPlaceOnSurfaceNative(zrn::Instance* self, void**, zrn::Variable*) {
  if (::Object* const object = object_class_natives::ObjectOf(self)) ::ObjectPlaceOnSurface(*object);
}

void ObjectConfigIsExisting(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const ::Object* const object = object_class_natives::ObjectOf(self);
  // Asks ObjectConfigEntry directly rather than ValueEntry, so a class entry counts as existing
  // although the value getters answer their defaults for it.
  ResultBool(result, object != nullptr &&
                         static_cast<bool>(ObjectConfigEntry(*object, Text(arguments, 0))));
}

void ObjectConfigGetFloat(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const ParamEntryPtr entry = object_class_natives::ValueEntry(self, arguments);
  // A missing entry, a class and an array all read as 0, the same as a stored 0; a script that
  // must tell a missing entry apart asks ObjectConfigIsExisting.
  ResultFloat(result, entry && object_class_natives::IsScalar(*entry) ? entry->GetFloat() : 0.0f);
}

void ObjectConfigGetInt(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const ParamEntryPtr entry = object_class_natives::ValueEntry(self, arguments);
  ResultInt(result, entry && object_class_natives::IsScalar(*entry) ? entry->GetInt() : 0);
}

void ObjectConfigGetString(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  const ParamEntryPtr entry = object_class_natives::ValueEntry(self, arguments);
  if (entry && object_class_natives::IsScalar(*entry)) {
    // Kept in one expression so that a text returned by value lives until ResultText has read it.
    ResultText(result, entry->GetValueText().CStr());
  } else {
    ResultText(result, "");
  }
}

void ObjectConfigGetVector(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  float xyz[3] = {0.0f, 0.0f, 0.0f};
  const ParamEntryPtr entry = object_class_natives::ValueEntry(self, arguments);
  if (entry && entry->IsArray()) {
    // Short arrays leave the remaining components at 0 and long ones are cut: {5, 6} gives 5, 6,
    // 0, and {5, 6, 7, 8} gives 5, 6, 7. An entry that is not an array gives the zero vector.
    const int count = std::min(entry->GetSize(), 3);
    for (int n = 0; n < count; ++n) xyz[n] = entry->GetItem(n).GetFloat();
  }
  ResultVector(result, xyz);
}

void ObjectConfigGetFloatArray(zrn::Instance* self, void** arguments, zrn::Variable*) {
  // There is no result cell to report through: the script sees the outcome only in the array it
  // passed.
  object_class_natives::FillArray(self, arguments, ArrayElements::kFloat);
}

void ObjectConfigGetIntArray(zrn::Instance* self, void** arguments, zrn::Variable*) {
  object_class_natives::FillArray(self, arguments, ArrayElements::kInt);
}

void ObjectConfigGetTextArray(zrn::Instance* self, void** arguments, zrn::Variable*) {
  object_class_natives::FillArray(self, arguments, ArrayElements::kText);
}

}  // namespace game
