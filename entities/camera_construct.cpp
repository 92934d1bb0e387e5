/*
 * Flies a camera within a limited circle and height band and carries an object along at the point
 * where the centre of the view meets the ground. Step does the work: it reads the steering, flies,
 * turns either the camera or the carried object, then places the object, in that order so that the
 * ray starts from the camera's new pose. Simulate runs it with the frame's time and Commit with
 * zero time for an immediate change. Commit also takes the carried object from the prepared
 * settings.
 */
#include "entities/camera_construct.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "config/readers/float_readers.h"
#include "core/math/vector3.h"
#include "entities/archive_defaults.h"
#include "entities/camera_input.h"
#include "entities/camera_steering.h"
#include "entities/entity_type.h"
#include "entities/entity_world.h"
#include "objects/object_landscape.h"

namespace {

using camera_steering::EitherKey;
using camera_steering::Heading;
using camera_steering::kWorldUp;
using camera_steering::Pair;

constexpr float kStep45 = std::numbers::pi_v<float> / 4.0f;
// A little over 45 degrees of turn gathered makes one step.
constexpr float kStepThreshold = 0.785398f;

bool ControlHeld(CameraInput& input) {
  return EitherKey(input, camera_keys::kLeftControl, camera_keys::kRightControl);
}

bool AltHeld(CameraInput& input) {
  return EitherKey(input, camera_keys::kLeftAlt, camera_keys::kRightAlt);
}

}  // namespace

CameraConstruct::CameraConstruct(EntityType* type) : CameraHolder(type) {
  if (type != nullptr) {
    radiusConstr_ = FloatOr(type->GetConfigClass(), "radius", radiusConstr_);
    maxhalConstr_ = FloatOr(type->GetConfigClass(), "maxHAL", maxhalConstr_);
  }
  SetManual(true);
  // Flown by the user: simulated every frame.
  SetSecondaryPrecisions(0.0f);
}

// A centre with a negative x counts as not set: the next Fly replaces it with the camera's own
// position.
void CameraConstruct::SetConstructionParams(const Vector3& centre, float radius,
                                            float maxHeightAboveLand) {
  camCenter_ = centre;
  radiusConstr_ = radius;
  maxhalConstr_ = maxHeightAboveLand;
}

// A commit without a prepared target drops the carried object, and the flag is cleared so that one
// preparation serves one commit. The end time is never brought forward: a 5 second commit at time
// 10 ends at 15, and a 2 second one at 11 leaves it there.
void CameraConstruct::Commit(float time) {
  if (set_.target) {
    target_ = setPars_.target;
  } else {
    target_.Clear();
  }
  set_.target = false;
  timeCommitted_ = std::max(timeCommitted_, CurrentEntityWorld().GetGameTime().AddSeconds(time));
  if (time <= 0.0f) Step(0.0f);
}

void CameraConstruct::CommitPrepared(float time) {
  TakePrepared();
  Commit(time);
}

bool CameraConstruct::IsCommitted() const {
  return CurrentEntityWorld().GetGameTime() >= timeCommitted_;
}

CameraConstruct::Steering CameraConstruct::ReadInput() const {
  CameraInput& input = CurrentCameraInput();
  // Holding the turbo action makes the camera slower.
  const float k = input.Action(CameraAction::HollTurbo) > 0.0f ? 2.0f : 5.0f;
  // With a Pair of 1 the forward speed is 15, or 6 with the turbo held; Fly doubles the horizontal
  // part but not the vertical one.
  const float forward = Pair(input, CameraAction::MoveForward, CameraAction::MoveBack) * 3.0f * k;
  const float side = Pair(input, CameraAction::TurnRight, CameraAction::TurnLeft) * 3.0f * k;
  const float vertical = Pair(input, CameraAction::HollUp, CameraAction::HollDown) * 4.0f * k;
  Steering steering;
  steering.yaw = Pair(input, CameraAction::HollMoveLeft, CameraAction::HollMoveRight) * 3.0f +
                 Pair(input, CameraAction::HollLookLeft, CameraAction::HollLookRight);
  steering.pitch = Pair(input, CameraAction::HollMoveBack, CameraAction::HollMoveForward) * 3.0f +
                   Pair(input, CameraAction::HollLookDown, CameraAction::HollLookUp);
  Matrix3 frame;
  // Built on the level heading, so that looking steeply down neither slows forward flight nor
  // makes the camera sink.
  frame.SetDirectionAndUp(Heading(GetVisualState().Transform().orientation.Direction()), kWorldUp);
  steering.velocity = frame.Aside() * side + kWorldUp * vertical + frame.Direction() * forward;
  return steering;
}

void CameraConstruct::Fly(const Steering& steering, float deltaT) {
  const ObjectLandscape& land = CurrentObjectLandscape();
  Matrix4 transform = GetVisualState().Transform();
  const Vector3 at = transform.position;
  // The height over the surface is carried to the new point, so the camera follows the terrain: 3
  // above ground at 10 becomes a y of 17 where the ground is at 14.
  const float heightAbove = at.y - land.SurfaceY(at.x, at.z);
  if (camCenter_.x < 0.0f) camCenter_ = at;
  Vector3 next(at.x + 2.0f * deltaT * steering.velocity.x, 0.0f,
               at.z + 2.0f * deltaT * steering.velocity.z);
  const Vector3 centre(camCenter_.x, 0.0f, camCenter_.z);
  const Vector3 out = next - centre;
  const float distance = out.Size();
  // A point 60 from the centre with a radius of 50 is scaled by 50/60 back onto the circle. Both
  // heights are zero here, so only the horizontal distance counts.
  if (distance > radiusConstr_) next = centre + out * (radiusConstr_ / distance);
  const float ground = land.SurfaceY(next.x, next.z);
  // The band's top wins over its floor when the band is narrower than it.
  next.y = std::min(
      std::max(ground + heightAbove + deltaT * steering.velocity.y, ground + kLowestHeight),
      ground + maxhalConstr_);
  transform.position = next;
  Move(transform);
}

void CameraConstruct::Turn(const Steering& steering, float deltaT) {
  const float yawAngle = steering.yaw * 2.0f * deltaT * lastFov_;
  const float pitchAngle = steering.pitch * 2.0f * deltaT * lastFov_;
  Matrix4 transform = GetVisualState().Transform();
  if (yawAngle != 0.0f) {
    Matrix3 yaw;
    yaw.SetRotationY(yawAngle);
    // Turning about the world's vertical, not the camera's own up, adds no roll.
    transform.orientation = yaw * transform.orientation;
  }
  if (pitchAngle != 0.0f) {
    Matrix3 pitch;
    pitch.SetRotationAxis(transform.orientation.Aside().Normalized(), pitchAngle);
    const Matrix3 pitched = pitch * transform.orientation;
    const Vector3 heading = Heading(pitched.Direction());
    // The view stays between level and steep: a direction above the horizon is levelled, one whose
    // up axis keeps a y of at least 0.01 (about 89.4 degrees down) is taken as it is, and one
    // beyond that is set to kSteepestPitch.
    if (pitched.Direction().y > 0.0f) {
      transform.orientation.SetDirectionAndUp(heading, kWorldUp);
    } else if (pitched.Up().y >= 0.01f) {
      transform.orientation = pitched;
    } else {
      const Vector3 down = heading * std::cos(kSteepestPitch) - kWorldUp * std::sin(kSteepestPitch);
      transform.orientation.SetDirectionAndUp(down, kWorldUp);
    }
  }
  Move(transform);
}

void CameraConstruct::TurnPlaced(Object& placed, float yawAngle) {
  Matrix4 transform = placed.GetVisualState().Transform();
  if (!AltHeld(CurrentCameraInput())) {
    Matrix3 yaw;
    yaw.SetRotationY(yawAngle);
    transform.orientation = yaw * transform.orientation;
    placed.Move(transform);
    return;
  }
  // With Alt held the object turns in steps: small turns gather across calls until they exceed the
  // threshold, and the excess is dropped after the step.
  turnAccumulator_ += yawAngle;
  if (!(std::abs(turnAccumulator_) > kStepThreshold)) return;
  const Vector3 heading = Heading(transform.orientation.Direction());
  // The arc cosine covers only half the circle, so a negative z selects the other half. The full
  // turn added below keeps the angle positive when a step is taken off. From 50 degrees with a
  // positive turn: 50 + 360 + 45 = 455, rounded to 450, which is 90 degrees.
  float angle = std::acos(std::clamp(heading.x, -1.0f, 1.0f));
  if (heading.z < 0.0f) angle = 2.0f * std::numbers::pi_v<float> - angle;
  angle += 2.0f * std::numbers::pi_v<float>;
  angle += turnAccumulator_ > 0.0f ? kStep45 : -kStep45;
  angle = std::round(angle / kStep45) * kStep45;
  transform.orientation.SetDirectionAndUp(Vector3(std::cos(angle), 0.0f, std::sin(angle)),
                                          kWorldUp);
  placed.Move(transform);
  turnAccumulator_ = 0.0f;
}

void CameraConstruct::Place(Object& placed) {
  // The ray through the centre of the view is the camera's own direction.
  const Matrix4& camera = GetVisualState().Transform();
  Vector3 hit;
  if (!CurrentObjectLandscape().GroundHit(camera.position, camera.orientation.Direction(), 0.0f,
                                          hit))
    return;
  Matrix4 transform = placed.GetVisualState().Transform();
  // The zero height is only a start; both branches below settle it. A ray that meets no ground has
  // already returned, leaving the object where it was.
  transform.position = Vector3(hit.x, 0.0f, hit.z);
  if (placed.IsKindOf(NetworkObjectKind::Entity)) {
    static_cast<const Entity&>(placed).PlaceOnSurfaceAboveWater(transform);
  } else {
    transform.position.y = CurrentObjectLandscape().SurfaceY(hit.x, hit.z);
  }
  placed.Move(transform);
}

void CameraConstruct::Step(float deltaT) {
  const Steering steering = ReadInput();
  SetSpeed(steering.velocity);
  Fly(steering, deltaT);
  Object* const placed = target_.TargetObject();
  // With Control held and an object carried, the yaw goes to the object at the camera's own rate
  // and the pitch is not used.
  if (!ControlHeld(CurrentCameraInput()) || placed == nullptr) {
    Turn(steering, deltaT);
  } else {
    TurnPlaced(*placed, steering.yaw * 2.0f * deltaT * lastFov_);
  }
  if (placed != nullptr) Place(*placed);
}

void CameraConstruct::Simulate(float deltaT, int32_t listIndex) {
  Step(deltaT);
  Entity::Simulate(deltaT, listIndex);
}

LSError CameraConstruct::Serialize(ParamArchive& archive) {
  if (const LSError e = CameraHolder::Serialize(archive); e != LSOK) return e;
  // The defaults are fixed numbers, not the type's config values: a radius of 80 is written
  // because it differs from 50, and a missing member loads as 50 whatever the type says.
  if (const LSError e = SerializeWithDefault(archive, "radiusConstr", radiusConstr_, 50.0f);
      e != LSOK)
    return e;
  if (const LSError e = SerializeWithDefault(archive, "maxhalConstr", maxhalConstr_, 20.0f);
      e != LSOK)
    return e;
  if (const LSError e = SerializeWithDefault(archive, "camCenter", camCenter_, Vector3());
      e != LSOK)
    return e;
  if (const LSError e = SerializeWithDefault(archive, "focusBlurConstr", focusBlurConstr_, 1.0f);
      e != LSOK)
    return e;
  if (const LSError e =
          SerializeWithDefault(archive, "focusDistanceConstr", focusDistanceConstr_, -1.0f);
      e != LSOK) {
    return e;
  }
  if (const LSError e = SerializeWithDefault(archive, "crossHairsConstr", crossHairsConstr_, false);
      e != LSOK) {
    return e;
  }
  if (const LSError e = SerializeWithDefault(archive, "inertiaConstr", inertiaConstr_, false);
      e != LSOK)
    return e;
  if (const LSError e = SerializeLink(archive, "target", target_.object); e != LSOK) return e;
  return SerializeWithDefault(archive, "pos", target_.position, Vector3());
}

// The flag and the creation record have no effect here; the caller receives a newly allocated
// camera.
Object* MakeCameraConstruct(EntityType& type, bool, const CreationRecord&) {
  return new CameraConstruct(&type);
}
