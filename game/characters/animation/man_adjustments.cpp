// The procedural transforms on top of a character's moves: the spine and
// arms follow the aim, the head the look, the upper body leans, a hit
// makes it flinch, body and hands shake, and a ride in a vehicle sways it.
// Each goes into the visual state with the flag that says it is the
// identity.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "game/characters/man/man.h"
#include "models/lod_shape.h"
#include "modelanim/moves/move_pose.h"

namespace {

constexpr float kAdjustmentTiny = 1e-6f;

Matrix4 TranslationMatrix(const Vector3& offset) {
  Matrix4 matrix = kIdentityMatrix4;
  matrix.position = offset;
  return matrix;
}

Matrix4 RotationMatrixX(float angle) {
  Matrix4 matrix = kIdentityMatrix4;
  matrix.orientation.SetRotationX(angle);
  return matrix;
}

Matrix4 RotationMatrixY(float angle) {
  Matrix4 matrix = kIdentityMatrix4;
  matrix.orientation.SetRotationY(angle);
  return matrix;
}

Matrix4 RotationMatrixZ(float angle) {
  Matrix4 matrix = kIdentityMatrix4;
  matrix.orientation.SetRotationZ(angle);
  return matrix;
}

Matrix4 RotationOnly(const Matrix3& rotation) { return Matrix4{rotation, Vector3()}; }

// Scales a turn back onto an ellipse it lies beyond. The record holds the
// threshold, the half-axis below it and at or above it, for yaw and then
// pitch, in degrees; a half-axis of 0 leaves its term undivided.
void ScaleIntoEllipse(const float* record, float& pitch, float& yaw) {
  constexpr float kRadiansPerDegree = 0.017453292f;
  // The two sides of the threshold have their own half-axes, so a character may turn further one
  // way than the other. The angles are in radians, hence the conversion.
  const float yawAxis = (yaw >= record[0] * kRadiansPerDegree ? record[2] : record[1]) * kRadiansPerDegree;
  const float pitchAxis = (pitch >= record[3] * kRadiansPerDegree ? record[5] : record[4]) * kRadiansPerDegree;
  const float yawDivisor = yawAxis != 0.0f ? yawAxis * yawAxis : 1.0f;
  const float pitchDivisor = pitchAxis != 0.0f ? pitchAxis * pitchAxis : 1.0f;
  // s is the squared distance from the centre in units of the half-axes, so 1 is the rim, and
  // dividing both angles by its root lands on the rim in the same direction. With half-axes of 60
  // and 30 degrees, a yaw of 60 and a pitch of 30 give s = 2 and come back as about 42.4 and 21.2.
  const float s = yaw * yaw / yawDivisor + pitch * pitch / pitchDivisor;
  if (s > 1.0f) {
    const float scale = std::sqrt(1.0f / s);
    yaw *= scale;
    pitch *= scale;
  }
}

}  // namespace

// On failure the position is zero and the result false. The callers here that build transforms
// ignore the result, so for a type without the point the turn is about the model's origin.
bool Man::AxisPointPosition(const ManVisualState& state, int32_t point, Vector3& position) const {
  const LODShape* const model = GetShape();
  const ManType& type = Type();
  position = Vector3();
  if (point < 0 || model == nullptr || model->memoryLevel < 0 || !type.moveType) return false;
  // The moves alone place it: the adjustments turn about these points.
  AnimationBlendLists lists;
  PrepareMovesAnimation(state, lists);
  position = GetAnimatedPoint(lists, *type.moveType, GetShape()->AnimatedView(), model->memoryLevel, point);
  return true;
}

bool Man::GetAimingAxisPosition(const ManVisualState& state, Vector3& point) const {
  return AxisPointPosition(state, Type().aimingAxisPointIndex, point);
}

bool Man::GetLeaningAxisPosition(const ManVisualState& state, Vector3& point) const {
  return AxisPointPosition(state, Type().leaningAxisPointIndex, point);
}

bool Man::GetHeadAxisPosition(const ManVisualState& state, Vector3& point) const {
  return AxisPointPosition(state, Type().headAxisPointIndex, point);
}

void Man::UpdateAimAdjustments() {
  // Every step of an aiming character asks for these and few read them:
  // the axis points are taken from the moves now, the turns built when
  // first read.
  ManVisualState& state = ManState();
  const ManAimAdjustments::Angles angles{gunXRot, gunYRot, recoilOffsetZ, headXRot, headYRot, lookXRot, lookYRot};
  ManAimAdjustments::Axes axes;
  const bool aimed = angles.Aimed();
  const bool headed = angles.HeadTurned() || angles.LookTurned();
  // With neither the aim nor the head turned, the costly blend of the moves is skipped.
  if (aimed || headed) AimAxisPoints(state, aimed, headed, axes);
  state.aimAdjustments.Request(angles, axes);
}

void Man::AimAxisPoints(const ManVisualState& state, bool aimed, bool headed,
                        ManAimAdjustments::Axes& axes) const {
  // The moves are blended once for all the points a request needs (each
  // point alone would blend them again, the gestures' mask included).
  LODShape* const model = GetShape();
  const ManType& type = Type();
  if (model == nullptr || model->memoryLevel < 0 || !type.moveType) return;
  const bool anyPoint =
      (aimed && (type.aimingAxisPointIndex >= 0 || type.leaningAxisPointIndex >= 0)) ||
      (headed && type.headAxisPointIndex >= 0);
  if (!anyPoint) return;
  AnimationBlendLists lists;
  PrepareMovesAnimation(state, lists);
  const auto at = [&](int32_t point) {
    return point < 0 ? Vector3()
                     : GetAnimatedPoint(lists, *type.moveType, model->AnimatedView(),
                                        model->memoryLevel, point);
  };
  if (aimed) {
    axes.aim = at(type.aimingAxisPointIndex);
    axes.lean = at(type.leaningAxisPointIndex);
  }
  if (headed) axes.head = at(type.headAxisPointIndex);
}

// The sign of the lean picks its side: below zero takes the leanL values of the action map,
// otherwise the leanR ones. With leanZRot at -0.5, leanLRot at 0.4 and a move factor of 1, the
// angle is -0.2 and the body turns by 0.2 about Z. Without a map both values stay 0 and the lean
// becomes the identity.
void Man::UpdateLeanAdjustment() {
  ManVisualState& state = ManState();
  const ActionMap* const map = Type().GetActionMap(state.movesState.primary.move, movesLayer.AnimSubclass());
  float rotation = 0.0f;
  float shift = 0.0f;
  if (map != nullptr) {
    rotation = leanZRot < 0.0f ? map->leanLRot : map->leanRRot;
    shift = leanZRot < 0.0f ? map->leanLShift : map->leanRShift;
  }
  const float factor = BlendMoveValue(
      state, [](const MoveInfoMan& move, float phase) { return move.GetLeaningFactor(phase); }, 0.0f);
  const float angle = leanZRot * rotation * factor;
  const float offset = leanZRot * shift * factor;
  if (std::fabs(angle) <= kAdjustmentTiny && std::fabs(offset) <= kAdjustmentTiny) {
    state.leanTransform = kIdentityMatrix4;
    state.leanIdentity = true;
    return;
  }
  Vector3 leanAxis;
  GetLeaningAxisPosition(state, leanAxis);
  // Read from the right: move the axis point to the origin, shift along X, rotate, move back.
  // Shifting before the rotation makes the shift follow the leaned body instead of the level X
  // axis.
  state.leanTransform = TranslationMatrix(leanAxis) * RotationMatrixZ(-angle) *
                        TranslationMatrix(Vector3(offset, 0.0f, 0.0f)) * TranslationMatrix(-leanAxis);
  state.leanIdentity = false;
}

// Writes the same leanTransform as UpdateLeanAdjustment, so whichever runs last decides it. A
// hunch of 1 bends by -0.45 radians about hunchAxis and shifts by 0.075.
void Man::UpdateHunchAdjustment() {
  ManVisualState& state = ManState();
  const float angle = hunch * -0.45f;
  const float shift = hunch * 0.075f;
  if (std::fabs(angle) <= kAdjustmentTiny && std::fabs(shift) <= kAdjustmentTiny) {
    state.leanTransform = kIdentityMatrix4;
    state.aimAdjustments.SetHead(kIdentityMatrix4);
    state.leanIdentity = true;
    state.aimAdjustments.SetHeadIdentity(true);
    return;
  }
  Matrix3 turn = kIdentityMatrix3;
  // A zero axis cannot define a rotation, so turn stays the identity and the shift alone remains.
  if (hunchAxis.SquaredSize() > 0.0f) turn.SetRotationAxis(hunchAxis, angle);
  // With hunchBeyond at 0 the upper body bends and the head takes the opposite turn, the transpose
  // being a rotation's inverse, so the bend does not tip the head over. Otherwise the head alone
  // takes the turn and leanTransform keeps what it held.
  if (hunchBeyond == 0) {
    Vector3 leanAxis;
    GetLeaningAxisPosition(state, leanAxis);
    state.leanTransform = TranslationMatrix(leanAxis) * RotationOnly(turn) *
                          TranslationMatrix(Vector3(shift, 0.0f, 0.0f)) * TranslationMatrix(-leanAxis);
    state.leanIdentity = false;
    // The head turns back.
    Matrix3 back;
    back.SetTransposed(turn);
    turn = back;
  }
  Vector3 headAxis;
  GetHeadAxisPosition(state, headAxis);
  state.aimAdjustments.SetHead(TranslationMatrix(headAxis) * RotationOnly(turn) * TranslationMatrix(-headAxis));
  state.aimAdjustments.SetHeadIdentity(false);
}

void Man::UpdateShakeAdjustments() {
  ManVisualState& state = ManState();
  Vector3 aimAxis;
  GetAimingAxisPosition(state, aimAxis);
  // shakeBodyFactor acts as a switch here and does not scale the values. X and Y turn the body
  // about the aiming point, and a fifth of all three moves it: (0.05, 0, 0.1) tilts by 0.05 and
  // shifts by (0.01, 0, 0.02).
  if (shakeBodyFactor != 0.0f) {
    const Vector3 shake(bodyShake[0], bodyShake[1], bodyShake[2]);
    state.shakeBodyTransform = TranslationMatrix(aimAxis) * RotationMatrixY(shake.y) * RotationMatrixX(shake.x) *
                               TranslationMatrix(shake * 0.2f - aimAxis);
    state.shakeBodyIdentity = false;
  } else {
    state.shakeBodyTransform = kIdentityMatrix4;
    state.shakeBodyIdentity = true;
  }
  if (shakeHandsFactor > 0.0f && (handsShake[0] != 0.0f || handsShake[1] != 0.0f)) {
    state.shakeHandsTransform = TranslationMatrix(aimAxis) * RotationMatrixY(handsShake[1]) *
                                RotationMatrixX(handsShake[0]) * TranslationMatrix(-aimAxis);
    state.shakeHandsIdentity = false;
  } else {
    state.shakeHandsTransform = kIdentityMatrix4;
    state.shakeHandsIdentity = true;
  }
}

// The lean closes on its wanted value by at most 6 per second: at a deltaT of 0.05 a step is 0.3,
// so 0 reaches 1 in four steps. deltaT must not be negative, since clamp needs a lower bound that
// is not above the upper.
bool Man::StepLean(float deltaT) {
  const float before = leanZRot;
  const float limit = 6.0f * deltaT;
  leanZRot += std::clamp(leanZRotWanted - leanZRot, -limit, limit);
  // Checked on every step while the player leans, even with the lean at rest, because an obstacle
  // can come up beside a body that has stopped leaning further.
  if (std::fabs(leanZRot) > 0.01f && IsWorldPlayer()) {
    LimitLeanByCollision();
    UpdateLeanAdjustment();
  }
  // Compared after the collision limit, so a step that the limit takes back counts as no change.
  const bool changed = leanZRot != before;
  if (changed) UpdateLeanAdjustment();
  UpdateShakeAdjustments();
  return changed;
}

// The body lags behind the vehicle, hence the negative scales. A call adds a small push and lets
// the old offset decay by 2 per second. At 10 along X and a deltaT of 0.05 the push is -0.005 and
// 0.9 of the old offset is kept, so the offset settles at -0.05.
void Man::ApplyVehicleInertia(const Vector3& acceleration, float deltaT) {
  if (deltaT <= 0.0f) return;
  const auto step = [&](float value, float scale) { return std::clamp(value * scale * deltaT, -0.05f, 0.05f); };
  const Vector3 delta(step(acceleration.x, -0.01f), step(acceleration.y, -0.002f), step(acceleration.z, -0.01f));
  // From a deltaT of 0.5 on nothing of the old offset is kept; without the max it would come back
  // with the opposite sign.
  const float keep = std::max(1.0f - 2.0f * deltaT, 0.0f);
  const auto follow = [&](float change, float old) { return std::clamp(change + keep * old, -0.15f, 0.15f); };
  inertiaOffset = Vector3(follow(delta.x, inertiaOffset.x), follow(delta.y, inertiaOffset.y),
                          follow(delta.z, inertiaOffset.z));
  ManVisualState& state = ManState();
  state.inertiaTransform = TranslationMatrix(inertiaOffset);
  state.inertiaIdentity = inertiaOffset.SquaredSize() < 1e-9f;
}

// The direction need not have unit length, as atan2 uses ratios. (0, 0, 1) gives yaw 0, (1, 0, 0)
// gives about -1.57, and straight up gives a pitch of about 1.57, since the horizontal part is
// then 0.
float Man::SetLookDirection(const Vector3& direction) {
  lookDirYaw = -std::atan2(direction.x, direction.z);
  const float horizontal2 = direction.x * direction.x + direction.z * direction.z;
  const float horizontal = horizontal2 > FLT_MIN ? std::sqrt(horizontal2) : 0.0f;
  lookDirPitch = std::atan2(direction.y, horizontal);
  return lookDirPitch;
}

void Man::ClampToViewEllipse(float& pitch, float& yaw, bool head, bool aiTurnRange) const {
  const ManType& type = Type();
  // Straight ahead lies within every ellipse: most characters look there,
  // and every step limits their look (the scaling apart, so that this
  // path sets up no frame for it).
  if (pitch != 0.0f || yaw != 0.0f) ScaleIntoViewEllipse(pitch, yaw, head);
  if (head && aiTurnRange && !IsLocalPlayerPerson()) yaw = std::clamp(yaw, type.minHeadTurnAI, std::max(type.minHeadTurnAI, type.maxHeadTurnAI));
}

void Man::ScaleIntoViewEllipse(float& pitch, float& yaw, bool head) const {
  const HeadLimits& limits = Type().headLimits;
  const float headEllipse[6] = {limits.initAngleY, limits.minAngleY, limits.maxAngleY,
                                limits.initAngleX, limits.minAngleX, limits.maxAngleX};
  float lookEllipse[6];
  const float* const record =
      head ? headEllipse : (LookEllipse(lookEllipse) ? lookEllipse : nullptr);
  if (record != nullptr) ScaleIntoEllipse(record, pitch, yaw);
}

bool Man::ClampByVehicleView(float& pitch, float& yaw) const {
  // The limits are the character's own; the unit is another object.
  return viewLimits != nullptr && UnitInVehicle() && ClampToVehicleView(viewLimits, pitch, yaw);
}

// The head obeys the vehicle's limits and its own ellipse as well, whereas LimitLookRotation stops
// at the vehicle's when they apply.
void Man::LimitHeadRotation(float& pitch, float& yaw) const {
  ClampByVehicleView(pitch, yaw);
  ClampToViewEllipse(pitch, yaw, true);
}

void Man::LimitLookRotation(float& pitch, float& yaw) const {
  if (ClampByVehicleView(pitch, yaw)) return;
  ClampToViewEllipse(pitch, yaw, false);
}

// Pitch is subtracted, yaw added. With none of the conditions met nothing turns, yet the limits
// are applied again and the head follows. limits is kept after the call and read by later clamps,
// so it must stay valid until a call replaces it.
void Man::TurnLook(float deltaYaw, float deltaPitch, const ViewPars* limits, bool turnYaw,
                   bool turnPitch) {
  if (HasVehicleControl() || turnYaw) {
    lookYRotWanted += deltaYaw;
    lookXRotWanted -= deltaPitch;
  } else if (turnPitch) {
    lookXRotWanted -= deltaPitch;
  }
  // This still uses the viewLimits of the previous call; the new limits are applied just after,
  // and stored before the head is limited so that the head obeys them already.
  LimitLookRotation(lookXRotWanted, lookYRotWanted);
  if (limits != nullptr) ClampToVehicleView(limits, lookXRotWanted, lookYRotWanted);
  headXRotWanted = lookXRotWanted;
  headYRotWanted = lookYRotWanted;
  viewLimits = limits;
  LimitHeadRotation(headXRotWanted, headYRotWanted);
}

void Man::UpdateAimPoints(const Matrix4& transform) {
  ManVisualState& state = ManState();
  const ManType& type = Type();
  const LODShape* const model = GetShape();
  if (model != nullptr && model->memoryLevel >= 0) {
    const Vector3 aim = type.aimPointIndex >= 0 ? AnimatePointIn(state, model->memoryLevel, type.aimPointIndex) : Vector3();
    // A missing aim point falls back to the origin of transform, a missing pilot point to the aim
    // point, so the aim point is set first.
    state.aimPointPosition = transform.TransformPoint(aim);
    state.pilotPointPosition =
        type.pilotPointIndex >= 0
            ? transform.TransformPoint(AnimatePointIn(state, model->memoryLevel, type.pilotPointIndex))
            : state.aimPointPosition;
  }
  RefreshGroundSlope();
}
