// How a turret's wanted angles are set (aiming at a direction, the
// gunner's input, the stabilised mode) and how the stabilisation step keeps
// a stabilised turret's current angles fixed in the world while its
// vehicle turns.

#include "vehicles/turret/turret_aim.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "core/math/matrix4.h"
#include "core/math/scalar.h"
#include "entities/view_pars.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"
#include "vehicles/vehicle_world.h"

namespace turret_aim {

// The result has length 1. Elevation 0 with a turn of pi/2 gives (-1, 0, 0), which shows the turn
// running towards -x.
Vector3 DirectionOf(float elevation, float turn) {
  const float cosElevation = std::cos(elevation);
  return Vector3(-std::sin(turn) * cosElevation, std::sin(elevation), std::cos(turn) * cosElevation);
}

// The inverse of DirectionOf for elevations within a quarter circle. The direction need not have
// length 1, since atan2 uses only ratios: (-5, 0, 0) gives elevation 0 and turn pi/2.
AimAngles AnglesOf(const Vector3& direction) {
  const float squaredHorizontal = direction.x * direction.x + direction.z * direction.z;
  const float horizontal = squaredHorizontal > FLT_MIN ? std::sqrt(squaredHorizontal) : 0.0f;
  return AimAngles{std::atan2(direction.y, horizontal), -std::atan2(direction.x, direction.z)};
}

Matrix3 OrientationOf(float elevation, float turn) {
  Matrix3 turnPart;
  turnPart.SetRotationY(turn);
  Matrix3 elevationPart;
  elevationPart.SetRotationX(-elevation);
  return turnPart * elevationPart;
}

float WrapTurn(const TurretType& type, float turn) {
  if (type.maxTurn - type.minTurn >= kFullCircle) return AngleDifference(turn, 0.0f);
  // Wrapping about the centre keeps the later clamp from picking the wrong limit. With limits 2 to
  // 4 the centre is 3, and a turn of -3 becomes about 3.28, which is within them; clamped
  // unwrapped it would have become 2.
  const float centre = (type.minTurn + type.maxTurn) * 0.5f;
  return centre + AngleDifference(turn, centre);
}

AimAngles ClampToLimits(const TurretType& type, AimAngles angles) {
  // A value that is no number fails all four comparisons and passes through unchanged, so callers
  // have to test for it themselves.
  if (angles.elevation <= type.minElev) angles.elevation = type.minElev;
  if (angles.elevation >= type.maxElev) angles.elevation = type.maxElev;
  if (angles.turn <= type.minTurn) angles.turn = type.minTurn;
  if (angles.turn >= type.maxTurn) angles.turn = type.maxTurn;
  return angles;
}

}  // namespace turret_aim

namespace turret_aim {
namespace {

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The aim at a direction relative to the type's neutral angles, the turn
// wrapped onto the limits' side of the circle.
AimAngles NeutralRelativeAim(const TurretType& type, const Vector3& direction) {
  const AimAngles raw = AnglesOf(direction);
  // The limits count from the neutral angles, so these come off before the wrap. A raw turn of 3
  // with a neutral turn of -3 is about -0.28, not 6.
  AimAngles aim{raw.elevation - type.neutralXRot, AngleDifference(raw.turn, type.neutralYRot)};
  aim.turn = WrapTurn(type, aim.turn);
  return aim;
}

}  // namespace
}  // namespace turret_aim

bool Turret::AimAt(const TurretVisualState& state, const Vector3& direction, const Matrix3& orientation) {
  using namespace turret_aim;
  // A direction that is no number would pass the wrap and the clamps and
  // reach every client as the turret's aim.
  if (!IsFinite(direction)) return false;
  const AimAngles aim = ClampToLimits(type_, NeutralRelativeAim(type_, direction));
  // Compared in the turret's own frame, where the state's angles are, and so before any conversion
  // to world angles. A target beyond a limit answers false once the turret rests at that limit.
  const bool moved = std::fabs(aim.elevation - state.xRot) + std::fabs(aim.turn - state.yRot) > kLeastMovement;
  if (gunStabilized) {
    ToStabilizedAngles(xRotWanted, yRotWanted, aim.elevation, aim.turn, orientation);
  } else {
    xRotWanted = aim.elevation;
    yRotWanted = aim.turn;
  }
  return moved;
}

bool Turret::AimStabilizedAt(const Vector3& direction) {
  // The limits belong to the turret's frame and these angles to the world, so no clamp is made
  // here; WantedAnglesIn applies it when the turret moves.
  if (!gunStabilized || !turret_aim::IsFinite(direction)) return false;
  const turret_aim::AimAngles aim = turret_aim::NeutralRelativeAim(type_, direction);
  xRotWanted = aim.elevation;
  yRotWanted = aim.turn;
  return true;
}

void Turret::ToStabilizedAngles(float& outElevation, float& outTurn, float elevation, float turn,
                                const Matrix3& orientation) {
  // Elevation comes back within a quarter circle of level. With an identity orientation, elevation
  // 2 and turn 0 return as elevation 1.14 with the turn half a circle round: the same direction in
  // other angles.
  const turret_aim::AimAngles world = turret_aim::AnglesOf(orientation * turret_aim::DirectionOf(elevation, turn));
  outTurn = world.turn;
  outElevation = world.elevation;
}

void Turret::TurnBy(const TurretVisualState& state, float vertical, float horizontal, const Matrix3& orientation) {
  using namespace turret_aim;
  // The gunner's input is outside input: what is no number moves nothing.
  if (!std::isfinite(vertical) || !std::isfinite(horizontal)) return;
  if (!gunStabilized) {
    TurnUnstabilizedBy(state, vertical, horizontal);
    return;
  }
  const ViewPars* const view = GetCurrentOpticsView(false);
  const bool turning = std::fabs(xSpeed) >= 0.01f || std::fabs(ySpeed) >= 0.01f;
  // Holding needs a direction-stabilised view, no input, and a gun that has come to rest after
  // moving. Until then this branch also runs with zero input, and makes the current angles the
  // wanted ones.
  if (view == nullptr || !view->directionStabilized || vertical != 0.0f || horizontal != 0.0f ||
      (stabilizeMoving && turning)) {
    // An input of 4 turns by 0.6, while 10 would give 1.5 and is cut to kMostTurnPerInput. The
    // step is added to the current angle, not the wanted one, so repeated calls cannot pile up a
    // lead over the turret.
    const float dv = std::clamp(0.15f * vertical, -kMostTurnPerInput, kMostTurnPerInput);
    const float dh = std::clamp(0.15f * horizontal, -kMostTurnPerInput, kMostTurnPerInput);
    const float turn = WrapTurn(type_, state.yRot + dh);
    // The elevation is left to the turret's movement to limit.
    const float elevation = state.xRot + dv;
    ToStabilizedAngles(xRotWanted, yRotWanted, elevation, turn, orientation);
    // Tells the first holding call after this movement to pick a new ground point.
    stabilizeMoving = true;
    return;
  }
  // Holding: the aim stays on the point the gun's line met when it stopped.
  const TransportType& vehicleType = vehicle_.Type();
  const LODShape* const model = vehicleType.GetShape();
  // Without a model or its memory level the identity stays, and gunPos is used as a point in the
  // vehicle's frame.
  Matrix4 gunTransform = kIdentityMatrix4;
  if (model != nullptr && model->memoryLevel >= 0) {
    gunTransform = vehicle_.GetBoneTransform(model->memoryLevel, type_.GetGunBone(vehicleType, model->memoryLevel));
  }
  const Matrix4& vehicleTransform = vehicle_.CurrentState().Transform();
  const Vector3 gunPosition = vehicleTransform.TransformPoint(gunTransform.TransformPoint(type_.gunPos));
  // Runs once for each stop. Later holding calls reuse stabilizedTarget, which is what fixes the
  // aim to one ground point; without a landscape the previous target stays.
  if (stabilizeMoving) {
    const Vector3 gunDirection = vehicleTransform.orientation * DirectionOf(state.xRot, state.yRot);
    if (const Landscape* const landscape = CurrentLandscape(); landscape != nullptr) {
      stabilizedTarget = landscape->IntersectWithGroundOrWaterPoint(gunPosition, gunDirection, 0.0f,
                                                                    std::numeric_limits<float>::infinity());
    }
    xSpeed = 0.0f;
    ySpeed = 0.0f;
  }
  // Worked out afresh on each call because the gun moves with the vehicle: with the point 100
  // ahead, a sideways move of 10 shifts the direction by about 0.1.
  AimStabilizedAt(stabilizedTarget - gunPosition);
  stabilizeMoving = false;
}

void Turret::TurnUnstabilizedBy(const TurretVisualState& state, float vertical, float horizontal) {
  using namespace turret_aim;
  // Without input the wanted aim stays where the last input left it, for
  // the turret to reach.
  if (vertical == 0.0f && horizontal == 0.0f) return;
  const float dv = std::clamp(0.15f * vertical, -kMostTurnPerInput, kMostTurnPerInput);
  const float dh = std::clamp(0.15f * horizontal, -kMostTurnPerInput, kMostTurnPerInput);
  // Both axes are set together, so input on one axis alone makes the other's current angle its
  // wanted one and drops any movement still due there.
  const AimAngles aim = ClampToLimits(type_, AimAngles{state.xRot + dv, WrapTurn(type_, state.yRot + dh)});
  xRotWanted = aim.elevation;
  yRotWanted = aim.turn;
}

turret_aim::AimAngles Turret::WantedAnglesIn(const Matrix3& orientation) const {
  using namespace turret_aim;
  AimAngles wanted{xRotWanted, yRotWanted};
  // A stabilised gun's wanted angles are the world's.
  if (gunStabilized) wanted = AnglesOf(orientation.Transform(DirectionOf(xRotWanted, yRotWanted)));
  wanted.turn = WrapTurn(type_, wanted.turn);
  // The clamp works on a copy. A stabilised aim out of reach stays stored in full and is taken up
  // again once the vehicle's turning brings it within the limits.
  return ClampToLimits(type_, wanted);
}

void Turret::TurnTowardsWanted(TurretVisualState& state, float deltaT, const Matrix3& orientation) const {
  using namespace turret_aim;
  if (!std::isfinite(deltaT) || deltaT <= 0.0f) return;
  const AimAngles wanted = WantedAnglesIn(orientation);
  // Stops an aim that is no number before it enters the state, since the clamps would let it
  // through.
  if (!std::isfinite(wanted.elevation) || !std::isfinite(wanted.turn)) return;
  // A speed of 0.5 over 0.1 seconds allows 0.05. A negative or non-finite speed gives 0, which
  // holds the axis still and keeps the bounds of std::clamp in order.
  const auto step = [deltaT](float speed) { return std::isfinite(speed) && speed > 0.0f ? speed * deltaT : 0.0f; };
  const float mostTurn = step(type_.maxHorizontalRotSpeed);
  const float mostElevation = step(type_.maxVerticalRotSpeed);
  const bool fullCircle = type_.maxTurn - type_.minTurn >= kFullCircle;
  // A full circle turns the short way round; limited turns never cross
  // the side the limits leave out.
  const float turnLeft = fullCircle ? AngleDifference(wanted.turn, state.yRot) : wanted.turn - state.yRot;
  // On a full circle, going from 3 to -3 is a turn of about 0.28 forwards rather than 6 back.
  const float turn = state.yRot + std::clamp(turnLeft, -mostTurn, mostTurn);
  const float elevation = state.xRot + std::clamp(wanted.elevation - state.xRot, -mostElevation, mostElevation);
  // On a full circle a step can pass pi: 3.2 becomes about -3.08. The clamp comes after the speed
  // limit, so a state that starts outside the limits is brought to them at once, whatever the
  // speed.
  const AimAngles reached = ClampToLimits(type_, AimAngles{elevation, fullCircle ? WrapTurn(type_, turn) : turn});
  state.xRot = reached.elevation;
  state.yRot = reached.turn;
}

void Turret::UpdateStabilization(TurretVisualState& state, const Matrix3& oldOrientation,
                                 const Matrix3& newOrientation) {
  using namespace turret_aim;
  Matrix3 oldTurn;
  oldTurn.SetRotationY(state.yRot);
  // Taken before yRot can change below, because the nested turrets need the frame they stood in
  // until now.
  const Matrix3 nestedOld = oldOrientation * oldTurn;
  const int32_t axes = type_.stabilizedInAxes;
  // The axes value selects what is held: 1 elevation, 2 turn, 3 both. With any other value this
  // turret's angles stay, but its frame is still recorded and its nested turrets are still
  // updated.
  if (gunStabilized && type_.bodyAnimation >= 0 && axes >= 1 && axes <= 3) {
    const bool holdsElevation = axes == 1 || axes == 3;
    const bool holdsTurn = axes == 2 || axes == 3;
    // An axis not held is a scratch zero, so its current angle stays.
    float elevation = holdsElevation ? state.xRot : 0.0f;
    float turn = holdsTurn ? state.yRot : 0.0f;
    constexpr float kUnsetUpSquared = 1e-8f;
    // Only a frame never set has an up axis this short. It starts from the old orientation;
    // otherwise the frame recorded by the previous call is used.
    if (stabilizeTo.Up().SquaredSize() < kUnsetUpSquared) stabilizeTo = oldOrientation;
    const Vector3 world = stabilizeTo * DirectionOf(elevation, turn);
    const AimAngles local = AnglesOf(newOrientation.Transform(world));
    // Adding the short difference keeps the turn on its side of the circle. From 3.2, a local turn
    // of -3.08 adds about 0.003 instead of jumping by a full circle, which the clamp could turn
    // into the wrong limit.
    turn += AngleDifference(local.turn, turn);
    elevation += AngleDifference(local.elevation, elevation);
    const AimAngles held = ClampToLimits(type_, AimAngles{elevation, turn});
    if (holdsElevation) state.xRot = held.elevation;
    if (holdsTurn) state.yRot = held.turn;
  }
  // Recorded even while nothing is held, so that stabilisation switched on later starts from the
  // latest frame and not from a stale one.
  stabilizeTo = newOrientation;
  Matrix3 newTurn;
  newTurn.SetRotationY(state.yRot);
  // Uses yRot as just corrected, so nested turrets compensate only for the turning that this one
  // did not cancel.
  const Matrix3 nestedNew = newOrientation * newTurn;
  const int32_t count = std::min({turrets_.Size(), type_.NestedCount(), state.NestedCount()});
  for (int32_t i = 0; i < count; ++i) turrets_[i]->UpdateStabilization(state.Nested(i), nestedOld, nestedNew);
}

Matrix3 Turret::GetWantedOrientation() const { return turret_aim::OrientationOf(xRotWanted, yRotWanted); }

Matrix3 Turret::GetWantedOrientationIn(const Matrix3& parentOrientation) const {
  const Matrix3 own = GetWantedOrientation();
  return gunStabilized ? own : parentOrientation * own;
}

const ViewPars* Turret::GetCurrentOpticsView(bool ignoreCamera) const {
  // An index outside the list counts as no view, so callers need only test for null.
  if (opticsInIndex < 0 || opticsInIndex >= type_.viewOptics.Size()) return nullptr;
  const ViewPars& view = type_.viewOptics[opticsInIndex];
  if (view.visionModes.Size() == 0) return nullptr;
  if (!ignoreCamera && CurrentVehicleWorld().CurrentCameraType() != kCameraGunner) return nullptr;
  return &view;
}
