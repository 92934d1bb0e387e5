/*
 * Implements the script commands that read and set an object's position, orientation and velocity,
 * plus the placement helpers that other handlers share. Getters resolve the object through
 * ReadObject and differ in the visual state they read and the height they measure from. Position
 * setters go through RepositionTarget, check that the numbers are finite, hold the point inside
 * the world and end in ScriptMoveObject, which also handles seated persons and tells the move
 * notices. Orientation setters change the object in place without that step. Surface heights, move
 * notices, crew seats and the navigation mesh are reached through shared accessors.
 */
#include "bindings/commands/handlers/object_placement.h"

#include <algorithm>
#include <cmath>

#include "entities/entity_ai.h"
#include "entities/entity_world.h"
#include "bindings/commands/handlers/object_command_seams.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "bindings/commands/values/handler_conventions.h"
#include "bindings/commands/values/script_surface_heights.h"
#include "missions/vehicle_creation.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object.h"
#include "src/base_world/entity_flags.h"
#include "world/world.h"
#include "world/world_network.h"

namespace {

constexpr float kDegreesPerRadian = 57.295776f;
constexpr float kRadiansPerDegree = 0.017453292f;
// A position set this high above the surface leaves the entity falling.
constexpr float kFallingHeight = 0.1f;
// Passed with the time stamp when a person who is not seated in a vehicle is moved.
constexpr float kLandingGraceSeconds = 5.0f;
// Passed each time a script sets a person's speed.
constexpr float kVelocityMarkSeconds = 1.0f;
// How far outside the landscape a script may place things, as for a
// client's own updates; without a landscape, a generous square.
constexpr float kWorldMargin = 1000.0f;
constexpr float kNoLandscapeExtent = 1.0e6f;
// Limits the height in both directions, with or without a landscape.
constexpr float kHeightExtent = 100000.0f;

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A script's point held inside the world; the height too.
Vector3 InsideWorld(Vector3 point) {
  // With a landscape 8192 wide, x is held between -1000 and 9192, so 9500 becomes 9192. A value
  // that is not a number would pass through the clamps, which is why the setters call CheckFinite
  // before this.
  float sizeX = 0.0f;
  float sizeZ = 0.0f;
  if (CurrentEntityWorld().GetLandscapeSize(sizeX, sizeZ)) {
    point.x = std::clamp(point.x, -kWorldMargin, sizeX + kWorldMargin);
    point.z = std::clamp(point.z, -kWorldMargin, sizeZ + kWorldMargin);
  } else {
    point.x = std::clamp(point.x, -kNoLandscapeExtent, kNoLandscapeExtent);
    point.z = std::clamp(point.z, -kNoLandscapeExtent, kNoLandscapeExtent);
  }
  point.y = std::clamp(point.y, -kHeightExtent, kHeightExtent);
  return point;
}

// GEN for a number that is not finite: nothing changes.
bool CheckFinite(GameState& state, const Vector3& v) {
  if (IsFinite(v)) return true;
  state.SetError(EvalGen);
  return false;
}

// The level that getPos and setPos measure from for objects that are not AI entities.
float SurfaceAboveWater(float x, float z) { return TheScriptSurfaceHeights().SurfaceYAboveWater(x, z); }
// The level behind the ATL commands: subtracted when a height is read, added when one is set.
float Terrain(float x, float z) { return TheScriptSurfaceHeights().SurfaceY(x, z); }

const Entity* AsEntity(const Object* object) { return AsWorldEntity(object); }
Entity* AsEntity(Object* object) { return AsWorldEntity(object); }
EntityAI* AsEntityAI(Object* object) { return AsWorldEntityAI(object); }

// The state the visible-position getters read. Only entities keep a separate one for rendering;
// any other object answers with its ordinary visual state.
const ObjectVisualState& RenderStateOf(Object& object) {
  Entity* const entity = AsEntity(&object);
  return entity != nullptr ? static_cast<const ObjectVisualState&>(entity->GetRenderVisualState())
                           : object.GetVisualState();
}

// The caller picks the state, so the same code serves both the plain and the visible getters. An
// entity works out its world transform itself; for other objects the state's transform already is
// the world one.
Matrix4 WorldTransformOf(const Object& object, const ObjectVisualState& state) {
  const Entity* const entity = AsEntity(&object);
  return entity != nullptr ? entity->GetWorldTransform(state) : state.Transform();
}

// Map objects with a named model, roads and terrain decals stay put.
bool IsImmovableKind(const Object& object) {
  const ObjectKind kind = object.GetObjectKind();
  return kind == ObjectKind::Primary || kind == ObjectKind::Road || kind == ObjectKind::Decal;
}

// The world object a setter moves or turns; null when there is none or the
// script may not move it (reported as ACCESS with "").
Object* RepositionTarget(GameState& state, const GameValue& object) {
  Object* const found = GameValueToWorldObject(object);
  if (found == nullptr) return nullptr;
  if (!MayReposition(*found)) {
    state.AccessError("");
    return nullptr;
  }
  return found;
}

bool HasStaticFlag(const Object& object) { return (object.Flags() & zrn::EntityFlags::kStatic) != 0; }

// The getters' answer when there is no object; a script cannot tell it from a real position at the
// origin.
GameValue ZeroPosition() { return ScriptPosition(Vector3{}); }

// The height of the object's origin over the surface, with the map
// objects' bounding-centre correction of x and north.
GameValue PositionOverSurface(const Object& object, const ObjectVisualState& state) {
  const Matrix4 world = WorldTransformOf(object, state);
  Vector3 p = world.position;
  float height = 0.0f;
  const Entity* const entity = AsEntity(&object);
  if (AsWorldEntityAI(&object) != nullptr) {
    Matrix4 placed = world;
    // An AI entity's height is measured from where placement would rest it, so an entity standing
    // exactly there reads 0. The copy keeps the real matrix intact.
    PlaceEntityOnSurface(*entity, placed, false);
    height = p.y - placed.position.y;
  } else {
    // With the origin at 53, the surface at 50 and a minimum height of 2, the result is 1.
    // ObjectSetPos adds the same two terms back.
    height = p.y - (SurfaceAboveWater(p.x, p.z) + GetObjectMinHeight(object));
  }
  // This comes after the height, which has to be measured under the uncorrected x and z.
  if (entity != nullptr && HasStaticFlag(object) && object.GetShape() != nullptr) {
    // The centre is an offset in the model, so it is only rotated, not moved. An unturned object
    // at x 100 with its centre at 2 reports 98.
    const Vector3 shift = world.orientation * object.GetShape()->boundingCenter;
    p.x -= shift.x;
    p.z -= shift.z;
  }
  p.y = height;
  return ScriptPosition(p);
}

// The origin's x and north with the world height of the land-contact point.
Vector3 LandContactPosition(const Object& object, const ObjectVisualState& state) {
  const Matrix4 world = WorldTransformOf(object, state);
  // An origin at (100, 52, 31) whose contact point is at (102, 50, 30) gives (100, 50, 31).
  const Vector3 contact = world.TransformPoint(object.GetLandContactOffset());
  return {world.position.x, contact.y, world.position.z};
}

// The camera on the unit of a person taken out of its vehicle stays with
// the person, in the type its transition leans to: the current one past
// half way, else the previous.
void CameraFollowsOut(Entity& person) {
  World* const world = GetWorld();
  if (world == nullptr) return;
  const AIBrain* const brain = world->GetBrain(&person);
  // The null test comes first because a person without a brain would otherwise match a camera
  // target that has none either.
  if (brain == nullptr || brain != world->GetBrain(world->GetCameraOn())) return;
  // A blend of 0.7 picks the current type; exactly 0.5 still picks the previous one.
  const WorldCameraType type =
      world->CameraTypeBlend() > 0.5f ? world->CurrentCameraType() : world->PreviousCameraType();
  world->SwitchCameraTo(&person, type, false);
}

// Tells the object's move to everything that follows it. A person seated
// in a vehicle is taken out of its seat to the new place instead, keeping
// its orientation, and stands still there; any other person is spared the
// landing damage of a drop for a while.
void ScriptMoveObject(Object& object, const Matrix4& transform) {
  ScriptMoveNotices& notices = TheScriptMoveNotices();
  if (object.IsKindOf(NetworkObjectKind::Person)) {
    ScriptCrewSeats& seats = TheScriptCrewSeats();
    if (Object* const vehicle = seats.VehicleOf(object)) {
      // Only the position is taken from the requested transform, so a slope or turn worked out by
      // the caller does not reach a seated person.
      Matrix4 out = object.GetVisualState().Transform();
      out.position = transform.position;
      seats.GetOut(*vehicle, object, out);
      if (Entity* const person = AsEntity(&object)) {
        person->SetSpeed(Vector3{});
        CameraFollowsOut(*person);
      }
      // Leaving the seat replaces the ordinary move, so the time stamp, the history reset and the
      // final notice below are all skipped.
      return;
    }
    notices.SetTimeStamp(object, kLandingGraceSeconds);
  }
  // Reached by objects that are not persons and by persons without a vehicle. Earlier states are
  // dropped so that they do not mix with the new place.
  object.ResetStateHistory();
  object.Move(transform);
  notices.ForgetObject(object);
}

// Orientation of the transform kept, position such that the land-contact
// point lands on the world point.
Matrix4 TransformWithContactAt(const Object& object, const Vector3& point) {
  Matrix4 transform = object.GetVisualState().Transform();
  // Solves position + rotated offset = point for the position. With an upright object whose
  // contact offset is 1 below its origin, a point at height 50 puts the origin at 51.
  transform.position = point - transform.orientation * object.GetLandContactOffset();
  return transform;
}

// An AI entity moved or turned where the navigation mesh may have to
// follow; the mesh decides whether it affects it.
void UpdateNavigationAround(Object& object) {
  if (AsEntityAI(&object) == nullptr) return;
  ScriptNavigationMesh& mesh = TheScriptNavigationMesh();
  if (mesh.Present()) mesh.UpdateAround(object);
}

// The shared part of setPosASL and setPosATL: the point is a world point.
void MoveContactTo(Object& object, const Vector3& point) {
  Matrix4 transform = TransformWithContactAt(object, InsideWorld(point));
  if (EntityAI* const entity = AsEntityAI(&object)) {
    const EntityType* const type = entity->GetEntityType();
    if (type != nullptr && type->Placement() == TypePlacement::ForceSlopeOnTerrain) {
      // Types with this placement are laid on the surface after the contact point was set, and
      // unlike in ObjectSetPos no height is added back afterwards.
      PlaceEntityOnSurface(*entity, transform, false);
    }
  }
  if (EntityAI* const entity = AsEntityAI(&object)) TheScriptMoveNotices().StampPlacementTime(*entity);
  ScriptMoveObject(object, transform);
  // The mesh is handed just the object, so the update has to follow the move to see the new place.
  UpdateNavigationAround(object);
}

// Exactly three numbers as (e0, e2, e1), finite.
bool ReadFiniteVector(GameState& state, const GameValue& value, Vector3& v) {
  return GetVector3FromValue(&state, v, value) && CheckFinite(state, v);
}

// Exact test for two vectors that span no plane and so cannot define an orientation. A zero vector
// counts as parallel to anything, as do (0, 0, 1) and (0, 0, -2); vectors that are merely close to
// parallel pass.
bool Parallel(const Vector3& a, const Vector3& b) {
  const Vector3 cross = a.Cross(b);
  return cross.x == 0.0f && cross.y == 0.0f && cross.z == 0.0f;
}

// A script's new orientation; an AI entity takes its placement time.
void SetUpKept(Object& object, const Vector3& up, const Vector3& direction) {
  // Callers rule out parallel vectors first. Up leads here and the direction follows it;
  // SetDirectionKept is the same with the roles exchanged.
  Matrix3 orientation = object.GetVisualState().Orientation();
  orientation.SetUpAndDirection(up, direction);
  object.SetFrameOrientation(orientation);
  if (EntityAI* const entity = AsEntityAI(&object)) TheScriptMoveNotices().StampPlacementTime(*entity);
}

// For callers that give both vectors themselves; the direction leads and up is fitted to it.
void SetDirectionKept(Object& object, const Vector3& direction, const Vector3& up) {
  Matrix3 orientation = object.GetVisualState().Orientation();
  orientation.SetDirectionAndUp(direction, up);
  object.SetFrameOrientation(orientation);
  if (EntityAI* const entity = AsEntityAI(&object)) TheScriptMoveNotices().StampPlacementTime(*entity);
}

// A person given a velocity by a script keeps it for a while.
void SetScriptSpeed(Entity& entity, const Vector3& speed) {
  if (entity.IsKindOf(NetworkObjectKind::Person)) TheScriptMoveNotices().ExtendTimeMark(entity, kVelocityMarkSeconds);
  entity.SetSpeed(speed);
}

// Brings an angle into the range from -pi to pi, both ends included: 4 becomes about -2.283. The
// difference of two atan2 results is at most one full turn off, so a single step is enough there.
float WrapAngle(float angle) {
  constexpr float kPi = 3.14159265f;
  while (angle > kPi) angle -= 2.0f * kPi;
  while (angle < -kPi) angle += 2.0f * kPi;
  return angle;
}

// Runs a getter on the resolved object, or returns the fallback when there is none. The object is
// passed as non-const because the render state is reached through a non-const entity.
template <typename Read>
GameValue ReadObject(const GameValue& value, GameValue fallback, Read read) {
  Object* const object = GameValueToWorldObject(value);
  return object != nullptr ? read(*object) : fallback;
}

}  // namespace

// Persons and inventory items may be moved on the server only; other objects may be moved on any
// machine. In both cases the object itself must also allow it, so a client is refused for a person
// even when CanBePositioned is true.
bool MayReposition(const Object& object) {
  const bool serverOnly = object.IsKindOf(NetworkObjectKind::Person) ||
                          missions::CastToInventoryItem(const_cast<Object*>(&object)) != nullptr;
  return (!serverOnly || TheWorldNetwork().IsServer()) && object.CanBePositioned();
}

void PlaceEntityOnSurface(const Entity& entity, Matrix4& transform, bool terrainOnly) {
  entity.PlaceOnSurface(transform, terrainOnly);
}

// How far the surface height is shifted to get the resting height of the origin. Without a shape
// it is 0, so the origin itself rests on the surface.
float GetObjectMinHeight(const Object& object) {
  const LODShape* const shape = object.GetShape();
  return shape != nullptr ? shape->LowestGroundY() : 0.0f;
}

// Uses the ordinary visual state, not the render one, so distances and ground tests do not depend
// on what is being drawn.
Matrix4 ObjectWorldTransform(const Object& object) { return WorldTransformOf(object, object.GetVisualState()); }

// Gives other handlers the same limits as the setters here. It only clamps, so the caller has to
// check for finite numbers itself.
Vector3 ScriptPointInsideWorld(Vector3 point) { return InsideWorld(point); }

// --- getters -----------------------------------------------------------------------------------

GameValue ObjectGetPos(GameState*, const GameValue& object) {
  return ReadObject(object, ZeroPosition(),
                    [](const Object& found) { return PositionOverSurface(found, found.GetVisualState()); });
}

GameValue ObjectVisiblePosition(GameState*, const GameValue& object) {
  return ReadObject(object, ZeroPosition(),
                    [](Object& found) { return PositionOverSurface(found, RenderStateOf(found)); });
}

// Height is the contact point's world height, with neither surface nor minimum height taken off.
GameValue ObjectGetPosASL(GameState*, const GameValue& object) {
  return ReadObject(object, ZeroPosition(), [](const Object& found) {
    return ScriptPosition(LandContactPosition(found, found.GetVisualState()));
  });
}

GameValue ObjectVisiblePositionASL(GameState*, const GameValue& object) {
  return ReadObject(object, ZeroPosition(), [](Object& found) {
    return ScriptPosition(LandContactPosition(found, RenderStateOf(found)));
  });
}

GameValue ObjectGetPosATL(GameState*, const GameValue& object) {
  return ReadObject(object, ZeroPosition(), [](const Object& found) {
    Vector3 p = LandContactPosition(found, found.GetVisualState());
    // Terrain is read under the origin's x and z, the ones returned. A contact point at 57 over
    // terrain at 50 gives 7.
    p.y -= Terrain(p.x, p.z);
    return ScriptPosition(p);
  });
}

GameValue ObjectAimPos(GameState*, const GameValue& object) {
  return ReadObject(object, ZeroPosition(),
                    [](const Object& found) { return ScriptPosition(found.GetAimPoint(ObjectWorldTransform(found))); });
}

GameValue PositionASLToATL(GameState* state, const GameValue& position) {
  Vector3 p;
  // A vector that cannot be read gives an empty value, not zeros.
  if (!GetVector3FromValue(state, p, position)) return {};
  p.y -= Terrain(p.x, p.z);
  return ScriptPosition(p);
}

GameValue PositionATLToASL(GameState* state, const GameValue& position) {
  Vector3 p;
  if (!GetVector3FromValue(state, p, position)) return {};
  // Exact counterpart of PositionASLToATL: x and z are untouched, so both look up the same terrain
  // height.
  p.y += Terrain(p.x, p.z);
  return ScriptPosition(p);
}

GameValue ObjectGetDir(GameState*, const GameValue& object) {
  return ReadObject(object, GameValue(0.0f), [](const Object& found) {
    const Vector3 direction = found.GetVisualState().Orientation().Direction();
    // Zero is along +z and the angle grows towards +x. A direction of (-1, 0, 0) gives -90, which
    // the next step turns into 270.
    float degrees = std::atan2(direction.x, direction.z) * kDegreesPerRadian;
    if (degrees < 0.0f) degrees += 360.0f;
    return GameValue(degrees);
  });
}

GameValue ObjectVectorDir(GameState*, const GameValue& object) {
  return ReadObject(object, ZeroPosition(), [](const Object& found) {
    return ScriptPosition(found.GetVisualState().Orientation().Direction());
  });
}

GameValue ObjectVectorUp(GameState*, const GameValue& object) {
  return ReadObject(object, ZeroPosition(),
                    [](const Object& found) { return ScriptPosition(found.GetVisualState().Orientation().Up()); });
}

GameValue ObjectVelocity(GameState*, const GameValue& object) {
  return ReadObject(object, ZeroPosition(), [](const Object& found) {
    const Entity* const entity = AsEntity(&found);
    // Objects that are not entities have no speed and report zeros.
    return ScriptPosition(entity != nullptr ? entity->CurrentState().Speed() : Vector3{});
  });
}

GameValue ObjectVelocityModelSpace(GameState*, const GameValue& object) {
  return ReadObject(object, ZeroPosition(), [](const Object& found) {
    const Entity* const entity = AsEntity(&found);
    return ScriptPosition(entity != nullptr ? entity->CurrentState().ModelSpeed() : Vector3{});
  });
}

GameValue ObjectSpeed(GameState*, const GameValue& object) {
  return ReadObject(object, GameValue(0.0f), [](const Object& found) {
    const Entity* const entity = AsEntity(&found);
    // Only the forward component counts, turned from metres per second into kilometres per hour:
    // 10 gives 36. Moving backwards gives a negative number and sideways movement adds nothing.
    return GameValue(entity != nullptr ? entity->CurrentState().ModelSpeed().z * 3.6f : 0.0f);
  });
}

// --- setters -----------------------------------------------------------------------------------

GameValue ObjectSetPos(GameState* state, const GameValue& object, const GameValue& position) {
  Object* const found = RepositionTarget(*state, object);
  if (found == nullptr) return {};
  Vector3 point;
  if (!GetPosFromValue(state, point, position) || !CheckFinite(*state, point)) return {};
  // Tested after the position is read, so a bad position is still reported for an object that will
  // not move.
  if (IsImmovableKind(*found)) return {};
  point = InsideWorld(point);
  Matrix4 transform = found->GetVisualState().Transform();
  if (EntityAI* const entity = AsEntityAI(found)) {
    // The script's y is a height over the surface. It is saved because placement replaces y, then
    // added back: 2 over a resting height of 51 ends at 53.
    const float height = point.y;
    transform.position = point;
    PlaceEntityOnSurface(*entity, transform, false);
    transform.position.y += height;
    ScriptMoveNotices& notices = TheScriptMoveNotices();
    // Set this high the entity falls, from now.
    if (height > kFallingHeight && notices.MayFall(*entity)) {
      notices.StampPlacementTime(*entity);
      entity->SetLandContact(false);
    }
    notices.SetGroundLocation(*entity, transform);
  } else {
    // The inverse of the height in PositionOverSurface: 1 over a surface at 50 with a minimum
    // height of 2 puts the origin at 53.
    transform.position = {point.x, point.y + SurfaceAboveWater(point.x, point.z) + GetObjectMinHeight(*found),
                          point.z};
  }
  ScriptMoveObject(*found, transform);
  return {};
}

GameValue ObjectSetPosASL(GameState* state, const GameValue& object, const GameValue& position) {
  Object* const found = RepositionTarget(*state, object);
  if (found == nullptr) return {};
  Vector3 point;
  if (!ReadFiniteVector(*state, position, point) || IsImmovableKind(*found)) return {};
  MoveContactTo(*found, point);
  return {};
}

GameValue ObjectSetPosATL(GameState* state, const GameValue& object, const GameValue& position) {
  Object* const found = RepositionTarget(*state, object);
  if (found == nullptr) return {};
  Vector3 point;
  if (!ReadFiniteVector(*state, position, point) || IsImmovableKind(*found)) return {};
  // Turns the terrain height into the world height MoveContactTo expects: 7 over terrain at 50
  // becomes 57.
  point.y += Terrain(point.x, point.z);
  MoveContactTo(*found, point);
  return {};
}

GameValue ObjectSetDir(GameState* state, const GameValue& object, const GameValue& heading) {
  Object* const found = RepositionTarget(*state, object);
  if (found == nullptr) return {};
  const float degrees = heading.GetScalar();
  if (!std::isfinite(degrees)) {
    state->SetError(EvalGen);
    return {};
  }
  Matrix3 rotation;
  // The matrix is built from the heading alone, so any earlier tilt is lost and the object stands
  // upright.
  rotation.SetRotationY(-degrees * kRadiansPerDegree);
  found->SetFrameOrientation(rotation);
  if (Entity* const entity = AsEntity(found)) {
    const EntityType* const type = entity->GetEntityType();
    if (type != nullptr && type->Placement() == TypePlacement::ForceSlopeOnTerrain) {
      // Read after the new heading is set, so the slope is fitted to the object as it now faces.
      // Here only the terrain is considered.
      Matrix4 transform = found->GetVisualState().Transform();
      PlaceEntityOnSurface(*entity, transform, true);
      found->SetTransform(transform);
    }
  }
  found->ResetStateHistory();
  UpdateNavigationAround(*found);
  return {};
}

GameValue ObjectSetVectorDir(GameState* state, const GameValue& object, const GameValue& direction) {
  Object* const found = GameValueToWorldObject(object);
  if (found == nullptr) return {};
  Vector3 d;
  if (!ReadFiniteVector(*state, direction, d)) return {};
  const Matrix3& orientation = found->GetVisualState().Orientation();
  const Vector3 current = orientation.Direction();
  // The change of heading between the old and the new direction, by the shorter way round. From +z
  // to +x it is a quarter turn.
  const float turn = WrapAngle(std::atan2(d.x, d.z) - std::atan2(current.x, current.z));
  Matrix3 rotation;
  rotation.SetRotationY(-turn);
  // The old up turns along with the heading, so a leaning object keeps leaning the same way
  // relative to its new front.
  const Vector3 up = rotation * orientation.Up();
  if (Parallel(up, d)) return {};
  SetUpKept(*found, up, d);
  return {};
}

GameValue ObjectSetVectorUp(GameState* state, const GameValue& object, const GameValue& up) {
  Object* const found = GameValueToWorldObject(object);
  if (found == nullptr) return {};
  Vector3 u;
  if (!ReadFiniteVector(*state, up, u)) return {};
  const Vector3 direction = found->GetVisualState().Orientation().Direction();
  if (Parallel(u, direction)) return {};
  // The new up leads and the present direction is only fitted to it, so the front may tilt to stay
  // square to up.
  SetUpKept(*found, u, direction);
  return {};
}

GameValue ObjectSetVectorDirAndUp(GameState* state, const GameValue& object, const GameValue& pair) {
  Object* const found = GameValueToWorldObject(object);
  if (found == nullptr) return {};
  const GameArrayType& vectors = pair.GetArray();
  if (!CheckArraySize(*state, vectors, 2)) return {};
  if (!CheckType(*state, vectors[0], GameArray) || !CheckType(*state, vectors[1], GameArray)) return {};
  Vector3 d;
  Vector3 u;
  // Both vectors are read before anything is applied, so one bad vector leaves the object as it
  // was.
  if (!ReadFiniteVector(*state, vectors[0], d) || !ReadFiniteVector(*state, vectors[1], u)) return {};
  if (Parallel(d, u)) return {};
  SetDirectionKept(*found, d, u);
  return {};
}

GameValue ObjectSetVelocity(GameState* state, const GameValue& object, const GameValue& velocity) {
  Entity* const entity = AsEntity(RepositionTarget(*state, object));
  if (entity == nullptr) return {};
  Vector3 v;
  if (!ReadFiniteVector(*state, velocity, v)) return {};
  SetScriptSpeed(*entity, v);
  return {};
}

// Nine elements: start and end pairs for position, speed, direction and up, then the blend
// fraction.
GameValue ObjectSetVelocityTransformation(GameState* state, const GameValue& object, const GameValue& states) {
  Entity* const entity = AsEntity(RepositionTarget(*state, object));
  if (entity == nullptr) return {};
  if (IsImmovableKind(*entity)) return {};
  const GameArrayType& elements = states.GetArray();
  if (!CheckArraySize(*state, elements, 9)) return {};
  for (int i = 0; i < 8; ++i) {
    if (!CheckType(*state, elements[i], GameArray)) return {};
  }
  const float t = elements[8].GetScalar();
  Vector3 read[8];
  for (int i = 0; i < 8; ++i) {
    // Inner arrays of another size change nothing, silently.
    if (!GetVector3FromValue(nullptr, read[i], elements[i])) return {};
  }
  // The fraction is not limited: between 10 and 20, a value of 0.25 gives 12.5 and 1.5 runs on to
  // 25.
  const auto blend = [t](const Vector3& a, const Vector3& b) { return a + (b - a) * t; };
  const Vector3 position = blend(read[0], read[1]);
  const Vector3 speed = blend(read[2], read[3]);
  const Vector3 direction = blend(read[4], read[5]);
  const Vector3 up = blend(read[6], read[7]);
  // Testing the blended results also catches a fraction that is not finite, and it happens before
  // the object is touched.
  if (!CheckFinite(*state, position) || !CheckFinite(*state, speed) || !CheckFinite(*state, direction) ||
      !CheckFinite(*state, up)) {
    return {};
  }
  ScriptMoveObject(*entity, TransformWithContactAt(*entity, InsideWorld(position)));
  // Must follow the move, because taking a person out of a vehicle sets the speed to zero.
  SetScriptSpeed(*entity, speed);
  // With parallel vectors the position and speed still apply and only the orientation stays.
  if (!Parallel(direction, up)) SetDirectionKept(*entity, direction, up);
  return {};
}
