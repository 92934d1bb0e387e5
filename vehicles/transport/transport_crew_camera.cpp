// The camera a machine with one places on a vehicle for the person it is
// on, seated here: at his eye in his seat, turned by his head and his
// look, moved and leaned as his head is, or at the vehicle's optics; and
// the points he sees from. A server has no camera person: every answer
// then is the vehicle's own (its transform, its position, its outside
// camera offset).

#include <algorithm>
#include <cmath>
#include <optional>

#include "entities/entity_ai_type.h"
#include "entities/entity_visual_state.h"
#include "entities/entity_world.h"
#include "entities/view_pars.h"
#include "entities/weapons_state.h"
#include "models/lod_shape.h"
#include "vehicles/crew_functors.h"
#include "vehicles/crew_person.h"
#include "vehicles/crew_person_view.h"
#include "vehicles/transport/camera_seat.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_aim.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"
#include "vehicles/vehicle_world.h"

namespace transport_crew_camera {
namespace {

constexpr float kTurnedInLimit = 0.1f;
constexpr float kLooksOutLimit = 0.5f;
constexpr int32_t kNoLevel = 127;
constexpr int32_t kPreciseGetInOut = 2;
constexpr float kHalfPi = 1.5707964f;
constexpr int32_t kGroupView = 3;

// The seat's placement in a level and how precisely the person gets in
// there.
struct SeatPlacement {
  const ManProxy* proxy = nullptr;
  int32_t precise = 0;
};

std::optional<SeatPlacement> PlacementOf(const Transport& vehicle, const CameraSeat& seat, int32_t level) {
  const TransportType& type = vehicle.Type();
  if (level >= type.levelProxies.Size()) return std::nullopt;
  const CrewLevelProxies& record = type.levelProxies[level];
  if (seat.driver) {
    if (!record.driver.IsPlaced()) return std::nullopt;
    return SeatPlacement{&record.driver, type.preciseGetInOut};
  }
  if (seat.InTurret()) {
    const TurretType& turretType = *seat.turret.turretType;
    if (!HasGunnerProxy(&turretType, level) || !turretType.gunnerProxies[level].IsPlaced()) return std::nullopt;
    return SeatPlacement{&turretType.gunnerProxies[level], turretType.preciseGetInOut};
  }
  for (int32_t i = 0; i < record.cargo.Size() && i < vehicle.CargoSeatCount(); ++i) {
    if (record.cargo[i].IsPlaced() && vehicle.CargoItem(i).man.Get() == seat.person) {
      return SeatPlacement{&record.cargo[i], type.GetCargoPreciseGetInOut(i)};
    }
  }
  return std::nullopt;
}

const ViewPars& ViewAt(const AutoArray<ViewPars>& views, int32_t index, const ViewPars& fallback) {
  if (views.Size() == 0) return fallback;
  return views[index >= 0 && index < views.Size() ? index : 0];
}

// The limits of the head's movement: the seat's optics for the optics
// view (a turret's at its inside index, else the vehicle's), the pilot's
// view for every other camera.
const ViewPars& HeadLimits(const Transport& vehicle, const CameraSeat& seat, int32_t cameraType) {
  const TransportType& type = vehicle.Type();
  if (cameraType != kCameraGunner) return type.ViewPilot();
  if (seat.InTurret()) return ViewAt(seat.turret.turretType->viewOptics, seat.turret.turret->opticsInIndex, type.viewOptics);
  return type.viewOptics;
}

// Looking along the direction with the up given; a direction that is no
// direction keeps the orientation.
void LookAlong(Matrix3& orientation, const Vector3& direction, const Vector3& up) {
  if (!(direction.SquaredSize() > 1e-12f) || !std::isfinite(direction.SquaredSize())) return;
  orientation.SetDirectionAndUp(direction.Normalized(), up);
}

float WithinLimits(float value, float low, float high) { return std::max(low, std::min(value, high)); }

// The head moved within the limits and leaned: its offset and the lean's
// swing about the radius, then the lean's roll about the forward axis.
Matrix4 HeadMove(const CrewHeadPose& pose, const ViewPars& limits) {
  const Vector3 offset{WithinLimits(pose.offset.x, limits.minMoveX, limits.maxMoveX),
                       WithinLimits(pose.offset.y, limits.minMoveY, limits.maxMoveY),
                       WithinLimits(pose.offset.z, limits.minMoveZ, limits.maxMoveZ)};
  float lean = pose.lean.value * -kHalfPi;
  lean = std::isfinite(lean) ? WithinLimits(lean, pose.lean.minAngle, pose.lean.maxAngle) : 0.0f;
  const float radius = std::isfinite(pose.lean.radius) ? pose.lean.radius : 0.0f;
  Matrix4 move;
  move.orientation.SetRotationZ(lean);
  move.position = offset + Vector3(-std::sin(lean) * radius, -(1.0f - std::cos(lean)) * radius, 0.0f);
  return move;
}

// The direction a head look's heading and pitch point to, in its seat's
// frame.
Vector3 DirectionOfLook(const CrewHeadLook& look) {
  const float pitchCos = std::cos(look.Pitch());
  return Vector3(std::sin(look.Heading()) * pitchCos, std::sin(look.Pitch()), std::cos(look.Heading()) * pitchCos);
}

bool SeatedHere(const Transport& vehicle, const CameraSeat& seat) {
  return seat.person != nullptr && vehicle.CrewMemberOf(seat.person) != nullptr;
}

}  // namespace
}  // namespace transport_crew_camera

bool Transport::GetCrewCameraTransform(Matrix4& transform, int32_t cameraType) const {
  using namespace transport_crew_camera;
  const CameraSeat seat = CameraSeatIn(*this);
  const LODShape* const model = GetShape();
  if (!SeatedHere(*this, seat) || model == nullptr) return false;
  // The level lookup only reads, though it is not written for a const
  // vehicle.
  const int32_t level = const_cast<Transport*>(this)->GetCameraViewLevel(cameraType);
  if (level < 0 || level == kNoLevel || level >= model->levelCount) return false;
  if (cameraType == kCameraExternal) {
    transform = kIdentityMatrix4;
    transform.position = GetModelReferencePoint();
    return true;
  }
  const std::optional<SeatPlacement> placement = PlacementOf(*this, seat, level);
  if (!placement) return false;
  Matrix4 placed = placement->proxy->transform;
  if (placement->precise == kPreciseGetInOut && CurrentCrewPerson().IsPlayingGetInOut(*seat.person)) {
    placed = kIdentityMatrix4;
    placed.position = -model->boundingCenter;
  }
  const CrewPersonView& view = CurrentCrewPersonView();
  // The person is drawn centred on his model's bounds at his seat, so his
  // eye is found from there too.
  Vector3 eye = view.CameraPoint(*seat.person, cameraType).value_or(Vector3());
  if (const LODShape* const personModel = seat.person->GetShape()) eye += personModel->boundingCenter;
  placed.position += placed.orientation * eye;
  AnimateCrewPlacement(TransportState(), level, *placement->proxy, placed);
  placed.orientation = placed.orientation * view.HeadOrientation(*seat.person, cameraType);
  transform = placed;
  return true;
}

Matrix4 Transport::GetCameraOffset(int32_t cameraType) const {
  Matrix4 offset;
  if (cameraType == kCameraGunner && GetOpticsTransform(offset)) return offset;
  if (GetCrewCameraTransform(offset, cameraType)) return offset;
  return kIdentityMatrix4;
}

Transport::CameraTransforms Transport::GetCameraTransforms(int32_t cameraType) const {
  using namespace transport_crew_camera;
  CameraTransforms result;
  result.vehicle = CurrentState().Transform();
  result.camera = GetCameraOffset(cameraType);
  const CameraSeat seat = CameraSeatIn(*this);
  if (SeatedHere(*this, seat)) {
    Matrix3& orientation = result.camera.orientation;
    // The world's up seen from the vehicle.
    const Vector3 up = result.vehicle.orientation.Transform(Vector3(0.0f, 1.0f, 0.0f));
    const bool copilot = seat.InTurret() && seat.turret.turretType->isCopilot;
    if (seat.InTurret() && !copilot && seat.turret.turretState != nullptr) {
      const TurretContextV& found = seat.turret;
      if (found.turret->GunnerMayFire(*found.turretState) || !Type().hideProxyInCombat) {
        WeaponModePtr mode;
        if (found.weapons != nullptr) found.weapons->GetCurrentWeapon(mode);
        if (mode.IsValid()) {
          const TurretContextEx context{found.turret, found.turretType, found.gunner, found.weapons, found.turretState, {}};
          LookAlong(orientation, result.vehicle.orientation.Transform(GetWeaponDirection(context, mode)), up);
        }
      } else if (CurrentEntityWorld().GetCameraObject() != seat.person) {
        LookAlong(orientation, turret_aim::DirectionOf(found.turretState->xRot, found.turretState->yRot), up);
      }
    }
    if ((seat.driver || copilot) && TransportState().driverHidden > kTurnedInLimit) orientation = kIdentityMatrix3;
    const CrewPersonView& view = CurrentCrewPersonView();
    std::optional<Vector3> look = view.LookDirection(*seat.person);
    if (!look) {
      // The vehicle keeps the look of each seat's head itself.
      if (const CrewHeadLook* const kept = const_cast<Transport*>(this)->LookOf(*seat.person)) look = DirectionOfLook(*kept);
    }
    if (look) LookAlong(orientation, orientation * *look, up);
    if (const std::optional<CrewHeadPose> pose = view.HeadPose(*seat.person)) {
      result.camera = result.camera * HeadMove(*pose, HeadLimits(*this, seat, cameraType));
    }
  }
  CurrentVehicleWorld().ApplyCameraEffects(result.camera);
  return result;
}

Matrix4 Transport::GetCameraTransform(int32_t cameraType) const {
  const CameraTransforms transforms = GetCameraTransforms(cameraType);
  return transforms.vehicle * transforms.camera;
}

Vector3 Transport::GetCameraEyePosition() const {
  using namespace transport_crew_camera;
  const CameraSeat seat = CameraSeatIn(*this);
  const Matrix4& frame = CurrentState().Transform();
  if (!SeatedHere(*this, seat)) return frame.position;
  if (seat.InTurret()) {
    const float hidden = seat.TurretHidden();
    if (CurrentVehicleWorld().CurrentCameraType() == kCameraGunner || hidden <= kTurnedInLimit) {
      const TurretType& turretType = *seat.turret.turretType;
      const bool outside = Type().hideProxyInCombat && hidden < kLooksOutLimit;
      const int32_t point = outside ? turretType.gunnerOutOpticsPoint : turretType.gunnerOpticsPoint;
      const LODShape* const model = GetShape();
      if (point >= 0 && model != nullptr && model->memoryLevel >= 0) {
        return frame.TransformPoint(AnimatePoint(model->memoryLevel, point));
      }
      return frame.TransformPoint(turretType.gunPos);
    }
  }
  if (const std::optional<CrewViewPoints> points = CurrentCrewPersonView().ViewPoints(*seat.person)) return points->head;
  return frame.position;
}

Vector3 Transport::GetExternalCameraPosition(int32_t viewKind) const {
  using namespace transport_crew_camera;
  return viewKind == kGroupView ? Type().Values().groupCameraPosition : Type().extCameraPosition;
}

bool Transport::IsPlayerControlled(const Object& object) const {
  const Entity* const player = CurrentVehicleWorld().PlayerEntity();
  return player != nullptr && player == &object;
}

std::optional<CrewViewPoints> Transport::GetDriverViewPoints() const {
  Person* const driver = Driver();
  if (driver == nullptr || const_cast<Transport*>(this)->GetObservingBrain() != driver) return std::nullopt;
  std::optional<CrewViewPoints> points = CurrentCrewPersonView().ViewPoints(*driver);
  if (!points) return std::nullopt;
  const Matrix4& frame = CurrentState().Transform();
  const auto toModel = [&](const Vector3& point) { return frame.orientation.Transform(point - frame.position); };
  points->eye = toModel(points->eye);
  points->head = toModel(points->head);
  points->direction = frame.orientation.Transform(points->direction);
  return points;
}
