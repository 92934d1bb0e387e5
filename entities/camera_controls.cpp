// The scripted camera's two input-driven controls: the free-flying manual
// camera and the camera circling the holder's orbit target. Both read the
// user's actions through the camera input; the server's reads nothing, so
// there neither moves the camera.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "entities/camera_input.h"
#include "entities/camera_steering.h"
#include "entities/camera_vehicle.h"
#include "entities/entity_world.h"
#include "objects/object_landscape.h"

namespace {

using camera_steering::EitherKey;
using camera_steering::Heading;
using camera_steering::kWorldUp;
using camera_steering::Pair;

constexpr float kHalfTurn = std::numbers::pi_v<float>;
// This lies about 0.01 short of a quarter turn, so the orbiting view is never parallel to the
// world up that SimulateOrbit hands to SetDirectionAndUp.
constexpr float kSteepestOrbitPitch = 1.5607964f;
constexpr float kManualDefaultFov = 0.7f;
constexpr float kManualLowestHeight = 0.2f;

// The look actions' sensitivity, one for every camera of the program.
float lookSensitivity = 1.0f;

// The limit applies to one pair before its speed factor: a pair reading 8 counts as 5.
float ClampedPair(CameraInput& input, CameraAction positive, CameraAction negative) {
  return std::clamp(Pair(input, positive, negative), -5.0f, 5.0f);
}

// The zoom of a step: the field of view scaled by 4 per second of zoom
// input, within [0.01, 2].
float Zoomed(float fov, float zoom, float deltaT) {
  // The power makes the zoom independent of the step length, as two half steps multiply to one
  // whole. With zoom 1, half a second doubles 0.7 to 1.4; another half second would give 2.8 and
  // stops at 2.
  return std::clamp(fov * std::pow(4.0f, zoom * deltaT), 0.01f, 2.0f);
}

// What one step of the manual camera was asked to do, whichever mode read it. The first three are
// speeds along the axes. A positive yaw turns left, a positive pitch looks down and a positive
// zoom widens the view; these three are rates, scaled by the step's time later.
struct ManualInput {
  float forward = 0.0f;
  float side = 0.0f;
  float vertical = 0.0f;
  float yaw = 0.0f;
  float pitch = 0.0f;
  float zoom = 0.0f;
};

}  // namespace

// Reads the input into one ManualInput, then applies zoom, movement and turning in that order to a
// copy of the transform, which Move takes at the end. Comfy mode flies along the view itself at an
// adjustable speed; the normal mode has fixed speeds, optional inertia and a stricter floor.
void CameraVehicle::SimulateManual(float deltaT) {
  CameraInput& input = CurrentCameraInput();
  // The focus of the previous step decides, so the first step after the game regains focus is
  // skipped and whatever input brought it back steers nothing.
  const bool hadFocus = hadInputFocus_;
  hadInputFocus_ = input.HasGameFocus();
  if (!hadFocus) return;
  if (!target_.IsGiven()) ResetTarget();

  ManualInput steer;
  if (Comfy()) {
    // A wheel step changes the speed by 15 percent of its present value. Only the wheel's result
    // is kept in speedFactor_; the keys below scale the local copy for this step. From 1, two
    // steps up keep 1.3, and Control with Shift flies this step at 130.
    float speed =
        speedFactor_ + (input.MouseWheelUp() - input.MouseWheelDown()) * speedFactor_ * 0.15f;
    speedFactor_ = speed = std::clamp(speed, 0.001f, 1000.0f);
    if (EitherKey(input, camera_keys::kLeftControl, camera_keys::kRightControl)) speed *= 10.0f;
    if (EitherKey(input, camera_keys::kLeftShift, camera_keys::kRightShift)) speed *= 10.0f;
    if (EitherKey(input, camera_keys::kLeftAlt, camera_keys::kRightAlt)) speed *= 0.1f;
    const float a = 15.0f * speed;
    steer.forward = ClampedPair(input, CameraAction::MoveForward, CameraAction::MoveBack) * a;
    if (!MouseMoveDisabled())
      steer.forward += (input.MouseButton(0) - input.MouseButton(1)) * 15.0f * speed;
    steer.side = ClampedPair(input, CameraAction::TurnRight, CameraAction::TurnLeft) * a;
    steer.vertical = ClampedPair(input, CameraAction::HollUp, CameraAction::HollDown) * a +
                     ClampedPair(input, CameraAction::MoveUp, CameraAction::MoveDown) * a;
    // The factors are inverse, so one raise and one lowering cancel out (1.25 * 0.8 = 1). The
    // value outlives this camera.
    if (input.ActionPressed(CameraAction::FreeCamRaiseSensitivity)) lookSensitivity *= 1.25f;
    if (input.ActionPressed(CameraAction::FreeCamLowerSensitivity)) lookSensitivity *= 0.8f;
    steer.yaw =
        Pair(input, CameraAction::AimHeadLeft, CameraAction::AimHeadRight) * lookSensitivity;
    steer.pitch = Pair(input, CameraAction::AimHeadDown, CameraAction::AimHeadUp) * lookSensitivity;
  } else {
    // Full turbo gives 8 times the plain speed: forward input 1 moves at 3, or at 24 with turbo.
    // The second pair of actions weighs four times as much, 12 and 96.
    const float speed = input.Action(CameraAction::HollTurbo) * 7.0f + 1.0f;
    steer.forward =
        (Pair(input, CameraAction::MoveForward, CameraAction::MoveBack) +
         4.0f * Pair(input, CameraAction::HollMoveForward, CameraAction::HollMoveBack)) *
        3.0f * speed;
    steer.side = (Pair(input, CameraAction::TurnRight, CameraAction::TurnLeft) +
                  4.0f * Pair(input, CameraAction::HollMoveRight, CameraAction::HollMoveLeft)) *
                 3.0f * speed;
    steer.vertical = Pair(input, CameraAction::HollUp, CameraAction::HollDown) * 4.0f * speed;
    steer.yaw = Pair(input, CameraAction::HollLookLeft, CameraAction::HollLookRight);
    steer.pitch = Pair(input, CameraAction::HollLookDown, CameraAction::HollLookUp);
  }
  steer.zoom = Pair(input, CameraAction::HollZoomOut, CameraAction::HollZoomIn);

  // The target is only marked for a reset here; the reset waits until Move has taken the new view.
  // The field of view is restored before Zoomed runs, so zoom input in this same step starts from
  // the default.
  bool resetTarget = false;
  if (input.ActionPressed(CameraAction::HollFreeLook)) {
    lastFov_ = kManualDefaultFov;
    resetTarget = true;
  }
  if (input.ActionPressed(CameraAction::ToggleWeapons) ||
      input.KeyPressed(camera_keys::kNumpadDivide))
    PickTarget();
  if (input.KeyPressed(camera_keys::kDelete)) inertia_ = !inertia_;
  if (input.ActionPressed(CameraAction::Headlights)) crossHairs_ = !crossHairs_;
  // A switch between 0 and 1 that also settles values in between: 0.3 becomes 1, 0.8 becomes 0.
  if (input.ActionPressed(CameraAction::LockTarget)) focusBlur_ = focusBlur_ <= 0.5f ? 1.0f : 0.0f;
  if (!Comfy() && input.ActionPressed(CameraAction::Optics)) SetDelete();
  if (input.ActionPressed(CameraAction::CameraFovLookCompensationToggle))
    lookCompensation_ = !lookCompensation_;

  const float fov = Zoomed(lastFov_, steer.zoom, deltaT);
  // Equal ends leave the automatic zoom no room to alter the chosen field of view.
  lastFov_ = minFov_ = maxFov_ = fov;

  const ObjectLandscape& land = CurrentObjectLandscape();
  Matrix4 transform = GetVisualState().Transform();
  // A reference into the transform, so the movement must be worked out before the turning below
  // changes the orientation.
  const Matrix3& view = transform.orientation;
  Vector3 speed;
  if (Comfy()) {
    speed =
        view.Direction() * steer.forward + view.Aside() * steer.side + kWorldUp * steer.vertical;
  } else {
    Matrix3 flat;
    flat.SetDirectionAndUp(Heading(view.Direction()), kWorldUp);
    const Vector3 wanted =
        flat.Aside() * steer.side + kWorldUp * steer.vertical + flat.Direction() * steer.forward;
    if (inertia_) {
      // With inertia the speed heads for four times the wanted one, its change limited per world
      // axis and scaled by the step's time. From rest with 3 wanted along x, the change of 12 is
      // cut to 5, so a step of 0.1 s reaches 0.5.
      const Vector3 change = wanted * 4.0f - CurrentState().Speed();
      speed = CurrentState().Speed() + Vector3(std::clamp(change.x, -5.0f, 5.0f),
                                               std::clamp(change.y, -5.0f, 5.0f),
                                               std::clamp(change.z, -10.0f, 10.0f)) *
                                           deltaT;
    } else {
      speed = wanted;
    }
    // Lifts a camera that starts the step too low, for instance after comfy mode, which has no
    // such margin.
    transform.position.y =
        std::max(transform.position.y,
                 land.SurfaceY(transform.position.x, transform.position.z) + kManualLowestHeight);
  }
  SetSpeed(speed);
  transform.position = transform.position + speed * deltaT;
  float floor = CurrentObjectLandscape().RoadSurfaceY(transform.position.x, transform.position.z,
                                                      nullptr, nullptr, nullptr, 0, this);
  // The normal mode's floor holds after the step too, so that a dive
  // never takes the camera nearer the ground than it.
  if (!Comfy())
    floor = std::max(
        floor, land.SurfaceY(transform.position.x, transform.position.z) + kManualLowestHeight);
  transform.position.y = std::max(transform.position.y, floor);

  // With compensation a narrow view turns more slowly: full yaw input turns 1.4 radians a second
  // at a field of view of 0.7, but 0.14 at 0.07.
  const float k = lookCompensation_ ? fov : 1.0f;
  const float yawAngle = steer.yaw * 2.0f * deltaT * k;
  float pitchAngle = steer.pitch * 2.0f * deltaT * k;
  if (yawAngle != 0.0f) {
    Matrix3 yaw;
    yaw.SetRotationY(yawAngle);
    transform.orientation = yaw * transform.orientation;
  }
  if (pitchAngle != 0.0f) {
    // Rounding can push the component slightly past 1, where asin would return NaN and spoil the
    // orientation.
    const float y = std::clamp(transform.orientation.Direction().y, -1.0f, 1.0f);
    const float elevation = std::asin(y);
    const bool vertical = 1.0f - std::abs(y) <= 1e-4f;
    // A positive pitch looks down; the view stops at straight up or down.
    if (vertical && (y > 0.0f) == (pitchAngle < 0.0f)) pitchAngle = 0.0f;
    // Turns the wanted angle into the part that still fits. At elevation 1.5, a pitch of -0.2
    // would reach 1.7; the clamp stops at 1.5708, which leaves about -0.071.
    pitchAngle =
        elevation - std::clamp(elevation - pitchAngle, -kHalfTurn / 2.0f, kHalfTurn / 2.0f);
    if (pitchAngle != 0.0f) {
      Matrix3 pitch;
      pitch.SetRotationAxis(transform.orientation.Aside().Normalized(), pitchAngle);
      transform.orientation = pitch * transform.orientation;
    }
  }
  Move(transform);
  // A step that only moves keeps the target, so a point chosen by PickTarget lasts until the view
  // is turned or reset.
  if (yawAngle != 0.0f || pitchAngle != 0.0f || resetTarget) ResetTarget();
}

// Makes the point under the centre of the view the target. The ground is tried only if no object
// is hit within the object view distance; if both miss, the old target stays.
void CameraVehicle::PickTarget() {
  const Vector3 from = GetVisualState().Position();
  const Vector3 direction = GetVisualState().Transform().orientation.Direction();
  const ObjectLandscape& land = CurrentObjectLandscape();
  Vector3 hit;
  const Vector3 to = from + direction * CurrentEntityWorld().GetObjectViewDistance();
  if (land.FirstObjectHitOnLine(from, to, this, nullptr, hit) ||
      land.GroundHit(from, direction, 0.0f, hit)) {
    SetCameraTargetPosition(hit);
  }
}

// Keeps the camera's place as yaw, pitch and distance around the target and derives the position
// from them anew each step, so it follows a moving target without input. Zoom works even with
// nothing to circle.
void CameraVehicle::SimulateOrbit(float deltaT) {
  CameraInput& input = CurrentCameraInput();
  const bool hadFocus = hadInputFocus_;
  hadInputFocus_ = input.HasGameFocus();
  if (!hadFocus) return;
  if (input.ActionPressed(CameraAction::HollFreeLook)) lastFov_ = kManualDefaultFov;
  const float fov =
      Zoomed(lastFov_, Pair(input, CameraAction::HollZoomOut, CameraAction::HollZoomIn), deltaT);
  lastFov_ = minFov_ = maxFov_ = fov;
  // Nothing to circle without a target (or once it is gone).
  const Object* const orbited = OrbitTarget();
  if (orbited == nullptr) return;

  const float yawChange =
      Pair(input, CameraAction::AimHeadLeft, CameraAction::AimHeadRight) * 2.0f * deltaT * fov;
  const float pitchChange =
      Pair(input, CameraAction::AimHeadDown, CameraAction::AimHeadUp) * 2.0f * deltaT * fov;
  // Scaled by the field of view like the turning: full input at 0.7 changes the distance by 25.2 a
  // second.
  const float distanceChange =
      input.ActionAxis(CameraAction::ZoomOut, CameraAction::ZoomIn) * 36.0f * deltaT * fov;

  Vector3 centre = orbited->GetVisualState().Position();
  ObjectBox box;
  // Circles a point raised above the object's position by the full height of its collision box, or
  // the position itself when it has no box.
  if (orbited->GetCollisionBox(box)) centre.y += box[1].y - box[0].y;

  orbitYaw_ -= yawChange;
  // Keeps the yaw within half a turn either way: 3.2 becomes about -3.08. One correction is enough
  // while a step turns less than a full circle.
  if (orbitYaw_ > kHalfTurn) orbitYaw_ -= 2.0f * kHalfTurn;
  if (orbitYaw_ < -kHalfTurn) orbitYaw_ += 2.0f * kHalfTurn;
  // Kept so that a change that would put the camera underground can be taken back below.
  const float previousPitch = orbitPitch_;
  const float previousDistance = orbitDistance_;
  orbitPitch_ = std::clamp(orbitPitch_ + pitchChange, -kSteepestOrbitPitch, kSteepestOrbitPitch);
  orbitDistance_ = std::clamp(orbitDistance_ + distanceChange, 1.0f, 8.0f);

  const ObjectLandscape& land = CurrentObjectLandscape();
  // Reads the members at each call, so calling it again after restoring one gives the corrected
  // place. With yaw and pitch 0 and distance 4, the camera stands 4 from the centre towards
  // negative x; a positive pitch puts it below the centre.
  const auto place = [&] {
    const float r = orbitDistance_;
    return centre - Vector3(std::cos(orbitYaw_) * r * std::cos(orbitPitch_),
                            std::sin(orbitPitch_) * r,
                            -std::sin(orbitYaw_) * r * std::cos(orbitPitch_));
  };
  const auto underground = [&](const Vector3& p) { return p.y < land.SurfaceY(p.x, p.z); };
  Vector3 position = place();
  // The pitch is taken back first, and the distance only if that was not enough, so distance input
  // still works while the ground blocks the pitch.
  if (underground(position)) {
    orbitPitch_ = previousPitch;
    position = place();
    if (underground(position)) {
      orbitDistance_ = previousDistance;
      position = place();
    }
  }
  SetCameraTargetPosition(centre);
  Matrix4 transform = GetVisualState().Transform();
  transform.position = position;
  const Vector3 look = centre - position;
  if (look.SquaredSize() > 0.0f) transform.orientation.SetDirectionAndUp(look, kWorldUp);
  Move(transform);
}
