// Where a character's eyes, head, look and gun point, and where its
// memory points (pilot, aim, common damage) lie in its current pose.

#include <cmath>

#include "game/characters/man/man.h"
#include "models/lod_shape.h"
#include "modelanim/moves/move_pose.h"

namespace {

// The forward axis turned by yaw about the vertical and by pitch up.
Vector3 ForwardOf(float yaw, float pitch) {
  // The product raises the forward axis first and then turns it about the vertical; swapped, the
  // pitch would tilt about an axis the yaw had not turned. Angles are radians, and the minus makes
  // a positive pitch point up.
  Matrix3 turn;
  turn.SetRotationY(yaw);
  Matrix3 raise;
  raise.SetRotationX(-pitch);
  return (turn * raise).Direction();
}

}  // namespace

Vector3 Man::WorldDirection(const ManVisualState& state, const Vector3& direction) const {
  return GetWorldTransform(state).TransformDirection(direction);
}

Vector3 Man::GetEyeDirection(const ManVisualState& state) const {
  // Wanted angles are summed, not the reached ones. The vehicle's limits are applied first, and
  // the view ellipse then always narrows what they left.
  float pitch = headXRotWanted + headXRotWantedCont;
  float yaw = headYRotWanted + headYRotWantedCont + headYRotWantedPan;
  ClampByVehicleView(pitch, yaw);
  ClampToViewEllipse(pitch, yaw, true);
  return WorldDirection(state, ForwardOf(yaw, pitch));
}

Vector3 Man::GetHeadDirection(const ManVisualState& state) const {
  // Takes the wanted head angles alone, without the continuous and pan parts and without a clamp,
  // so it can differ from the eye direction.
  return WorldDirection(state, ForwardOf(headYRotWanted, headXRotWanted));
}

Vector3 Man::GetLookDirection(const ManVisualState& state) const {
  float pitch = lookXRotWanted + headXRotWantedCont;
  float yaw = headYRotWantedPan + headYRotWantedCont + lookYRotWanted;
  // Unlike the eyes, the look is held to the ellipse only when ClampByVehicleView returns false.
  if (!ClampByVehicleView(pitch, yaw)) ClampToViewEllipse(pitch, yaw, true, false);
  return WorldDirection(state, ForwardOf(yaw, pitch));
}

Vector3 Man::GetGunDirection() const { return WorldDirection(ManState(), ForwardOf(gunYRot, gunXRot)); }

Vector3 Man::GetAimVector(const ManVisualState& state) const {
  return WorldDirection(state, state.aimAdjustments.Head().orientation.Direction());
}

Vector3 Man::GetPitchedForward() const {
  const ManVisualState& state = ManState();
  const Matrix4 world = GetWorldTransform(state);
  const Vector3 forward = world.orientation.Direction();
  // Up crossed with forward gives the level axis to pitch about. When forward is vertical the
  // cross is zero and has no direction to normalize, so forward goes back unpitched.
  Vector3 side = Vector3(0.0f, 1.0f, 0.0f).Cross(forward);
  if (side.SquaredSize() <= 0.0f) return forward;
  Matrix3 raise;
  raise.SetRotationAxis(side.Normalized(), lookXRot);
  return (raise * forward).Normalized();
}

// This and the wanted form below stay in the character's own space: no world transform is applied.
Vector3 Man::GetHeadTurnDirection() const { return ForwardOf(headYRot, headXRot); }

Vector3 Man::GetHeadWantedDirection() const { return ForwardOf(headYRotWanted, headXRotWanted); }

Vector3 Man::GetPostureForward(const ManVisualState& state) const {
  return (state.aimAdjustments.Look() * state.aimAdjustments.AimBody()).orientation.Direction();
}

Vector3 Man::AnimatedMemoryPoint(const ManVisualState& state, int32_t point) const {
  const LODShape* const model = GetShape();
  // Callers pass the type's index unchecked and rely on this test. The zero vector means no point,
  // model or memory level, and looks the same as a point at the origin.
  if (point < 0 || model == nullptr || model->memoryLevel < 0) return Vector3();
  return AnimatePointIn(state, model->memoryLevel, point);
}

Vector3 Man::GetPilotPosition(const ManVisualState& state) const {
  return AnimatedMemoryPoint(state, Type().pilotPointIndex);
}

Vector3 Man::GetAimPointPosition() const { return AnimatedMemoryPoint(ManState(), Type().aimPointIndex); }

Vector3 Man::GetCommonDamagePosition() const {
  return AnimatedMemoryPoint(ManState(), Type().commonDamagePointIndex);
}

Vector3 Man::GetAimingPointOffset() const {
  const ManVisualState& state = ManState();
  const int32_t pilot = Type().pilotPointIndex;
  Vector3 moved;
  // Without an axis position the offset is zero, so a caller can add it unconditionally.
  if (!AxisPointPosition(state, pilot, moved)) return Vector3();
  return AnimatedMemoryPoint(state, pilot) - moved;
}

void Man::SetWantedLookDirection(const Vector3& direction) {
  // Only the ratios count, so the direction need not be of unit length: (0, 3, 4) gives yaw 0 and
  // pitch atan2(3, 4), about 0.64. Straight up has no horizontal part and gives a pitch of a
  // quarter turn.
  const float horizontal2 = direction.x * direction.x + direction.z * direction.z;
  float yaw = -std::atan2(direction.x, direction.z);
  float pitch = std::atan2(direction.y, horizontal2 > 0.0f ? std::sqrt(horizontal2) : 0.0f);
  // Look and head are limited from the same raw angles, each by its own rule, so a tighter limit
  // on one does not cut the other.
  float lookPitch = pitch;
  float lookYaw = yaw;
  LimitLookRotation(lookPitch, lookYaw);
  lookXRotWanted = lookPitch;
  lookYRotWanted = lookYaw;
  LimitHeadRotation(pitch, yaw);
  headXRotWanted = pitch;
  headYRotWanted = yaw;
}

void Man::LookAtPoint(const Vector3& worldDirection) {
  // Takes a direction, not a position: the inverse transform only rotates it into the character's
  // space, where the wanted angles are measured.
  SetWantedLookDirection(ManState().GetInvTransform().TransformDirection(worldDirection));
}
