/*
 * Answers geometric questions of scripts by resolving the operands to objects or points and then
 * reading transforms, the shape or the ground contact. World positions in scripts carry a height
 * above the surface while the calculations use absolute height, so the surface has to be added on
 * the way in and taken off on the way out. Operands that cannot be resolved give a zero position,
 * a huge distance or false.
 */
#include "exprscript/commands/handlers/object_geometry.h"

#include "entities/entity.h"
#include "exprscript/commands/handlers/object_placement.h"
#include "exprscript/commands/handlers/world_script_objects.h"
#include "exprscript/commands/values/handler_conventions.h"
#include "exprscript/commands/values/script_surface_heights.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "src/base_world/entity_flags.h"

namespace {

constexpr float kFarAway = 1e10f;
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

}  // namespace

GameValue ObjectModelToWorld(GameState* state, const GameValue& object, const GameValue& point) {
  const Object* const found = GameValueToWorldObject(object);
  Vector3 model;
  if (found == nullptr || !GetPosFromValue(state, model, point)) return ScriptPosition(Vector3{});
  Vector3 world = found->GetVisualState().Transform().TransformPoint(model);
  // The surface is taken below the transformed point, not below the object. A point at height 25
  // over a surface at 20 is returned with 5.
  world.y -= TheScriptSurfaceHeights().SurfaceYAboveWater(world.x, world.z);
  return ScriptPosition(world);
}

GameValue ObjectWorldToModel(GameState* state, const GameValue& object, const GameValue& point) {
  const Object* const found = GameValueToWorldObject(object);
  Vector3 world;
  // Raises the point to absolute height before the inverse transform, which undoes the subtraction
  // in ObjectModelToWorld.
  if (found == nullptr || !GetWorldPosFromValue(*state, world, point)) return ScriptPosition(Vector3{});
  return ScriptPosition(found->GetVisualState().GetInvTransform().TransformPoint(world));
}

GameValue PositionDistance(GameState* state, const GameValue& left, const GameValue& right) {
  Vector3 a;
  Vector3 b;
  // A huge distance rather than 0, so a script's test for being nearer than some limit fails when
  // an object is missing.
  if (!WorldPointOf(*state, left, a) || !WorldPointOf(*state, right, b)) return GameValue(kFarAway);
  return GameValue(a.Distance(b));
}

GameValue ObjectBoundingCenter(GameState*, const GameValue& object) {
  const Object* const found = GameValueToWorldObject(object);
  const LODShape* const shape = found != nullptr ? found->GetShape() : nullptr;
  // Stays in model space: neither the object's transform nor the surface height is applied.
  return ScriptPosition(shape != nullptr ? shape->boundingCenter : Vector3{});
}

GameValue ObjectIsTouchingGround(GameState* state, const GameValue& object) {
  if (!CheckType(*state, object, GameObject)) return GameValue(false);
  const auto* const entity = dynamic_cast<const Entity*>(GameValueToWorldObject(object));
  if (entity == nullptr) return GameValue(false);
  // Static entities are measured against the surface; the others answer from their own contact
  // state.
  if ((entity->Flags() & zrn::EntityFlags::kStatic) != 0) {
    const Matrix4 world = ObjectWorldTransform(*entity);
    Matrix4 placed = world;
    // Only the copied matrix is moved, and the drop in height is the gap. From 10.005 down to 10
    // counts as touching, from 10.02 does not; an entity sunk below its placed height gives a
    // negative gap and touches too.
    PlaceEntityOnSurface(*entity, placed, false);
    return GameValue(world.position.y - placed.position.y < kTouchingHeight);
  }
  return GameValue(entity->IsOnLand());
}
