/*
 * Turns script values into object, shape and landscape lookups and packs the results back into
 * script values. When an object, a shape or an argument is missing, the handler ends early with a
 * fixed fallback: zeros, an empty array, a boolean or a huge distance. Boxes, centres and
 * selection points come straight from the shape and stay in model space, while proxies and
 * converted points go through the object's transform. ObjectModelToWorld subtracts the surface
 * height and ObjectWorldToModel starts from a point raised by it, so the two mirror each other.
 * ObjectApplyImpulse alone changes an object.
 */
#include "bindings/commands/handlers/object_geometry.h"

#include <cmath>

#include <algorithm>
#include <vector>

#include "entities/entity_ai.h"
#include "landscape/landscape.h"
#include "models/proxy_object.h"
#include "models/shape.h"
#include "src/base_world/landscape.h"
#include "src/base_world/physics_controller.h"
#include "bindings/commands/handlers/object_placement.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "bindings/commands/values/script_surface_heights.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "src/base_world/entity_flags.h"

namespace {

// PositionDistance answers this when an operand yields no point. It is finite but huge, so a
// script's test for "nearer than" fails without special handling.
constexpr float kFarAway = 1e10f;
constexpr float kRadiansPerDegree = 0.017453292f;
// What a physics body is made ready with before it is pushed, and the
// engine event the push asks for.
constexpr uint32_t kImpulseEventMask = 0x4000;
// An entity standing on its own this close to the surface touches it.
constexpr float kTouchingHeight = 0.01f;

// An operand's world point: an object's own position, else a position read
// above the surface and raised onto it.
bool WorldPointOf(GameState& state, const GameValue& value, Vector3& point) {
  if (value.GetType() == GameObject) {
    const Object* const object = GameValueToWorldObject(value);
    if (object == nullptr) return false;
    point = ObjectWorldTransform(*object).position;
    return true;
  }
  return GetWorldPosFromValue(state, point, value);
}

GameValue PointArray(const Vector3& a, const Vector3& b) {
  GameArrayType pair;
  pair.Resize(2);
  pair[0] = ScriptPosition(a);
  pair[1] = ScriptPosition(b);
  return GameValue(pair);
}

// The point of the level's named selection, model space; false when the
// level is missing, not loaded, or has no such point.
bool LevelPoint(const LODShape& shape, int32_t level, const char* name, Vector3& point) {
  // A shape may lack a level, so the number is checked before it is used; ObjectSelectionPosition
  // relies on this to pass its levels in unchecked.
  if (level < 0 || level >= shape.LevelCount()) return false;
  const Shape* const found = shape.LevelShape(level);
  if (found == nullptr || !found->HasData()) return false;
  const int32_t index = found->PointIndex(name);
  // The index must also fit the position table, since a negative index means the name was not
  // found.
  if (index < 0 || index >= found->Data()->positions.Size()) return false;
  point = found->Data()->positions[index];
  return true;
}

// One proxy as [name, id, position, direction, up], the last three in world space. The position is
// the plain world point, with no surface height taken off.
GameValue ProxyEntry(const ProxyObject& proxy, const Matrix4& world) {
  // The proxy's transform is relative to the model, so the object's world matrix goes on the left;
  // swapping them would place the proxy wrongly on any turned object.
  const Matrix4 transform = Matrix34Multiply(world, proxy.transform);
  GameArrayType entry;
  entry.Resize(5);
  entry[0] = GameValue(proxy.name);
  entry[1] = GameValue(static_cast<float>(proxy.id));
  entry[2] = ScriptPosition(transform.position);
  entry[3] = ScriptPosition(transform.orientation.Direction());
  entry[4] = ScriptPosition(transform.orientation.Up());
  return GameValue(entry);
}

// The box's orientation from a heading in degrees or [direction, up].
bool BoxOrientation(GameState& state, const GameValue& value, Matrix3& orientation) {
  if (value.GetType() == GameScalar) {
    // Headings grow the opposite way to SetRotationY's angle, hence the minus: a heading of 90
    // becomes about -1.5708 radians. ObjectSetDir uses the same sign.
    orientation.SetRotationY(-value.GetScalar() * kRadiansPerDegree);
    return true;
  }
  if (value.GetType() != GameArray) {
    state.TypeError(GameScalar | GameArray, value.GetType());
    return false;
  }
  const GameArrayType& vectors = value.GetArray();
  if (!CheckArraySize(state, vectors, 2)) return false;
  Vector3 direction;
  Vector3 up;
  if (!GetPosFromValue(&state, direction, vectors[0]) || !GetPosFromValue(&state, up, vectors[1])) return false;
  orientation.SetIdentity();
  // The script's pair lists the direction first, but this call takes up first.
  orientation.SetUpAndDirection(up, direction);
  return true;
}

// The objects the box test leaves out, sorted by address; false (with
// the error reported) for anything but objects, or too many.
bool ExcludedObjects(GameState& state, const GameValue& value, std::vector<const Object*>& excluded) {
  if (value.GetType() == GameObject) {
    // A value that resolves to no object is skipped and is not an error, so the list may stay
    // empty.
    if (const Object* const object = GameValueToWorldObject(value)) excluded.push_back(object);
  } else if (value.GetType() == GameArray) {
    const GameArrayType& objects = value.GetArray();
    // Exactly 4096 objects pass and 4097 are refused. The count is tested before any element is
    // read.
    if (objects.Size() > kMaxCollisionExclusions) {
      state.SetError(EvalDim, {objects.Size(), kMaxCollisionExclusions});
      return false;
    }
    excluded.reserve(32);
    for (int i = 0; i < objects.Size(); ++i) {
      // A wrong element can leave the list partly filled; the caller then refuses the whole
      // command and never uses it.
      if (!CheckType(state, objects[i], GameObject)) return false;
      if (const Object* const object = GameValueToWorldObject(objects[i])) excluded.push_back(object);
    }
  } else {
    state.TypeError(GameObject | GameArray, value.GetType());
    return false;
  }
  std::sort(excluded.begin(), excluded.end());
  return true;
}

}  // namespace

// Gives the model point as a script position whose height is counted from the surface under that
// point, not under the object. A point that lands at world height 57 over a surface at 50 comes
// back with height 7.
GameValue ObjectModelToWorld(GameState* state, const GameValue& object, const GameValue& point) {
  const Object* const found = GameValueToWorldObject(object);
  Vector3 model;
  if (found == nullptr || !GetPosFromValue(state, model, point)) return ScriptPosition(Vector3{});
  Vector3 world = found->GetVisualState().Transform().TransformPoint(model);
  // The surface is looked up at the transformed x and z, so this has to follow the transform.
  world.y -= TheScriptSurfaceHeights().SurfaceYAboveWater(world.x, world.z);
  return ScriptPosition(world);
}

// The way back from ObjectModelToWorld: the height 7 over a surface at 50 is raised to 57 before
// the inverse transform is applied.
GameValue ObjectWorldToModel(GameState* state, const GameValue& object, const GameValue& point) {
  const Object* const found = GameValueToWorldObject(object);
  Vector3 world;
  if (found == nullptr || !GetWorldPosFromValue(*state, world, point)) return ScriptPosition(Vector3{});
  return ScriptPosition(found->GetVisualState().GetInvTransform().TransformPoint(world));
}

GameValue PositionDistance(GameState* state, const GameValue& left, const GameValue& right) {
  Vector3 a;
  Vector3 b;
  // The right operand is read only when the left one gave a point.
  if (!WorldPointOf(*state, left, a) || !WorldPointOf(*state, right, b)) return GameValue(kFarAway);
  return GameValue(a.Distance(b));
}

GameValue ObjectBoundingCenter(GameState*, const GameValue& object) {
  const Object* const found = GameValueToWorldObject(object);
  const LODShape* const shape = found != nullptr ? found->GetShape() : nullptr;
  // The centre is in model space, so it does not change when the object moves or turns.
  return ScriptPosition(shape != nullptr ? shape->boundingCenter : Vector3{});
}

GameValue ObjectIsTouchingGround(GameState* state, const GameValue& object) {
  if (!CheckType(*state, object, GameObject)) return GameValue(false);
  const Entity* const entity = AsWorldEntity(GameValueToWorldObject(object));
  if (entity == nullptr) return GameValue(false);
  // Entities with this flag are judged by their height over the resting place; the others answer
  // from their own contact state.
  if ((entity->Flags() & zrn::EntityFlags::kStatic) != 0) {
    const Matrix4 world = ObjectWorldTransform(*entity);
    // Placement rewrites the matrix it is given, so it works on a copy and the real position stays
    // available for the comparison.
    Matrix4 placed = world;
    PlaceEntityOnSurface(*entity, placed, false);
    // With a resting height of 12, an origin at 12.005 touches and one at 12.02 does not. The test
    // is one-sided: an entity sunk below the surface counts as touching.
    return GameValue(world.position.y - placed.position.y < kTouchingHeight);
  }
  return GameValue(entity->IsOnLand());
}

GameValue ObjectBoundingBox(GameState*, const GameValue& object) {
  const Object* const found = GameValueToWorldObject(object);
  const LODShape* const shape = found != nullptr ? found->GetShape() : nullptr;
  if (shape == nullptr) return PointArray(Vector3{}, Vector3{});
  return PointArray(shape->minMax[0], shape->minMax[1]);
}

GameValue ObjectSelectionPosition(GameState*, const GameValue& object, const GameValue& name) {
  const Object* const found = GameValueToWorldObject(object);
  const LODShape* const shape = found != nullptr ? found->GetShape() : nullptr;
  if (shape == nullptr) return ScriptPosition(Vector3{});
  const RString text = name.GetString();
  // Searched in this order, and the first level that has the point wins, so a name present in both
  // the memory and the geometry level is answered from memory.
  const int32_t levels[] = {shape->memoryLevel, shape->geometryLevel, shape->fireGeometryLevel,
                            shape->landContactLevel, shape->hitpointsLevel};
  Vector3 point;
  for (const int32_t level : levels) {
    if (LevelPoint(*shape, level, text.CStr(), point)) return ScriptPosition(point);
  }
  return ScriptPosition(Vector3{});
}

// Lists the memory level's proxies that sit on a point of the named selection. A proxy names its
// own selection, and it matches when that selection holds exactly one point and the point is
// shared. With points {4, 9}, a proxy marked {9} is listed and one marked {9, 10} is not.
GameValue ObjectSelectionProxy(GameState*, const GameValue& object, const GameValue& name) {
  GameArrayType entries;
  const Object* const found = GameValueToWorldObject(object);
  const LODShape* const shape = found != nullptr ? found->GetShape() : nullptr;
  const int32_t level = shape != nullptr ? shape->memoryLevel : -1;
  const Shape* const memory = level >= 0 && level < shape->LevelCount() ? shape->LevelShape(level) : nullptr;
  const int32_t selection = memory != nullptr ? memory->FindNamedSel(name.GetString().CStr()) : -1;
  // A valid selection implies that the memory level, the shape and the object were all found, so
  // they are used below without further tests.
  if (selection < 0 || selection >= memory->namedSelections.Size()) return GameValue(entries);
  const Matrix4 world = found->GetVisualState().Transform();
  const IndexSelection& points = memory->namedSelections[selection].Points().Indices();
  // Entries follow the order of the selection's points, then that of the proxies. The inner break
  // leaves just the proxy loop; this condition then ends the outer one.
  for (int32_t p = 0; p < points.Size() && entries.Size() < kMaxSelectionProxies; ++p) {
    for (const Ref<ProxyObject>& proxy : memory->proxies) {
      if (proxy == nullptr || proxy->selection < 0 || proxy->selection >= memory->namedSelections.Size()) continue;
      const IndexSelection& marks = memory->namedSelections[proxy->selection].Points().Indices();
      if (marks.Size() != 1 || marks[0] != points[p]) continue;
      entries.Add(ProxyEntry(*proxy, world));
      if (entries.Size() >= kMaxSelectionProxies) break;
    }
  }
  return GameValue(entries);
}

// Takes [centre, size, orientation] with an optional fourth element of objects to ignore. The
// error for a wrong count names the nearest accepted one: 3 for two or fewer elements, 4 for five
// or more.
GameValue BoxCollides(GameState* state, const GameValue& box) {
  // Every refusal answers true: a script cannot tell it from a collision.
  const GameValue refused(true);
  if (!CheckType(*state, box, GameArray)) return refused;
  const GameArrayType& elements = box.GetArray();
  if (elements.Size() <= 2) {
    state->SetError(EvalDim, {elements.Size(), 3});
    return refused;
  }
  if (elements.Size() >= 5) {
    state->SetError(EvalDim, {elements.Size(), 4});
    return refused;
  }
  Vector3 centre;
  Vector3 size;
  if (!GetPosFromValue(state, centre, elements[0]) || !GetPosFromValue(state, size, elements[1])) return refused;
  Matrix4 frame;
  frame.position = centre;
  if (!BoxOrientation(*state, elements[2], frame.orientation)) return refused;
  std::vector<const Object*> excluded;
  if (elements.Size() == 4 && !ExcludedObjects(*state, elements[3], excluded)) return refused;
  const auto* const landscape = dynamic_cast<const Landscape*>(zrn::GetLandscape());
  // Without a landscape there is nothing to hit, so the answer is false, unlike a refusal.
  if (landscape == nullptr) return GameValue(false);
  // The script gives full edge lengths and the test gets half of each: 4, 2 and 6 become 2, 1 and
  // 3.
  return GameValue(landscape->ObjectsInBox(0, frame, size * 0.5f, -1.0f, excluded, nullptr));
}

GameValue ObjectApplyImpulse(GameState* state, const GameValue& object, const GameValue& impulse) {
  const GameValue refused(false);
  if (!CheckServerRole(*state, "applyImpulse")) return refused;
  EntityAI* const entity = AsWorldEntityAI(GameValueToWorldObject(object));
  if (entity == nullptr) return refused;
  const GameArrayType& elements = impulse.GetArray();
  if (!CheckArraySize(*state, elements, 3)) return refused;
  for (int i = 0; i < 3; ++i) {
    if (!CheckType(*state, elements[i], GameScalar)) return refused;
  }
  // Not a position: the second number is the vertical component.
  const Vector3 push{elements[0].GetScalar(), elements[1].GetScalar(), elements[2].GetScalar()};
  if (!std::isfinite(push.x) || !std::isfinite(push.y) || !std::isfinite(push.z)) {
    state->SetError(EvalGen);
    return refused;
  }
  const float length = push.Size();
  // A zero push has no direction to normalise. Written this way round, the test also refuses a
  // length that is not a number.
  if (!(length > 0.0f)) return refused;
  // Only the root of a hierarchy can be pushed; an attached entity answers false and is left as it
  // was.
  if (!entity->IsHierarchyRoot()) return refused;
  // The body has to be made before the controller is fetched below.
  entity->CreateDynamicPhysics();
  // Or-ing the bit in keeps the events the entity already asks for.
  entity->SetEventMask(entity->EventMask() | kImpulseEventMask);
  if (zrn::PhysicsController* const body = entity->GetPhysicsController()) {
    body->ApplyImpulse(push.Normalized() * length, true);
  }
  entity->SetSimulationDisabled(false);
  return GameValue(true);
}
