// Where persons get into a vehicle and where they are put when they leave:
// a crew position's get-in points nearest to a place, in world space.

#include "models/lod_shape.h"
#include "models/shape.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"

namespace transport_get_in_points {
namespace {

// Just above 0.1 m squared, in single precision.
constexpr float kDefaultDirectionSquaredDistance = 0.010000001f;

// The memory level's point, when the index names a vertex of it.
bool MemoryPointIndexValid(const LODShape& model, int32_t point) {
  // A negative memoryLevel is turned away here, before LevelShape is asked for it. The upper bound
  // is the vertex count itself, so with 12 vertices point 11 passes and point 12 fails.
  if (point < 0 || model.memoryLevel < 0) return false;
  const Shape* const memory = model.LevelShape(model.memoryLevel);
  return memory != nullptr && point < memory->VertexCount();
}

// Gives the list of get-in points for a cargo seat, or null when the seat is negative or the type
// has no lists. Seats past the last list share it: with 2 lists, seat 5 gets list 1. The pointer
// refers into the type's own array and is not a copy.
const AutoArray<GetInPoint>* CargoPoints(const TransportType& type, int32_t seat) {
  if (seat < 0 || type.cargoGetInPoints.Size() == 0) return nullptr;
  const int32_t list = seat < type.cargoGetInPoints.Size() ? seat : type.cargoGetInPoints.Size() - 1;
  return &type.cargoGetInPoints[list];
}

}  // namespace
}  // namespace transport_get_in_points

// Builds an upright pose that faces against the get-in direction. The y part is dropped so that
// the person does not lean: direction (0.6, 0.8, 0) gives facing (-1, 0, 0). A vertical or zero
// direction leaves nothing to normalize, and +z is used instead.
Matrix4 GetInTransform::StandingTransform() const {
  Matrix4 transform = kIdentityMatrix4;
  Vector3 facing(-direction.x, 0.0f, -direction.z);
  if (facing.Normalize() == 0.0f) facing = Vector3(0.0f, 0.0f, 1.0f);
  transform.orientation.SetDirectionAndUp(facing, Vector3(0.0f, 1.0f, 0.0f));
  transform.position = position;
  return transform;
}

// Works in model space; the callers bring the result into the world with the vehicle's frame. The
// position has to be settled first, because both ways of getting the direction are computed from
// it.
GetInTransform Transport::GetInPointModelTransform(const GetInPoint& pair) const {
  using namespace transport_get_in_points;
  GetInTransform result;
  const LODShape* const model = GetShape();
  const bool hasPoint = model != nullptr && MemoryPointIndexValid(*model, pair.point);
  if (hasPoint) {
    result.position = AnimatePoint(model->memoryLevel, pair.point);
  } else {
    const float radius = model != nullptr ? model->boundingSphere : 0.0f;
    // Without a usable memory point the place is guessed from the model's size: a bounding sphere
    // of 4 gives (3, 1, -3). Without a model the radius is 0 and the place is (0, 1, 0).
    result.position = Vector3(0.75f * radius, 1.0f, -0.75f * radius);
  }
  if (model != nullptr && MemoryPointIndexValid(*model, pair.dirPoint)) {
    result.direction = AnimatePoint(model->memoryLevel, pair.dirPoint) - result.position;
  } else {
    // Without a direction point the direction runs from the get-in position to the model's origin.
    result.direction = -result.position;
  }
  result.direction.Normalize();
  return result;
}

// Stands in when a position has no get-in points: the place itself is returned, already in world
// space, with the direction from the vehicle to it. A place at (3, 0, 4) from the vehicle gives
// (0.6, 0, 0.8).
GetInTransform Transport::GetDefaultGetInPoint(const Vector3& place) const {
  using namespace transport_get_in_points;
  GetInTransform result;
  result.position = place;
  const Vector3 away = place - CurrentState().Position();
  // A place practically at the vehicle's own position has no meaningful direction, so world +z is
  // taken rather than normalizing a vector near zero.
  if (away.SquaredSize() <= kDefaultDirectionSquaredDistance) {
    result.direction = Vector3(0.0f, 0.0f, 1.0f);
  } else {
    result.direction = away.Normalized();
  }
  return result;
}

// Takes and returns world space. Squared distances are enough here, since only their order
// matters.
GetInTransform Transport::NearestGetInPoint(const AutoArray<GetInPoint>& points, const Vector3& place) const {
  const Matrix4 frame = CurrentState().Transform();
  bool found = false;
  float best = 0.0f;
  GetInTransform nearest;
  for (const GetInPoint& pair : points) {
    const GetInTransform model = GetInPointModelTransform(pair);
    const Vector3 world = frame.TransformPoint(model.position);
    const float distance = (world - place).SquaredSize();
    // The first point is accepted at whatever distance, which is why best can start at 0. On a tie
    // the earlier point of the list stays.
    if (found && !(distance < best)) continue;
    found = true;
    best = distance;
    nearest.position = world;
    nearest.direction = frame.TransformDirection(model.direction);
  }
  return found ? nearest : GetDefaultGetInPoint(place);
}

// Takes the first point of the list without looking for the nearest. With a null or empty list the
// default is asked for the vehicle's own position, so its direction is +z.
GetInTransform Transport::FirstGetInPoint(const AutoArray<GetInPoint>* points) const {
  if (points == nullptr || points->Size() == 0) return GetDefaultGetInPoint(CurrentState().Position());
  const Matrix4 frame = CurrentState().Transform();
  const GetInTransform model = GetInPointModelTransform((*points)[0]);
  return GetInTransform{frame.TransformPoint(model.position), frame.TransformDirection(model.direction)};
}

GetInTransform Transport::GetDriverGetInPoint(const Vector3& place) const {
  return NearestGetInPoint(Type().driverGetInPoints, place);
}

GetInTransform Transport::GetCommanderGetInPoint(const Vector3& place) {
  return GetTurretGetInPoint(PrimaryObserverTurret(), place);
}

GetInTransform Transport::GetGunnerGetInPoint(const Vector3& place) {
  return GetTurretGetInPoint(PrimaryGunnerTurret(), place);
}

GetInTransform Transport::GetTurretGetInPoint(const Turret* turret, const Vector3& place) const {
  if (turret == nullptr) return GetDefaultGetInPoint(place);
  return NearestGetInPoint(turret->Type().gunnerGetInPoints, place);
}

GetInTransform Transport::GetCargoGetInPoint(int32_t seat, const Vector3& place) const {
  const AutoArray<GetInPoint>* const points = transport_get_in_points::CargoPoints(Type(), seat);
  if (points == nullptr) return GetDefaultGetInPoint(place);
  return NearestGetInPoint(*points, place);
}

// The get-out points reuse the get-in search with the person's present position as the place, so a
// person leaves at the point nearest to where they are now.
GetInTransform Transport::GetDriverGetOutPoint(const Person& person) const {
  return GetDriverGetInPoint(person.CurrentState().Position());
}

GetInTransform Transport::GetCommanderGetOutPoint(const Person& person) {
  return GetCommanderGetInPoint(person.CurrentState().Position());
}

GetInTransform Transport::GetGunnerGetOutPoint(const Person& person) {
  return GetGunnerGetInPoint(person.CurrentState().Position());
}

GetInTransform Transport::GetTurretGetOutPoint(const Person& person) {
  TurretContext context;
  const bool seated = FindTurret(person, context) && context.turret != nullptr;
  // A person found in no turret passes null on, which ends in the default point at the person's
  // position.
  return GetTurretGetInPoint(seated ? context.turret : nullptr, person.CurrentState().Position());
}

GetInTransform Transport::GetCargoGetOutPoint(const Person& person) const {
  const int32_t seat = CargoSeatOf(person);
  if (seat < 0) return GetDefaultGetInPoint(person.CurrentState().Position());
  return GetCargoGetInPoint(seat, person.CurrentState().Position());
}

// The seats are tried in the order driver, turret, cargo. Cargo comes last because it also takes
// whoever has no seat: a negative seat index there gives the default point at the person's
// position.
GetInTransform Transport::GetGetOutPointForUnit(const Person& person) {
  if (driver_.Get() == &person) return GetDriverGetOutPoint(person);
  TurretContext context;
  if (FindTurret(person, context) && context.turret != nullptr) return GetTurretGetOutPoint(person);
  return GetCargoGetOutPoint(person);
}
