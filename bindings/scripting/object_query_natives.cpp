/*
 * Answers script queries about a given world object and carries out a few actions on it. The
 * handlers unpack the arguments, deal with a null object and store the result, while
 * SelectionPosition, IsObjectAccessible and IsInventoryTreeLocked hold the longer rules and can be
 * called from C++ as well. Two of those rules climb the entity hierarchy through HierParent, with
 * a bound of 64 steps. Deleting an object and setting an animation phase also depend on whether
 * this process is the server.
 */
#include "bindings/scripting/object_query_natives.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "entities/entity.h"
#include "bindings/scripting/game_defines.h"
#include "bindings/scripting/native_arguments.h"
#include "bindings/scripting/native_network.h"
#include "bindings/scripting/script_navigation.h"
#include "bindings/scripting/script_object_services.h"
#include "bindings/scripting/shared_natives.h"
#include "models/lod_shape.h"
#include "models/named_selection.h"
#include "models/shape.h"
#include "objects/object.h"
#include "objects/object_type.h"
#include "objects/object_visual_state.h"
#include "src/script/classes/native_args.h"

namespace game {

namespace object_query_natives {

// The character goes through unsigned char because std::tolower is undefined for negative values,
// which bytes above 127 become where char is signed.
std::string LowerCased(const char* text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

// Door animations change where the navigation mesh lets units pass.
bool NamesADoor(const std::string& lowered) {
  // Matches anywhere in the name, so "frontdoor1" counts. The text must already be in lower case:
  // "FrontDoor1" would not match.
  return lowered.find("door") != std::string::npos || lowered.find("dvere") != std::string::npos ||
         lowered.find("vrata") != std::string::npos;
}

// Never null: an object that is no Entity, or has no parent, is its own topmost parent.
const Object* TopmostParent(const Object& object) {
  const Object* top = &object;
  // Hierarchies are a few levels deep; the bound keeps a cycle from
  // holding the frame.
  for (int depth = 0; depth < 64; ++depth) {
    const auto* const entity = dynamic_cast<const Entity*>(top);
    const Entity* const parent = entity != nullptr ? entity->HierParent() : nullptr;
    if (parent == nullptr) break;
    top = parent;
  }
  return top;
}

bool BoundsOverlap(const zrn::Bounds& a, const zrn::Bounds& b) {
  for (int axis = 0; axis < 3; ++axis) {
    // A gap on one axis is enough to separate the boxes. Touching counts as overlap: a maximum of
    // 2 against a minimum of 2 passes.
    if (a.maxs[axis] < b.mins[axis] || b.maxs[axis] < a.mins[axis]) return false;
  }
  return true;
}

}  // namespace object_query_natives

// A level that is absent, lacks the selection or has it without points is passed over and the
// search goes on to the next. The zero vector for "not found" looks the same as a point lying at
// the model's origin, so callers cannot tell the two apart.
Vector3 SelectionPosition(const Object& object, const char* name) {
  const LODShape* const shape = object.GetShape();
  if (shape == nullptr) return Vector3(0, 0, 0);
  const int32_t levels[] = {shape->memoryLevel, shape->geometryLevel, shape->fireGeometryLevel,
                            shape->landContactLevel, shape->hitpointsLevel};
  for (const int32_t level : levels) {
    if (level < 0) continue;
    const Shape* const levelShape = shape->LevelShape(level);
    if (levelShape == nullptr) continue;
    const int32_t selection = levelShape->FindNamedSel(name);
    if (selection < 0) continue;
    const Selection& points = levelShape->namedSelections[selection].Points();
    // Guards the read of the first index below; an empty selection has none.
    if (points.Size() == 0) continue;
    return object.AnimatePoint(level, points.Indices()[0]);
  }
  return Vector3(0, 0, 0);
}

// The distance is measured to the topmost parent, so an item inside a container is as near as the
// container.
bool IsObjectAccessible(const Object& object, const Object& person) {
  const ObjectVisualState& personState = person.GetVisualState();
  const Vector3 ahead = personState.Position() + personState.Orientation().Direction() * 0.5f;
  const Object& top = *object_query_natives::TopmostParent(object);
  if (TheScriptObjectServices().IsCar(top))
    return object_query_natives::BoundsOverlap(top.GetWorldBounds(), person.GetWorldBounds());
  const Vector3 offset = top.GetVisualState().Position() - ahead;
  // Compares squares, so no root is needed: 1 is 1 m and 6.25 is 2.5 m. With an offset of (0.6, 2,
  // 0) the sums are 0.36 and 4.36, within reach; raised to (0.6, 2.5, 0) the second becomes 6.61
  // and fails.
  return offset.x * offset.x + offset.z * offset.z < 1.0f && offset.SquaredSize() < 6.25f;
}

// The walk starts at the item itself, so its own lock counts too. With a null person no carrier is
// exempt, and each guarding one locks the item.
bool IsInventoryTreeLocked(const Object& item, const Object* person) {
  ScriptObjectServices& services = TheScriptObjectServices();
  const Object* at = &item;
  for (int depth = 0; at != nullptr && depth < 64; ++depth) {
    if (services.IsInventoryLocked(*at)) return true;
    // A transport settles the answer and ends the walk, whatever its parents are. At damage 0.4
    // and not flagged destroyed it locks its contents; at 1.0 it does not. Its own inventory lock
    // was tested just before, so that lock holds even for a wreck.
    if (at->IsKindOf(NetworkObjectKind::Transport))
      return !(at->GetDamage() >= 1.0f || at->IsDestroyedFlag());
    if (at != person && at->IsKindOf(NetworkObjectKind::Person) && services.GuardsItsItems(*at))
      return true;
    const auto* const entity = dynamic_cast<const Entity*>(at);
    at = entity != nullptr ? entity->HierParent() : nullptr;
  }
  return false;
}

void NativeObjectDelete(zrn::Instance*, void** arguments, zrn::Variable*) {
  Object* const object = ArgObject(arguments, 0);
  // An object whose network creator is 0 passes the next test, so a client may still delete it.
  if (object == nullptr) return;
  // A client cannot delete what the network shares.
  if (object->GetNetworkId().creator != 0 && !TheNativeNetwork().IsServer()) return;
  if (object->GetObjectKind() != ObjectKind::Vehicle) return;
  // A building made at run time is deleted as the entity it is: it keeps
  // no state beyond its house number that would need closing first.
  if (auto* const entity = dynamic_cast<Entity*>(object)) {
    entity->SetDelete();
    return;
  }
  object->DestroyObject();
}

void NativeObjectRelease(zrn::Instance*, void** arguments, zrn::Variable* result) {
  // Release may drop the last reference, so the object is not touched after this call; its return
  // value goes to the script, or 0 for null.
  Object* const object = ArgObject(arguments, 0);
  zrn::native_args::ResultInt(result, object != nullptr ? object->Release() : 0);
}

void NativeObjectGetType(zrn::Instance* self, void** arguments, zrn::Variable*) {
  // Tested first, so an argument that cannot be written is left alone. Past this point the text is
  // always assigned, empty when there is no object or type.
  if (!IsWritableTextArgument(self, "ObjectGetType", 1)) return;
  const Object* const object = ArgObject(arguments, 0);
  const ObjectType* const type = object != nullptr ? object->GetType() : nullptr;
  zrn::native_args::AssignText(arguments, 1, type != nullptr ? type->GetClassName().CStr() : "");
}

void NativeObjectGetDisplayName(zrn::Instance* self, void** arguments, zrn::Variable*) {
  if (!IsWritableTextArgument(self, "ObjectGetDisplayName", 1)) return;
  const Object* const object = ArgObject(arguments, 0);
  zrn::native_args::AssignText(arguments, 1,
                               object != nullptr ? object->GetDisplayName().CStr() : "");
}

void NativeObjectGetAnimationPhase(zrn::Instance*, void** arguments, zrn::Variable* result) {
  // The cast of a null pointer is null, so a missing object and one that is no Entity both read as
  // phase 0.
  const auto* const entity = dynamic_cast<const Entity*>(ArgObject(arguments, 0));
  zrn::native_args::ResultFloat(
      result, entity != nullptr
                  ? entity->GetAnimationSourcePhase(zrn::native_args::Text(arguments, 1))
                  : 0.0f);
}

// (obj, animName, phase)
void NativeObjectSetAnimationPhase(zrn::Instance*, void** arguments, zrn::Variable*) {
  Object* const object = ArgObject(arguments, 0);
  if (object == nullptr) return;
  const char* const name = zrn::native_args::Text(arguments, 1);
  const float phase = zrn::native_args::Float(arguments, 2);
  ScriptNavigationMesh& mesh = TheScriptNavigationMesh();
  // The lowered copy serves only the match; the mesh receives the name as the script spelled it.
  // This runs on server and client alike, before the phase is set or sent.
  if (mesh.Present() && object_query_natives::NamesADoor(object_query_natives::LowerCased(name)))
    mesh.AnimationChanged(*object, name, object->GetVisualState().Position());
  NativeNetwork& network = TheNativeNetwork();
  if (network.IsServer()) {
    if (auto* const entity = dynamic_cast<Entity*>(object))
      entity->SetAnimationSourcePhase(name, phase);
    // The server applies the phase itself and sends it only for objects with creator 1. A client,
    // below, applies nothing here and only sends.
    if (object->GetNetworkId().creator == 1) network.SendAnimationPhase(*object, name, phase);
    return;
  }
  network.SendAnimationPhase(*object, name, phase);
}

void NativeObjectGetSelectionPosition(zrn::Instance*, void** arguments, zrn::Variable* result) {
  const Object* const object = ArgObject(arguments, 0);
  ResultVector3(result, object != nullptr
                            ? SelectionPosition(*object, zrn::native_args::Text(arguments, 1))
                            : Vector3(0, 0, 0));
}

void NativeObjectModelToWorld(zrn::Instance*, void** arguments, zrn::Variable* result) {
  const Object* const object = ArgObject(arguments, 0);
  // The point is moved as well as turned: for an unrotated object at (10, 0, 5), the point (1, 2,
  // 3) becomes (11, 2, 8).
  ResultVector3(result, object != nullptr ? object->GetVisualState().Transform().TransformPoint(
                                                ArgVector(arguments, 1))
                                          : Vector3(0, 0, 0));
}

void NativeObjectWorldToModel(zrn::Instance*, void** arguments, zrn::Variable* result) {
  const Object* const object = ArgObject(arguments, 0);
  ResultVector3(result, object != nullptr
                            ? object->GetVisualState().GetInvTransform().TransformPoint(
                                  ArgVector(arguments, 1))
                            : Vector3(0, 0, 0));
}

void NativeIsObjectAccesible(zrn::Instance*, void** arguments, zrn::Variable* result) {
  const Object* const object = ArgObject(arguments, 0);
  const Object* const person = ArgObject(arguments, 1);
  // The null tests come first because both objects are dereferenced for the call.
  ResultBool(result,
             object != nullptr && person != nullptr && IsObjectAccessible(*object, *person));
}

void NativePreloadObject(zrn::Instance*, void**, zrn::Variable* result) {
  ResultBool(result, true);
}

void NativeSay3D(zrn::Instance*, void**, zrn::Variable*) {}

void NativeGetEntityByPersitentID(zrn::Instance*, void** arguments, zrn::Variable* result) {
  // The cast to 32 bits keeps a negative half from spreading its sign into the upper bits. Low -1
  // with high 2 gives 0x2FFFFFFFF; without it the low half would set all 64 bits and hide the high
  // one.
  const uint64_t low = static_cast<uint32_t>(zrn::native_args::Int(arguments, 0));
  const uint64_t high = static_cast<uint32_t>(zrn::native_args::Int(arguments, 1));
  zrn::native_args::ResultObject(result,
                                 TheScriptObjectServices().EntityByPersistentId(low | high << 32));
}

void NativeGetInventorySlot(zrn::Instance*, void** arguments, zrn::Variable* result) {
  // Lowering the name first makes the lookup independent of the script's spelling in capitals.
  zrn::native_args::ResultInt(result, TheInventorySlots().SlotId(object_query_natives::LowerCased(
                                          zrn::native_args::Text(arguments, 0))));
}

// (item, out int width, out int height)
void NativeGetInventoryItemSize(zrn::Instance*, void** arguments, zrn::Variable*) {
  const Object* const item = ArgObject(arguments, 0);
  if (item == nullptr) return;
  int32_t width = 0;
  int32_t height = 0;
  // Without a known size both out arguments keep the script's values. Each is then written on its
  // own, so one may be missing.
  if (!TheScriptObjectServices().ItemCargoSize(*item, width, height)) return;
  if (int32_t* const out = zrn::native_args::OutInt(arguments, 1)) *out = width;
  if (int32_t* const out = zrn::native_args::OutInt(arguments, 2)) *out = height;
}

void NativeIsInventoryTreeLocked(zrn::Instance*, void** arguments, zrn::Variable* result) {
  const Object* const item = ArgObject(arguments, 0);
  // No item counts as not locked; the person may be null.
  ResultBool(result, item != nullptr && IsInventoryTreeLocked(*item, ArgObject(arguments, 1)));
}

}  // namespace game
